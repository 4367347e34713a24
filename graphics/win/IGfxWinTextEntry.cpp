// IGfxWin's platform text entry (an EDIT box over the control being edited)
// and the editor's tooltip text.
// Thread: ui. The platform-font cache's lock is held while the box's font is made.
#include <cmath>
#include <cstring>

#include "graphics/IGfxEditorDelegate.h"
#include "graphics/win/IGfxWin.h"
#include "graphics/win/WinFont.h"
#include "foundation/IParam.h"

namespace ikit::igfx {

void IGfxWin::CreatePlatformTextEntry(int paramIdx, const IText& text, const IRECT& bounds, int length,
                                      const char* str)
{
  // One box at a time: a second request is ignored while one is open.
  if (mParamEditWnd) return;

  DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | ES_AUTOHSCROLL;
  if (text.mAlign == kAlignFar) style |= ES_RIGHT;
  else if (text.mAlign != kAlignNear) style |= ES_CENTER;

  const float s = TotalScale();
  const int x = int(s * bounds.L);
  const int y = int(s * bounds.T);
  // The added pixel covers the truncation. At a scale of 2, a control from 10 to 60 gives 120 - 20
  // + 1 = 101 pixels.
  const int w = int(s * bounds.R - s * bounds.L + 1.f);
  const int h = int(s * bounds.B - s * bounds.T + 1.f);

  // UTF-8 text never has fewer bytes than its UTF-16 form has units, so the byte length plus a
  // terminator is enough. Null text still gets one zero unit.
  std::vector<WCHAR> initial(size_t(std::max(1, int(std::strlen(str ? str : "")) + 1)), 0);
  Utf8ToWideBuffer(str, initial.data(), int(initial.size()));
  mParamEditWnd = CreateWindowExW(0, u"EDIT", initial.data(), style, x, y, w, h, mWnd,
                                  reinterpret_cast<HMENU>(static_cast<uintptr_t>(99)), mHInstance, nullptr);
  if (!mParamEditWnd) return;

  {
    auto lock = PlatformFontCache().Lock();
    KeptFontHandle* cached = PlatformFontCache().Find(text.mFont, 1.0);
    if (!cached)
    {
      // Without the style's font the box is not shown.
      DestroyWindow(mParamEditWnd);
      mParamEditWnd = nullptr;
      return;
    }
    LOGFONTW font{};
    GetObjectW(cached->font, sizeof(LOGFONTW), &font);
    // The cached font supplies the face and style, and only its height is replaced: size 14 at a
    // scale of 1.5 gives 21. The box gets a font of its own, which CloseEditBox deletes.
    font.lfHeight = LONG(s * text.mSize);
    mEditFont = CreateFontIndirectW(&font);
  }

  IGfxEditorDelegate* delegate = GetDelegate();
  // An index outside the delegate's parameters gives null, and EditProc then filters no
  // characters.
  mEditParam = (delegate && paramIdx >= 0 && paramIdx < delegate->NParams()) ? delegate->GetParam(paramIdx) : nullptr;
  mEditText = text;
  mEditRECT = bounds;

  SendMessageW(mParamEditWnd, EM_LIMITTEXT, WPARAM(length), 0);
  SendMessageW(mParamEditWnd, WM_SETFONT, reinterpret_cast<WPARAM>(mEditFont), 0);
  // Selects the whole text, so the first key typed replaces it.
  SendMessageW(mParamEditWnd, EM_SETSEL, 0, -1);

  SetFocus(mParamEditWnd);
  mDefEditProc = reinterpret_cast<WNDPROC>(
    SetWindowLongPtrW(mParamEditWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&IGfxWin::EditProc)));
  // The box took the focus before its procedure was ours.
  mTextEntryState = Focused;
}

void IGfxWin::CloseEditBox()
{
  if (!mParamEditWnd) return;
  // The original procedure returns and mParamEditWnd is cleared before DestroyWindow. Destroying a
  // focused box sends WM_KILLFOCUS at once, which EditProc would otherwise record as a Commit.
  if (mDefEditProc) SetWindowLongPtrW(mParamEditWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(mDefEditProc));
  HWND edit = mParamEditWnd;
  mParamEditWnd = nullptr;
  mDefEditProc = nullptr;
  DestroyWindow(edit);
  if (mEditFont)
  {
    // Deleted after the box that draws with it is gone.
    DeleteObject(mEditFont);
    mEditFont = nullptr;
  }
  mEditParam = nullptr;
}

bool IGfxWin::ServeTextEntry()
{
  if (!mParamEditWnd || mTextEntryState == Idle) return false;
  switch (mTextEntryState.load())
  {
    case Cancel:
      CloseEditBox();
      mInTextEntry = nullptr;
      break;
    case Commit:
    {
      WCHAR text[256] = {};
      // The limit of 256 includes the terminator, so at most 255 units are read.
      SendMessageW(mParamEditWnd, WM_GETTEXT, 256, reinterpret_cast<LPARAM>(text));
      const HeapString utf8 = WideToUtf8(text);
      // Runs before CloseEditBox, which clears mEditParam.
      ApplyTextEntryResult(utf8.Get());
      CloseEditBox();
      break;
    }
    default: break;
  }
  // Focused also ends here without closing the box. From then on a click in the editor commits the
  // entry through Press, where WindowProc would have cancelled it before.
  mTextEntryState = Idle;
  return true;
}

void IGfxWin::SetTooltipText(const char* text)
{
  if (!mTooltipWnd) return;
  std::vector<WCHAR> wide;
  TOOLINFOW info{};
  info.cbSize = TTTOOLINFOW_V2_SIZE;
  info.hwnd = mWnd;
  info.uId = reinterpret_cast<UINT_PTR>(mWnd);
  if (text)
  {
    wide.assign(std::strlen(text) + 1, 0);
    Utf8ToWideBuffer(text, wide.data(), int(wide.size()));
    // Points into wide, which has to live until SendMessageW returns. For null text the pointer
    // stays null.
    info.lpszText = wide.data();
  }
  SendMessageW(mTooltipWnd, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&info));
}

void IGfxWin::ClearTooltip()
{
  if (!mShowingTooltip) return;
  SetTooltipText(nullptr);
  mShowingTooltip = false;
}

} // namespace ikit::igfx
