// VELMOR::BezierChain::TagSystem: labels that a curve's owner draws next to
// the curve's points (the points pass) and next to the hovered point or the
// pointer (the hover pass), such as the value and time of a node. The owner
// installs the label makers and the visibility predicates; the editor calls
// the two passes from its draw callback.
//
// A label is rows of cells, laid out top to bottom and left to right, each
// cell measured in "Roboto-Regular" at the label's text size; sizing texts,
// when given, are measured instead of the texts when a label is placed, so a
// label's box keeps its size while its values change.
// Thread: ui (inside the editor's paint). Owns its style and callbacks; the
// hub and the curve are observed (the curve owns this object).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "foundation/IRECT.h"
#include "foundation/IText.h"
#include "planes/PlaneStyle.h"
#include "planes/Point.h"

namespace ikit::igfx {
class IGfx;
}

namespace VELMOR {

class Hub;
class BezierChain;

class CurveTagSystem
{
public:
  struct Row
  {
    std::vector<std::string> Texts;                   // one per cell
    // Per cell; none: the default style in the label style's text colour.
    std::vector<std::optional<ikit::igfx::IText>> Styles;
    std::vector<std::string> SizingTexts;             // per cell, measured instead of Texts for placement
  };
  // What an owner's label maker returns; no rows draws nothing.
  struct Tag
  {
    std::vector<Row> Rows;
    float TextSizeFactor = 1.f;
  };
  using TagMaker = std::function<Tag(const Point&)>;

  CurveTagSystem();

  // Labels of every point on the plane (a curve of fewer than 50 points),
  // placed around their nodes clear of the nodes, the curve and each other.
  void DrawPointLabels(ikit::igfx::IGfx& g);
  // The label of the hovered point, or of the pointer's position on the curve.
  void DrawHoverLabel(ikit::igfx::IGfx& g);

  VELMOR::Hub* Hub = nullptr;
  BezierChain* Chain = nullptr;
  PlaneStyle LabelStyle;  // the box; its text colour is the cells' without a style of their own
  float PlacementX = 0.9f;  // where labels search first, as fractions of the plane
  float PlacementY = 0.9f;
  float Scale = 1.f;
  float TextScale = 1.f;  // scales the label text (t = size unit x TextScale)
  TagMaker HoverTag;
  TagMaker PointTag;
  std::function<bool()> PointTagsVisible;
  std::function<bool()> HoverTagVisible;

private:
  float LabelUnit() const;
  // The text size of the tag's label.
  float TextSize(const Tag& tag) const;
  // The label's box centred on the position (sizing texts with `forPlacement`).
  ikit::igfx::IRECT MeasureLabel(ikit::igfx::IGfx& g, const Tag& tag, const Point& at, bool forPlacement) const;
  // Moves the box inside the plane and draws the label into it.
  void DrawLabel(ikit::igfx::IGfx& g, const Tag& tag, const ikit::igfx::IRECT& box) const;
  ikit::igfx::IRECT PlaceAround(const ikit::igfx::IRECT& anchor, const ikit::igfx::IRECT& label,
                                const std::vector<ikit::igfx::IRECT>& avoid, double margin) const;

  // The hovered point's box found by the points pass of this frame.
  std::optional<ikit::igfx::IRECT> mHoveredBox;
};

} // namespace VELMOR
