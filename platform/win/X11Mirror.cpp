// A layer window mirrored into an X11 child window.
// Thread: any (see X11Mirror.h).
#include "platform/win/X11Mirror.h"
#include "platform/win/X11Drop.h"

#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include <xcb/shm.h>

#include "platform/common/StandIn.h"
#include "platform/win/WinPaint.h"
#include "platform/win/WinUser.h"

namespace standin::win {
namespace {

constexpr int kMaxSide = 32767;  // X11 window sizes are 16-bit

uint32_t EventMask(bool keys) {
  uint32_t mask = XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_BUTTON_PRESS |
                  XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_POINTER_MOTION | XCB_EVENT_MASK_ENTER_WINDOW |
                  XCB_EVENT_MASK_LEAVE_WINDOW;
  // Keys are asked for only while a text entry has the focus: otherwise they
  // travel on to the host's window, whose shortcuts keep working.
  if (keys) mask |= XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE | XCB_EVENT_MASK_FOCUS_CHANGE;
  return mask;
}

int Side(LONG from, LONG to) { return std::clamp(int(to - from), 1, kMaxSide); }

bool Inside(HWND outer, HWND window) {
  for (HWND w = window; w; w = GetParent(w))
    if (w == outer) return true;
  return false;
}

// Text a key types: printable characters and the control keys Windows sends
// WM_CHAR for (backspace, tab, return, escape).
bool Typed(uint32_t c) {
  return (c >= 0x20 && c != 0x7F && c <= 0x10FFFF) || c == 0x08 || c == 0x09 || c == 0x0D || c == 0x1B;
}

}  // namespace

X11Mirror::X11Mirror(std::shared_ptr<X11Connection> connection, xcb_window_t parent, HWND window, const RECT& rect)
    : mConnection(std::move(connection)), mWindow(window), mPointer(window) {
  xcb_connection_t* c = mConnection->Raw();
  mWidth = Side(rect.left, rect.right);
  mHeight = Side(rect.top, rect.bottom);
  const X11WindowWithGc made = CreateX11WindowWithGc(*mConnection, parent, rect.left, rect.top, mWidth, mHeight,
                                                     XCB_CW_BIT_GRAVITY, XCB_GRAVITY_NORTH_WEST, EventMask(false));
  if (made.id == XCB_WINDOW_NONE) return;
  mId = made.id;
  mGc = made.gc;
  // XEmbed: version 0, mapped. Hosts that embed by the protocol read this.
  if (const xcb_atom_t info = mConnection->Atom("_XEMBED_INFO")) {
    const uint32_t data[2] = {0, 1};
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, mId, info, info, 32, 2, data);
  }
  // Files dropped from other programs (XDND).
  MarkXdndAware(*mConnection, mId);
  xcb_map_window(c, mId);
  mConnection->Sync();  // on screen when the layer's window exists
  standin::CallLog::Record("x11", "mirror " + std::to_string(mId) + " " + std::to_string(mWidth) + "x" +
                                      std::to_string(mHeight));
}

X11Mirror::~X11Mirror() {
  ReturnKeyboard();
  if (Created() && !mConnection->Broken()) {
    xcb_connection_t* c = mConnection->Raw();
    xcb_free_gc(c, mGc);
    // A window the display already destroyed with its parent only earns a
    // counted error here.
    if (!mGone) xcb_destroy_window(c, mId);
  }
  ReleaseSharedMemory();
  // The child is gone from the host's window once the layer's window is: a
  // host may look at (or destroy) its window right after removing the view.
  mConnection->Sync();
}

namespace {

RECT Union(const RECT& a, const RECT& b) {
  if (a.right <= a.left || a.bottom <= a.top) return b;
  if (b.right <= b.left || b.bottom <= b.top) return a;
  return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
              std::max(a.bottom, b.bottom)};
}

RECT Clip(const RECT& r, int width, int height) {
  RECT out{std::clamp<LONG>(r.left, 0, width), std::clamp<LONG>(r.top, 0, height), std::clamp<LONG>(r.right, 0, width),
           std::clamp<LONG>(r.bottom, 0, height)};
  if (out.right <= out.left || out.bottom <= out.top) out = RECT{};
  return out;
}

bool Empty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

}  // namespace

void X11Mirror::Present(const uint32_t* pixels, int width, int height, size_t rowBytes, const RECT& damage) {
  if (!Live() || !pixels || width <= 0 || height <= 0) {
    mSentWidth = mSentHeight = 0;  // a picture passed by: compare the next one whole
    return;
  }
  const int w = std::min(width, mWidth), h = std::min(height, mHeight);
  const size_t rowWords = rowBytes / sizeof(uint32_t);
  if (PresentShared(pixels, width, height, rowWords, damage))
    mSentWidth = mSentHeight = 0;  // the copy of what put-image sent is out of date
  else
    PutChanges(pixels, rowWords, width, height, w, h, damage);
  xcb_flush(mConnection->Raw());
}

bool X11Mirror::PresentShared(const uint32_t* pixels, int width, int height, size_t rowWords, const RECT& damage) {
  if (mShmFailed || !mConnection->HasShm()) return false;
  const int next = mShown < 0 ? 0 : 1 - mShown;
  Segment& segment = mSegments[next];
  // Both pictures still with the server: wait for it (requests are handled
  // in order, so one round trip frees both).
  if (segment.busy) WaitForSharedMemory();
  const bool fresh = segment.address == nullptr || segment.width != width || segment.height != height;
  if (!EnsureSharedMemory(segment, size_t(width) * size_t(height) * sizeof(uint32_t))) return false;
  const RECT whole{0, 0, width, height};
  const RECT changed = fresh ? whole : Clip(damage, width, height);
  // This segment also lacks what changed while the other one was shown.
  const RECT copy = fresh ? whole : Clip(Union(changed, segment.stale), width, height);
  auto* target = static_cast<uint32_t*>(segment.address);
  const X11PixelFormat& format = mConnection->Format();
  for (LONG y = copy.top; y < copy.bottom; ++y) {
    const uint32_t* row = pixels + size_t(y) * rowWords + size_t(copy.left);
    uint32_t* out = target + size_t(y) * size_t(width) + size_t(copy.left);
    const size_t n = size_t(copy.right - copy.left);
    if (format.Native())
      std::memcpy(out, row, sizeof(uint32_t) * n);
    else
      for (size_t x = 0; x < n; ++x) out[x] = format.Convert(row[x]);
  }
  segment.width = width;
  segment.height = height;
  segment.stale = RECT{};
  Segment& other = mSegments[1 - next];
  other.stale = Union(other.stale, fresh ? whole : changed);
  mShown = next;
  const RECT send = Clip(fresh || mShownFresh ? whole : changed, std::min(width, mWidth), std::min(height, mHeight));
  mShownFresh = false;
  if (Empty(send)) return true;
  xcb_shm_put_image(mConnection->Raw(), mId, mGc, uint16_t(width), uint16_t(height), uint16_t(send.left),
                    uint16_t(send.top), uint16_t(send.right - send.left), uint16_t(send.bottom - send.top),
                    int16_t(send.left), int16_t(send.top), format.depth, XCB_IMAGE_FORMAT_Z_PIXMAP, 1, segment.id, 0);
  segment.busy = true;
  return true;
}

void X11Mirror::ShmCompleted(uint32_t segmentId) {
  for (Segment& segment : mSegments)
    if (segment.id == segmentId) segment.busy = false;
}

void X11Mirror::PutChanges(const uint32_t* pixels, size_t rowWords, int width, int height, int w, int h,
                           const RECT& damage) {
  // Without shared memory every pixel crosses the connection: send only the
  // bands of rows inside the damage that changed since the last picture, each
  // from its leftmost to its rightmost changed column. Outside the damage the
  // picture is as last sent, so neither compared nor kept again.
  const bool comparable = mSentWidth == width && mSentHeight == height;
  const RECT kept = comparable ? Clip(damage, width, height) : RECT{0, 0, width, height};
  if (!comparable) {
    PutRows(pixels, rowWords, 0, 0, w, h);
  } else {
    const RECT area = Clip(damage, w, h);
    int top = -1, left = w, right = 0;
    auto send = [&](int bottom) {
      if (top >= 0)
        PutRows(pixels + size_t(top) * rowWords + size_t(left), rowWords, left, top, right - left, bottom - top);
      top = -1;
      left = w;
      right = 0;
    };
    const size_t n = Empty(area) ? 0 : size_t(area.right - area.left);
    for (int y = area.top; y < area.bottom && n > 0; ++y) {
      const uint32_t* now = pixels + size_t(y) * rowWords;
      const uint32_t* was = mSent.data() + size_t(y) * size_t(width);
      if (std::memcmp(now + area.left, was + area.left, sizeof(uint32_t) * n) == 0) {
        send(y);
        continue;
      }
      int first = area.left, last = area.right;
      while (now[first] == was[first]) ++first;
      while (now[last - 1] == was[last - 1]) --last;
      if (top < 0) top = y;
      left = std::min(left, first);
      right = std::max(right, last);
    }
    send(int(area.bottom));
  }
  mSent.resize(size_t(width) * size_t(height));
  for (LONG y = kept.top; y < kept.bottom; ++y)
    std::memcpy(mSent.data() + size_t(y) * size_t(width) + size_t(kept.left),
                pixels + size_t(y) * rowWords + size_t(kept.left), sizeof(uint32_t) * size_t(kept.right - kept.left));
  mSentWidth = width;
  mSentHeight = height;
}

void X11Mirror::Repaint(int x, int y, int width, int height) {
  if (!Live()) return;
  if (mShown >= 0 && mSegments[mShown].address && mSegments[mShown].width > 0) {
    // The segment still holds the last picture: the server reads it again.
    Segment& segment = mSegments[mShown];
    const int w = std::min(x + width, segment.width) - x, h = std::min(y + height, segment.height) - y;
    if (w <= 0 || h <= 0) return;
    xcb_shm_put_image(mConnection->Raw(), mId, mGc, uint16_t(segment.width), uint16_t(segment.height), uint16_t(x),
                      uint16_t(y), uint16_t(w), uint16_t(h), int16_t(x), int16_t(y), mConnection->Format().depth,
                      XCB_IMAGE_FORMAT_Z_PIXMAP, 1, segment.id, 0);
    segment.busy = true;
  } else {
    const WindowPixels shown = ReadWindowPixels(mWindow);
    const int w = std::min({x + width, shown.width, mWidth}) - x;
    const int h = std::min({y + height, shown.height, mHeight}) - y;
    if (w <= 0 || h <= 0) return;
    PutRows(shown.pixels.data() + size_t(y) * size_t(shown.width) + size_t(x), size_t(shown.width), x, y, w, h);
  }
  xcb_flush(mConnection->Raw());
}

void X11Mirror::PutRows(const uint32_t* pixels, size_t rowWords, int x, int y, int width, int height) {
  if (width <= 0 || height <= 0) return;
  const X11PixelFormat& format = mConnection->Format();
  const size_t rowBytes = size_t(width) * sizeof(uint32_t);
  const size_t room = mConnection->MaxRequestBytes() > 64 ? mConnection->MaxRequestBytes() - 32 : rowBytes;
  const int rowsPerRequest = int(std::max<size_t>(1, room / rowBytes));
  std::vector<uint32_t>& strip = mStrip;  // kept: pictures come at the display rate
  strip.resize(size_t(width) * size_t(std::min(rowsPerRequest, height)));
  for (int row = 0; row < height; row += rowsPerRequest) {
    const int n = std::min(rowsPerRequest, height - row);
    for (int r = 0; r < n; ++r) {
      const uint32_t* in = pixels + size_t(row + r) * rowWords;
      uint32_t* out = strip.data() + size_t(r) * size_t(width);
      for (int i = 0; i < width; ++i) out[i] = format.Native() ? in[i] : format.Convert(in[i]);
    }
    xcb_put_image(mConnection->Raw(), XCB_IMAGE_FORMAT_Z_PIXMAP, mId, mGc, uint16_t(width), uint16_t(n),
                  int16_t(x), int16_t(y + row), 0, format.depth, uint32_t(size_t(n) * rowBytes),
                  reinterpret_cast<const uint8_t*>(strip.data()));
  }
}

bool X11Mirror::EnsureSharedMemory(Segment& segment, size_t bytes) {
  if (mShmFailed || !mConnection->HasShm()) return false;
  if (segment.address && segment.bytes >= bytes) return true;
  if (segment.address) {
    if (segment.busy) WaitForSharedMemory();
    if (!mConnection->Broken()) xcb_shm_detach(mConnection->Raw(), segment.id);
    shmdt(segment.address);
    segment = Segment{};
  }
  const int id = standin::Faults::Take("shmget") ? -1 : shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
  if (id < 0) {
    mShmFailed = true;
    ReleaseSharedMemory();
    return false;
  }
  void* address = shmat(id, nullptr, 0);
  if (address == reinterpret_cast<void*>(-1)) {
    shmctl(id, IPC_RMID, nullptr);
    mShmFailed = true;
    ReleaseSharedMemory();
    return false;
  }
  xcb_connection_t* c = mConnection->Raw();
  const uint32_t shmseg = xcb_generate_id(c);
  xcb_generic_error_t* error = xcb_request_check(c, xcb_shm_attach_checked(c, shmseg, uint32_t(id), 1));
  // Marked for removal at once: the segment goes when both sides detach,
  // even if the process ends without detaching.
  shmctl(id, IPC_RMID, nullptr);
  if (error) {
    // A server on another machine, or one that may not map our segment.
    std::free(error);
    shmdt(address);
    mShmFailed = true;
    ReleaseSharedMemory();
    standin::CallLog::Record("x11", "shared memory refused; put-image from now on");
    return false;
  }
  segment = Segment{};
  segment.id = shmseg;
  segment.address = address;
  segment.bytes = bytes;
  return true;
}

void X11Mirror::WaitForSharedMemory() {
  // Requests are handled in order, so one round trip means the server has
  // finished reading both segments.
  if (mSegments[0].busy || mSegments[1].busy) mConnection->Sync();
  mSegments[0].busy = mSegments[1].busy = false;
}

void X11Mirror::ReleaseSharedMemory() {
  WaitForSharedMemory();
  for (Segment& segment : mSegments) {
    if (!segment.address) continue;
    if (!mConnection->Broken()) xcb_shm_detach(mConnection->Raw(), segment.id);
    shmdt(segment.address);
    segment = Segment{};
  }
  mShown = -1;
}

void X11Mirror::Place(const RECT& rect) {
  mWidth = Side(rect.left, rect.right);
  mHeight = Side(rect.top, rect.bottom);
  mShownFresh = true;
  if (!Live()) return;
  const uint32_t values[] = {uint32_t(int32_t(rect.left)), uint32_t(int32_t(rect.top)), uint32_t(mWidth),
                             uint32_t(mHeight)};
  xcb_configure_window(mConnection->Raw(), mId,
                       XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                           XCB_CONFIG_WINDOW_HEIGHT,
                       values);
  // Done when the layer's window has its new size (the host may ask at once).
  mConnection->Sync();
}

void X11Mirror::SetCursor(X11CursorShape shape) {
  if (int(shape) == mCursorShape || !Live()) return;
  mCursorShape = int(shape);
  const uint32_t cursor = mConnection->Cursor(shape);
  xcb_change_window_attributes(mConnection->Raw(), mId, XCB_CW_CURSOR, &cursor);
  xcb_flush(mConnection->Raw());
}

void X11Mirror::WarpPointer(int x, int y) {
  if (!Live()) return;
  xcb_warp_pointer(mConnection->Raw(), XCB_WINDOW_NONE, mId, 0, 0, 0, 0, int16_t(x), int16_t(y));
  xcb_flush(mConnection->Raw());
}

void X11Mirror::SelectEvents(bool keys) {
  const uint32_t mask = EventMask(keys);
  xcb_change_window_attributes(mConnection->Raw(), mId, XCB_CW_EVENT_MASK, &mask);
}

void X11Mirror::TakeKeyboard(KeyboardClaim claim) {
  if (!Live()) return;
  mClaims = uint8_t(mClaims | claim);
  if (mHoldsKeyboard) return;
  xcb_connection_t* c = mConnection->Raw();
  xcb_get_input_focus_reply_t* focus = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
  mSavedFocus = focus && focus->focus != mId ? focus->focus : xcb_window_t(XCB_WINDOW_NONE);
  std::free(focus);
  SelectEvents(true);
  xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, mId, XCB_CURRENT_TIME);
  mHoldsKeyboard = true;
  mConnection->ResetCompose();  // a sequence typed elsewhere does not continue here
  mConnection->Sync();  // typing goes here from now on
}

void X11Mirror::ReleaseKeyboard(KeyboardClaim claim) {
  mClaims = uint8_t(mClaims & ~claim);
  if (mClaims == 0) GiveKeyboardBack();
}

void X11Mirror::ReturnKeyboard() {
  mClaims = 0;
  GiveKeyboardBack();
}

xcb_window_t X11Mirror::TopLevel() const {
  xcb_connection_t* c = mConnection->Raw();
  const xcb_window_t root = mConnection->Screen().root;
  xcb_window_t window = mId;
  for (int depth = 0; depth < 64; ++depth) {
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr);
    if (!tree) return XCB_WINDOW_NONE;
    const xcb_window_t parent = tree->parent;
    std::free(tree);
    if (parent == root || parent == XCB_WINDOW_NONE) return window == mId ? xcb_window_t(XCB_WINDOW_NONE) : window;
    window = parent;
  }
  return XCB_WINDOW_NONE;
}

void X11Mirror::GiveKeyboardBack() {
  if (!mHoldsKeyboard) return;
  mHoldsKeyboard = false;
  mConnection->ResetCompose();
  if (!Live()) return;
  xcb_connection_t* c = mConnection->Raw();
  SelectEvents(false);
  xcb_get_input_focus_reply_t* focus = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
  const bool stillOurs = focus && focus->focus == mId;
  std::free(focus);
  if (stillOurs) {
    // Back to whoever had it; the host's top-level window when that one is
    // gone or none had it (the pointer root when even that fails).
    const bool savedLives = mSavedFocus > XCB_INPUT_FOCUS_POINTER_ROOT && mConnection->WindowExists(mSavedFocus);
    xcb_window_t next = savedLives ? mSavedFocus : TopLevel();
    if (next == XCB_WINDOW_NONE) next = XCB_INPUT_FOCUS_POINTER_ROOT;
    xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, next, XCB_CURRENT_TIME);
  }
  mConnection->Sync();
}

void X11Mirror::ForwardKey(bool down, uint8_t keycode, uint16_t state) {
  if (!mHoldsKeyboard || !Live()) return;
  const bool savedLives = mSavedFocus > XCB_INPUT_FOCUS_POINTER_ROOT && mConnection->WindowExists(mSavedFocus);
  const xcb_window_t target = savedLives ? mSavedFocus : TopLevel();
  if (target == XCB_WINDOW_NONE) return;
  xcb_key_press_event_t event{};
  event.response_type = down ? XCB_KEY_PRESS : XCB_KEY_RELEASE;
  event.detail = keycode;
  event.time = mKeyTime;
  event.root = mConnection->Screen().root;
  event.event = target;
  event.child = XCB_WINDOW_NONE;
  event.state = state;
  event.same_screen = 1;
  // Propagated: the host may listen for keys on a window above the one that
  // had the focus.
  xcb_send_event(mConnection->Raw(), 1, target, down ? XCB_EVENT_MASK_KEY_PRESS : XCB_EVENT_MASK_KEY_RELEASE,
                 reinterpret_cast<const char*>(&event));
  xcb_flush(mConnection->Raw());
}

void X11Mirror::Key(const xcb_key_press_event_t& event, bool down, std::vector<LayerInput>& out) {
  mKeyTime = event.time;
  X11Key key;
  if (!mConnection->TranslateKey(event.detail, event.state, down, key)) return;
  HWND target = GetFocus();
  if (!Inside(mWindow, target)) target = mWindow;
  // The keyboard state goes with each message (see LayerInput).
  auto keyed = [&](UINT message, WPARAM wParam, LPARAM lParam) {
    LayerInput input{LayerInput::Message, target, message, wParam, lParam};
    input.setsKeys = true;
    input.shift = (event.state & kX11Shift) != 0;
    input.control = (event.state & kX11Control) != 0;
    input.alt = (event.state & kX11Alt) != 0;
    input.virtualKey = key.virtualKey;
    input.keyDown = down;
    return input;
  };
  // Scan code (bits 16-23) as the keyboard reports it; key-up messages carry
  // the previous-state and transition bits.
  const LPARAM flags = 1 | (LPARAM((event.detail - 8) & 0xFF) << 16);
  if (!down) {
    out.push_back(keyed(WM_KEYUP, WPARAM(key.virtualKey), flags | (LPARAM(3) << 30)));
    return;
  }
  out.push_back(keyed(WM_KEYDOWN, WPARAM(key.virtualKey), flags));
  // Escape outside a text entry hands the keyboard back to the host (the
  // editor still sees the key).
  if (key.virtualKey == VK_ESCAPE && !(mClaims & kForEntry)) ReleaseKeyboard(kForClick);
  for (const char32_t c : key.text) {
    const auto codepoint = uint32_t(c);
    if (!Typed(codepoint)) continue;
    if (codepoint > 0xFFFF) {
      const uint32_t v = codepoint - 0x10000;
      out.push_back(keyed(WM_CHAR, WPARAM(0xD800 + (v >> 10)), flags));
      out.push_back(keyed(WM_CHAR, WPARAM(0xDC00 + (v & 0x3FF)), flags));
    } else {
      out.push_back(keyed(WM_CHAR, WPARAM(codepoint), flags));
    }
  }
}

void X11Mirror::Handle(const xcb_generic_event_t& event, std::vector<LayerInput>& out) {
  auto pointer = [&](X11Pointer::Kind kind, int16_t x, int16_t y, int button, uint16_t state, uint32_t time) {
    mPointer.Translate(X11Pointer{kind, x, y, button, state, time}, out);
  };
  switch (event.response_type & 0x7F) {
    case XCB_EXPOSE: {
      const auto& e = reinterpret_cast<const xcb_expose_event_t&>(event);
      Repaint(e.x, e.y, e.width, e.height);
      break;
    }
    case XCB_DESTROY_NOTIFY:
      if (reinterpret_cast<const xcb_destroy_notify_event_t&>(event).window == mId) {
        mGone = true;
        mHoldsKeyboard = false;
        mClaims = 0;
      }
      break;
    case XCB_BUTTON_PRESS:
    case XCB_BUTTON_RELEASE: {
      const auto& e = reinterpret_cast<const xcb_button_press_event_t&>(event);
      const bool press = (event.response_type & 0x7F) == XCB_BUTTON_PRESS;
      pointer(press ? X11Pointer::Press : X11Pointer::Release, e.event_x, e.event_y, e.detail, e.state, e.time);
      // A click in the editor gives it the keys (wheel notches do not); a
      // release outside, after a drag, ends that.
      if (press && e.detail >= 1 && e.detail <= 3) TakeKeyboard(kForClick);
      if (!press && ClaimedForClick() && !PointerInside()) ReleaseKeyboard(kForClick);
      break;
    }
    case XCB_MOTION_NOTIFY: {
      const auto& e = reinterpret_cast<const xcb_motion_notify_event_t&>(event);
      pointer(X11Pointer::Motion, e.event_x, e.event_y, 0, e.state, e.time);
      break;
    }
    case XCB_ENTER_NOTIFY:
    case XCB_LEAVE_NOTIFY: {
      const auto& e = reinterpret_cast<const xcb_enter_notify_event_t&>(event);
      if (e.detail == XCB_NOTIFY_DETAIL_INFERIOR) break;  // to or from a window inside ours
      const bool enter = (event.response_type & 0x7F) == XCB_ENTER_NOTIFY;
      pointer(enter ? X11Pointer::Enter : X11Pointer::Leave, e.event_x, e.event_y, 0, e.state, e.time);
      if (!enter && ClaimedForClick() && !PointerInside()) ReleaseKeyboard(kForClick);
      break;
    }
    case XCB_KEY_PRESS:
    case XCB_KEY_RELEASE:
      if (mHoldsKeyboard)
        Key(reinterpret_cast<const xcb_key_press_event_t&>(event), (event.response_type & 0x7F) == XCB_KEY_PRESS,
            out);
      break;
    case XCB_FOCUS_OUT: {
      const auto& e = reinterpret_cast<const xcb_focus_out_event_t&>(event);
      const bool temporary = e.mode == XCB_NOTIFY_MODE_GRAB || e.mode == XCB_NOTIFY_MODE_UNGRAB ||
                             e.detail == XCB_NOTIFY_DETAIL_INFERIOR || e.detail == XCB_NOTIFY_DETAIL_POINTER;
      if (!mHoldsKeyboard || temporary) break;
      // The user put the keyboard elsewhere: the text entry loses the focus
      // (and applies its text) as it would on Windows.
      mHoldsKeyboard = false;
      mClaims = 0;
      SelectEvents(false);
      xcb_flush(mConnection->Raw());
      out.push_back({LayerInput::Focus, mWindow, 0, 0, 0});
      break;
    }
    default:
      break;
  }
}

}  // namespace standin::win
