// ICornerResizerControl: the triangular handle in the editor's bottom-right
// corner that drags the editor's size or zoom; a double click restores the
// first size at zoom 1.
// Thread: ui. Owned by the graphics context outside the control list.
#pragma once

#include "graphics/IControl.h"

namespace ikit::igfx {

class ICornerResizerControl : public IControl
{
public:
  // size: edge of the handle in pixels at draw scale 1.
  ICornerResizerControl(const IRECT& graphicsBounds, float size, const IColor& color = IColor(255, 140, 140, 140),
                        const IColor& mouseOverColor = IColor(255, 200, 200, 200),
                        const IColor& dragColor = IColor(255, 255, 255, 255));

  void Draw(IGfx& g) override;
  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
  void OnMouseDoubleClick(float x, float y, const IMouseMod& mod) override;
  void OnRescale() override;
  void OnMouseOver(float x, float y, const IMouseMod& mod) override;
  void OnMouseOut() override;

  float GetSize() const { return mSize; }
  const IRECT& GetInitialEditorBounds() const { return mInitialGraphicsBounds; }

private:
  float mSize;
  bool mMouseOver = false;
  int mPrevCursorType = 0;
  IRECT mInitialGraphicsBounds;
  IColor mColor;
  IColor mMouseOverColour;
  IColor mDragColor;
};

} // namespace ikit::igfx
