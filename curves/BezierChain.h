// VELMOR::BezierChain: the curve that devices, automation lanes, the EQ
// editor and the note envelope own by value, and at the same time the
// on-screen editor of that curve: its plane, drawing, mouse, keys, context
// menu and the simplification with its tolerance slider. Owners construct,
// Construct, optionally SetDataPixelBridge, ResetPoints (or load a text),
// set the settings, install callbacks, then call OnIdle from their idle step
// and SetActive as their panel opens or closes. Edits leave through two
// flags: Changed (consumed by OnIdle, which calls OnChange) and
// EditCommitted (set when an edit is finished; only the owner clears it).
//
// Modes (Mode), re-derived by the hit test on every mouse-over and press:
//   0 nothing   1 node hovered   3 node dragged   4/5 node's side grip
//   (horizontal/vertical moves only)   7/8 temporary point of a flat/steep
//   segment (drags move both ends)   9 on the curve between nodes
//   10 segment bend dragged   11 rubber band   12 selection of two or more
//   13 zone of the selection frame   14/15 frame grip (horizontal/vertical)
//   16/17 smoothing ring of the hovered node (hovered/dragged)
//
// One gesture, as the plane's callbacks see it:
//   hover    the hit test; a sticky hover is dropped once the pointer is
//            clearly away from the node and its grips.
//   press    right: nothing (the menu opens on release). Left: the snapshot
//            box is taken, the hit test runs (with the button held it may
//            clear the selection, start a bend drag or drop the hover).
//   drag     mode 0 becomes a rubber band, mode 1 becomes 3 (this first step
//            moves nothing); then the mode's move, scaled by the drag factor
//            of the grip under the pointer. Only Changed is set meanwhile.
//   release  right without a drag: the context menu. Left: by mode, an edit
//            that inserted, deleted, snapped or moved something is finished
//            (EditCommitted and Changed); a click that moved nothing commits
//            nothing.
//   double   inserts (empty space, grips, segments) or deletes (a node, the
//            selection), unless EditByDoubleClick is off (then single
//            clicks do it on release).
//   keys     Delete, C (guides), Escape, Ctrl+A, L (log scale).
// Thread: ui. Owns its points (see BezierChainModel), its plane, the slider,
// the tag list and tag system, the temporary insert point; the hub, the
// keyboard, the data bridge and the tags' points are observed.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "render/BezierChainModel.h"
#include "curves/CurveEditorSettings.h"
#include "render/CurveFitting.h"
#include "curves/CurveTagSystem.h"
#include "graphics/IGraphicsTypes.h"
#include "planes/ImageManager.h"
#include "planes/Plane.h"
#include "planes/Variable.h"
#include "widgets/ContextMenu.h"
#include "widgets/RightClickMenu.h"

namespace VELMOR {

class Hub;
class KeyBoard;
class DataPixelBridge;

class BezierChain : public BezierChainModel, public CurveEditorSettings
{
public:
  using TagSystem = CurveTagSystem;
  using IGfx = ikit::igfx::IGfx;
  using IRECT = ikit::igfx::IRECT;
  using IMouseMod = ikit::igfx::IMouseMod;
  using SmoothIconFunc = std::function<void(IGfx&, const IRECT&, const ikit::igfx::IBlend&)>;

  // The gap argument of GetGripRect and HitTestGrips that asks for the
  // default gap, NodeSize x u(GripGapFactor).
  static constexpr int kDefaultGripGap = std::numeric_limits<int>::min();

  // A name pinned to a point: the point is drawn in the tag's colour.
  struct Tag
  {
    ikit::igfx::IColor Color;
    SplinePoint* Point = nullptr;  // not owned; owners re-point or remove tags of deleted points
    std::string Name;
  };

  // A simplification of a stretch of the curve under the tolerance slider.
  struct SimplifyState
  {
    bool Active = false;
    bool RemoveSlider = false;  // OnIdle takes the slider off once a graphics context exists
    bool ValueChanged = false;  // the slider reported an edit since the last idle step
    double SliderValue = 0.5;   // stored 0 to 1, shown 0 to 100
    double MinTolerance = 0.0;
    double MaxTolerance = 0.1;
    IRECT SliderRect;
    int64_t FirstIndex = 0;
    int64_t LastIndex = 0;
    CurvePolyline Samples;  // the stretch's points and the curve halfway between them
    PointList SavedPoints;  // the stretch as it was at the start
  };

  BezierChain();
  ~BezierChain() override;
  // The plane's callbacks and the slider's refer to this object: it stays put.
  BezierChain(const BezierChain&) = delete;
  BezierChain& operator=(const BezierChain&) = delete;

  // ---- Life cycle (the editor plane) ---------------------------------------------
  // Builds the plane (parameter index -1, default style, whatever the
  // arguments say), its callbacks, the menu style, icons, tag system and
  // simplify slider. The parameter index, style and second flag are unused.
  void Construct(VELMOR::Hub* hub, const std::string& name, int paramIdx = -1, const IRECT* rect = nullptr,
                 const PlaneStyle* style = nullptr, LayoutManager::LayoutRect* parent = nullptr,
                 bool useLayoutManager = false, bool unused = false);
  // Installs the twelve callbacks on the plane's main lists.
  void RemoteFunctions();
  void SetOnChange(std::function<void()> onChange);
  // The owner's idle step: reports a change once (OnChange), watches the tag
  // predicates, applies a pending slider edit, takes the slider off.
  void OnIdle();
  // The plane's redraw: its redraw hook, then its cached layer and control dirty.
  void Redraw() override;
  // Active: opacity 1, takes the mouse, nodes shown. Inactive: the given
  // opacity (hidden at 0 or below), ignores the mouse, no nodes, a running
  // simplification ends without being applied.
  void SetActive(bool active, float inactiveOpacity);
  // The work area's shared time axis (null: the plane's width) and the part
  // of its data that the curve spans. The bridge must outlive the binding.
  void SetDataPixelBridge(DataPixelBridge* bridge, float start, float end);
  // Binds a keyboard (null unbinds); assigning KeyBoard directly works too.
  void SetKeyBoard(VELMOR::KeyBoard* keyboard);
  void SetTag(const std::string& name, SplinePoint* point, const ikit::igfx::IColor& color);
  void RemoveTag(const std::string& name);
  // No point hovered, the selection emptied (the snapshot stays).
  void ResetSelection();
  // The model's copy plus the editor settings of CurveEditorSettings.
  void CopyStateFrom(const BezierChain& source);
  // The plane's rectangle once constructed, else the model's.
  IRECT ViewRect() const override;

  // ---- Geometry (pixels of the plane; "inside" includes the edges) ------------------
  // u(f): the master plane's size unit times f.
  float SizeUnit(float factor = 1.f) const;
  // r = 0.7 x u(NodeSize).
  float NodeRadius() const;
  // The node square of p (side 2r, shrunk when crowded); null: 2r at (0, 0).
  IRECT GetPointRect(const SplinePoint* p) const;
  // The handle square (0.8 r) of the segment that starts at p.
  IRECT GetHandleRect(const SplinePoint* p) const;
  // The pixel box of the segment that starts at p; the empty box at p for
  // the last point or a point not in the list.
  IRECT GetSegmentBox(const SplinePoint* p) const;
  // 0.5 to 1: how much p's node shrinks for its nearest neighbour.
  double CrowdingFactor(const SplinePoint* p) const;
  // The grip of a side (0 top, 1 right, 2 bottom, 3 left) of rect: a bar
  // outside the side's middle at the gap, or inside when there is no room.
  // Any other side gives NoRect().
  IRECT GetGripRect(const IRECT& rect, int side, int gap) const;
  // The first side whose grip contains the pointer, or -1.
  int HitTestGrips(const IRECT& rect, float px, float py, int gap) const;
  // The drag factor from the grip (of the hovered node or the selection
  // frame) under the pointer: 0 to 1 along the grip, 1 off every grip.
  void UpdateGripDragFactor(float px, float py);
  // The first point of the segment under the pointer: within `radius`
  // pixels of the curve's height there, or (radius -1) inside its box.
  SplinePoint* FindSegmentNear(float px, float py, float radius) const;
  // The segment index at curve coordinates, vertical and horizontal segments
  // first (bands of half a node radius), else by x; -1 when none.
  int HitTestSegment(double x, double y, bool skipEnds) const;
  // The smallest pixel distance between two nodes (the end points left out
  // when hidden); the largest finite double with fewer than two.
  double MinNodeDistance() const;
  // The selected points' frame: the selection rectangle grown by 2.1 r.
  IRECT SelectionFrame() const;

  // ---- Drawing ----------------------------------------------------------------------
  // The plane's draw callback: markers, nodes, and in a glowing layer the
  // selection frame, labels, the curve, the spotlight and the hover label.
  void DrawEditor(IGfx& g);
  // The curve sampled once per pixel column between the columns xStart and
  // xEnd (the sentinel pair: the whole area), stroked with the pattern
  // (default CurveColor) and thickness (below 0: LineThickness). With rect
  // the curve is mapped linearly onto it (thumbnails of other owners).
  void DrawBezierLines(IGfx& g, bool unused, const ikit::igfx::IPattern* pattern = nullptr,
                       float thickness = -1.f, double xStart = std::numeric_limits<double>::lowest(),
                       double xEnd = std::numeric_limits<double>::max(), const IRECT* rect = nullptr);
  void DrawSelectionArea(IGfx& g);

  // ---- Input (what the plane's callbacks run; owners may forward to them) ------------
  void HitTest(float x, float y, const IMouseMod& mod);
  void HandleMouseOver(float x, float y, const IMouseMod& mod);
  void HandleMenuActivation(float x, float y);
  void HandleMouseDown(float x, float y, const IMouseMod& mod);
  void HandleMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod);
  void HandleMouseUp(float x, float y, const IMouseMod& mod);
  void HandleMouseDouble(float x, float y, const IMouseMod& mod);
  // Whether the key was handled.
  bool HandleKey(const ikit::igfx::IKeyPress& key);
  void HandleResize();
  void HandleMouseOut();
  // Rebuilds the selection from the rubber band (keep: while it is dragged).
  void SelectInRect(bool keep);

  // ---- Context menu and simplification -----------------------------------------------
  void OpenContextMenu(float x, float y);
  ContextMenu::Menu GetContextMenu(float x, float y);
  void StartSimplify();
  void ApplySimplify();
  // Ends a simplification (applied once more and committed with apply) and
  // clears selection and hover.
  void DeselectAll(bool apply);

  // ---- Members ------------------------------------------------------------------------
  VELMOR::Hub* Hub = nullptr;
  VELMOR::Plane Plane;
  SmoothIconFunc DrawSmoothIcon;
  bool EditCommitted = false;
  VELMOR::KeyBoard* KeyBoard = nullptr;  // the y axis as positions on this keyboard
  DataPixelBridge* PixelBridge = nullptr;
  std::vector<Tag> Tags;
  TagSystem Labels;
  std::vector<ContextMenu::MenuPoint> ExtraMenuPoints;  // after the editor's own rows

  // Interaction state beyond the model's.
  float DragFactor = 1.f;
  IRECT RubberBand;
  int Zone = 0;  // of the selection frame: 1 to 9 the 3 x 3 cells, 10 the centre's ring
  IRECT ZoneRect;
  SplinePoint TempPoint;  // the insert preview, shown while InsertPreviewShown
  bool LastPointTagsVisible = true;
  bool LastHoverTagVisible = true;
  bool MenuOpen = false;
  bool SmoothingDrag = false;  // the menu's smoothing row is being dragged

  SimplifyState Simplify;
  Variable Slider;
  ImageManager::Image* FeatherIcon = nullptr;
  ImageManager::Image* KeySnapIcon = nullptr;

private:
  class BridgeAdapter;

  IGfx* Graphics() const;
  void SyncKeyBoard();
  bool IsEndPoint(const SplinePoint* p) const;
  // The first node (in list order, ends left out when hidden) under (x, y).
  SplinePoint* NodeAt(float x, float y) const;
  void RemoveTempPoint();
  void ShowInsertPreview();
  // Hit-test steps: a press on the hovered node (its grips, another node,
  // its smoothing ring), on the selection's frame (grips, zones) and on a
  // segment. The first two answer whether a grip was hit.
  bool HitHoveredNode(float x, float y, SplinePoint* under, bool held);
  bool HitSelectionFrame(float x, float y);
  void HitNearSegment(float x, float y, bool held);
  void ClearSelection();
  void SelectAll();
  void FinishEdit();
  // Closes the hub's context menu when it is open (at a point outside it).
  void CloseContextMenu();
  // Drag steps.
  void MoveHovered(float dX, float dY);
  void MoveSegmentEnds(float dX, float dY);
  void BendSegment(float dX, float dY);
  void DragZone(float x, float y, float dY);
  void TransformSelection(IRECT box);
  void ExtendEnds();
  // Drawing steps.
  void DrawNodes(IGfx& g);
  void DrawNode(IGfx& g, const SplinePoint& p, const ikit::igfx::IColor& color, float thickness,
                const ikit::igfx::IBlend& blend, bool fill, float scale);
  void DrawHandleMarkers(IGfx& g, bool secondPass);
  void DrawGripsAndGuides(IGfx& g);
  void DrawZoneArrows(IGfx& g, const IRECT& frame);
  void DrawSpotlight(IGfx& g);
  void DrawDefaultSmoothIcon(IGfx& g, const IRECT& r, const ikit::igfx::IBlend& blend);
  ikit::igfx::IColor NodeColorOf(const SplinePoint* p);
  // Menu rows: those for the hovered or selected nodes (smoothing, key
  // snap), those for the whole curve (simplify, scale, selection).
  void AddNodeRows(ContextMenu::Menu& menu);
  void AddCurveRows(ContextMenu::Menu& menu);
  void BuildSlider();

  std::unique_ptr<BridgeAdapter> mBridge;
  VELMOR::KeyBoard* mSnapKeyBoard = nullptr;  // the keyboard KeyBoardSnap was made for
  std::function<void()> mSliderEdited;
  // The last press (in the plane's pixels) and whether it went to the open menu.
  RightClickMenu mMenuGesture;
  // The end extension: points it added at x 0 and 1, and the end points it moved inward.
  SplinePoint* mAddedStart = nullptr;
  SplinePoint* mAddedEnd = nullptr;
  std::vector<SplinePoint*> mMovedEnds;
};

} // namespace VELMOR
