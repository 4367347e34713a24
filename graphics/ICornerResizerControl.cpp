// Corner resizer handle.
// Thread: ui. Owns nothing beyond its members.
#include "graphics/ICornerResizerControl.h"

#include "graphics/IGfx.h"

namespace ikit::igfx {

namespace {
// Draws a triangle that starts an editor resize on mouse down and returns the editor to its first
// size on double click. The context does the resizing; the handle only sets it going, picks its
// colour from the state, and follows the bottom-right corner in OnRescale. The cursor it replaces
// on hover is kept and put back on exit.
constexpr int kDiagonalResizeCursor = 5;
}

ICornerResizerControl::ICornerResizerControl(const IRECT& graphicsBounds, float size, const IColor& color,
                                             const IColor& mouseOverColor, const IColor& dragColor)
: IControl(IRECT(graphicsBounds.R - size + 1.f, graphicsBounds.B - size + 1.f, graphicsBounds.R - 1.f,
                 graphicsBounds.B - 1.f)),
  mSize(size), mInitialGraphicsBounds(graphicsBounds), mColor(color), mMouseOverColour(mouseOverColor),
  mDragColor(dragColor)
{
}

void ICornerResizerControl::Draw(IGfx& g)
{
  const IColor& c = g.IsResizing() ? mDragColor : (mMouseIsOver ? mMouseOverColour : mColor);
  g.FillTriangle(c, mRECT.L, mRECT.B, mRECT.R, mRECT.T, mRECT.R, mRECT.B);
}

void ICornerResizerControl::OnMouseDown(float x, float y, const IMouseMod& mod)
{
  if (mGraphics) mGraphics->SetResizing(true);
}

void ICornerResizerControl::OnMouseDoubleClick(float x, float y, const IMouseMod& mod)
{
  if (mGraphics)
    mGraphics->ResizeEditor(int(mInitialGraphicsBounds.W()), int(mInitialGraphicsBounds.H()), 1.f, true);
}

void ICornerResizerControl::OnRescale()
{
  if (!mGraphics || mGraphics->GetDrawScale() <= 0.f) return;
  // Dividing by the draw scale keeps the handle's size on screen: 20 at scale 2 gives 10 units.
  const float s = mSize / mGraphics->GetDrawScale();
  const float w = float(mGraphics->Width()), h = float(mGraphics->Height());
  SetBoundsAndTarget(IRECT(w - s, h - s, w, h));
}

void ICornerResizerControl::OnMouseOver(float x, float y, const IMouseMod& mod)
{
  // Saves the cursor on entry only; a repeated call would save the resize cursor itself and
  // OnMouseOut would restore that.
  if (!mMouseOver && mGraphics) mPrevCursorType = mGraphics->SetMouseCursor(kDiagonalResizeCursor);
  mMouseOver = true;
  IControl::OnMouseOver(x, y, mod);
}

void ICornerResizerControl::OnMouseOut()
{
  if (mMouseOver && mGraphics) mGraphics->SetMouseCursor(mPrevCursorType);
  mMouseOver = false;
  IControl::OnMouseOut();
}

} // namespace ikit::igfx
