// SVG documents of the 2D kit: our own small reader on expat for the icons the
// editor draws. It yields the document's size in design units and a list of
// shapes with fill and stroke whose outlines are cubic Bezier segments, and
// draws them through the kit's canvas.
// Covers path data, rect, circle, ellipse, line, polyline, polygon, groups
// with transforms, fill and stroke colours and opacities, the even-odd rule
// and viewBox; other elements (gradients, text, images, defs) are skipped.
// Thread: any to parse; drawing runs on the thread drawing the canvas. A
// document owns its shapes.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/kit/KitGeometry.h"
#include "platform/kit/KitPaint.h"
#include "platform/kit/KitPath.h"

namespace kit {

class Canvas;

struct SvgShape {
  // Outline in document units (viewBox and transforms applied): move, cubic
  // and close verbs only.
  Path path;
  bool hasFill = true;
  Color fill = kBlack;    // alpha carries fill-opacity × opacity
  bool hasStroke = false;
  Color stroke = kBlack;  // alpha carries stroke-opacity × opacity
  float strokeWidth = 1.f;  // in document units
  StrokeCap cap = StrokeCap::Butt;
  StrokeJoin join = StrokeJoin::Miter;
  float miterLimit = 4.f;
  std::string id;
};

struct SvgSize {
  float width = 0.f;
  float height = 0.f;
};

class SVGDOM;
using SVGDOMPtr = std::shared_ptr<SVGDOM>;

class SVGDOM {
 public:
  // Null when the bytes are not well-formed XML or have no <svg> root.
  static SVGDOMPtr MakeFromData(const void* data, size_t size);

  // The document's width and height (from its width/height attributes, else
  // its viewBox; 0 when it has neither).
  SvgSize ContainerSize() const { return mSize; }
  void SetContainerSize(SvgSize size) { mSize = size; }
  const std::vector<SvgShape>& Shapes() const { return mShapes; }
  // Draws every shape with the canvas's current matrix (document units).
  void Render(Canvas* canvas) const;

 private:
  friend class SvgReader;
  SvgSize mSize;
  std::vector<SvgShape> mShapes;
};

}  // namespace kit
