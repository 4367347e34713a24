// VELMOR::VarTable: a scrollable list plane that shows a tree of rows as one
// flat list along one axis (top to bottom, or left to right with a horizontal
// bridge). Each row (Var) shows one plane: a Variable for value rows, a plus
// plane for plus rows, or any plane of the owner (a device, a file entry).
// A row owns named sub-chains of rows; the rows of its active chain follow it
// depth first. The device tree is such a table.
//
// Gestures on the table plane (see VarTableInput.cpp):
//   left press   selects the row under the pointer and hands it the press;
//                on a plus row it asks the owner what to insert there.
//   left drag    goes to the pressed row; with DragToMove, beyond the click
//                radius the row is dragged, the drop target follows the
//                pointer (between rows on plus rows or past the end, into a
//                row on its drop zone), and the release moves the row at the
//                next Refresh.
//   right drag   scrolls through the bridge (unless AnyButton); a right click
//                without movement reaches the row under the pointer. A
//                right-button gesture that starts on a row that takes the
//                right button (TakesRightButton) goes to that row instead.
//   wheel        scrolls one row per step when the bridge scrolls by wheel.
//
// A moved row keeps every row of every chain it owns. Selection steps wrap
// around the laid-out rows and pass over plus rows; a walk that finds only
// plus rows leaves the selection alone.
// Thread: ui. Owns the root row and through it every row (chains own their
// rows; every other reference to a row is weak), its plane and its bridge.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "planes/DataPixelBridge.h"
#include "planes/Plane.h"
#include "planes/Variable.h"
#include "foundation/VelmorColor.h"

namespace VELMOR {

class Hub;

class VarTable {
 public:
  struct Var;

  struct SubChain {
    std::vector<std::shared_ptr<Var>> Rows;  // display order; may hold empty entries until the next layout
    std::string Name = "init";
  };

  struct Var {
    std::shared_ptr<VELMOR::Plane> Plane;  // empty for spacer rows
    float NameFraction = 0.5f;
    bool OwnNameFraction = false;
    std::string Name = "<init>";
    bool Named = false;     // added by a typed add operation; takes part in the shared name size
    bool ValueRow = false;  // shows a name area and a value area
    ikit::igfx::IRECT Rect;
    bool PlusRow = false;
    double WidthScale = 1.0;
    double HeightScale = 1.0;
    double Length = 1.0;  // along the layout axis, in unit lengths
    bool Hidden = false;
    bool TakesMouse = false;
    bool TakesRightButton = false;  // right-button gestures starting here reach the row, not the scroll
    std::vector<std::shared_ptr<SubChain>> SubChains;
    std::weak_ptr<SubChain> ActiveChain;
    std::weak_ptr<Var> Parent;
    // The Variable of a value row: the same object as Plane.
    std::shared_ptr<VELMOR::Variable> Variable;

    // A row with one chain "init", which is active.
    Var();
    // Value rows over a new Variable bound to the target.
    Var(const std::string& name, bool* target);
    Var(const std::string& name, int32_t* target, double min, double max, double def, double precision);
    Var(const std::string& name, float* target, double min, double max, double def, double precision);
    Var(const std::string& name, double* target, double min, double max, double def, double precision);
    Var(const std::string& name, std::function<void()>* action);
    // Copies share the sub-chains and copy the weak links.
    Var(const Var&) = default;
    Var& operator=(const Var&) = default;

    // A new chain of that name (the first one made becomes active when none is).
    std::shared_ptr<SubChain> AddSubChain(const std::string& name);
    // The active chain's rows, or null when there is no active chain.
    std::vector<std::shared_ptr<Var>>* ActiveRows() const;

   private:
    void BindValue(const std::string& name, const std::shared_ptr<VELMOR::Variable>& variable);
  };

  // A plus row's plane: a thin "+" separator that asks the owner what to insert.
  // Its hub is the plane's own.
  struct VarPLus : VELMOR::Plane {
    VarTable* Table = nullptr;
    void RemoteFunctions();
    void OnPress(float x, float y);
  };

  struct Settings {
    bool AnyButton = false;
    bool SelectOnPress = true;
    bool DragToMove = false;
    bool PlusRows = false;
    float PlusRowLength = 0.1f;
    float CrossInset = 0.f;
    bool RecomputeUnit = false;
    float Spacing = 1.f;
    float WheelStep = 1.f;
    VelmorColor NestedRowColor{ikit::igfx::IColor(255, 255, 0, 0)};
    VelmorColor ConnectorColor{ikit::igfx::IColor(255, 0, 255, 0)};
    VelmorColor SelectedParentConnectorColor{ikit::igfx::IColor(255, 0, 255, 0)};
  };

  struct LaidOutRow {
    ikit::igfx::IRECT Rect;
    std::weak_ptr<Var> Row;
  };

  using RowPtr = std::shared_ptr<Var>;
  using Rows = std::vector<RowPtr>;

  VarTable();
  VarTable(const VarTable&) = delete;
  VarTable& operator=(const VarTable&) = delete;
  ~VarTable();

  void Construct(VELMOR::Hub* hub, const std::string& name, int paramIdx, const ikit::igfx::IRECT* rect,
                 const PlaneStyle* style, LayoutManager::LayoutRect* parent, bool useLayoutManager,
                 bool unused = false);
  void Refresh();
  void UpdateVarRects();
  ikit::igfx::IRECT GetContentRect() const;
  void FitBridgeToRows();

  RowPtr AddBoolVar(const std::string& name, bool* target);
  RowPtr AddIntVar(const std::string& name, int32_t* target, double min, double max, double def, double precision);
  RowPtr AddFloatVar(const std::string& name, float* target, double min, double max, double def, double precision);
  RowPtr AddDoubleVar(const std::string& name, double* target, double min, double max, double def, double precision);
  RowPtr AddActionVar(const std::string& name, std::function<void()>* action);
  RowPtr AddVariable(const std::string& name, const std::shared_ptr<VELMOR::Plane>& plane, int position,
                     const RowPtr& parent, bool plusRow);
  RowPtr InsertVar(const RowPtr& row, int position, const RowPtr& parent, bool select, bool plusRow);
  RowPtr AddVarPlus(int position, const RowPtr& parent);
  // A plus row of this table, in no chain yet (for an owner that builds
  // its chains itself).
  RowPtr MakePlusRow();
  RowPtr AddEmptyVar(float widthScale, float heightScale);
  void RemoveVar(const RowPtr& row, bool plusCleanUp);
  void Clear();

  Rows* GetVars() const;
  RowPtr FindVar(const VELMOR::Plane* plane, const Rows* chain = nullptr) const;
  // The first top-level row of that name; null when no row has it.
  RowPtr GetVarByName(const std::string& name) const;
  bool HasRow(const RowPtr& row) const;
  bool IsRowVisible(const std::weak_ptr<Var>& row) const;
  static void CollectVars(Rows& out, const Rows& chain);
  void CollectAncestors(Rows& out, const RowPtr& row) const;

  void Select(const RowPtr& row, bool notify);
  void SelectRelative(int step, bool notify);
  void ClearSelection();
  void ScrollToSelected();
  void ReselectAfterRemove(const RowPtr& row);
  // Makes `row` the parent of every row of `chain` and, recursively, of the
  // rows of their chains; with no chain given, of every chain of `row`.
  void RelinkParents(const RowPtr& row, const std::shared_ptr<SubChain>& chain = nullptr);

  // Drawing and gestures (VarTableDraw.cpp, VarTableInput.cpp, VarTableDrop.cpp).
  void RemoteFunctions();
  // The table plane's draw callback: every row, the dragged copy, the drop indicator.
  void DrawTable(ikit::igfx::IGfx& g, const ikit::igfx::IRECT& drawRect);
  void UpdateTextStyle(ikit::igfx::IGfx& g, const ikit::igfx::IRECT& nameRect);
  void DrawRow(ikit::igfx::IGfx& g, const RowPtr& row, int index, bool nested, float depth);
  void DrawRowPlane(ikit::igfx::IGfx& g, const RowPtr& row, const ikit::igfx::IRECT& rect);
  void UpdateDropTarget(float x, float y);
  bool IsDropForbidden() const;
  void ApplyDrop();
  int LaidOutIndex(const RowPtr& row) const;

  // The steps behind the table plane's mouse callbacks.
  void OnTableMouseDown(float x, float y, const ikit::igfx::IMouseMod& mod);
  void OnTableMouseDrag(float x, float y, float dx, float dy, const ikit::igfx::IMouseMod& mod);
  void OnTableMouseUp(float x, float y, const ikit::igfx::IMouseMod& mod);
  void OnTableMouseDouble(float x, float y, const ikit::igfx::IMouseMod& mod);
  void OnTableMouseOver(float x, float y, const ikit::igfx::IMouseMod& mod, bool once);
  void OnTableResize(ikit::igfx::IGfx* g, const ikit::igfx::IRECT& r);

  VELMOR::Hub* Hub = nullptr;
  std::weak_ptr<Var> PreviousSelection;
  std::weak_ptr<Var> Selected;
  std::weak_ptr<Var> Hovered;
  VELMOR::Plane Plane;
  std::function<void(const RowPtr&)> SelectCallback;
  RowPtr Root;
  std::vector<LaidOutRow> LaidOut;
  std::function<void(float, float, const RowPtr&, int)> PlusCallback;
  std::function<void(ikit::igfx::IGfx&, const ikit::igfx::IRECT&)> PlusDrawCallback;
  DataPixelBridge Bridge;
  float ConnectorThickness = 2.f;
  float DefaultNameFraction = 0.5f;
  float UnitLength = 0.f;  // pixels per row length unit; 0: computed at the next layout
  float ScrollMargin = 0.1f;
  bool DrawRowPlanes = true;
  bool RowsTakeMouse = true;
  ikit::igfx::IText NameText;
  bool Dragging = false;
  bool Changed = false;  // owners read and clear it
  Settings Config;
  std::function<void()> OrderCallback;
  bool ViewResetPending = false;
  std::function<ikit::igfx::IRECT(const RowPtr&)> DropZone;
  std::weak_ptr<Var> DropTarget;
  int DropMode = 0;  // 0 none, 1 between (after the target), 2 into (end of the target's chain)
  int DropIndex = -1;
  bool DropPending = false;
  std::function<void()> LaidOutCallback;
  std::weak_ptr<Var> Pressed;

 private:
  // Appends a typed row to the top-level rows, named and given the hub.
  RowPtr AppendNamed(RowPtr row);
  void RemoveRow(const RowPtr& row, bool plusCleanUp, bool releaseOtherChains);
  void DropEmptyEntries(Rows& chain);
  void PlaceChain(const Rows& chain, const ikit::igfx::IRECT& content, double& position);
  bool AncestorsHidden(const RowPtr& row) const;
  // The row follows the pointer in a drag: the selected row or one of its
  // subtree while Dragging.
  bool DraggedNow(const RowPtr& row, const RowPtr& selected) const;
  // The line that joins a nested row to its siblings' span below the
  // parent: from `start` (after the subtree of an earlier sibling when
  // `followsSubtree`) along `top` to `end`.
  struct Connector {
    float start = 0.f, end = 0.f, top = 0.f;
    bool followsSubtree = false;
  };
  Connector ConnectorOf(const RowPtr& row, const RowPtr& parent) const;
  void DrawConnector(ikit::igfx::IGfx& g, const RowPtr& row, const RowPtr& parent, const RowPtr& selected,
                     const Connector& c, const ikit::igfx::IColor& color);
  // A right-button event that scrolls the table instead of reaching rows.
  bool RightButtonScrolls(const ikit::igfx::IMouseMod& mod) const;
  void Redraw();

  ikit::igfx::IRECT mDrawRect;         // the rectangle of the draw in progress
  bool mDrawingDraggedCopy = false;  // DrawRow draws the copy that follows the pointer
  bool mRightToRow = false;          // the right-button gesture in progress belongs to the pressed row
};

}  // namespace VELMOR
