// The curve editor's option and style settings: plain fields that owners set
// after Construct (the EQ editor, for instance, turns the menu, smoothing,
// the insert preview and the curve line off). Kept in one base of the editor
// so that taking over another curve's settings is one assignment.
// Thread: ui. Owns its colours and the menu style; links of the colours are
// the owners' (see VelmorColor).
#pragma once

#include "foundation/VelmorColor.h"
#include "graphics/IBlend.h"
#include "planes/PlaneStyle.h"

namespace VELMOR {

struct CurveEditorSettings
{
  static constexpr ikit::igfx::IColor kOrange{255, 255, 127, 0};
  static constexpr ikit::igfx::IColor kViolet{255, 148, 0, 211};

  // Hover.
  bool ReleaseHoverOutside = false;    // each draw drops the hover once the pointer left the plane
  bool ReleaseHoverByDistance = true;  // a mouse-over far from the hovered node drops it
  bool HoverFollowsPointer = true;     // the hover moves to the node under the pointer
  bool SelectOnPress = false;          // a press on a node hovers it even while a selection exists

  // Nodes: side = 2 x 0.7 x size unit x NodeSize.
  float NodeScale = 1.f;
  bool AutoNodeScale = false;  // NodeSize follows the spacing of the points
  bool ShrinkCrowdedNodes = true;
  float NodeSize = 0.8f;
  float LineThickness = 3.f;  // pixels; every resize sets 0.08 x size unit
  bool NodesVisible = true;   // SetActive writes it
  bool FillNodes = true;
  bool NodeOutline = false;
  float NodeDrawScale = 1.f;
  ikit::igfx::IBlend NodeBlend{0, 1.f};  // Construct sets the weight to 0.35

  // Editing.
  bool InsertPreview = true;      // a temporary point shows on flat and steep segments
  bool EditByDoubleClick = true;  // else points are added and removed by a plain click
  bool SmoothingRingOff = true;   // when false, a ring around each node drags its smoothness
  bool LockEndPointsX = false;    // after each finished edit, points at x 0 and 1 are fixed in x
  bool MenuEnabled = true;

  // Drawing.
  bool DrawCurve = true;
  bool Guides = false;  // the C key toggles it
  bool GuidesWhileDragging = true;
  float GuideThickness = 1.f;
  bool EdgeGrips = true;
  bool HandleMarkers = true;
  float GripGapFactor = 0.618034f;  // size-unit factor of the gap between a node and its grips
  float GripSpaceFactor = 5.f;      // size-unit factor of the room a grip takes outside its node
  VelmorColor AccentColor{kOrange};
  VelmorColor HandleColor{kOrange};
  VelmorColor NodeColor{kViolet};
  VelmorColor CurveColor{kViolet};
  VelmorColor SegmentHoverColor{ikit::igfx::IColor(255, 255, 0, 255)};  // CurveColor doubled
  bool SegmentHoverFromCurve = false;  // highlight with CurveColor brightened 1.5 times instead
  PlaneStyle MenuStyle;                // the context menu's and the simplify slider's
};

} // namespace VELMOR
