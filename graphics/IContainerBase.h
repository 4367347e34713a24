// IContainerBase: a control that groups children (which it does not own) and
// lays them out through attach and resize functions; IPanelControl: the
// container that paints the editor background.
// Thread: ui. Owns neither children nor parent; the context owns all controls.
#pragma once

#include <functional>

#include "graphics/IControl.h"

namespace ikit::igfx {

class IContainerBase;
using IContainerFunc = std::function<void(IContainerBase* container, const IRECT& bounds)>;

class IContainerBase : public IControl
{
public:
  IContainerBase(const IRECT& bounds, IContainerFunc attachFunc = nullptr, IContainerFunc resizeFunc = nullptr);
  ~IContainerBase() override;

  void OnResize() override;
  void OnAttached() override;
  void Draw(IGfx& g) override {}
  void Hide(bool hide) override;
  void SetDisabled(bool disable) override;

  // Adds a child (not owned). The clipping parent link is set by whoever builds the tree.
  IControl* AddChild(IControl* child);
  int NChildren() const { return mChildren.GetSize(); }
  IControl* GetChild(int index) const { return mChildren.Get(index); }
  void ForEachChild(const std::function<void(int, IControl*)>& func);

protected:
  IContainerFunc mAttachFunc;
  IContainerFunc mResizeFunc;
  PtrList<IControl> mChildren;
};

class IPanelControl : public IContainerBase
{
public:
  IPanelControl(const IRECT& bounds, const IPattern& pattern, bool drawFrame = false,
                IContainerFunc attachFunc = nullptr, IContainerFunc resizeFunc = nullptr);
  void Draw(IGfx& g) override;
  void SetPattern(const IPattern& p)
  {
    mPattern = p;
    SetDirty(false);
  }

private:
  IPattern mPattern;
  bool mDrawFrame;
};

} // namespace ikit::igfx
