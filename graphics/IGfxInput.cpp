// Input dispatch of the graphics context: the control under a pointer,
// per-pointer capture, hover, host gestures around presses, keys, wheel, the
// host's parameter context menu and the value prompts (text entry, menus).
// Thread: ui. Owns the capture map; controls are only observed.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "graphics/DebugTrace.h"
#include "graphics/ICornerResizerControl.h"
#include "graphics/IGfx.h"
#include "graphics/IGfxEditorDelegate.h"
#include "foundation/IParam.h"
#include "platform/vst3/VstController.h"
#include "platform/vst3/VstView.h"

namespace ikit::igfx {

namespace {

// Routes pointer, wheel and key input to controls and runs the menus and text prompts that set
// their values. FindControlAt picks the target; a press records it in mCapturedMap under the
// pointer's id, and until release that entry sends the pointer's drags and its up event to the
// same control. HandleMouseDown opens host gestures before the control sees the press, and
// ReleaseMouseCapture closes them after the up event. Text entries and popup menus keep their
// target in mInTextEntry or mInPopupMenu until the result is applied, possibly in a later call.
bool IgnoresPressedButton(const IControl* c, const IMouseMod& mod)
{
  return (mod.L && c->GetIgnoreLeftButton()) || (mod.R && c->GetIgnoreRightButton());
}

} // namespace

// UTF-8 text into a UTF-16 host menu name of `capacity` units (NUL included).
// Invalid bytes become U+FFFD; a pair is never cut in half at the end.
void Utf8ToMenuName(const char* text, char16_t* out, int capacity)
{
  if (!out || capacity <= 0) return;
  int n = 0;
  const unsigned char* s = reinterpret_cast<const unsigned char*>(text ? text : "");
  while (*s)
  {
    uint32_t cp = 0xFFFD;
    int len = 1;
    const unsigned char b = s[0];
    if (b < 0x80) { cp = b; }
    else if ((b & 0xE0) == 0xC0) { len = 2; cp = b & 0x1F; }
    else if ((b & 0xF0) == 0xE0) { len = 3; cp = b & 0x0F; }
    else if ((b & 0xF8) == 0xF0) { len = 4; cp = b & 0x07; }
    else { len = 0; }
    bool ok = len > 0;
    // Each continuation byte adds six bits: C3 A9 starts at 3 and becomes (3 << 6) | 0x29 = 0xE9.
    // The terminating NUL fails the continuation test, so a sequence cut short by the end of the
    // text is never read past it.
    for (int i = 1; ok && i < len; ++i)
    {
      if ((s[i] & 0xC0) != 0x80) ok = false;
      else cp = (cp << 6) | (s[i] & 0x3F);
    }
    // Overlong forms, values above 10FFFF and surrogates are refused although their bytes are well
    // formed. Only the lead byte is then consumed, so C0 80 yields two replacement characters.
    if (ok && ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
               (cp >= 0xD800 && cp <= 0xDFFF)))
      ok = false;
    if (!ok)
    {
      cp = 0xFFFD;
      len = 1;
    }
    const int units = cp >= 0x10000 ? 2 : 1;
    // One unit stays reserved for the NUL: a capacity of 128 holds at most 127 units of text.
    if (n + units > capacity - 1) break;
    if (units == 2)
    {
      cp -= 0x10000;
      out[n++] = char16_t(0xD800 + (cp >> 10));
      out[n++] = char16_t(0xDC00 + (cp & 0x3FF));
    }
    else
    {
      out[n++] = char16_t(cp);
    }
    s += len;
  }
  out[n] = 0;
}

// A pointer that already holds a control gets it back without a hit test. Otherwise the corner
// resizer is tried first, then the controls from the highest index down, so that later ones win
// where they overlap. With capture set the hit is stored for the pointer; with mouseOver set the
// hover index is updated. Returns null when nothing qualifies.
IControl* IGfx::FindControlAt(float x, float y, bool capture, bool mouseOver, uint64_t pointerID,
                              const IMouseMod* mod, bool wheel)
{
  auto held = mCapturedMap.find(pointerID);
  if (held != mCapturedMap.end() && held->second.control) return held->second.control;

  IControl* found = nullptr;
  int foundIdx = -1;
  if (mCornerResizer && mCornerResizer->GetRECT().Contains(x, y))
  {
    found = mCornerResizer.get();
  }
  else if (!mouseOver || mEnableMouseOver)
  {
    const int lowest = mouseOver ? 1 : 0;
    for (int i = NControls() - 1; i >= lowest; --i)
    {
      IControl* c = mControls.Get(i);
      if (!c || c->IsHidden() || c->GetIgnoreMouse() || c->GetMouseTransparent()) continue;
      if (mod)
      {
        if (wheel ? c->GetIgnoreWheel() : IgnoresPressedButton(c, *mod)) continue;
      }
      if (mouseOver && (c->GetSilentHover() || c->GetExcludedFromHoverSearch())) continue;
      // A disabled control is found only if it opted in, with one flag for hover and another for
      // all other input.
      if (c->IsDisabled() && !(mouseOver ? c->GetMOWhenGrayed() : c->GetMEWhenGrayed())) continue;
      if (c->IsHit(x, y))
      {
        found = c;
        foundIdx = i;
        break;
      }
    }
  }

  if (capture && found)
  {
    // Listed controls have already passed these filters, so this concerns the corner resizer: it
    // is returned without a capture entry, and callers repeat the check before using it.
    if (mod && (found->GetMouseTransparent() || (wheel ? found->GetIgnoreWheel() : IgnoresPressedButton(found, *mod))))
      return found;
    // With multi-touch on, a control that doesn't ask for it belongs to one pointer, and a second
    // finger on it finds nothing.
    if (mEnableMultiTouch && ControlIsCaptured(found) && !found->GetWantsMultiTouch()) return nullptr;
    mCapturedMap.emplace(pointerID, CaptureEntry{found, false, false});
  }
  if (mouseOver) mMouseOverIdx = found ? foundIdx : -1;
  return found;
}

bool IGfx::ControlIsCaptured(const IControl* control) const
{
  for (const auto& [id, entry] : mCapturedMap)
    if (entry.control == control) return true;
  return false;
}

void IGfx::HandleMouseDown(const std::vector<IPointerEvent>& points)
{
  if (points.size() == 1)
  {
    mMouseDownX = points[0].x;
    mMouseDownY = points[0].y;
  }
  for (const IPointerEvent& e : points)
  {
    IControl* c = FindControlAt(e.x, e.y, true, false, e.ms.touchID, &e.ms, false);
    if (!c || c->GetMouseTransparent() || IgnoresPressedButton(c, e.ms)) continue;
    auto entry = mCapturedMap.find(e.ms.touchID);
    const bool hasEntry = entry != mCapturedMap.end() && entry->second.control == c;
    const int valIdx = std::max(0, c->GetValIdxForPos(e.x, e.y));
    const int paramIdx = c->GetParamIdx(valIdx);
    // A right press on a parameter opens the host's menu instead of reaching the control. A fresh
    // capture still has pressDelivered false, so dropping it sends no mouse up. Any points left in
    // the batch are skipped.
    if (e.ms.R && paramIdx >= 0)
    {
      ReleaseAllCaptures();
      PopupHostContextMenuForParam(c, paramIdx, e.x, e.y);
      return;
    }
    // Gestures begin before OnMouseDown so that a value changed by the press itself already falls
    // inside one. The flag on the entry tells ReleaseMouseCapture to send the matching ends.
    for (int v = 0; v < c->NVals(); ++v)
    {
      const int p = c->GetParamIdx(v);
      if (p < 0) continue;
      if (mDelegate) mDelegate->BeginInformHostOfParamChangeFromUI(p);
      if (hasEntry) entry->second.gestureBegun = true;
    }
    if (hasEntry) entry->second.pressDelivered = true;
    c->OnMouseDown(e.x, e.y, e.ms);
  }
}

void IGfx::ReleaseMouseCapture(uint64_t pointerID, const IPointerEvent* event)
{
  auto it = mCapturedMap.find(pointerID);
  if (it == mCapturedMap.end()) return;
  const CaptureEntry entry = it->second;
  // Erased before the hooks run: a hook may release captures itself.
  mCapturedMap.erase(it);
  // A capture whose press never reached the control is dropped without a mouse up or gesture end,
  // which keeps the calls paired.
  if (entry.control && entry.pressDelivered)
  {
    if (event)
      entry.control->OnMouseUp(event->x, event->y, event->ms);
    else
      entry.control->OnMouseUp(mCursorX, mCursorY, IMouseMod(false, false, false, false, false, pointerID));
    if (entry.gestureBegun && mDelegate)
      for (int v = 0; v < entry.control->NVals(); ++v)
        if (entry.control->GetParamIdx(v) >= 0) mDelegate->EndInformHostOfParamChangeFromUI(entry.control->GetParamIdx(v));
  }
  OnTouchCaptureReleased(pointerID);
}

void IGfx::ReleaseAllCaptures()
{
  // The ids are copied first because each release erases from the map; an id that a hook has
  // already released is simply not found.
  std::vector<uint64_t> ids;
  for (const auto& [id, entry] : mCapturedMap) ids.push_back(id);
  for (uint64_t id : ids) ReleaseMouseCapture(id, nullptr);
  if (mCursorHidden) HideMouseCursor(false, true);
  ReleasePlatformCapture();
}

void IGfx::HandleMouseUp(const std::vector<IPointerEvent>& points)
{
  if (!mCapturedMap.empty())
    for (const IPointerEvent& e : points) ReleaseMouseCapture(e.ms.touchID, &e);
  if (mResizingInProcess) EndDragResize();
  // Captures must be gone before this hover search, which would otherwise return the held control
  // instead of the one under the pointer.
  if (points.size() == 1 && points[0].ms.touchID == 0) HandleMouseOver(points[0].x, points[0].y, points[0].ms);
}

bool IGfx::HandleMouseOver(float x, float y, const IMouseMod& mod)
{
  IControl* c = FindControlAt(x, y, false, true, 0, nullptr, false);
  if (c != mMouseOver)
  {
    if (mMouseOver) mMouseOver->OnMouseOut();
    mMouseOver = c;
  }
  if (c && !c->GetSilentHover()) c->OnMouseOver(x, y, mod);
  return c != nullptr;
}

void IGfx::HandleMouseDrag(const std::vector<IPointerEvent>& points)
{
  if (mResizingInProcess && points.size() == 1)
  {
    const IPointerEvent& e = points[0];
    // In size mode the pointer position becomes the new size directly. Otherwise the smaller axis
    // ratio sets the scale: a press at (400, 300) dragged to (500, 330) at scale 1 gives min(1.1,
    // 1.25) = 1.1.
    if (mGUISizeMode == kResizeModeSize)
      ResizeEditor(int(e.x), int(e.y), mDrawScale, true);
    else if (mMouseDownX > 0.f && mMouseDownY > 0.f)
      ResizeEditor(mWidth, mHeight, std::min(mDrawScale * e.y / mMouseDownY, mDrawScale * e.x / mMouseDownX), true);
    return;
  }
  if (mCapturedMap.empty() || mInTextEntry) return;
  for (const IPointerEvent& e : points)
  {
    auto it = mCapturedMap.find(e.ms.touchID);
    if (it == mCapturedMap.end() || !it->second.control) continue;
    if (e.dX != 0.f || e.dY != 0.f) it->second.control->OnMouseDrag(e.x, e.y, e.dX, e.dY, e.ms);
  }
}

bool IGfx::HandleMouseDoubleClick(float x, float y, const IMouseMod* mod)
{
  IControl* c = FindControlAt(x, y, true, false, 0, mod, false);
  if (!c) return false;
  if (c->GetMouseTransparent() || (mod && IgnoresPressedButton(c, *mod))) return true;
  // The search above captured under pointer 0. A true double click releases everything at once, so
  // that capture doesn't outlive it; a control that prefers single clicks goes through
  // HandleMouseDown instead.
  if (!c->GetDblAsSingleClick())
  {
    c->OnMouseDoubleClick(x, y, mod ? *mod : IMouseMod());
    ReleaseAllCaptures();
    return true;
  }
  IPointerEvent e;
  e.x = x;
  e.y = y;
  if (mod) e.ms = *mod;
  HandleMouseDown({e});
  return true;
}

void IGfx::HandleMouseWheel(float x, float y, const IMouseMod& mod, float d)
{
  IControl* c = FindControlAt(x, y, false, false, 0, &mod, true);
  if (c && !c->GetMouseTransparent() && !c->GetIgnoreWheel()) c->OnMouseWheel(x, y, mod, d);
}

bool IGfx::OnKeyDown(float x, float y, const IKeyPress& key)
{
  DebugTrace("OnKeyDown", __LINE__, "x:%0.2f, y:%0.2f, key:%s", x, y, key.utf8);
  IControl* c = FindControlAt(x, y, false, false, 0, nullptr, false);
  // Control 0 is never offered the key. A key nobody takes goes to the key handler, where false
  // marks a key down and true a key up.
  if (c && c != mControls.Get(0) && c->OnKeyDown(x, y, key)) return true;
  return mKeyHandlerFunc ? mKeyHandlerFunc(key, false) : false;
}

bool IGfx::OnKeyUp(float x, float y, const IKeyPress& key)
{
  DebugTrace("OnKeyUp", __LINE__, "x:%0.2f, y:%0.2f, key:%s", x, y, key.utf8);
  IControl* c = FindControlAt(x, y, false, false, 0, nullptr, false);
  if (c && c != mControls.Get(0) && c->OnKeyUp(x, y, key)) return true;
  return mKeyHandlerFunc ? mKeyHandlerFunc(key, true) : false;
}

namespace {

// Flattens the menu tree into the host's list. A submenu becomes a group start, its items and a
// group end, each taking a tag from the shared counter: for A, a submenu B holding C, then D, the
// tags are A 0, B start 1, C 2, B end 3 and D 4.
void AddHostMenuItems(Steinberg::Vst::IContextMenu* menu, IPopupMenu& source, IControl* target, int& tag)
{
  using Item = Steinberg::Vst::IContextMenuItem;
  for (int i = 0; i < source.NItems(); ++i)
  {
    IPopupMenu::Item* item = source.GetItem(i);
    if (!item) continue;
    Item hostItem{};
    Utf8ToMenuName(item->GetText(), reinterpret_cast<char16_t*>(hostItem.name), 128);
    hostItem.tag = tag++;
    if (item->GetIsSeparator())
    {
      hostItem.flags = Item::kIsSeparator;
      menu->addItem(hostItem, target);
    }
    else if (IPopupMenu* sub = item->GetSubmenu())
    {
      hostItem.flags = Item::kIsGroupStart;
      menu->addItem(hostItem, target);
      AddHostMenuItems(menu, *sub, target, tag);
      Item end{};
      Utf8ToMenuName(item->GetText(), reinterpret_cast<char16_t*>(end.name), 128);
      end.tag = tag++;
      end.flags = Item::kIsGroupEnd;
      menu->addItem(end, target);
    }
    else
    {
      hostItem.flags = (item->GetEnabled() ? 0 : Item::kIsDisabled) | (item->GetChecked() ? Item::kIsChecked : 0);
      menu->addItem(hostItem, target);
    }
  }
}

} // namespace

void IGfx::PopupHostContextMenuForParam(IControl* control, int paramIdx, float x, float y)
{
  mPromptPopupMenu.Clear();
  if (!control) return;
  control->CreateContextMenu(mPromptPopupMenu);
  if (!mDelegate) return;
  Steinberg::FUnknown* handler = mDelegate->GetComponentHandler();
  Steinberg::IPlugView* view = mDelegate->GetEditorView();
  if (!handler || !view) return;
  // Context menus need IComponentHandler3, which a host need not implement; without it no menu
  // appears.
  auto handler3 = Steinberg::QueryFrom<Steinberg::Vst::IComponentHandler3>(handler);
  if (!handler3) return;
  const Steinberg::Vst::ParamID id = Steinberg::Vst::ParamID(paramIdx);
  Steinberg::Vst::IContextMenu* menu = handler3->createContextMenu(view, &id);
  if (!menu) return;
  int tag = 0;
  AddHostMenuItems(menu, mPromptPopupMenu, control, tag);
  const float s = GetTotalScale();
  menu->popup(Steinberg::UCoord(x * s), Steinberg::UCoord(y * s));
  menu->release();
}

void IGfx::PromptUserInput(IControl* control, const IRECT& bounds, int valIdx)
{
  if (!control || !mDelegate) return;
  const int paramIdx = control->GetParamIdx(valIdx);
  const IParam* param = paramIdx >= 0 ? mDelegate->ParamAt(paramIdx) : nullptr;
  if (!param) return;
  const int nTexts = param->NDisplayTexts();
  // Enums, and booleans with display texts, are chosen from a menu; other parameters are typed in.
  const bool listLike = param->Type() == IParam::kTypeEnum || (param->Type() == IParam::kTypeBool && nTexts > 0);
  if (listLike)
  {
    mPromptPopupMenu.Clear();
    HeapString current;
    param->FormatDisplayText(param->Value(), false, current, true);
    for (int i = 0; i < nTexts; ++i)
    {
      const char* text = param->GetDisplayText(double(i));
      if (!text) text = "";
      mPromptPopupMenu.AddItem(text, -1, std::strcmp(text, current.Get()) == 0 ? IPopupMenu::Item::kChecked : 0, -1);
    }
    mPromptPopupMenu.SetTitle(param->GetName());
    OpenPopupMenu(control, mPromptPopupMenu, bounds, valIdx);
    return;
  }
  HeapString text;
  param->FormatDisplayText(param->Value(), false, text, false);
  if (control->GetPromptShowsParamLabel())
  {
    text.Append(" ");
    if (!param->GetDisplayText(double(int(param->Value())))) text.Append(param->GetLabel());
  }
  OpenTextEntry(control, control->GetText(), bounds, text.Get(), valIdx);
}

void IGfx::OpenTextEntry(IControl* control, const IText& text, const IRECT& bounds, const char* str, int valIdx)
{
  if (!control) return;
  // Set before the platform call because an entry that completes inside it runs
  // ApplyTextEntryResult, which needs the target and then clears it; hence the null test
  // afterwards.
  mInTextEntry = control;
  mTextEntryValIdx = valIdx;
  const int paramIdx = valIdx >= 0 ? control->GetParamIdx(valIdx) : -1;
  CreatePlatformTextEntry(paramIdx, text, bounds, control->GetTextEntryLength(), str ? str : "");
  if (mInTextEntry) mInTextEntry->SetDirty(false);
}

void IGfx::ApplyTextEntryResult(const char* text)
{
  IControl* control = mInTextEntry;
  if (!control) return;
  const int valIdx = mTextEntryValIdx;
  const int paramIdx = valIdx >= 0 ? control->GetParamIdx(valIdx) : -1;
  const IParam* param = (paramIdx >= 0 && mDelegate) ? mDelegate->ParamAt(paramIdx) : nullptr;
  if (param)
  {
    // Typed text becomes a plain value held to the parameter's range before it is normalized; the
    // second clamp absorbs any result outside 0 to 1.
    const double v = param->ClampValue(param->LookupDisplayText(text ? text : ""));
    control->SetValueFromUser(std::clamp(param->ToNormalized(v), 0.0, 1.0), valIdx);
  }
  else
  {
    control->OnTextEntryCompletion(text ? text : "", valIdx);
  }
  mInTextEntry = nullptr;
}

void IGfx::OpenPopupMenu(IControl* control, IPopupMenu& menu, const IRECT& bounds, int valIdx)
{
  ReleaseAllCaptures();
  mInPopupMenu = control;
  mPopupMenuValIdx = valIdx;
  mIsContextMenu = false;
  bool isAsync = false;
  IPopupMenu* result = CreatePlatformPopupMenu(menu, bounds, isAsync);
  // An asynchronous menu returns before a choice exists; mInPopupMenu then stays set until
  // SetControlValueAfterPopupMenu is called with the result.
  if (!isAsync) SetControlValueAfterPopupMenu(result);
}

void IGfx::SetControlValueAfterPopupMenu(IPopupMenu* menu)
{
  IControl* control = mInPopupMenu;
  if (!control) return;
  // Dismissal without a choice reaches the control too, as -1 for a context menu and as null for
  // an ordinary one.
  if (mIsContextMenu)
    control->OnContextMenuSelection(menu ? menu->GetChosenItemIdx() : -1);
  else
    control->OnPopupMenuSelection((menu && menu->GetChosenItemIdx() != -1) ? menu : nullptr, mPopupMenuValIdx);
  // The selection hook may have removed the control.
  if (mInPopupMenu == control && mDelegate)
    for (int v = 0; v < control->NVals(); ++v)
      if (control->GetParamIdx(v) >= 0) mDelegate->EndInformHostOfParamChangeFromUI(control->GetParamIdx(v));
  mInPopupMenu = nullptr;
}

} // namespace ikit::igfx
