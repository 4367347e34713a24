// VELMOR::VarTable: rows and their chains: adding, inserting, removing and
// finding them.
// Thread: ui. Owns what the header says.
#include "planes/VarTable.h"

#include <algorithm>

#include "planes/Variable.h"

namespace VELMOR {

using ikit::igfx::IRECT;

// --- rows ------------------------------------------------------------------

VarTable::Var::Var() { AddSubChain("init"); }

// The first chain made becomes the active one; a later chain takes over here only when the active
// chain no longer exists. SubChains owns the chain and ActiveChain merely watches it, so a chain
// has to stay in SubChains to remain usable.
std::shared_ptr<VarTable::SubChain> VarTable::Var::AddSubChain(const std::string& name) {
  auto chain = std::make_shared<SubChain>();
  chain->Name = name;
  SubChains.push_back(chain);
  if (ActiveChain.expired()) ActiveChain = chain;
  return chain;
}

// The pointer leads into a chain that SubChains keeps alive, because the lock taken here ends on
// return. It goes stale once that chain is released, so callers test it for null and do not store
// it.
std::vector<VarTable::RowPtr>* VarTable::Var::ActiveRows() const {
  const std::shared_ptr<SubChain> chain = ActiveChain.lock();
  return chain ? &chain->Rows : nullptr;
}

namespace {

// A Variable with the range in display units, bound to the target; its plane
// is constructed at its first draw.
template <class T>
std::shared_ptr<Variable> MakeVariable(int32_t kind, T* VarChanger::*bound, T* target, double min, double max,
                                       double def, double precision) {
  // The precision arrives as a double and is truncated, so 2.9 becomes 2.
  auto variable = std::make_shared<Variable>(min, max, def, static_cast<int>(precision), 100);
  variable->Changer.Kind = kind;
  // The member pointer picks the Bound field that matches Kind. T is deduced from both the field
  // and the target, so a target of another type does not compile. The target stays a raw pointer
  // that the caller owns, and it must outlive its use by the Variable.
  variable->Changer.*bound = target;
  return variable;
}

}  // namespace

// Plane and Variable share ownership of one object: drawing goes through Plane, while AppendNamed
// and the name drawing need the typed pointer. The constructors that call this delegate to Var()
// first, so the row already has its active chain.
void VarTable::Var::BindValue(const std::string& name, const std::shared_ptr<VELMOR::Variable>& variable) {
  Plane = variable;
  Variable = variable;
  Name = name;
  ValueRow = true;
  TakesMouse = true;
  variable->RemoteFunctions();
}

VarTable::Var::Var(const std::string& name, bool* target) : Var() {
  BindValue(name, MakeVariable(VarChanger::Bool, &VarChanger::BoundBool, target, 0.0, 1.0, 0.0, 3));
}

VarTable::Var::Var(const std::string& name, int32_t* target, double min, double max, double def, double precision)
    : Var() {
  BindValue(name, MakeVariable(VarChanger::Int, &VarChanger::BoundInt, target, min, max, def, precision));
}

VarTable::Var::Var(const std::string& name, float* target, double min, double max, double def, double precision)
    : Var() {
  BindValue(name, MakeVariable(VarChanger::Float, &VarChanger::BoundFloat, target, min, max, def, precision));
}

VarTable::Var::Var(const std::string& name, double* target, double min, double max, double def, double precision)
    : Var() {
  BindValue(name, MakeVariable(VarChanger::Double, &VarChanger::BoundDouble, target, min, max, def, precision));
}

VarTable::Var::Var(const std::string& name, std::function<void()>* action) : Var() {
  // The qualified name is needed because inside Var the plain name Variable means the data member.
  auto variable = std::make_shared<VELMOR::Variable>();
  variable->Changer.SetClickTarget(action, false);
  BindValue(name, variable);
}

// --- construction and upkeep -------------------------------------------------

VarTable::VarTable()
    : SelectCallback([](const RowPtr&) {}), Root(std::make_shared<Var>()),
      PlusCallback([](float, float, const RowPtr&, int) {}),
      PlusDrawCallback([](ikit::igfx::IGfx&, const IRECT&) {}), NameText(14.f), OrderCallback([] {}),
      LaidOutCallback([] {}) {
  // The default zone is a fifth of the row's width, placed at 80 percent of the space left over. A
  // row from 10 to 110 gives w = 20 and left = 10 + 80 * 0.8 = 74, so the zone spans 74 to 94 at
  // full row height. A missing row or one with an empty rectangle yields an empty zone.
  DropZone = [](const RowPtr& row) {
    if (!row || row->Rect.Empty()) return IRECT();
    const IRECT r = row->Rect;
    const float w = r.W() * 0.2f;
    const float left = r.L + (r.W() - w) * 0.8f;
    return IRECT(left, r.T, left + w, r.B);
  };
}

VarTable::~VarTable() = default;

void VarTable::Refresh() {
  // With nothing laid out there would be no plus row to press, so one is added at the top level
  // and laid out at once.
  if (LaidOut.empty() && Config.PlusRows) {
    AddVarPlus(0, Root);
    UpdateVarRects();
  }
  ApplyDrop();
  Bridge.StepInertia();
  if (Bridge.InertiaActive) Redraw();
  // The reset comes after ApplyDrop and a fresh layout, so the bridge is reset against the rows as
  // they stand after a move. The flag makes it happen once per request.
  if (ViewResetPending) {
    UpdateVarRects();
    Bridge.ResetView(true, false);
    Bridge.InertiaActive = false;
    ViewResetPending = false;
  }
}

// --- adding and removing -----------------------------------------------------

VarTable::RowPtr VarTable::AppendNamed(RowPtr row) {
  // Only typed rows may come here, since Variable is dereferenced without a test. Unlike
  // InsertVar, this stores the row object itself and neither sets Parent, adds plus rows nor asks
  // for a layout.
  row->Named = true;
  row->Variable->Hub = Hub;
  if (Rows* rows = GetVars()) rows->push_back(row);
  return row;
}

VarTable::RowPtr VarTable::AddBoolVar(const std::string& name, bool* target) {
  return AppendNamed(std::make_shared<Var>(name, target));
}

VarTable::RowPtr VarTable::AddIntVar(const std::string& name, int32_t* target, double min, double max, double def,
                                     double precision) {
  return AppendNamed(std::make_shared<Var>(name, target, min, max, def, precision));
}

VarTable::RowPtr VarTable::AddFloatVar(const std::string& name, float* target, double min, double max, double def,
                                       double precision) {
  return AppendNamed(std::make_shared<Var>(name, target, min, max, def, precision));
}

VarTable::RowPtr VarTable::AddDoubleVar(const std::string& name, double* target, double min, double max, double def,
                                        double precision) {
  return AppendNamed(std::make_shared<Var>(name, target, min, max, def, precision));
}

VarTable::RowPtr VarTable::AddActionVar(const std::string& name, std::function<void()>* action) {
  return AppendNamed(std::make_shared<Var>(name, action));
}

VarTable::RowPtr VarTable::AddVariable(const std::string& name, const std::shared_ptr<VELMOR::Plane>& plane,
                                       int position, const RowPtr& parent, bool plusRow) {
  auto row = std::make_shared<Var>();
  row->Name = name;
  row->Plane = plane;
  row->TakesMouse = true;
  if (plusRow) {
    row->PlusRow = true;
    row->Length = 0.1;
  }
  // InsertVar stores a copy, so the caller gets that copy and the row built here is dropped.
  return InsertVar(row, position, parent ? parent : Root, false, plusRow);
}

VarTable::RowPtr VarTable::InsertVar(const RowPtr& row, int position, const RowPtr& parent, bool select,
                                     bool plusRow) {
  if (!row) return nullptr;
  const RowPtr owner = parent ? parent : Root;
  Rows* chain = owner->ActiveRows();
  if (chain == nullptr) return nullptr;
  // The inserted row is a copy; only the copy is linked to its new parent,
  // so that a moved source row can still be removed from its old chain.
  auto copy = std::make_shared<Var>(*row);
  copy->Parent = owner;
  size_t at;
  // The sign is tested before the cast, as a negative position would turn into a huge index. Both
  // a negative position and one at or past the end append.
  if (position < 0 || static_cast<size_t>(position) >= chain->size()) {
    chain->push_back(copy);
    at = chain->size();
  } else {
    at = static_cast<size_t>(position);
    // Stepping over a plus row keeps rows and plus rows alternating. In [plus, A, plus], position
    // 0 becomes 1, which gives [plus, new, A, plus]; the plus row requested below at 2 then
    // separates the new row from A.
    if (!plusRow && Config.PlusRows && (*chain)[at] && (*chain)[at]->PlusRow) ++at;
    chain->insert(chain->begin() + static_cast<std::ptrdiff_t>(at), copy);
  }
  // The selection moves without a call to SelectCallback; a caller that needs the notification has
  // to use Select.
  if (select && !plusRow) {
    PreviousSelection = Selected;
    Selected = copy;
  }
  // Plus rows are excluded, or each one would request another behind it. For a first row A in an
  // empty chain, at is 1, so a plus row is requested at 2, past the end, and another at 0 because
  // the front is not a plus row.
  if (Config.PlusRows && !plusRow) {
    AddVarPlus(static_cast<int>(at) + 1, owner);
    Rows* rows = owner->ActiveRows();
    if (rows != nullptr && (rows->empty() || !rows->front() || !rows->front()->PlusRow)) AddVarPlus(0, owner);
  }
  Redraw();
  UpdateVarRects();
  return copy;
}

VarTable::RowPtr VarTable::AddEmptyVar(float widthScale, float heightScale) {
  auto row = std::make_shared<Var>();
  row->WidthScale = widthScale;
  row->HeightScale = heightScale;
  if (Rows* rows = GetVars()) rows->push_back(row);
  return row;
}

void VarTable::RemoveVar(const RowPtr& row, bool plusCleanUp) { RemoveRow(row, plusCleanUp, true); }

void VarTable::RemoveRow(const RowPtr& rowRef, bool plusCleanUp, bool releaseOtherChains) {
  const RowPtr row = rowRef;  // the caller's pointer may live in the chain that is edited
  if (!row) return;
  // The hover is dropped even for a row without a parent, where the removal itself stops below.
  if (Hovered.lock() == row) Hovered.reset();
  const RowPtr parent = row->Parent.lock();
  if (!parent) return;
  if (Rows* chain = parent->ActiveRows()) {
    const auto found = std::find(chain->begin(), chain->end(), row);
    if (found != chain->end()) {
      const size_t at = static_cast<size_t>(found - chain->begin());
      if (Pressed.lock() == row) Pressed.reset();
      // Copies share their sub-chains, so clearing them here would also empty the chains of a copy
      // inserted elsewhere. A move therefore has to pass false. The active chain is left alone in
      // either case.
      if (releaseOtherChains) {
        const std::shared_ptr<SubChain> active = row->ActiveChain.lock();
        for (const auto& sub : row->SubChains) {
          if (sub && sub != active) sub->Rows.clear();
        }
      }
      row->Plane.reset();
      row->Variable.reset();
      chain->erase(chain->begin() + static_cast<std::ptrdiff_t>(at));
      if (Config.PlusRows) {
        // After the erase, the same index holds the successor. Removing A from [plus, A, plus, B,
        // plus] leaves a plus row at index 1, which goes too, giving [plus, B, plus]. The nested
        // call passes plusCleanUp as true, so it stops after that one row.
        if (!plusCleanUp && at < chain->size() && (*chain)[at] && (*chain)[at]->PlusRow) {
          const RowPtr plus = (*chain)[at];
          RemoveRow(plus, true, releaseOtherChains);
        }
        // A lone plus row is not kept; at the top level, Refresh adds one again once nothing is
        // laid out.
        if (chain->size() == 1 && (*chain)[0] && (*chain)[0]->PlusRow) chain->clear();
      }
    }
  }
  // The local pointer still holds the removed row, so Selected can still lock to it here and the
  // reselection gets to see it.
  ReselectAfterRemove(Selected.lock());
  Changed = true;
}

void VarTable::Clear() {
  // The selection is cleared while the rows still exist, because erasing them may free them. Only
  // the active chain of Root is emptied.
  ClearSelection();
  if (Rows* rows = GetVars()) rows->clear();
  LaidOut.clear();
  UpdateVarRects();
}

// --- finding rows ------------------------------------------------------------

VarTable::Rows* VarTable::GetVars() const { return Root ? Root->ActiveRows() : nullptr; }

VarTable::RowPtr VarTable::FindVar(const VELMOR::Plane* plane, const Rows* chain) const {
  if (chain == nullptr) chain = GetVars();
  // A null plane has to be refused, since a spacer row has an empty Plane and would match it. A
  // null chain means the top level; the recursion passes only non-null chains, so it cannot start
  // over from there.
  if (chain == nullptr || plane == nullptr) return nullptr;
  for (const RowPtr& row : *chain) {
    if (!row) continue;
    if (row->Plane.get() == plane) return row;
    if (const Rows* rows = row->ActiveRows(); rows != nullptr && !rows->empty()) {
      if (RowPtr found = FindVar(plane, rows)) return found;
    }
  }
  return nullptr;
}

VarTable::RowPtr VarTable::GetVarByName(const std::string& name) const {
  if (const Rows* rows = GetVars()) {
    for (const RowPtr& row : *rows) {
      if (row && row->Name == name) return row;
    }
  }
  return nullptr;
}

// A row counts only if it is in LaidOut, so membership in a chain alone is not enough.
bool VarTable::HasRow(const RowPtr& row) const { return row && LaidOutIndex(row) >= 0; }

bool VarTable::IsRowVisible(const std::weak_ptr<Var>& row) const { return HasRow(row.lock()); }

int VarTable::LaidOutIndex(const RowPtr& row) const {
  if (!row) return -1;
  for (size_t i = 0; i < LaidOut.size(); ++i) {
    // An entry whose row is gone locks to null and cannot match, because a null row was turned
    // away above.
    if (LaidOut[i].Row.lock() == row) return static_cast<int>(i);
  }
  return -1;
}

// Rows are appended to out without clearing it, each parent ahead of its nested rows. Inactive
// chains and empty entries are left out.
void VarTable::CollectVars(Rows& out, const Rows& chain) {
  for (const RowPtr& row : chain) {
    if (!row) continue;
    out.push_back(row);
    if (const Rows* rows = row->ActiveRows()) CollectVars(out, *rows);
  }
}

void VarTable::CollectAncestors(Rows& out, const RowPtr& row) const {
  // The list starts with the row itself and runs upwards, leaving out Root: for B inside A at the
  // top level it is B, A. An expired Parent ends the walk early.
  for (RowPtr at = row; at && at != Root; at = at->Parent.lock()) out.push_back(at);
}

}  // namespace VELMOR
