// Container and background panel controls.
// Thread: ui. Owns nothing beyond its members.
#include "graphics/IContainerBase.h"

#include "graphics/IGfx.h"

namespace ikit::igfx {

// Passes layout, hiding and disabling on to child controls it does not own, so a group acts as one
// control. The attach function runs first and is the place to add children; the resize function
// then places them and runs again on later OnResize calls. The panel adds a pattern fill and an
// optional frame, both drawn with the blend that disabling fades.
IContainerBase::IContainerBase(const IRECT& bounds, IContainerFunc attachFunc, IContainerFunc resizeFunc)
: IControl(bounds, -1, nullptr), mAttachFunc(std::move(attachFunc)), mResizeFunc(std::move(resizeFunc))
{
  mMouseTransparent = true;
}

IContainerBase::~IContainerBase() { mChildren.RemoveAll(); }

void IContainerBase::OnResize()
{
  // The child check makes the OnResize that IGfx::AddControl sends before OnAttached do nothing
  // while the group is empty.
  if (mResizeFunc && NChildren() > 0) mResizeFunc(this, mRECT);
}

void IContainerBase::OnAttached()
{
  if (mAttachFunc) mAttachFunc(this, mRECT);
  OnResize();
}

void IContainerBase::Hide(bool hide)
{
  // Overwrites each child's own flag: a child hidden earlier shows again after Hide(false).
  ForEachChild([hide](int, IControl* c) { c->Hide(hide); });
  mHide = hide;
  SetDirty(false);
}

void IContainerBase::SetDisabled(bool disable)
{
  ForEachChild([disable](int, IControl* c) { c->SetDisabled(disable); });
  mBlend.mWeight = disable ? 0.25f : 1.f;
  mDisabled = disable;
  SetDirty(false);
}

IControl* IContainerBase::AddChild(IControl* child)
{
  if (!child) return nullptr;
  return mChildren.Add(child);
}

void IContainerBase::ForEachChild(const std::function<void(int, IControl*)>& func)
{
  for (int i = 0; i < mChildren.GetSize(); ++i)
    if (IControl* c = mChildren.Get(i)) func(i, c);
}

IPanelControl::IPanelControl(const IRECT& bounds, const IPattern& pattern, bool drawFrame, IContainerFunc attachFunc,
                             IContainerFunc resizeFunc)
: IContainerBase(bounds, std::move(attachFunc), std::move(resizeFunc)), mPattern(pattern), mDrawFrame(drawFrame)
{
}

void IPanelControl::Draw(IGfx& g)
{
  g.PathClear();
  g.AddRectToPath(mRECT);
  g.PathFill(mPattern, IFillStyle(), &mBlend);
  if (mDrawFrame) g.DrawRect(IColor(255, 240, 240, 240), mRECT, &mBlend, 1.f);
}

} // namespace ikit::igfx
