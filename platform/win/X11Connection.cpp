// The layer's own X11 connection: set-up, pixel format, MIT-SHM, atoms,
// Xft.dpi, cursors and the keyboard map.
// Thread: any (see X11Connection.h).
#include "platform/win/X11Connection.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include <xcb/shm.h>
#include <xcb/xcb_cursor.h>
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

#include "platform/common/StandIn.h"
#include "platform/win/X11Compose.h"
#include "platform/win/X11Keys.h"

namespace standin::win {
namespace {

void Log(std::string_view entry) { standin::CallLog::Record("x11", entry); }

// Themed names first, then the names of the core cursor font, which every
// server has.
const char* const* CursorNames(X11CursorShape shape) {
  // Each list ends in a null pointer, which stops the loop in Cursor, and runs from the preferred
  // name to the last resort. The lists are static because callers get a pointer to them.
  static const char* const arrow[] = {"default", "left_ptr", nullptr};
  static const char* const ibeam[] = {"text", "xterm", nullptr};
  static const char* const wait[] = {"wait", "watch", nullptr};
  static const char* const cross[] = {"crosshair", "cross", nullptr};
  static const char* const up[] = {"center_ptr", "sb_up_arrow", nullptr};
  static const char* const nwse[] = {"nwse-resize", "size_fdiag", "bottom_right_corner", nullptr};
  static const char* const nesw[] = {"nesw-resize", "size_bdiag", "bottom_left_corner", nullptr};
  static const char* const we[] = {"ew-resize", "sb_h_double_arrow", nullptr};
  static const char* const ns[] = {"ns-resize", "sb_v_double_arrow", nullptr};
  static const char* const all[] = {"move", "fleur", nullptr};
  static const char* const no[] = {"not-allowed", "crossed_circle", "X_cursor", nullptr};
  static const char* const hand[] = {"pointer", "hand2", nullptr};
  static const char* const starting[] = {"progress", "left_ptr_watch", "watch", nullptr};
  static const char* const help[] = {"help", "question_arrow", nullptr};
  switch (shape) {
    case X11CursorShape::IBeam: return ibeam;
    case X11CursorShape::Wait: return wait;
    case X11CursorShape::Cross: return cross;
    case X11CursorShape::UpArrow: return up;
    case X11CursorShape::SizeNWSE: return nwse;
    case X11CursorShape::SizeNESW: return nesw;
    case X11CursorShape::SizeWE: return we;
    case X11CursorShape::SizeNS: return ns;
    case X11CursorShape::SizeAll: return all;
    case X11CursorShape::No: return no;
    case X11CursorShape::Hand: return hand;
    case X11CursorShape::AppStarting: return starting;
    case X11CursorShape::Help: return help;
    // Arrow lands here, as does a value outside the enum. Hidden would too, but Cursor handles it
    // before asking for names.
    default: return arrow;
  }
}

// Fits an 8-bit channel to the width and position of its mask. With mask 0xF800, shift is 11 and
// bits is 5, so 0xFF becomes 0xFF >> 3 = 31 and then 31 << 11 = 0xF800. Masks wider than 8 bits
// get the value shifted up, with zeros in the low bits.
uint32_t ScaleChannel(uint32_t value8, uint32_t mask) {
  // An empty mask has 32 trailing zeros, and shifting a 32-bit value by 32 is undefined.
  if (mask == 0) return 0;
  const int shift = std::countr_zero(mask);
  const int bits = std::popcount(mask);
  const uint32_t v = bits <= 8 ? (value8 >> (8 - bits)) : (value8 << (bits - 8));
  return (v << shift) & mask;
}

// Looks through the visuals of every depth, since the screen names its root visual by id only. The
// result points into the connection's set-up data: it must not be freed and ends with the
// connection.
const xcb_visualtype_t* FindVisual(const xcb_screen_t& screen, xcb_visualid_t id) {
  for (auto depths = xcb_screen_allowed_depths_iterator(&screen); depths.rem; xcb_depth_next(&depths))
    for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem; xcb_visualtype_next(&visuals))
      if (visuals.data->visual_id == id) return visuals.data;
  return nullptr;
}

}  // namespace

// Alpha is dropped, and bits outside the three masks stay zero.
uint32_t X11PixelFormat::Convert(uint32_t argb) const {
  const uint32_t pixel = ScaleChannel((argb >> 16) & 0xFF, redMask) | ScaleChannel((argb >> 8) & 0xFF, greenMask) |
                         ScaleChannel(argb & 0xFF, blueMask);
  // The word is built with the least significant byte first in mind; a server that reads images
  // the other way round needs its four bytes reversed, so 0x00112233 goes out as 0x33221100.
  return lsbFirst ? pixel : __builtin_bswap32(pixel);
}

uint32_t ParseXftDpi(std::string_view text) {
  uint32_t dpi = 0;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(start, end - start);
    constexpr std::string_view kKey = "Xft.dpi:";
    // The key has to stand at the very start of the line, so a longer resource name that merely
    // contains it does not match.
    if (line.substr(0, kKey.size()) == kKey) {
      std::string_view value = line.substr(kKey.size());
      while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
      double v = 0.0;  // "." is the decimal point whatever the host's locale
      // Parsing stops at the first character that is not part of a number, so trailing text is
      // tolerated. from_chars also accepts "inf" and "nan", hence the isfinite test. This `end` is
      // local to the block and hides the line's end.
      const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), v);
      // Only plausible screen densities; anything else leaves the default.
      const bool plausible = error == std::errc() && end != value.data() && std::isfinite(v) && v >= 24.0 && v <= 960.0;
      // Assigned even when the value is bad, so a later bad line cancels an earlier good one: 96
      // followed by 5 gives 0.
      dpi = plausible ? uint32_t(std::lround(v)) : 0;
    }
    // Here `end` is the line's end again. On a last line without a newline this passes the text's
    // size and ends the loop.
    start = end + 1;
  }
  return dpi;
}

std::unique_ptr<X11Connection> X11Connection::Open() {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || display[0] == '\0') return nullptr;
  // Owned before set-up, so that a SetUp that fails halfway is cleaned up by the destructor.
  std::unique_ptr<X11Connection> c(new X11Connection());
  if (!c->SetUp()) return nullptr;
  return c;
}

bool X11Connection::SetUp() {
  int screenNumber = 0;
  // With a null name xcb reads DISPLAY itself and returns the screen number given there. A failed
  // attempt still yields an object that has to be disconnected, which the destructor does.
  mConnection = xcb_connect(nullptr, &screenNumber);
  if (mConnection == nullptr || xcb_connection_has_error(mConnection)) {
    Log("connect failed");
    return false;
  }
  const xcb_setup_t* setup = xcb_get_setup(mConnection);
  auto roots = xcb_setup_roots_iterator(setup);
  // Roots can only be walked in order; running out means that DISPLAY names a screen the server
  // does not have.
  for (int i = 0; i < screenNumber && roots.rem; ++i) xcb_screen_next(&roots);
  if (!roots.rem) return false;
  mScreen = roots.data;

  const xcb_visualtype_t* visual = FindVisual(*mScreen, mScreen->root_visual);
  // Only these classes describe a pixel by red, green and blue masks, which Convert depends on.
  if (visual == nullptr || (visual->_class != XCB_VISUAL_CLASS_TRUE_COLOR &&
                            visual->_class != XCB_VISUAL_CLASS_DIRECT_COLOR)) {
    Log("root visual is not TrueColor");
    return false;
  }
  // Depth counts the meaningful bits, bits per pixel the storage: a depth of 24 is commonly stored
  // in 32. Convert produces one 32-bit word per pixel, so any other storage size is refused.
  int bitsPerPixel = 0;
  for (auto formats = xcb_setup_pixmap_formats_iterator(setup); formats.rem; xcb_format_next(&formats))
    if (formats.data->depth == mScreen->root_depth) bitsPerPixel = formats.data->bits_per_pixel;
  if (bitsPerPixel != 32) {
    Log("root depth has " + std::to_string(bitsPerPixel) + " bits per pixel");
    return false;
  }
  mFormat.depth = mScreen->root_depth;
  mFormat.redMask = visual->red_mask;
  mFormat.greenMask = visual->green_mask;
  mFormat.blueMask = visual->blue_mask;
  mFormat.lsbFirst = setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST;

  // The protocol counts request length in units of four bytes: 65535 units are 262140 bytes.
  mMaxRequestBytes = size_t(xcb_get_maximum_request_length(mConnection)) * 4;
  // This reply belongs to xcb's cache and must not be freed, unlike the version reply below.
  const xcb_query_extension_reply_t* shm = xcb_get_extension_data(mConnection, &xcb_shm_id);
  if (shm != nullptr && shm->present) {
    xcb_shm_query_version_reply_t* version =
        xcb_shm_query_version_reply(mConnection, xcb_shm_query_version(mConnection), nullptr);
    mHasShm = version != nullptr;
    // The server assigns extension event numbers at run time, so the completion event is known
    // only as an offset from the extension's first event.
    mShmCompletion = uint8_t(shm->first_event + XCB_SHM_COMPLETION);
    std::free(version);
  }
  Log(std::string("connected") + (mHasShm ? " shm" : ""));
  return true;
}

X11Connection::~X11Connection() {
  if (mConnection == nullptr) return;
  // Cursors live on the server, so they are freed while the connection still works; on a broken
  // one there is nobody to tell. The disconnect comes last and also ends the set-up data mScreen
  // points into.
  if (!xcb_connection_has_error(mConnection))
    for (auto& [shape, cursor] : mCursors)
      if (cursor != XCB_CURSOR_NONE) xcb_free_cursor(mConnection, cursor);
  if (mCursorContext) xcb_cursor_context_free(mCursorContext);
  if (mXkbState) xkb_state_unref(mXkbState);
  if (mKeymap) xkb_keymap_unref(mKeymap);
  if (mXkbContext) xkb_context_unref(mXkbContext);
  xcb_disconnect(mConnection);
  Log("disconnected");
}

int X11Connection::Fd() const { return xcb_get_file_descriptor(mConnection); }

bool X11Connection::Broken() const { return xcb_connection_has_error(mConnection) != 0; }

bool X11Connection::WindowExists(xcb_window_t window) {
  if (window == XCB_WINDOW_NONE || Broken()) return false;
  // Taking the error together with the reply keeps an expected BadWindow out of the event queue.
  xcb_generic_error_t* error = nullptr;
  xcb_get_window_attributes_reply_t* reply =
      xcb_get_window_attributes_reply(mConnection, xcb_get_window_attributes(mConnection, window), &error);
  const bool exists = reply != nullptr;
  std::free(reply);
  std::free(error);  // BadWindow: not a window of this display
  return exists;
}

uint32_t X11Connection::XftDpi() {
  if (Broken()) return 0;
  // The 0 after the connection keeps the property in place. The length limit is in units of four
  // bytes, so up to 4 MiB are read.
  xcb_get_property_reply_t* reply = xcb_get_property_reply(
      mConnection,
      xcb_get_property(mConnection, 0, mScreen->root, XCB_ATOM_RESOURCE_MANAGER, XCB_ATOM_STRING, 0, 1 << 20),
      nullptr);
  if (reply == nullptr) return 0;
  // The value has no terminating zero, so its length is passed along, and it is copied before the
  // reply is freed. A missing property gives an empty text and therefore 0.
  const std::string text(static_cast<const char*>(xcb_get_property_value(reply)),
                         size_t(xcb_get_property_value_length(reply)));
  std::free(reply);
  return ParseXftDpi(text);
}

xcb_atom_t X11Connection::Atom(const char* name) {
  auto it = mAtoms.find(name);
  if (it != mAtoms.end()) return it->second;
  // The 0 asks the server to create the atom if it does not exist yet. This costs a round trip,
  // which the cache saves on later calls.
  xcb_intern_atom_reply_t* reply =
      xcb_intern_atom_reply(mConnection, xcb_intern_atom(mConnection, 0, uint16_t(std::strlen(name)), name), nullptr);
  const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
  std::free(reply);
  // A failure is not remembered, so the next call asks again.
  if (atom != XCB_ATOM_NONE) mAtoms.emplace(name, atom);
  return atom;
}

void X11Connection::Sync() {
  if (Broken()) return;
  // The answer itself is of no interest. The server handles a connection's requests in order, so a
  // reply to this one means that the earlier ones are done.
  std::free(xcb_get_input_focus_reply(mConnection, xcb_get_input_focus(mConnection), nullptr));
}

// The value list must follow the ascending order of the mask bits: back pixel, border pixel,
// `attribute`, event mask, colormap. An `attribute` outside that gap would shift the values onto
// the wrong fields. Border pixel and colormap are given explicitly because the defaults come from
// the parent and fail with BadMatch when its depth or visual differs.
X11WindowWithGc CreateX11WindowWithGc(X11Connection& connection, xcb_window_t parent, int x, int y, int width,
                                      int height, uint32_t attribute, uint32_t value, uint32_t events) {
  xcb_connection_t* c = connection.Raw();
  const xcb_screen_t& screen = connection.Screen();
  // The screen's own visual and colormap, whatever the parent uses.
  const uint32_t values[] = {screen.black_pixel, screen.black_pixel, value, events, screen.default_colormap};
  const xcb_window_t id = xcb_generate_id(c);
  // The checked request waits for the server's verdict, so a refusal is known before a graphics
  // context is made for a window that does not exist.
  xcb_generic_error_t* error = xcb_request_check(
      c, xcb_create_window_checked(c, screen.root_depth, id, parent, int16_t(x), int16_t(y), uint16_t(width),
                                   uint16_t(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen.root_visual,
                                   XCB_CW_BACK_PIXEL | XCB_CW_BORDER_PIXEL | attribute | XCB_CW_EVENT_MASK |
                                       XCB_CW_COLORMAP,
                                   values));
  if (error) {
    connection.NoteError(*error);
    std::free(error);
    return {};
  }
  X11WindowWithGc made{id, xcb_generate_id(c)};
  const uint32_t noExposures = 0;
  xcb_create_gc(c, made.gc, made.id, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
  return made;
}

// Builds a 1 × 1 cursor whose mask is all zero, so no pixel is drawn. A new pixmap's contents are
// undefined, hence the fill. The pixmap can be freed at once because the cursor does not depend on
// it afterwards.
xcb_cursor_t X11Connection::HiddenCursor() {
  const xcb_pixmap_t pixmap = xcb_generate_id(mConnection);
  xcb_create_pixmap(mConnection, 1, pixmap, mScreen->root, 1, 1);
  const xcb_gcontext_t gc = xcb_generate_id(mConnection);
  const uint32_t clear = 0;
  xcb_create_gc(mConnection, gc, pixmap, XCB_GC_FOREGROUND, &clear);
  const xcb_rectangle_t all{0, 0, 1, 1};
  xcb_poly_fill_rectangle(mConnection, pixmap, gc, 1, &all);
  const xcb_cursor_t cursor = xcb_generate_id(mConnection);
  xcb_create_cursor(mConnection, cursor, pixmap, pixmap, 0, 0, 0, 0, 0, 0, 0, 0);
  xcb_free_gc(mConnection, gc);
  xcb_free_pixmap(mConnection, pixmap);
  return cursor;
}

xcb_cursor_t X11Connection::Cursor(X11CursorShape shape) {
  auto it = mCursors.find(int(shape));
  if (it != mCursors.end()) return it->second;
  xcb_cursor_t cursor = XCB_CURSOR_NONE;
  if (shape == X11CursorShape::Hidden) {
    cursor = HiddenCursor();
  } else {
    // The context is made once and shared by all themed shapes; if that fails, the next shape not
    // yet cached tries again.
    if (mCursorContext == nullptr &&
        xcb_cursor_context_new(mConnection, const_cast<xcb_screen_t*>(mScreen), &mCursorContext) < 0)
      mCursorContext = nullptr;
    if (mCursorContext)
      for (const char* const* name = CursorNames(shape); *name && cursor == XCB_CURSOR_NONE; ++name)
        cursor = xcb_cursor_load_cursor(mCursorContext, *name);
  }
  // XCB_CURSOR_NONE is cached as well, so a shape the display lacks is not looked up again.
  mCursors.emplace(int(shape), cursor);
  return cursor;
}

bool X11Connection::LoadKeyboard() {
  if (mKeyboardTried) return mXkbState != nullptr;
  // Set before the first attempt, so a failure is final for this connection. Whatever was made up
  // to that point stays in the members until the destructor releases it.
  mKeyboardTried = true;
  // The extension has to be set up on this connection before the device and keymap queries below.
  if (!xkb_x11_setup_xkb_extension(mConnection, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                   XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, nullptr, nullptr))
    return false;
  mXkbContext = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
  if (!mXkbContext) return false;
  const int32_t device = xkb_x11_get_core_keyboard_device_id(mConnection);
  if (device < 0) return false;
  mKeymap = xkb_x11_keymap_new_from_device(mXkbContext, mConnection, device, XKB_KEYMAP_COMPILE_NO_FLAGS);
  if (!mKeymap) return false;
  mXkbState = xkb_state_new(mKeymap);
  // May be null when no table can be read; TranslateKey then types without compose sequences.
  mCompose = X11Compose::ForLocale(X11Compose::EnvironmentLocale());
  return mXkbState != nullptr;
}

bool X11Connection::TranslateKey(uint8_t keycode, uint16_t state, bool press, X11Key& out) {
  out = X11Key{};
  if (!LoadKeyboard()) return false;
  // The event's own modifier and group bits decide, so no state is kept
  // between events (and none can go stale while the keyboard is elsewhere).
  const xkb_layout_index_t group = (state >> 13) & 0x3;
  // The low eight bits are the modifiers; the mask removes the pointer button bits above them. The
  // group goes in as the locked layout.
  xkb_state_update_mask(mXkbState, state & 0xFF, 0, 0, 0, 0, group);
  const xkb_keysym_t* syms = nullptr;
  // Level 0 is the unshifted symbol, so "a" and Shift+"a" give the same virtual key.
  const int count = xkb_keymap_key_get_syms_by_level(mKeymap, keycode, group, 0, &syms);
  if (count > 0) out.virtualKey = VirtualKeyOfKeysym(syms[0]);
  // A release must return before Feed, or each key would enter the compose sequence twice.
  if (!press) return true;
  const uint32_t typed = xkb_state_key_get_utf32(mXkbState, keycode);
  if (mCompose) {
    const X11Compose::Result step = mCompose->Feed(xkb_state_key_get_one_sym(mXkbState, keycode));
    switch (step.step) {
      case X11Compose::Step::PassThrough: break;
      case X11Compose::Step::Composed: out.text = step.text; return true;
      case X11Compose::Step::Composing:
      case X11Compose::Step::Cancelled: return true;
    }
  }
  // Reached when the key is outside any sequence or there is no compose table. With Control held
  // the character may be a control code.
  if (typed) out.text = std::u32string(1, char32_t(typed));
  return true;
}

void X11Connection::ResetCompose() {
  // There is no compose state before the first translated key, nor when no table was found.
  if (mCompose) mCompose->Reset();
}

void X11Connection::NoteError(const xcb_generic_error_t& error) {
  ++mErrors;
  // Only the latest error is kept as text; the count covers them all.
  mLastError = "error " + std::to_string(int(error.error_code)) + " request " + std::to_string(int(error.major_code)) +
               " resource " + std::to_string(error.resource_id);
  Log(mLastError);
}

}  // namespace standin::win
