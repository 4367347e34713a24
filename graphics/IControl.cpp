// Control base: value slots, dirty state, default hooks and the host
// context-menu target.
// Thread: ui (reference counting: any). Owns nothing beyond its members.
#include "graphics/IControl.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "graphics/IGfx.h"
#include "graphics/IGfxEditorDelegate.h"
#include "foundation/IParam.h"

namespace ikit::igfx {

// Holds a control's values and turns input, host and delegate changes into stored values, dirty
// areas and notifications. SetValue only stores; SetDirty then limits the values to 0 ... 1, marks
// the rectangle for repaint and, when asked, sends bound values to the delegate and to peer
// controls and runs the action function. User changes ask for that, while host and delegate
// changes only repaint, which stops a value from being sent back to where it came from. The
// rectangle setters call OnResize and add the old and new places to the dirty area.
IControl::IControl(const IRECT& bounds, int paramIdx, IActionFunction actionFunc)
: mRECT(bounds), mTargetRECT(bounds), mActionFunc(std::move(actionFunc))
{
  mVals.push_back({paramIdx, 0.0});
  mGestureFuncs.max_load_factor(1.f);
  mGestureFuncs.rehash(8);
}

IControl::~IControl() = default;

Steinberg::tresult IControl::queryInterface(const Steinberg::TUID iid, void** obj)
{
  if (!obj) return Steinberg::kInvalidArgument;
  if (Steinberg::IidEqual(iid, Steinberg::Vst::IContextMenuTarget::iid.data))
  {
    // The caller gets its own reference and must release it.
    addRef();
    *obj = static_cast<Steinberg::Vst::IContextMenuTarget*>(this);
    return Steinberg::kResultOk;
  }
  // FUnknown and the object's own ids are answered by the second base.
  return Steinberg::FObject::queryInterface(iid, obj);
}

Steinberg::uint32 IControl::addRef() { return Steinberg::FObject::addRef(); }
Steinberg::uint32 IControl::release() { return Steinberg::FObject::release(); }

Steinberg::tresult IControl::executeMenuItem(Steinberg::int32 tag)
{
  OnContextMenuSelection(tag);
  return Steinberg::kResultOk;
}

bool IControl::isTypeOf(const char* name, bool askBaseClass) const
{
  if (!name) return false;
  if (std::strcmp(name, "IControl") == 0) return true;
  return askBaseClass && std::strcmp(name, "FObject") == 0;
}

double IControl::GetValue(int valIdx) const
{
  if (valIdx < 0 || valIdx >= NVals()) return 0.0;
  return mVals[size_t(valIdx)].value;
}

int IControl::GetParamIdx(int valIdx) const
{
  if (valIdx < 0 || valIdx >= NVals()) return -1;
  return mVals[size_t(valIdx)].paramIdx;
}

// Passing -1 finds the first unbound slot, so a caller looking for a parameter rules that out
// first, as UpdatePeers does.
int IControl::LinkedToParam(int paramIdx) const
{
  for (int i = 0; i < NVals(); ++i)
    if (mVals[size_t(i)].paramIdx == paramIdx) return i;
  return -1;
}

void IControl::SetNVals(int n)
{
  while (NVals() < n) mVals.push_back({-1, 0.0});
}

bool IControl::IsCaptured() const { return mGraphics && mGraphics->ControlIsCaptured(this); }

void IControl::OnMouseDown(float x, float y, const IMouseMod& mod)
{
  if (!mod.R) return;
  const int valIdx = GetValIdxForPos(x, y);
  if (valIdx < 0 || GetParamIdx(valIdx) < 0 || mPromptDisabled || !mGraphics || !mDelegate) return;
  const IParam* param = mDelegate->ParamAt(GetParamIdx(valIdx));
  IRECT bounds = mRECT;
  // A parameter with no display texts gets a 40 by 16 box around the middle; one with texts uses
  // the whole control.
  if (!param || param->NDisplayTexts() == 0)
    bounds = IRECT(mRECT.MW() - 20.f, mRECT.MH() - 8.f, mRECT.MW() + 20.f, mRECT.MH() + 8.f);
  mGraphics->PromptUserInput(this, bounds, valIdx);
  SetDirty(false);
}

// With several slots the base GetValIdxForPos gives -1, so a double click resets every slot that
// has a parameter.
void IControl::OnMouseDoubleClick(float x, float y, const IMouseMod& mod) { SetValueToDefault(GetValIdxForPos(x, y)); }

void IControl::OnMouseOver(float x, float y, const IMouseMod& mod)
{
  const bool was = mMouseIsOver;
  mMouseIsOver = true;
  if (!was) SetDirty(false);
}

void IControl::OnMouseOut()
{
  const bool was = mMouseIsOver;
  mMouseIsOver = false;
  if (was) SetDirty(false);
}

void IControl::OnDropList(const std::vector<const char*>& paths)
{
  if (!paths.empty()) OnDrop(paths.front());
}

bool IControl::OnGesture(const IGestureInfo& info)
{
  auto it = mGestureFuncs.find(info.type);
  if (it == mGestureFuncs.end()) return false;
  mLastGesture = info.type;
  if (it->second) it->second(this, info);
  return true;
}

void IControl::OnPopupMenuSelection(IPopupMenu* menu, int valIdx)
{
  if (!menu || valIdx < 0 || GetParamIdx(valIdx) < 0 || mPromptDisabled || !mDelegate) return;
  const IParam* param = mDelegate->ParamAt(GetParamIdx(valIdx));
  if (!param) return;
  // The chosen item's index is taken as the parameter's plain value, so item 2 means value 2
  // before normalising.
  SetValueFromUser(param->ToNormalized(double(menu->GetChosenItemIdx())), valIdx);
}

void IControl::DrawHighlightMark(IGfx& g)
{
  if (mHighlighted) g.FillCircle(mHighlightColor, mTargetRECT.R - 5.f, mTargetRECT.T + 5.f, 2.f);
}

void IControl::SetParamIdx(int paramIdx, int valIdx)
{
  if (valIdx < 0 || valIdx >= NVals()) throw std::out_of_range("IControl::SetParamIdx: value index");
  mVals[size_t(valIdx)].paramIdx = paramIdx;
  SetDirty(false);
}

int IControl::GetValIdxForPos(float x, float y) const { return NVals() == 1 ? 0 : -1; }

void IControl::SetValueFromHost(double value, int valIdx)
{
  // While the user holds the control, a host value is dropped, not queued, so it cannot pull the
  // value from under the pointer.
  if (IsCaptured()) return;
  if (GetValue(valIdx) != value)
  {
    SetValue(value, valIdx);
    SetDirty(false);
  }
}

void IControl::SetValueFromUser(double value, int valIdx)
{
  if (GetValue(valIdx) != value)
  {
    SetValue(value, valIdx);
    SetDirty(true, valIdx);
  }
}

void IControl::SetValueToDefault(int valIdx)
{
  if (NVals() == 1) valIdx = 0;
  for (int i = 0; i < NVals(); ++i)
  {
    if (valIdx >= 0 && i != valIdx) continue;
    const int paramIdx = mVals[size_t(i)].paramIdx;
    const IParam* param = (paramIdx >= 0 && mDelegate) ? mDelegate->ParamAt(paramIdx) : nullptr;
    if (param) SetValue(param->ToNormalized(param->GetDefaultValue(false)), i);
  }
  SetDirty(true, valIdx);
}

void IControl::SetValue(double value, int valIdx)
{
  // Slot indices come from the control's own code; one outside the slots is ignored.
  if (valIdx < 0 || valIdx >= NVals()) return;
  mVals[size_t(valIdx)].value = value;
}

void IControl::SetPosition(float x, float y)
{
  x = std::max(x, 0.f);
  y = std::max(y, 0.f);
  const IRECT old = mRECT;
  mRECT = IRECT(x, y, x + old.W(), y + old.H());
  mMouseIsOver = false;
  OnResize();
  if (mRECT != old)
  {
    AddDirtyArea(old);
    AddDirtyArea(mRECT);
  }
  // Moves the target by the same distance, so a hit area set apart from the drawn one keeps its
  // offset and size; SetSize resets it to the full rectangle instead.
  const float dx = mRECT.L - old.L, dy = mRECT.T - old.T;
  mTargetRECT = IRECT(mTargetRECT.L + dx, mTargetRECT.T + dy, mTargetRECT.R + dx, mTargetRECT.B + dy);
}

void IControl::SetSize(float w, float h)
{
  w = std::max(w, 0.f);
  h = std::max(h, 0.f);
  const IRECT old = mRECT;
  mRECT = IRECT(old.L, old.T, old.L + w, old.T + h);
  mTargetRECT = mRECT;
  mMouseIsOver = false;
  OnResize();
  if (mRECT != old)
  {
    AddDirtyArea(old);
    AddDirtyArea(mRECT);
  }
}

void IControl::SetBoundsAndTarget(const IRECT& r)
{
  const IRECT old = mRECT;
  mRECT = r;
  mTargetRECT = r;
  mMouseIsOver = false;
  OnResize();
  if (mRECT != old)
  {
    AddDirtyArea(old);
    AddDirtyArea(mRECT);
  }
}

void IControl::AddDirtyArea(const IRECT& r)
{
  if (r.Empty()) return;
  mDirtyArea = mDirtyArea.Empty() ? r : mDirtyArea.Union(r);
}

void IControl::Hide(bool hide)
{
  mHide = hide;
  SetDirty(false);
}

void IControl::SetDisabled(bool disable)
{
  mBlend.mWeight = disable ? 0.25f : 1.f;
  mDisabled = disable;
  SetDirty(false);
}

bool IControl::IsHit(float x, float y) const
{
  if (mTargetRECT.Empty()) return false;
  // Right and bottom edges are outside, so neighbours sharing an edge are not both hit: a target
  // from 10 to 20 takes 10 but not 20.
  return mTargetRECT.L <= x && x < mTargetRECT.R && mTargetRECT.T <= y && y < mTargetRECT.B;
}

void IControl::SetDirty(bool triggerAction, int valIdx)
{
  // With a single slot any index means that slot, even -1 or one out of range.
  if (NVals() == 1) valIdx = 0;
  // An index outside the slots touches none of them (it never names "all").
  if (valIdx >= NVals()) valIdx = NVals();
  auto affected = [&](int i) { return valIdx < 0 || i == valIdx; };
  // Limited values go back through the virtual SetValue, so an override sees them before they are
  // sent.
  for (int i = 0; i < NVals(); ++i)
    if (affected(i)) SetValue(std::clamp(mVals[size_t(i)].value, 0.0, 1.0), i);
  mDirty = true;
  AddDirtyArea(mRECT);
  if (!triggerAction) return;
  for (int i = 0; i < NVals(); ++i)
  {
    if (!affected(i) || mVals[size_t(i)].paramIdx < 0) continue;
    if (mDelegate) mDelegate->SendParameterValueFromUI(mVals[size_t(i)].paramIdx, mVals[size_t(i)].value);
    if (mGraphics) mGraphics->UpdatePeers(this, i);
  }
  // Runs once after all sends, also when no slot is bound.
  if (mActionFunc) mActionFunc(this);
}

void IControl::SetClean()
{
  mDirty = false;
  mDirtyArea = IRECT();
}

bool IControl::IsDirty()
{
  if (mAnimationFunc) return true;
  return mDirty;
}

bool IControl::WantsGestures() const { return !mGestureFuncs.empty() && !mAnimationFunc; }

void IControl::SetValueFromPosition(float x, float y, int direction, const IRECT& bounds, int valIdx,
                                    double minimum, double maximum)
{
  // The inner max keeps the upper limit from falling below the lower one, which std::clamp
  // requires; inverted bounds pin the point to their left or top edge.
  x = std::clamp(x, bounds.L, std::max(bounds.L, bounds.R));
  y = std::clamp(y, bounds.T, std::max(bounds.T, bounds.B));
  double v;
  // Across 10 to 110, x = 35 gives 25 / 100 = 0.25. Down 0 to 200, y = 50 gives 1 - 50 / 200 =
  // 0.75. A zero width gives 0 and a zero height 1, without dividing.
  if (direction != 0)
    v = bounds.W() != 0.f ? double(x - bounds.L) / double(bounds.W()) : 0.0;
  else
    v = bounds.H() != 0.f ? 1.0 - double(y - bounds.T) / double(bounds.H()) : 1.0;
  v = std::round(v * 1000.0) / 1000.0;  // std::round rounds half away from zero
  // Limited after rounding, so a limit finer than 0.001 is kept exactly; if minimum exceeds
  // maximum, maximum wins.
  v = std::min(std::max(v, minimum), maximum);
  if (valIdx >= 0)
    SetValue(v, valIdx);
  else
    for (int i = 0; i < NVals(); ++i) SetValue(v, i);
  SetDirty(true, valIdx);
}

void IControl::SetValueFromDelegate(double value, int valIdx)
{
  if (GetValue(valIdx) != value)
  {
    SetValue(value, valIdx);
    SetDirty(false);
  }
}

void IControl::FinishAnimation()
{
  // Cleared first, so the end function can install a new animation without losing it; SetDirty
  // asks for one last paint.
  mAnimationFunc = nullptr;
  SetDirty(false);
  if (mAnimationEndFunc) mAnimationEndFunc(this);
}

} // namespace ikit::igfx
