// The window layer's own connection to an X11 display, used to show editor
// windows inside a host's X11 window: the screen's pixel format, MIT-SHM, the
// cursors, the keyboard map (xkbcommon) and the error bookkeeping. The layer
// never touches the host's connection; X errors arrive on this one as events
// and are counted, never fatal, and no process-wide error handler is set.
// Thread: any caller holding the screen table's lock (WinScreen.cpp); xcb
// itself is thread-safe. Owns the xcb connection, cursors and keymap.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include <xcb/xcb.h>

struct xcb_cursor_context_t;
struct xkb_context;
struct xkb_keymap;
struct xkb_state;

namespace standin::win {
class X11Compose;
}

namespace standin::win {

// Cursor shapes the layer shows; each maps to a themed or core X cursor.
enum class X11CursorShape : int {
  Arrow, IBeam, Wait, Cross, UpArrow, SizeNWSE, SizeNESW, SizeWE, SizeNS, SizeAll, No, Hand, AppStarting, Help,
  Hidden
};

// How a 0xAARRGGBB picture word becomes a pixel of the screen's visual.
struct X11PixelFormat {
  uint8_t depth = 0;
  uint32_t redMask = 0, greenMask = 0, blueMask = 0;
  bool lsbFirst = true;  // image byte order
  // The picture's words are already the screen's pixels.
  bool Native() const {
    return lsbFirst && redMask == 0xFF0000u && greenMask == 0xFF00u && blueMask == 0xFFu;
  }
  uint32_t Convert(uint32_t argb) const;
};

// One translated key: the virtual-key code from the key's unshifted symbol
// and the text it types in the current modifier state and compose sequence
// (empty when none: a dead key, a sequence under way, a key that types
// nothing).
struct X11Key {
  int virtualKey = 0;
  std::u32string text;
};

// The Xft.dpi value of a resource database text ("name:\tvalue" lines; the
// last Xft.dpi line decides); 0 when there is none or its value is not a
// plausible density (a number from 24 to 960).
uint32_t ParseXftDpi(std::string_view resources);

class X11Connection {
 public:
  // Connects to $DISPLAY. Null without a DISPLAY, when the server cannot be
  // reached, or when its screen has no 32-bit-per-pixel TrueColor visual.
  static std::unique_ptr<X11Connection> Open();
  ~X11Connection();
  X11Connection(const X11Connection&) = delete;
  X11Connection& operator=(const X11Connection&) = delete;

  xcb_connection_t* Raw() const { return mConnection; }
  const xcb_screen_t& Screen() const { return *mScreen; }
  const X11PixelFormat& Format() const { return mFormat; }
  int Fd() const;
  bool Broken() const;
  // Largest request in bytes (BIG-REQUESTS counted).
  size_t MaxRequestBytes() const { return mMaxRequestBytes; }
  bool HasShm() const { return mHasShm; }
  // The response type of MIT-SHM's completion event (0 without MIT-SHM).
  uint8_t ShmCompletionType() const { return mShmCompletion; }

  // True when `window` is a live window of the display (one round trip).
  bool WindowExists(xcb_window_t window);
  // The Xft.dpi resource of the root window's RESOURCE_MANAGER (0 when none).
  uint32_t XftDpi();
  xcb_atom_t Atom(const char* name);
  // Waits until the server has handled every request sent so far.
  void Sync();

  // Cursor of the shape (made on first use; XCB_CURSOR_NONE when the display
  // has none, which leaves the parent's cursor).
  xcb_cursor_t Cursor(X11CursorShape shape);

  // Key translation through the display's keyboard map (loaded on first use)
  // and the locale's compose table: presses feed the compose sequence,
  // releases never type. False when the display offers no XKB.
  bool TranslateKey(uint8_t keycode, uint16_t state, bool press, X11Key& out);
  // Forgets a compose sequence under way (the keyboard changed hands).
  void ResetCompose();

  // Errors the server reported on this connection (requests on windows the
  // host destroyed, for instance). Counted, otherwise ignored.
  void NoteError(const xcb_generic_error_t& error);
  uint64_t ErrorCount() const { return mErrors; }
  const std::string& LastError() const { return mLastError; }

 private:
  X11Connection() = default;
  bool SetUp();
  bool LoadKeyboard();
  xcb_cursor_t HiddenCursor();

  xcb_connection_t* mConnection = nullptr;
  const xcb_screen_t* mScreen = nullptr;
  X11PixelFormat mFormat;
  size_t mMaxRequestBytes = 0;
  bool mHasShm = false;
  uint8_t mShmCompletion = 0;
  std::unordered_map<std::string, xcb_atom_t> mAtoms;
  xcb_cursor_context_t* mCursorContext = nullptr;
  std::unordered_map<int, xcb_cursor_t> mCursors;
  bool mKeyboardTried = false;
  xkb_context* mXkbContext = nullptr;
  xkb_keymap* mKeymap = nullptr;
  xkb_state* mXkbState = nullptr;
  std::unique_ptr<X11Compose> mCompose;
  uint64_t mErrors = 0;
  std::string mLastError;
};

// A window the layer draws into by putting images: its id and a graphics
// context that sends no exposure events. Both are none until created.
struct X11WindowWithGc {
  xcb_window_t id = XCB_WINDOW_NONE;
  xcb_gcontext_t gc = 0;
};

// Creates a black input-output window of the screen's depth, visual and
// colormap under `parent` at (x, y), `width` × `height`, with the `events`
// mask and one more attribute: `attribute` is a single XCB_CW_* bit that
// lies between the border pixel and the event mask (bit gravity,
// override-redirect), `value` its value. Then its graphics context. A
// refused window is noted on the connection and left none.
X11WindowWithGc CreateX11WindowWithGc(X11Connection& connection, xcb_window_t parent, int x, int y, int width,
                                      int height, uint32_t attribute, uint32_t value, uint32_t events);

}  // namespace standin::win
