// The editor window's procedure (WindowProc) and the text-entry edit box's
// subclass procedure (EditProc): window messages become pointer, wheel,
// touch and key input, paints, display ticks, file drops and tooltips.
// Thread: ui (messages are dispatched on the thread that pumps the queue).
#include <cmath>
#include <string>
#include <vector>

#include "graphics/IControl.h"
#include "graphics/IGfxEditorDelegate.h"
#include "graphics/win/IGfxWin.h"

namespace ikit::igfx {
namespace {

// Mouse messages the system synthesises from pen and touch input carry this
// signature in their extra information.
constexpr LPARAM kPenOrTouchSignature = 0xFF515700;
constexpr LPARAM kSignatureMask = static_cast<LPARAM>(0xFFFFFF00);

// The range covers moves, button presses, releases and double clicks. The wheel message lies just
// above it, so a wheel turn leaves mTabletInput as it was.
bool IsMouseMessage(UINT msg)
{
  return (msg >= WM_MOUSEMOVE && msg <= WM_MBUTTONDBLCLK) || msg == WM_MOUSEHOVER || msg == WM_MOUSELEAVE;
}

// GetKeyState sets the high bit of its 16-bit result while a key is down, which makes the value
// negative.
bool KeyDown(int vk) { return GetKeyState(vk) < 0; }

// Mouse messages carry no flag for Alt in wParam, so that key alone is asked from the keyboard
// state.
IMouseMod ModifiersOf(WPARAM wParam)
{
  return IMouseMod((wParam & MK_LBUTTON) != 0, (wParam & MK_RBUTTON) != 0, (wParam & MK_SHIFT) != 0,
                   (wParam & MK_CONTROL) != 0, KeyDown(VK_MENU));
}

// One ANSI character as UTF-8 (Latin-1 above 127).
void CharToUtf8(WORD c, char (&out)[5])
{
  // Values from 0x80 to 0xFF need two bytes. 0xE9 gives 0xC0 | 3 = 0xC3 and 0x80 | 0x29 = 0xA9.
  const unsigned v = c & 0xFF;
  if (v < 0x80)
  {
    out[0] = char(v);
    out[1] = 0;
  }
  else
  {
    out[0] = char(0xC0 | (v >> 6));
    out[1] = char(0x80 | (v & 0x3F));
    out[2] = 0;
  }
}

// A dropped file's name, asked for its length and converted whole.
std::string DroppedName(HDROP drop, UINT index)
{
  const UINT length = DragQueryFileW(drop, index, nullptr, 0);
  if (!length) return {};
  // One unit more than the length, because DragQueryFileW also writes a terminator; the resize
  // below takes it off again.
  std::u16string name(size_t(length) + 1, u'\0');
  DragQueryFileW(drop, index, name.data(), length + 1);
  name.resize(length);
  return WideToUtf8(name.c_str()).Get();
}

// One name goes to OnDrop; any other number, zero included, goes to OnDropList. The pointers in
// that list borrow from names and end with this call, so a control that keeps a path has to copy
// it.
void DeliverDrop(IControl* control, const std::vector<std::string>& names)
{
  if (!control) return;
  if (names.size() == 1)
  {
    control->OnDrop(names[0].c_str());
    return;
  }
  std::vector<const char*> paths;
  paths.reserve(names.size());
  for (const std::string& name : names) paths.push_back(name.c_str());
  control->OnDropList(paths);
}

} // namespace

// Message handlers with access to the context's state.
class IGfxWinProcedure
{
public:
  // The scale is read once for the message, so every coordinate the handler converts uses the same
  // value.
  IGfxWinProcedure(IGfxWin& g, HWND wnd) : g(g), wnd(wnd), s(g.TotalScale()) {}

  // Converts client pixels to design units and also moves the stored cursor position there. A
  // caller that needs the distance travelled must read mCursorX and mCursorY before calling this;
  // dX and dY are left for it to fill in.
  IPointerEvent Event(WPARAM wParam, LPARAM lParam)
  {
    IPointerEvent e;
    e.x = float(GET_X_LPARAM(lParam)) / s;
    e.y = float(GET_Y_LPARAM(lParam)) / s;
    g.mCursorX = e.x;
    g.mCursorY = e.y;
    e.ms = ModifiersOf(wParam);
    return e;
  }

  // Makes the window's mouse capture follow the controls' capture: taken while a control is
  // captured, given back otherwise. The comparisons with wnd avoid needless calls and leave
  // another window's capture alone.
  void UpdateCapture()
  {
    if (g.ControlIsCaptured())
    {
      if (GetCapture() != wnd) SetCapture(wnd);
    }
    else if (GetCapture() == wnd)
    {
      ReleaseCapture();
    }
  }

  LRESULT Move(WPARAM wParam, LPARAM lParam)
  {
    if (g.mTabletInput) return 0;
    if (wParam & (MK_LBUTTON | MK_RBUTTON))
    {
      // A drag counts while this window holds the capture, which a press or double click takes. A
      // button pressed elsewhere and moved in here gives no drag, nor does a move while the text
      // box is open.
      if (GetCapture() != wnd || g.mParamEditWnd) return 0;
      // Saved first because Event overwrites both fields; read afterwards, the deltas would always
      // be zero.
      const float px = g.mCursorX, py = g.mCursorY;
      IPointerEvent e = Event(wParam, lParam);
      e.dX = e.x - px;
      e.dY = e.y - py;
      if (e.dX != 0.f || e.dY != 0.f)
      {
        g.HandleMouseDrag({e});
        if (g.mCursorHidden && g.mCursorLock)
        {
          // A hidden, locked cursor is put back where it was hidden, so a drag is not stopped by
          // the screen edge. The copies keep that point whatever MoveMouseCursor does to the two
          // fields.
          const float lockX = g.mHiddenCursorX, lockY = g.mHiddenCursorY;
          g.MoveMouseCursor(lockX, lockY);
          g.mHiddenCursorX = lockX;
          g.mHiddenCursorY = lockY;
        }
      }
      return 0;
    }
    const IPointerEvent e = Event(wParam, lParam);
    if (g.HandleMouseOver(e.x, e.y, e.ms))
    {
      // Windows drops a tracking request once it has reported, so leave tracking is asked for
      // again on each move that HandleMouseOver accepts.
      TRACKMOUSEEVENT request{sizeof(TRACKMOUSEEVENT), TME_LEAVE, wnd, HOVER_DEFAULT};
      if (g.TooltipsEnabled())
      {
        const int index = g.GetMouseOverIdx();
        if (index != g.mTooltipIdx)
        {
          // Hover is requested when the pointer reaches a different control, not on each move
          // within it, so one visit starts one tooltip wait. Index -1 means no control: it is
          // stored but asks for no hover.
          if (index >= 0) request.dwFlags |= TME_HOVER;
          g.mTooltipIdx = index;
          g.ClearTooltip();
        }
      }
      TrackMouseEvent(&request);
    }
    return 0;
  }

  LRESULT Press(WPARAM wParam, LPARAM lParam)
  {
    if (g.mTabletInput) return 0;
    g.ClearTooltip();
    if (g.mParamEditWnd)
    {
      // The press only ends the entry and does not reach the controls. The box itself is closed
      // later, when the display tick serves the Commit state.
      g.mTextEntryState = IGfxWin::Commit;
      return 0;
    }
    SetFocus(wnd);
    g.HandleMouseDown({Event(wParam, lParam)});
    // Follows HandleMouseDown, because that call decides whether a control is captured at all.
    UpdateCapture();
    return 0;
  }

  LRESULT Release(WPARAM wParam, LPARAM lParam)
  {
    // The controls get the release before the window lets go. ReleaseCapture sends
    // WM_CAPTURECHANGED at once, and with a control still captured CaptureChanged would call
    // ReleaseAllCaptures before the control had seen its mouse-up.
    g.HandleMouseUp({Event(wParam, lParam)});
    if (GetCapture() == wnd) ReleaseCapture();
    return 0;
  }

  LRESULT DoubleClick(WPARAM wParam, LPARAM lParam)
  {
    if (g.mTabletInput) return 0;
    const IPointerEvent e = Event(wParam, lParam);
    // The second press arrives as this message in place of a button-down, so Press does not run
    // for it. The capture is taken here when HandleMouseDoubleClick returns true, which lets a
    // drag follow.
    if (g.HandleMouseDoubleClick(e.x, e.y, &e.ms)) SetCapture(wnd);
    return 0;
  }

  LRESULT Wheel(WPARAM wParam, LPARAM lParam)
  {
    if (g.mParamEditWnd)
    {
      // Turning the wheel discards the entry, whereas a press in Press commits it.
      g.mTextEntryState = IGfxWin::Cancel;
      return 0;
    }
    RECT r{};
    GetWindowRect(wnd, &r);
    // Wheel messages give screen coordinates, unlike the other mouse messages, so the window's
    // origin is subtracted first. Screen x 500 with the window at 300 and a scale of 2 gives 100.
    const float x = float(GET_X_LPARAM(lParam) - r.left) / s;
    const float y = float(GET_Y_LPARAM(lParam) - r.top) / s;
    g.mCursorX = x;
    g.mCursorY = y;
    // Whole notches: a delta below 120 gives none.
    const int notches = GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA;
    // The low word of wParam holds the key flags, the high word the signed delta: 240 gives 2
    // notches and -240 gives -2.
    g.HandleMouseWheel(x, y, ModifiersOf(LOWORD(wParam)), float(notches));
    return 0;
  }

  // Offers the key to the controls first, with the cursor position in design units. A key they do
  // not handle goes on to the top-level window and then to the default procedure.
  LRESULT Key(UINT msg, WPARAM wParam, LPARAM lParam)
  {
    POINT p{0, 0};
    GetCursorPos(&p);
    ScreenToClient(wnd, &p);
    const float x = float(p.x) / s, y = float(p.y) / s;
    BYTE state[256] = {};
    GetKeyboardState(state);
    WORD chars[2] = {0, 0};
    // Bits 16 to 23 of lParam are the scan code. A result of 0 means no character, as for an arrow
    // key, and the controls then get empty text with the virtual key. A dead key (negative) or two
    // characters skip the controls.
    const int n = ToAscii(UINT(wParam), UINT((lParam >> 16) & 0xFF), state, chars, 0);
    if (n == 0 || n == 1)
    {
      char text[5] = {};
      if (n == 1) CharToUtf8(chars[0], text);
      const IKeyPress key(text, int(wParam), KeyDown(VK_SHIFT), KeyDown(VK_CONTROL), KeyDown(VK_MENU));
      const bool handled = msg == WM_KEYDOWN ? g.OnKeyDown(x, y, key) : g.OnKeyUp(x, y, key);
      if (handled) return 0;
    }
    // The host's shortcuts keep working: its top-level window gets the key.
    HWND root = GetAncestor(wnd, GA_ROOT);
    // The check against wnd matters: if the editor were its own top-level window, sending the key
    // there would re-enter this handler without end.
    if (root && root != wnd) SendMessageW(root, msg, wParam, lParam);
    return DefWindowProcW(wnd, msg, wParam, lParam);
  }

  // While the editor is being resized, a capture lost to another window is taken back so that the
  // resize goes on. In other cases the loss ends the controls' captures, since their mouse-up may
  // never arrive here.
  void CaptureChanged(HWND gaining)
  {
    const bool captured = g.ControlIsCaptured();
    if (g.IsResizing() && captured)
    {
      if (gaining != wnd) SetCapture(wnd);
      return;
    }
    if (gaining != wnd && (captured || GetCapture() == wnd)) g.ReleaseAllCaptures();
  }

  // WM_CREATE: the window's context becomes its user data and its display
  // tick starts (the vertical-blank thread, else window timer 2).
  static LRESULT Create(HWND hWnd, const CREATESTRUCTW* create)
  {
    auto* self = static_cast<IGfxWin*>(create->lpCreateParams);
    // Stored before anything else, because WindowProc finds its context through this value and
    // sends messages to the default procedure while it is null.
    SetWindowLongPtrW(hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    if (self && self->mVBlankPacing)
    {
      self->mPacing.StartVBlankThread(hWnd);
    }
    else
    {
      // The display tick: floor(1000 / frame rate) ms, 15 ms below 20 ms.
      int ms = int(std::floor(1000.0 / double(self ? self->FPS() : 60)));
      // 60 frames a second gives 16 ms, which becomes 15; 30 frames a second gives 33 ms, which
      // stays.
      if (ms < 20) ms = 15;
      SetTimer(hWnd, kDisplayTimerId, UINT(ms), nullptr);
    }
    SetFocus(hWnd);
    DragAcceptFiles(hWnd, TRUE);
    return 0;
  }

  // A move in progress holds the display tick; a new size redraws it all.
  void PositionChanging(const WINDOWPOS* pos)
  {
    // SWP_NOMOVE is absent when the position changes. The flag stays set until PositionChanged
    // clears it, and OnDisplayTick returns early in between.
    if (pos && !(pos->flags & SWP_NOMOVE)) g.mWindowMoving = true;
  }
  void PositionChanged(const WINDOWPOS* pos)
  {
    g.mWindowMoving = false;
    if (pos && !(pos->flags & SWP_NOSIZE))
    {
      g.SetAllControlsDirty();
      // This request bypasses the scheduler and its counters. Unless the scheduler already had a
      // paint pending, CompletePaint finds nothing to settle after it.
      InvalidateRect(wnd, nullptr, FALSE);
    }
  }

  // Follows the rule of CaptureChanged, but with no gaining window to compare: a resize keeps the
  // capture, and otherwise all captures are released.
  void CancelMode()
  {
    const bool captured = g.ControlIsCaptured();
    if (g.IsResizing() && captured)
    {
      if (GetCapture() != wnd) SetCapture(wnd);
      return;
    }
    if (captured || GetCapture() == wnd) g.ReleaseAllCaptures();
  }

  void DropFiles(HDROP drop)
  {
    // The index 0xFFFFFFFF asks for the number of files instead of a name.
    const UINT n = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    std::vector<std::string> names;
    for (UINT i = 0; i < n; ++i) names.push_back(DroppedName(drop, i));
    POINT p{0, 0};
    DragQueryPoint(drop, &p);
    // The drop point is already in client pixels, so dividing by the scale is enough. DeliverDrop
    // ignores the drop when no control lies there.
    DeliverDrop(g.FindControlAt(float(p.x) / s, float(p.y) / s, false), names);
    // Frees the memory behind the drop handle, so it must follow the last query. The names are
    // copies by then.
    DragFinish(drop);
  }

  void Touch(WPARAM wParam, LPARAM lParam)
  {
    const UINT n = LOWORD(wParam);
    if (n == 0) return;
    HTOUCHINPUT handle = reinterpret_cast<HTOUCHINPUT>(lParam);
    std::vector<TOUCHINPUT> inputs(n);
    if (GetTouchInputInfo(handle, n, inputs.data(), sizeof(TOUCHINPUT)))
    {
      std::vector<IPointerEvent> downs, ups, moves;
      for (const TOUCHINPUT& t : inputs)
      {
        // Touch positions are hundredths of a pixel in screen coordinates: 12345 becomes pixel
        // 123, which is then made relative to the window.
        POINT p{t.x / 100, t.y / 100};
        ScreenToClient(wnd, &p);
        IPointerEvent e;
        e.x = float(p.x) / s;
        e.y = float(p.y) / s;
        e.ms.touchID = t.dwID;
        e.ms.touchRadius = (t.dwMask & TOUCHINPUTMASKF_CONTACTAREA) ? float(t.cxContact) : 0.f;
        if (t.dwFlags & TOUCHEVENTF_DOWN)
        {
          downs.push_back(e);
          // Remembers the press position under the contact's id, as the reference point for the
          // first move's deltas.
          g.mDeltaCapture.emplace(t.dwID, e);
        }
        else if (t.dwFlags & TOUCHEVENTF_UP)
        {
          // The entry goes with the contact, so a later contact that gets the same id does not
          // take its deltas from this one.
          g.mDeltaCapture.erase(t.dwID);
          ups.push_back(e);
        }
        else if (t.dwFlags & TOUCHEVENTF_MOVE)
        {
          // A move whose press was never seen has no deltas.
          auto it = g.mDeltaCapture.find(t.dwID);
          if (it != g.mDeltaCapture.end())
          {
            e.dX = e.x - it->second.x;
            e.dY = e.y - it->second.y;
          }
          moves.push_back(e);
          // Each move becomes the reference for the next. A contact whose press was not seen
          // therefore gets deltas from its second move on.
          g.mDeltaCapture[t.dwID] = e;
        }
      }
      // Contacts of one message are delivered by kind, presses first, then releases, then moves,
      // whatever their order in the input array.
      if (!downs.empty()) g.HandleMouseDown(downs);
      if (!ups.empty()) g.HandleMouseUp(ups);
      if (!moves.empty()) g.HandleMouseDrag(moves);
    }
    // The message is not passed on to DefWindowProcW, which would otherwise close the handle, so
    // it is closed here, also after a failed read.
    CloseTouchInputHandle(handle);
  }

  void Hover()
  {
    // The index was stored at an earlier move and the controls may have changed since, so it is
    // checked against the current count.
    const int index = g.mTooltipIdx;
    if (index < 0 || index >= g.NControls()) return;
    IControl* control = g.GetControl(index);
    if (!control) return;
    const char* tip = control->GetTooltip();
    g.SetTooltipText(tip ? tip : "");
    // Set for an empty tip too, so that ClearTooltip later resets the text.
    g.mShowingTooltip = true;
  }

  void Leave()
  {
    g.ClearTooltip();
    // Shows cursor 0 while the pointer is outside but keeps the type in use, which WM_SETCURSOR
    // applies again when the pointer returns.
    const int kept = g.mCursorType;
    g.SetMouseCursor(0);
    g.mCursorType = kept;
    g.ForAllControls(&IControl::OnMouseOut);
    g.mMouseOver = nullptr;
    g.mMouseOverIdx = -1;
  }

  // Windows paints the box's background with the returned brush. The stock DC brush takes its
  // colour from SetDCBrushColor, so there is no brush to create, keep or delete.
  LRESULT ColorEdit(HDC dc)
  {
    if (!g.mParamEditWnd) return 0;
    const IColor& bg = g.mEditText.mTextEntryBGColor;
    const IColor& fg = g.mEditText.mTextEntryFGColor;
    SetBkColor(dc, RGB(bg.R, bg.G, bg.B));
    SetDCBrushColor(dc, RGB(bg.R, bg.G, bg.B));
    SetTextColor(dc, RGB(fg.R, fg.G, fg.B));
    SetBkMode(dc, OPAQUE);
    return reinterpret_cast<LRESULT>(GetStockObject(DC_BRUSH));
  }

  IGfxWin& g;
  HWND wnd;
  float s;
};

// Finds the context in the window's user data, records whether a mouse message came from pen or
// touch, and then hands the message to a short-lived IGfxWinProcedure. Handled messages mostly
// return 0; the window-position messages also go to the default procedure.
LRESULT IGfxWin::WindowProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
  if (msg == WM_CREATE) return IGfxWinProcedure::Create(hWnd, reinterpret_cast<const CREATESTRUCTW*>(lParam));

  auto* self = reinterpret_cast<IGfxWin*>(GetWindowLongPtrW(hWnd, GWLP_USERDATA));
  if (!self || hWnd != self->mWnd) return DefWindowProcW(hWnd, msg, wParam, lParam);

  // While the edit box has just taken the focus, a click in the editor
  // cancels the entry. Everything else takes its normal path so that display
  // ticks and paints keep running while the box is open.
  if (self->mParamEditWnd && self->mTextEntryState == Focused &&
      (msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN))
  {
    self->mTextEntryState = Cancel;
    return 0;
  }

  if (IsMouseMessage(msg))
  {
    // Evaluated afresh for each mouse message, so the first message from a real mouse clears the
    // flag. The mask leaves out the low byte, which is not part of the signature.
    self->mTabletInput = (GetMessageExtraInfo() & kSignatureMask) == kPenOrTouchSignature;
    if (self->mTabletInput) self->mCursorLock = false;
  }

  IGfxWinProcedure proc(*self, hWnd);
  switch (msg)
  {
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    // Returning without the default procedure keeps the system from filling the background before
    // Paint draws over it.
    case WM_ERASEBKGND: return 0;
    case WM_PAINT: self->Paint(); return 0;
    case WM_CLOSE: self->CloseWindow(); return 0;
    case WM_CANCELMODE: proc.CancelMode(); return 0;
    case WM_SETCURSOR: self->SetMouseCursor(self->mCursorType); return 0;
    case WM_WINDOWPOSCHANGING:
      proc.PositionChanging(reinterpret_cast<const WINDOWPOS*>(lParam));
      return DefWindowProcW(hWnd, msg, wParam, lParam);
    case WM_WINDOWPOSCHANGED:
      proc.PositionChanged(reinterpret_cast<const WINDOWPOS*>(lParam));
      return DefWindowProcW(hWnd, msg, wParam, lParam);
    // Asks a dialog that hosts the editor to leave keys such as Tab, Enter and the arrows to this
    // window.
    case WM_GETDLGCODE: return DLGC_WANTALLKEYS;
    case WM_KEYDOWN:
    case WM_KEYUP: return proc.Key(msg, wParam, lParam);
    case WM_TIMER:
      // A timer tick has no vertical-blank number and passes 0; kPaintRequestMessage below carries
      // its number in wParam. Both end in the same scheduler call.
      if (wParam == kDisplayTimerId) self->mScheduler.OnDisplayTick(0, false);
      else if (wParam == kFallbackTimerId) self->mPacing.CheckVBlankHealth();
      return 0;
    case WM_CTLCOLOREDIT: return proc.ColorEdit(reinterpret_cast<HDC>(wParam));
    case WM_MOUSEMOVE: return proc.Move(wParam, lParam);
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN: return proc.Press(wParam, lParam);
    case WM_LBUTTONUP:
    case WM_RBUTTONUP: return proc.Release(wParam, lParam);
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK: return proc.DoubleClick(wParam, lParam);
    case WM_MOUSEWHEEL: return proc.Wheel(wParam, lParam);
    case WM_CAPTURECHANGED: proc.CaptureChanged(reinterpret_cast<HWND>(lParam)); return 0;
    case WM_DROPFILES: proc.DropFiles(reinterpret_cast<HDROP>(wParam)); return 0;
    case WM_TOUCH: proc.Touch(wParam, lParam); return 0;
    case WM_MOUSEHOVER: proc.Hover(); return 0;
    case WM_MOUSELEAVE: proc.Leave(); return 0;
    case kPaintRequestMessage: self->mScheduler.OnDisplayTick(uint32_t(wParam), true); return 0;
    default: return DefWindowProcW(hWnd, msg, wParam, lParam);
  }
}

// Only records how the entry should end. ServeTextEntry acts on the state at a later display tick,
// so the box is not destroyed while its own procedure is still running.
LRESULT IGfxWin::EditProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
  auto* self = reinterpret_cast<IGfxWin*>(GetWindowLongPtrW(GetParent(hWnd), GWLP_USERDATA));
  if (!self || hWnd != self->mParamEditWnd) return DefWindowProcW(hWnd, msg, wParam, lParam);
  self->ClearTooltip();
  switch (msg)
  {
    case WM_SETFOCUS: self->mTextEntryState = Focused; break;
    // Losing the focus keeps what was typed, as Enter does; Escape drops it.
    case WM_KILLFOCUS: self->mTextEntryState = Commit; break;
    case WM_GETDLGCODE:
    {
      LRESULT code = CallWindowProcW(self->mDefEditProc, hWnd, msg, wParam, lParam);
      const auto* pending = reinterpret_cast<const MSG*>(lParam);
      // A dialog asks this question with the pending message in lParam, which may be null.
      // Claiming Enter keeps it from pressing the dialog's default button, so it arrives below as
      // a key and commits.
      if (pending && pending->message == WM_KEYDOWN && wParam == VK_RETURN) code |= DLGC_WANTALLKEYS;
      return code;
    }
    case WM_KEYDOWN:
      if (wParam == VK_RETURN)
      {
        self->mTextEntryState = Commit;
        return 0;
      }
      if (wParam == VK_ESCAPE)
      {
        self->mTextEntryState = Cancel;
        return 0;
      }
      break;
    case WM_CHAR:
      if (self->mEditParam && wParam != VK_BACK)
      {
        // Types 1 to 3 take digits and signs, type 4 also a point, and other types anything: "."
        // is swallowed for type 2 but accepted for type 4. Backspace arrives as a character too
        // and is let through above.
        const int type = self->mEditParam->Type();
        const int c = int(wParam & 0xFF);
        const bool digitOrSign = (c >= '0' && c <= '9') || c == '+' || c == '-';
        if (type >= 1 && type <= 3 && !digitOrSign) return 0;
        if (type == 4 && !(digitOrSign || c == '.')) return 0;
      }
      break;
    case WM_COMMAND:
      // A notification code of 1 marks a command that comes from an accelerator key.
      if (HIWORD(wParam) == 1 && self->mParamEditWnd)
      {
        self->mTextEntryState = Commit;
        return 0;
      }
      break;
    default: break;
  }
  return CallWindowProcW(self->mDefEditProc, hWnd, msg, wParam, lParam);
}

} // namespace ikit::igfx
