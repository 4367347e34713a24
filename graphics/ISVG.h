// ISVG: handle to a loaded SVG document (shared with the SVG cache).
// Thread: ui. Shares the document; owns nothing else.
#pragma once

#include "platform/kit/KitSvg.h"

namespace ikit::igfx {

struct ISVG
{
  ISVG() = default;
  explicit ISVG(kit::SVGDOMPtr dom) : mSVGDom(std::move(dom)) {}

  // Container size of the document (0 without one).
  float W() const { return mSVGDom ? mSVGDom->ContainerSize().width : 0.f; }
  float H() const { return mSVGDom ? mSVGDom->ContainerSize().height : 0.f; }
  bool IsValid() const { return mSVGDom != nullptr; }

  kit::SVGDOMPtr mSVGDom;
};

} // namespace ikit::igfx
