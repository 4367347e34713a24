// The editable curve y(x) on the unit square: an ordered list of points joined
// by quadratic Bezier segments, each point optionally rounding its corner.
// Holds the points, the selection and hover that edits act on, the owner's
// hooks and settings, and every operation that adds, removes, moves, orders,
// snaps, crops, copies, compares, writes or reads points. The curve editor
// (BezierChain) derives from it and adds its plane, drawing and input.
// Thread: ui. Renders never read a live chain: they take a deep copy with
// GetPointsCopy on ui and fill their tables from it (GetBezierData).
// Owns: its points (shared pointers that no other chain holds); Selection,
// Hovered and the other point pointers only observe points of Points, and
// every operation that removes a point forgets it there.
#pragma once

#include "render/BezierEvaluation.h"
#include "render/CurveAxes.h"
#include "render/SplinePoint.h"
#include "foundation/IRECT.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace VELMOR {

// Interaction modes of the curve editor (BezierChain says what each means);
// the model reads the segment modes when inserting and the rubber-band mode
// when updating the selection frame.
enum CurveMode : int {
  kCurveModeIdle = 0,
  kCurveModeNodeHovered = 1,
  kCurveModeNodeDrag = 3,
  kCurveModeGripX = 4,
  kCurveModeGripY = 5,
  kCurveModeFlatSegment = 7,
  kCurveModeSteepSegment = 8,
  kCurveModeOnSegment = 9,
  kCurveModeBendDrag = 10,
  kCurveModeRubberBand = 11,
  kCurveModeSelection = 12,
  kCurveModeZone = 13,
  kCurveModeSelectionGripX = 14,
  kCurveModeSelectionGripY = 15,
  kCurveModeSmoothRing = 16,
  kCurveModeSmoothRingDrag = 17,
};

class BezierChainModel : public BezierEvaluation, public CurveAxes
{
public:
  using SplinePoint = BezierSplinePoint;
  using PointList = SplinePointList;
  using PointHook = std::function<SplinePoint*(SplinePoint*)>;
  using ListHook = std::function<PointList*(PointList*)>;

  BezierChainModel();
  // Points are shared pointers; a copied chain would share them with this one.
  // Moving keeps every point where it is, so the point pointers stay valid.
  BezierChainModel(const BezierChainModel&) = delete;
  BezierChainModel& operator=(const BezierChainModel&) = delete;
  BezierChainModel(BezierChainModel&&) = default;
  BezierChainModel& operator=(BezierChainModel&&) = default;

  // ---- Model ---------------------------------------------------------------
  std::string Name = "PointChain";  // the element name of the state text
  PointList Points;                 // ordered by xperc after OrderPoints
  std::vector<SplinePoint*> Selection;
  SplinePoint* Hovered = nullptr;
  std::vector<SplinePoint> Snapshot;  // copies of the selected points
  bool Changed = false;               // set by every edit; the idle step consumes it

  // Owner hooks; replace them, never leave them empty.
  std::function<void()> OnChange;
  PointHook OnPointAdded;
  PointHook OnPointMoved;
  PointHook OnPointDeleted;
  ListHook OnPointsLoaded;
  std::function<double(double)> SnapValue;  // value snap when no keyboard is bound
  // The bound keyboard's snap to the nearest key centre; empty when none is bound.
  std::function<double(double)> KeyBoardSnap;

  bool KeySnap = false;
  bool InsertEnabled = true;
  float MaxYPin = -1.f;  // -1: off; else reading shifts the values so the highest is this
  bool SmoothingAllowed = true;
  bool HideEndPoints = false;
  bool AutoCrop = false;

  // ---- Interaction state that the operations read or reset ----------------
  int Mode = kCurveModeIdle;
  SplinePoint* LastHovered = nullptr;
  SplinePoint* HandlePoint = nullptr;
  SplinePoint* SegmentPoint = nullptr;
  // The insert preview: the two points around the temporary point, while shown.
  bool InsertPreviewShown = false;
  std::vector<SplinePoint*> InsertNeighbours;
  ikit::igfx::IRECT SelectionRect;  // pixel box of the selected points
  ikit::igfx::IRECT SnapshotBox;    // pixel box of the snapshot
  bool SmoothingFeedback = false;   // the last AdjustSmoothing touched a point
  // Scale-drag state of a selection frame that keeps the ends at x 0 and 1.
  struct EndExtension
  {
    bool startRunning = false;
    bool endRunning = false;
    double startX = 0.0;
    double endX = 1.0;
  } ScaleDrag;

  // ---- Points ----------------------------------------------------------------
  // Appends a point (x, y and handle clamped to 0 to 1; y snapped to a key
  // first when KeySnap is on and a keyboard is bound); the OnPointAdded result
  // becomes Hovered and is returned. With order, OrderPoints(true) follows.
  SplinePoint* AddPoint(double x, double y, double bxp, double byp, bool fixedx, bool fixedy, bool deleteable,
                        std::vector<std::string> tags, std::vector<double> dblattri, bool order);
  // Double-click insert at a pixel: splits the segment under the pointer with
  // refitted handles (segment modes) or adds a free point. Null when disabled.
  SplinePoint* InsertPoint(float px, float py);
  // Removes p (unless temporary, or undeletable without force), refitting the
  // merged segment's handle when p lies between its neighbours.
  void DeletePoint(SplinePoint* p, bool force);
  void DeleteSelectedPoints();
  // Sorts by x (stable), spaces equal x by 1e-8 (clamped at 1), recomputes
  // every corner; with markChanged sets Changed.
  void OrderPoints(bool markChanged);
  // Index of p plus offset, -1 when p is null or not in Points.
  int IndexOf(const SplinePoint* p, int offset = 0) const;
  // Adds the end points (0, 0.5) and (1, 0.5); for an empty chain.
  void ResetPoints(bool startFixedY, bool endFixedY, bool hideEndPoints);
  // Deep copies of the non-temporary points, sharing nothing with the chain.
  PointList GetPointsCopy() const;
  // Compares positions, handles, flags, tags, numbers and owner pointers.
  bool PointsAreEqual(const PointList* other) const;
  // The curve's value under a pixel x, rounded at corners when SmoothingAllowed.
  double GetValueAtPixel(float px) const;

  // ---- Edits -----------------------------------------------------------------
  // Cuts the curve to x 0 to 1, re-creating the end points from the curve's
  // former values there. Works only with AutoCrop or force.
  void CropToUnitRange(bool force);
  void ScaleTime(double factor);
  // Takes over another chain's settings and a deep copy of its points.
  void CopyStateFrom(const BezierChainModel& source);
  bool SnapToKeys(bool force);
  void AdjustSmoothing(float delta);
  void SetPointFromPixel(SplinePoint* p, float px, float py, bool lockX, bool lockY);
  void MoveSelectedPoints(double dx, double dy);
  void ShiftSelectionY(double target);
  void UpdateSelectionSnapshot(bool clear);
  void UpdateSelectionRect(bool force);
  void UpdateSnapshotBox();

  // ---- State text --------------------------------------------------------------
  std::string ChainToString() const;
  std::string PointToString(const SplinePoint& p) const;
  // Nothing when the content holds a number that cannot be read.
  std::optional<SplinePoint> StringToPoint(const std::string& content) const;
  // Replaces the points (and possibly LogScale) from a chain text. A text that
  // cannot be read is refused whole: false, and the chain is left as it was.
  [[nodiscard]] bool StringToChain(std::string text, bool notify, bool crop);

  // Drops every pointer to points and the copies of selected points: hover,
  // selection, snapshot, handle and segment points, the insert preview.
  void ForgetAllPoints();

  // Repaints the curve's view; the model alone has none.
  virtual void Redraw() {}

protected:
  // Forgets every observing pointer to p (it is about to leave Points).
  void ForgetPoint(const SplinePoint* p);
  double SnapY(double y) const;

private:
  void RemovePointAt(size_t index);
  SplinePoint* SplitSegment(SplinePoint* a, SplinePoint* b, float px);
};

} // namespace VELMOR
