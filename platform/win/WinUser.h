// Window geometry, hierarchy, capture, focus, cursor, keyboard state, touch
// input, system metrics, version checks and DPI of the window-layer stand-in,
// with the input message constants the editor window handles.
// Thread: any; the state here is process-wide (one desktop, one keyboard, one
// pointer) under one lock. Owns the cursor, capture, focus and input state.
#pragma once

#include "platform/win/WinMessages.h"

// Input and window messages handled by the editor window.
constexpr UINT WM_SETFOCUS = 0x0007;
constexpr UINT WM_KILLFOCUS = 0x0008;
constexpr UINT WM_SETTEXT = 0x000C;
constexpr UINT WM_GETTEXT = 0x000D;
constexpr UINT WM_GETTEXTLENGTH = 0x000E;
constexpr UINT WM_ERASEBKGND = 0x0014;
constexpr UINT WM_CANCELMODE = 0x001F;
constexpr UINT WM_SETCURSOR = 0x0020;
constexpr UINT WM_SETFONT = 0x0030;
constexpr UINT WM_WINDOWPOSCHANGING = 0x0046;
constexpr UINT WM_WINDOWPOSCHANGED = 0x0047;
constexpr UINT WM_GETDLGCODE = 0x0087;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_CHAR = 0x0102;
constexpr UINT WM_INITDIALOG = 0x0110;
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_CTLCOLOREDIT = 0x0133;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
constexpr UINT WM_RBUTTONDOWN = 0x0204;
constexpr UINT WM_RBUTTONUP = 0x0205;
constexpr UINT WM_RBUTTONDBLCLK = 0x0206;
constexpr UINT WM_MBUTTONDOWN = 0x0207;
constexpr UINT WM_MBUTTONUP = 0x0208;
constexpr UINT WM_MBUTTONDBLCLK = 0x0209;
constexpr UINT WM_MOUSEWHEEL = 0x020A;
constexpr UINT WM_MOUSEHWHEEL = 0x020E;
constexpr UINT WM_CAPTURECHANGED = 0x0215;
constexpr UINT WM_DROPFILES = 0x0233;
constexpr UINT WM_TOUCH = 0x0240;
constexpr UINT WM_MOUSEHOVER = 0x02A1;
constexpr UINT WM_MOUSELEAVE = 0x02A3;

constexpr WPARAM MK_LBUTTON = 0x0001;
constexpr WPARAM MK_RBUTTON = 0x0002;
constexpr WPARAM MK_SHIFT = 0x0004;
constexpr WPARAM MK_CONTROL = 0x0008;
constexpr WPARAM MK_MBUTTON = 0x0010;
constexpr int WHEEL_DELTA = 120;
inline constexpr SHORT GET_WHEEL_DELTA_WPARAM(WPARAM w) { return static_cast<SHORT>(HIWORD(w)); }

constexpr int VK_LBUTTON = 0x01;
constexpr int VK_RBUTTON = 0x02;
constexpr int VK_BACK = 0x08;
constexpr int VK_TAB = 0x09;
constexpr int VK_RETURN = 0x0D;
constexpr int VK_SHIFT = 0x10;
constexpr int VK_CONTROL = 0x11;
constexpr int VK_MENU = 0x12;
constexpr int VK_ESCAPE = 0x1B;
constexpr int VK_SPACE = 0x20;
constexpr int VK_LEFT = 0x25;
constexpr int VK_RIGHT = 0x27;
constexpr int VK_NUMPAD0 = 0x60;
constexpr int VK_DECIMAL = 0x6E;
constexpr int VK_F1 = 0x70;
constexpr int VK_OEM_PLUS = 0xBB;
constexpr int VK_OEM_MINUS = 0xBD;
constexpr int VK_OEM_PERIOD = 0xBE;
// Further keys a physical keyboard reports (the X11 display translates them).
constexpr int VK_MBUTTON = 0x04;
constexpr int VK_CLEAR = 0x0C;
constexpr int VK_PAUSE = 0x13;
constexpr int VK_CAPITAL = 0x14;
constexpr int VK_PRIOR = 0x21;
constexpr int VK_NEXT = 0x22;
constexpr int VK_END = 0x23;
constexpr int VK_HOME = 0x24;
constexpr int VK_UP = 0x26;
constexpr int VK_DOWN = 0x28;
constexpr int VK_SNAPSHOT = 0x2C;
constexpr int VK_INSERT = 0x2D;
constexpr int VK_DELETE = 0x2E;
constexpr int VK_HELP = 0x2F;
constexpr int VK_LWIN = 0x5B;
constexpr int VK_RWIN = 0x5C;
constexpr int VK_APPS = 0x5D;
constexpr int VK_MULTIPLY = 0x6A;
constexpr int VK_ADD = 0x6B;
constexpr int VK_SEPARATOR = 0x6C;
constexpr int VK_SUBTRACT = 0x6D;
constexpr int VK_DIVIDE = 0x6F;
constexpr int VK_F24 = 0x87;
constexpr int VK_NUMLOCK = 0x90;
constexpr int VK_SCROLL = 0x91;
constexpr int VK_OEM_1 = 0xBA;
constexpr int VK_OEM_COMMA = 0xBC;
constexpr int VK_OEM_2 = 0xBF;
constexpr int VK_OEM_3 = 0xC0;
constexpr int VK_OEM_4 = 0xDB;
constexpr int VK_OEM_5 = 0xDC;
constexpr int VK_OEM_6 = 0xDD;
constexpr int VK_OEM_7 = 0xDE;

constexpr LRESULT DLGC_WANTALLKEYS = 0x0004;
constexpr int HTCLIENT = 1;  // WM_SETCURSOR: the pointer is in the client area

// Window styles.
constexpr DWORD WS_POPUP = 0x80000000u;
constexpr DWORD WS_CHILD = 0x40000000u;
constexpr DWORD WS_VISIBLE = 0x10000000u;
constexpr DWORD WS_CLIPSIBLINGS = 0x04000000u;
constexpr DWORD WS_CLIPCHILDREN = 0x02000000u;
constexpr DWORD WS_EX_TOPMOST = 0x00000008u;
constexpr DWORD WS_EX_MDICHILD = 0x00000040u;
constexpr UINT CS_DBLCLKS = 0x0008;
constexpr UINT CS_OWNDC = 0x0020;

// SetWindowPos.
struct WINDOWPOS {
  HWND hwnd;
  HWND hwndInsertAfter;
  int x;
  int y;
  int cx;
  int cy;
  UINT flags;
};
constexpr UINT SWP_NOSIZE = 0x0001;
constexpr UINT SWP_NOMOVE = 0x0002;
constexpr UINT SWP_NOZORDER = 0x0004;
constexpr UINT SWP_NOACTIVATE = 0x0010;
inline HWND const HWND_TOP = nullptr;
inline HWND const HWND_TOPMOST = reinterpret_cast<HWND>(static_cast<intptr_t>(-1));

constexpr UINT GA_PARENT = 1;
constexpr UINT GA_ROOT = 2;
constexpr UINT GA_ROOTOWNER = 3;

constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOW = 5;

// Hierarchy and geometry. A window's rectangle is kept in its parent's
// client coordinates; top-level windows are in screen coordinates. The
// client area is the whole window (no frames in this layer).
HWND GetParent(HWND window);
HWND GetAncestor(HWND window, UINT flags);
int GetClassNameW(HWND window, LPWSTR name, int capacity);
using WNDENUMPROC = BOOL (*)(HWND, LPARAM);
// Top-level windows, newest last; stops when the callback answers FALSE.
BOOL EnumWindows(WNDENUMPROC callback, LPARAM data);
BOOL GetWindowRect(HWND window, RECT* rect);  // screen coordinates
BOOL GetClientRect(HWND window, RECT* rect);
BOOL ScreenToClient(HWND window, POINT* point);
BOOL ClientToScreen(HWND window, POINT* point);
// Sends WM_WINDOWPOSCHANGING and WM_WINDOWPOSCHANGED; x, y in the parent's
// client coordinates. A size change invalidates the whole window.
BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
BOOL ShowWindow(HWND window, int command);
BOOL SetWindowTextW(HWND window, LPCWSTR text);
int GetWindowTextW(HWND window, LPWSTR text, int capacity);
BOOL IsWindowVisible(HWND window);

// Mouse capture: a change sends WM_CAPTURECHANGED (lParam = the new owner)
// to the window that loses it.
HWND SetCapture(HWND window);
BOOL ReleaseCapture();
HWND GetCapture();
// Keyboard focus: WM_KILLFOCUS to the old window, WM_SETFOCUS to the new one.
HWND SetFocus(HWND window);
HWND GetFocus();

// Cursors: LoadCursorA (null, IDC_*) gives a shared system cursor.
inline LPCSTR MAKEINTRESOURCEA(int id) { return reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(static_cast<WORD>(id))); }
inline LPCSTR const IDC_ARROW = MAKEINTRESOURCEA(32512);
inline LPCSTR const IDC_IBEAM = MAKEINTRESOURCEA(32513);
inline LPCSTR const IDC_WAIT = MAKEINTRESOURCEA(32514);
inline LPCSTR const IDC_CROSS = MAKEINTRESOURCEA(32515);
inline LPCSTR const IDC_UPARROW = MAKEINTRESOURCEA(32516);
inline LPCSTR const IDC_SIZENWSE = MAKEINTRESOURCEA(32642);
inline LPCSTR const IDC_SIZENESW = MAKEINTRESOURCEA(32643);
inline LPCSTR const IDC_SIZEWE = MAKEINTRESOURCEA(32644);
inline LPCSTR const IDC_SIZENS = MAKEINTRESOURCEA(32645);
inline LPCSTR const IDC_SIZEALL = MAKEINTRESOURCEA(32646);
inline LPCSTR const IDC_NO = MAKEINTRESOURCEA(32648);
inline LPCSTR const IDC_HAND = MAKEINTRESOURCEA(32649);
inline LPCSTR const IDC_APPSTARTING = MAKEINTRESOURCEA(32650);
inline LPCSTR const IDC_HELP = MAKEINTRESOURCEA(32651);
HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name);
HCURSOR SetCursor(HCURSOR cursor);
// Display counter: the cursor shows while it is >= 0.
int ShowCursor(BOOL show);
BOOL SetCursorPos(int x, int y);
BOOL GetCursorPos(POINT* point);

// Keyboard.
SHORT GetKeyState(int virtualKey);  // high bit: down
BOOL GetKeyboardState(BYTE* state);  // 256 bytes, bit 7: down
// US layout translation of printable keys; answers 0 (none), 1 or 2 chars.
int ToAscii(UINT virtualKey, UINT scanCode, const BYTE* keyState, WORD* chars, UINT flags);
// The extra information of the last input message (pen/touch signature).
LPARAM GetMessageExtraInfo();

// Hover and leave notification. Input from a display sends WM_MOUSELEAVE
// once to a window that asked for TME_LEAVE, and the request ends with it.
struct TRACKMOUSEEVENT {
  DWORD cbSize;
  DWORD dwFlags;
  HWND hwndTrack;
  DWORD dwHoverTime;
};
constexpr DWORD TME_HOVER = 0x1;
constexpr DWORD TME_LEAVE = 0x2;
constexpr DWORD HOVER_DEFAULT = 0xFFFFFFFFu;
BOOL TrackMouseEvent(TRACKMOUSEEVENT* request);

// Touch input.
struct HTOUCHINPUT__;
using HTOUCHINPUT = HTOUCHINPUT__*;
struct TOUCHINPUT {
  LONG x;  // hundredths of a screen pixel
  LONG y;
  HANDLE hSource;
  DWORD dwID;
  DWORD dwFlags;
  DWORD dwMask;
  DWORD dwTime;
  ULONG_PTR dwExtraInfo;
  DWORD cxContact;  // hundredths of a pixel
  DWORD cyContact;
};
static_assert(sizeof(TOUCHINPUT) == 48, "TOUCHINPUT is 48 bytes");
constexpr DWORD TOUCHEVENTF_MOVE = 0x1;
constexpr DWORD TOUCHEVENTF_DOWN = 0x2;
constexpr DWORD TOUCHEVENTF_UP = 0x4;
constexpr DWORD TOUCHINPUTMASKF_CONTACTAREA = 0x4;
BOOL RegisterTouchWindow(HWND window, ULONG flags);
BOOL GetTouchInputInfo(HTOUCHINPUT input, UINT count, TOUCHINPUT* out, int size);
BOOL CloseTouchInputHandle(HTOUCHINPUT input);

// System metrics.
constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;
constexpr int SM_CXDOUBLECLK = 36;
constexpr int SM_CYDOUBLECLK = 37;
constexpr int SM_DIGITIZER = 94;
constexpr int NID_READY = 0x80;
int GetSystemMetrics(int index);

// System parameters: only the primary screen's work area is known, the whole
// headless screen of GetSystemMetrics (no task bar). A call scripted to fail
// ("SystemParametersInfoW") answers FALSE and leaves the rectangle alone.
constexpr UINT SPI_GETWORKAREA = 0x0030;
BOOL SystemParametersInfoW(UINT action, UINT param, LPVOID data, UINT winIni);

// Double clicks: a second press of the same button within this many
// milliseconds and inside the SM_CXDOUBLECLK x SM_CYDOUBLECLK rectangle
// around the first (500 ms and 4 x 4 pixels unless changed).
UINT GetDoubleClickTime();
BOOL SetDoubleClickTime(UINT milliseconds);

// Version checks.
struct OSVERSIONINFOEXW {
  DWORD dwOSVersionInfoSize;
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;
  WCHAR szCSDVersion[128];
  WORD wServicePackMajor;
  WORD wServicePackMinor;
  WORD wSuiteMask;
  BYTE wProductType;
  BYTE wReserved;
};
constexpr DWORD VER_MINORVERSION = 0x1;
constexpr DWORD VER_MAJORVERSION = 0x2;
constexpr DWORD VER_SERVICEPACKMINOR = 0x10;
constexpr DWORD VER_SERVICEPACKMAJOR = 0x20;
constexpr BYTE VER_EQUAL = 1;
constexpr BYTE VER_GREATER = 2;
constexpr BYTE VER_GREATER_EQUAL = 3;
constexpr BYTE VER_LESS = 4;
constexpr BYTE VER_LESS_EQUAL = 5;
ULONGLONG VerSetConditionMask(ULONGLONG mask, DWORD typeMask, BYTE condition);
// Major, minor and service pack are compared as one version (as Windows does).
BOOL VerifyVersionInfoW(OSVERSIONINFOEXW* info, DWORD typeMask, ULONGLONG conditionMask);

// DPI: 96 unless a test set the system's or a window's DPI (a child window
// without its own takes its parent's).
UINT GetDpiForWindow(HWND window);

namespace standin::win {

// Test controls.
void SetSystemDpi(UINT dpi);
void SetWindowDpi(HWND window, UINT dpi);
void SetWindowsVersion(DWORD major, DWORD minor, WORD servicePackMajor = 0);
void SetDigitizer(int value);  // the SM_DIGITIZER answer (default 0)
void SetKeyDown(int virtualKey, bool down);
void SetMessageExtraInfo(LPARAM info);  // e.g. 0xFF515700 for pen/touch
// Sends an input message as the system would: the extra info is set for the
// message and cleared afterwards.
LRESULT InjectInput(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LPARAM extraInfo = 0);
// A touch input handle holding the records (freed by CloseTouchInputHandle).
HTOUCHINPUT MakeTouchInput(const TOUCHINPUT* records, UINT count);
int OpenTouchInputCount();
bool IsTouchWindow(HWND window);
// The IDC_* number of the cursor last set (0 when none), the display counter.
int CurrentCursorId();
int CursorDisplayCount();
// The last TrackMouseEvent request for the window (flags 0 when none).
TRACKMOUSEEVENT LastMouseTracking(HWND window);
// Ends the window's leave tracking; true when TME_LEAVE was requested (the
// caller then sends WM_MOUSELEAVE).
bool TakeMouseLeaveTracking(HWND window);
// Hover tracking: whether the window asked for TME_HOVER, how long the
// pointer must rest (HOVER_DEFAULT: the system's 400 ms), and ending the
// request when WM_MOUSEHOVER is sent (answers its time, 0 when none).
constexpr DWORD kDefaultHoverMs = 400;
bool WantsMouseHover(HWND window);
DWORD MouseHoverMs(HWND window);
DWORD TakeMouseHoverTracking(HWND window);
// Where the pointer is now (screen), as a display's input reports it;
// GetCursorPos answers it. Unlike SetCursorPos it moves nothing.
void SetPointerPosition(POINT screen);
void ResetUserState();

}  // namespace standin::win
