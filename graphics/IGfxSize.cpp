// Editor size and scale of the graphics context: screen scale changes,
// resize and zoom requests, the corner resizer and its drag.
// Thread: ui. Owns the corner resizer once attached.
#include <algorithm>
#include <cmath>

#include "graphics/ICornerResizerControl.h"
#include "graphics/IGfx.h"
#include "graphics/IGfxEditorDelegate.h"

namespace ikit::igfx {

// Converts the logical editor size to window pixels and pushes a changed size or scale to the
// delegate, the window and the controls. New values are stored first because the window size is
// computed from them. The delegate's answer goes to ResizeWindow, then controls are notified and
// marked dirty before DrawResize. EndDragResize clears the flag that lets captures survive a
// resize.
int IGfx::WindowWidth() const { return int(GetWindowScale() * float(int(float(mWidth) * mDrawScale))); }
int IGfx::WindowHeight() const { return int(GetWindowScale() * float(int(float(mHeight) * mDrawScale))); }
int IGfx::GetRoundedScreenScale() const { return int(std::ceil(mScreenScale)); }

void IGfx::ApplyScreenScale(float scale)
{
  mScreenScale = scale;
  const bool resize = mDelegate ? mDelegate->EditorResizeFromUI(WindowWidth(), WindowHeight(), true) : false;
  ResizeWindow(resize);
  ForAllControls(&IControl::OnRescale);
  SetAllControlsDirty();
  DrawResize();
}

void IGfx::ResizeEditor(int w, int h, float scale, bool needsPlatformResize)
{
  // Limits apply before the comparison: with a maximum of 2 and a current scale of 2, asking for 3
  // at the same size returns without work.
  if (mDelegate) mDelegate->ConstrainEditorResize(w, h);
  scale = std::min(mMaxScale, std::max(mMinScale, scale));
  if (w == mWidth && h == mHeight && scale == mDrawScale) return;
  if (!mResizingInProcess) ReleaseAllCaptures();
  mWidth = w;
  mHeight = h;
  mDrawScale = scale;
  if (mCornerResizer) mCornerResizer->OnRescale();
  const bool resize = mDelegate ? mDelegate->EditorResizeFromUI(WindowWidth(), WindowHeight(), needsPlatformResize)
                                : false;
  ResizeWindow(resize);
  ForAllControls(&IControl::OnResize);
  SetAllControlsDirty();
  DrawResize();
  if (mLayoutOnResize && mDelegate) mDelegate->LayoutUI(this);
}

void IGfx::AttachCornerResizer(ICornerResizerControl* control, EResizerMode mode, bool layoutOnResize)
{
  if (!control) return;
  // Ownership passes with the call: a second resizer is deleted here and the first stays, so the
  // caller must not touch a rejected pointer afterwards.
  if (mCornerResizer)
  {
    delete control;
    return;
  }
  mCornerResizer.reset(control);
  mGUISizeMode = mode;
  mLayoutOnResize = layoutOnResize;
  control->SetDelegate(mDelegate);
  control->SetGraphics(this);
  control->OnInit();
  control->OnResize();
  control->OnRescale();
}

void IGfx::EndDragResize()
{
  mResizingInProcess = false;
  ReleaseAllCaptures();
  if (mGUISizeMode == kResizeModeSize)
  {
    if (mCornerResizer) mCornerResizer->SetDirty(false);
  }
  else
  {
    ForAllControls(&IControl::OnRescale);
    SetAllControlsDirty();
  }
}

} // namespace ikit::igfx
