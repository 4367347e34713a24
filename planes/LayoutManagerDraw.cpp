// The layout manager's own control: an outline of each rectangle on screen
// with its name (see LayoutManager::DrawControl).
// Thread: ui.
#include "graphics/IControl.h"
#include "graphics/IGfx.h"
#include "planes/LayoutManager.h"
#include "planes/TextDrawing.h"

namespace VELMOR {

namespace {

using ikit::igfx::IColor;
using ikit::igfx::IRECT;

void DrawRectAndChildren(ikit::igfx::IGfx& g, const LayoutManager::LayoutRect& rect, int depth) {
  if (rect.Control != nullptr && !rect.Control->IsHidden() && rect.Rect.W() > 0.f && rect.Rect.H() > 0.f) {
    // Deeper rectangles in a lighter shade, so nesting reads at a glance.
    const int shade = depth > 6 ? 255 : 120 + 20 * depth;
    const IColor line(200, 255, shade, 0);
    g.DrawRect(line, rect.Rect, nullptr, 1.f);
    const ikit::igfx::IText text(9.f, line, "Roboto-Regular", ikit::igfx::kAlignNear, ikit::igfx::kVAlignTop);
    const IRECT label(rect.Rect.L + 2.f, rect.Rect.T + 1.f, rect.Rect.R, rect.Rect.T + 11.f);
    DrawTextInRect(g, label, rect.Name, text);
  }
  for (const auto& weak : rect.Children)
    if (const auto child = weak.lock()) DrawRectAndChildren(g, *child, depth + 1);
}

}  // namespace

void LayoutManager::DrawControl(ikit::igfx::IGfx& g) const {
  if (Root) DrawRectAndChildren(g, *Root, 0);
}

}  // namespace VELMOR
