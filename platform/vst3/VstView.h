// Our own binary-compatible declarations of the VST 3 editor view interfaces
// for Linux x86_64: IPlugView, IPlugFrame, content scale, the Linux run loop,
// view rectangles, platform type strings and key codes.
// Thread: any (declarations only).
#pragma once

#include "platform/vst3/VstBase.h"

namespace Steinberg {

// Declares the abstract interfaces through which a VST 3 host and a plug-in editor talk on Linux,
// with no implementation of its own. The host gives a native parent window to IPlugView::attached
// with a platform type string. Sizes travel both ways as ViewRect: host to view in onSize, view to
// host in IPlugFrame::resizeView on the frame passed to setFrame. IRunLoop lets the plug-in have
// file descriptors and timers served by the host's event loop. Both sides are compiled apart, so
// method order, struct layout and enum values must stay as they are.
struct ViewRect {
  int32 left = 0;
  int32 top = 0;
  int32 right = 0;
  int32 bottom = 0;
  int32 getWidth() const { return right - left; }
  int32 getHeight() const { return bottom - top; }
};
// ViewRect pointers cross the binary boundary, so an added field or changed alignment must stop
// the build here.
static_assert(sizeof(ViewRect) == 16 && alignof(ViewRect) == 4);

inline constexpr const char* kPlatformTypeHWND = "HWND";
inline constexpr const char* kPlatformTypeNSView = "NSView";
inline constexpr const char* kPlatformTypeX11EmbedWindowID = "X11EmbedWindowID";

class IPlugFrame;

// The order of the virtual methods fixes their vtable slots. Inserting, removing or swapping one
// would make a separately compiled plug-in call the wrong function without a compile error.
class IPlugView : public FUnknown {
 public:
  static constexpr FUID iid{0x5BC32507, 0xD06049EA, 0xA6151B52, 0x2B755B29};
  virtual tresult isPlatformTypeSupported(FIDString type) = 0;
  virtual tresult attached(void* parent, FIDString type) = 0;
  virtual tresult removed() = 0;
  virtual tresult onWheel(float distance) = 0;
  virtual tresult onKeyDown(char16 key, int16 keyCode, int16 modifiers) = 0;
  virtual tresult onKeyUp(char16 key, int16 keyCode, int16 modifiers) = 0;
  virtual tresult getSize(ViewRect* size) = 0;
  virtual tresult onSize(ViewRect* newSize) = 0;
  virtual tresult onFocus(TBool state) = 0;
  virtual tresult setFrame(IPlugFrame* frame) = 0;
  virtual tresult canResize() = 0;
  virtual tresult checkSizeConstraint(ViewRect* rect) = 0;
};

class IPlugFrame : public FUnknown {
 public:
  static constexpr FUID iid{0x367FAF01, 0xAFA94693, 0x8D4DA2A0, 0xED0882A3};
  virtual tresult resizeView(IPlugView* view, ViewRect* newSize) = 0;
};

class IPlugViewContentScaleSupport : public FUnknown {
 public:
  static constexpr FUID iid{0x65ED9690, 0x8AC44525, 0x8AADEF7A, 0x72EA703F};
  using ScaleFactor = float;
  virtual tresult setContentScaleFactor(ScaleFactor factor) = 0;
};

namespace Linux {
using FileDescriptor = int;
using TimerInterval = uint64;

class IEventHandler : public FUnknown {
 public:
  static constexpr FUID iid{0x561E65C9, 0x13A0496F, 0x813A2C35, 0x654D7983};
  virtual void onFDIsSet(FileDescriptor fd) = 0;
};

class ITimerHandler : public FUnknown {
 public:
  static constexpr FUID iid{0x10BDD94F, 0x41424774, 0x821FAD8F, 0xECA72CA9};
  virtual void onTimer() = 0;
};

class IRunLoop : public FUnknown {
 public:
  static constexpr FUID iid{0x18C35366, 0x97764F1A, 0x9C5B8385, 0x7A871389};
  virtual tresult registerEventHandler(IEventHandler* handler, FileDescriptor fd) = 0;
  // Takes the handler without the descriptor given on registration, so the handler pointer is the
  // key.
  virtual tresult unregisterEventHandler(IEventHandler* handler) = 0;
  virtual tresult registerTimer(ITimerHandler* handler, TimerInterval milliseconds) = 0;
  virtual tresult unregisterTimer(ITimerHandler* handler) = 0;
};
}  // namespace Linux

// Virtual key codes of IPlugView::onKeyDown / onKeyUp.
enum VirtualKeyCodes : int16 {
  KEY_BACK = 1, KEY_TAB, KEY_CLEAR, KEY_RETURN, KEY_PAUSE, KEY_ESCAPE, KEY_SPACE, KEY_NEXT, KEY_END, KEY_HOME,
  KEY_LEFT, KEY_UP, KEY_RIGHT, KEY_DOWN, KEY_PAGEUP, KEY_PAGEDOWN, KEY_SELECT, KEY_PRINT, KEY_ENTER, KEY_SNAPSHOT,
  KEY_INSERT, KEY_DELETE, KEY_HELP, KEY_NUMPAD0, KEY_NUMPAD1, KEY_NUMPAD2, KEY_NUMPAD3, KEY_NUMPAD4, KEY_NUMPAD5,
  KEY_NUMPAD6, KEY_NUMPAD7, KEY_NUMPAD8, KEY_NUMPAD9, KEY_MULTIPLY, KEY_ADD, KEY_SEPARATOR, KEY_SUBTRACT,
  KEY_DECIMAL, KEY_DIVIDE, KEY_F1, KEY_F2, KEY_F3, KEY_F4, KEY_F5, KEY_F6, KEY_F7, KEY_F8, KEY_F9, KEY_F10, KEY_F11,
  KEY_F12, KEY_NUMLOCK, KEY_SCROLL, KEY_SHIFT, KEY_CONTROL, KEY_ALT, KEY_EQUALS, KEY_CONTEXTMENU,
  VKEY_FIRST_ASCII = 128,
};
// The enumerators count up from KEY_BACK = 1. A name inserted among them shifts the ones after it,
// and these checks catch that.
static_assert(KEY_F1 == 40 && KEY_SHIFT == 54 && KEY_CONTEXTMENU == 58);

// Single bits, combined with OR: Shift and Control together are 1 | 8 = 9.
enum KeyModifier : int16 { kShiftKey = 1, kAlternateKey = 2, kCommandKey = 4, kControlKey = 8 };

}  // namespace Steinberg
