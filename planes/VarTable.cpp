// VELMOR::VarTable: rows, chains, selection and layout.
// Thread: ui. Owns what the header says.
#include "planes/VarTable.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "planes/Variable.h"

namespace VELMOR {

using ikit::igfx::IRECT;

// --- rows ------------------------------------------------------------------

VarTable::Var::Var() { AddSubChain("init"); }

std::shared_ptr<VarTable::SubChain> VarTable::Var::AddSubChain(const std::string& name) {
  auto chain = std::make_shared<SubChain>();
  chain->Name = name;
  SubChains.push_back(chain);
  if (ActiveChain.expired()) ActiveChain = chain;
  return chain;
}

std::vector<VarTable::RowPtr>* VarTable::Var::ActiveRows() const {
  const std::shared_ptr<SubChain> chain = ActiveChain.lock();
  return chain ? &chain->Rows : nullptr;
}

namespace {

// A value row over a new Variable with the range in display units; the
// Variable's plane is constructed at its first draw.
std::shared_ptr<Variable> MakeVariable(double min, double max, double def, double precision) {
  return std::make_shared<Variable>(min, max, def, static_cast<int>(precision), 100);
}

}  // namespace

void VarTable::Var::BindValue(const std::string& name, const std::shared_ptr<VELMOR::Variable>& variable) {
  Plane = variable;
  Variable = variable;
  Name = name;
  ValueRow = true;
  TakesMouse = true;
  variable->RemoteFunctions();
}

VarTable::Var::Var(const std::string& name, bool* target) : Var() {
  auto variable = MakeVariable(0.0, 1.0, 0.0, 3);
  variable->Changer.Kind = VarChanger::Bool;
  variable->Changer.BoundBool = target;
  BindValue(name, variable);
}

VarTable::Var::Var(const std::string& name, int32_t* target, double min, double max, double def, double precision)
    : Var() {
  auto variable = MakeVariable(min, max, def, precision);
  variable->Changer.Kind = VarChanger::Int;
  variable->Changer.BoundInt = target;
  BindValue(name, variable);
}

VarTable::Var::Var(const std::string& name, float* target, double min, double max, double def, double precision)
    : Var() {
  auto variable = MakeVariable(min, max, def, precision);
  variable->Changer.Kind = VarChanger::Float;
  variable->Changer.BoundFloat = target;
  BindValue(name, variable);
}

VarTable::Var::Var(const std::string& name, double* target, double min, double max, double def, double precision)
    : Var() {
  auto variable = MakeVariable(min, max, def, precision);
  variable->Changer.Kind = VarChanger::Double;
  variable->Changer.BoundDouble = target;
  BindValue(name, variable);
}

VarTable::Var::Var(const std::string& name, std::function<void()>* action) : Var() {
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
  if (LaidOut.empty() && Config.PlusRows) {
    AddVarPlus(0, Root);
    UpdateVarRects();
  }
  ApplyDrop();
  Bridge.StepInertia();
  if (Bridge.InertiaActive) Redraw();
  if (ViewResetPending) {
    UpdateVarRects();
    Bridge.ResetView(true, false);
    Bridge.InertiaActive = false;
    ViewResetPending = false;
  }
}

// --- adding and removing -----------------------------------------------------

namespace {

VarTable::RowPtr AppendTopLevel(VarTable& table, VarTable::RowPtr row) {
  if (VarTable::Rows* rows = table.GetVars()) rows->push_back(row);
  return row;
}

}  // namespace

VarTable::RowPtr VarTable::AddBoolVar(const std::string& name, bool* target) {
  auto row = std::make_shared<Var>(name, target);
  row->Named = true;
  row->Variable->Hub = Hub;
  return AppendTopLevel(*this, row);
}

VarTable::RowPtr VarTable::AddIntVar(const std::string& name, int32_t* target, double min, double max, double def,
                                     double precision) {
  auto row = std::make_shared<Var>(name, target, min, max, def, precision);
  row->Named = true;
  row->Variable->Hub = Hub;
  return AppendTopLevel(*this, row);
}

VarTable::RowPtr VarTable::AddFloatVar(const std::string& name, float* target, double min, double max, double def,
                                       double precision) {
  auto row = std::make_shared<Var>(name, target, min, max, def, precision);
  row->Named = true;
  row->Variable->Hub = Hub;
  return AppendTopLevel(*this, row);
}

VarTable::RowPtr VarTable::AddDoubleVar(const std::string& name, double* target, double min, double max, double def,
                                        double precision) {
  auto row = std::make_shared<Var>(name, target, min, max, def, precision);
  row->Named = true;
  row->Variable->Hub = Hub;
  return AppendTopLevel(*this, row);
}

VarTable::RowPtr VarTable::AddActionVar(const std::string& name, std::function<void()>* action) {
  auto row = std::make_shared<Var>(name, action);
  row->Named = true;
  row->Variable->Hub = Hub;
  return AppendTopLevel(*this, row);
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
  if (position < 0 || static_cast<size_t>(position) >= chain->size()) {
    chain->push_back(copy);
    at = chain->size();
  } else {
    at = static_cast<size_t>(position);
    if (!plusRow && Config.PlusRows && (*chain)[at] && (*chain)[at]->PlusRow) ++at;
    chain->insert(chain->begin() + static_cast<std::ptrdiff_t>(at), copy);
  }
  if (select && !plusRow) {
    PreviousSelection = Selected;
    Selected = copy;
  }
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
  return AppendTopLevel(*this, row);
}

void VarTable::RemoveVar(const RowPtr& row, bool plusCleanUp) { RemoveRow(row, plusCleanUp, true); }

void VarTable::RemoveRow(const RowPtr& rowRef, bool plusCleanUp, bool releaseOtherChains) {
  const RowPtr row = rowRef;  // the caller's pointer may live in the chain that is edited
  if (!row) return;
  if (Hovered.lock() == row) Hovered.reset();
  const RowPtr parent = row->Parent.lock();
  if (!parent) return;
  if (Rows* chain = parent->ActiveRows()) {
    const auto found = std::find(chain->begin(), chain->end(), row);
    if (found != chain->end()) {
      const size_t at = static_cast<size_t>(found - chain->begin());
      if (Pressed.lock() == row) Pressed.reset();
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
        if (!plusCleanUp && at < chain->size() && (*chain)[at] && (*chain)[at]->PlusRow) {
          const RowPtr plus = (*chain)[at];
          RemoveRow(plus, true, releaseOtherChains);
        }
        if (chain->size() == 1 && (*chain)[0] && (*chain)[0]->PlusRow) chain->clear();
      }
    }
  }
  ReselectAfterRemove(Selected.lock());
  Changed = true;
}

void VarTable::Clear() {
  ClearSelection();
  if (Rows* rows = GetVars()) rows->clear();
  LaidOut.clear();
  UpdateVarRects();
}

// --- finding rows ------------------------------------------------------------

VarTable::Rows* VarTable::GetVars() const { return Root ? Root->ActiveRows() : nullptr; }

VarTable::RowPtr VarTable::FindVar(const VELMOR::Plane* plane, const Rows* chain) const {
  if (chain == nullptr) chain = GetVars();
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

bool VarTable::HasRow(const RowPtr& row) const { return row && LaidOutIndex(row) >= 0; }

bool VarTable::IsRowVisible(const std::weak_ptr<Var>& row) const { return HasRow(row.lock()); }

int VarTable::LaidOutIndex(const RowPtr& row) const {
  if (!row) return -1;
  for (size_t i = 0; i < LaidOut.size(); ++i) {
    if (LaidOut[i].Row.lock() == row) return static_cast<int>(i);
  }
  return -1;
}

void VarTable::CollectVars(Rows& out, const Rows& chain) {
  for (const RowPtr& row : chain) {
    if (!row) continue;
    out.push_back(row);
    if (const Rows* rows = row->ActiveRows()) CollectVars(out, *rows);
  }
}

void VarTable::CollectAncestors(Rows& out, const RowPtr& row) const {
  for (RowPtr at = row; at && at != Root; at = at->Parent.lock()) out.push_back(at);
}

// --- selection ---------------------------------------------------------------

void VarTable::Select(const RowPtr& row, bool notify) {
  const RowPtr before = Selected.lock();
  PreviousSelection = Selected;
  Selected = row;
  if (row && row != before && notify) SelectCallback(row);
}

void VarTable::SelectRelative(int step, bool notify) {
  UpdateVarRects();
  const int count = static_cast<int>(LaidOut.size());
  if (count == 0) return;
  auto wrap = [count](long long i) { return static_cast<int>(((i % count) + count) % count); };
  auto isPlus = [this](int i) {
    const RowPtr row = LaidOut[static_cast<size_t>(i)].Row.lock();
    return !row || row->PlusRow;
  };
  int index = wrap(static_cast<long long>(LaidOutIndex(Selected.lock())) + step);
  if (step != 0) {
    // Plus rows are passed over in the direction of the step, for at most
    // one pass: a table of only plus rows keeps its selection.
    const int direction = step > 0 ? 1 : -1;
    int visited = 0;
    while (isPlus(index) && visited < count) {
      index = wrap(static_cast<long long>(index) + direction);
      ++visited;
    }
    if (isPlus(index)) return;
  }
  Select(LaidOut[static_cast<size_t>(index)].Row.lock(), notify);
}

void VarTable::ClearSelection() {
  PreviousSelection.reset();
  Selected.reset();
  Hovered.reset();
  Pressed.reset();
  Redraw();
}

void VarTable::ReselectAfterRemove(const RowPtr& row) {
  UpdateVarRects();
  PreviousSelection.reset();
  if (row && HasRow(row)) {
    ScrollToSelected();
    return;
  }
  for (size_t i = 0; i + 1 < LaidOut.size(); ++i) {
    const RowPtr candidate = LaidOut[i].Row.lock();
    if (candidate && !candidate->PlusRow) {
      Selected = candidate;
      ScrollToSelected();
      return;
    }
  }
  Selected.reset();
}

void VarTable::ScrollToSelected() {
  const RowPtr row = Selected.lock();
  const Rows* top = GetVars();
  if (!row || top == nullptr || top->empty() || !HasRow(row)) return;
  UpdateVarRects();
  IRECT window = Plane.Layout->Rect;
  const IRECT bridgeRect = Bridge.Plane.Layout->Rect;
  if (Bridge.Horizontal) {
    window.L += Bridge.MarginStart * bridgeRect.W();
    window.R -= Bridge.MarginEnd * bridgeRect.W();
  } else {
    window.T += Bridge.MarginStart * bridgeRect.H();
    window.B -= Bridge.MarginEnd * bridgeRect.H();
  }
  const IRECT r = row->Rect;
  if (r.L >= window.L && r.R <= window.R && r.T >= window.T && r.B <= window.B) return;
  Bridge.InertiaActive = false;
  float shift = 0.f;
  if (Bridge.Horizontal) {
    if (r.R > window.R) shift = window.R - r.R;
    else if (r.L < window.L) shift = window.L - r.L;
  } else {
    const IRECT plane = Plane.Layout->Rect;
    const float margin = ScrollMargin * std::min(plane.W(), plane.H()) + r.H() / 2.f;
    const float centre = r.MH();
    if (centre < window.T) shift = window.T + margin - centre;
    else if (centre > window.B) shift = window.B - margin - centre;
  }
  Bridge.Scroll(shift, shift, true);
  Redraw();
}

void VarTable::RelinkParents(const RowPtr& row, const std::shared_ptr<SubChain>& chain) {
  if (!row) return;
  if (!chain) {
    for (const auto& sub : row->SubChains) {
      if (sub) RelinkParents(row, sub);
    }
    return;
  }
  for (const RowPtr& child : chain->Rows) {
    if (!child) continue;
    child->Parent = row;
    RelinkParents(child, nullptr);
  }
}

// --- layout ------------------------------------------------------------------

IRECT VarTable::GetContentRect() const {
  const IRECT plane = Plane.Layout->Rect;
  double radius = Plane.Style.CornerRadius;
  if (Plane.Style.RadiusRelative) radius *= std::min(plane.W(), plane.H());
  const double inset = radius / std::numbers::pi;
  const IRECT data = Bridge.GetDataRect(true);
  float l = static_cast<float>(data.L + inset);
  float r = static_cast<float>(data.R - inset);
  float t = static_cast<float>(data.T + inset);
  float b = static_cast<float>(data.B - inset);
  if (r < l) std::swap(l, r);
  if (b < t) std::swap(t, b);
  return IRECT(l, t, r, b);
}

void VarTable::DropEmptyEntries(Rows& chain) {
  chain.erase(std::remove(chain.begin(), chain.end(), nullptr), chain.end());
  for (const RowPtr& row : chain) {
    if (Rows* rows = row->ActiveRows()) DropEmptyEntries(*rows);
  }
}

void VarTable::PlaceChain(const Rows& chain, const IRECT& content, double& position) {
  const bool horizontal = Bridge.Horizontal;
  for (const RowPtr& row : chain) {
    if (!row) continue;
    const double length = row->Hidden ? 0.0 : UnitLength * row->Length;
    // A hidden row takes no space, not even its gap.
    if (!row->Hidden) position += UnitLength * (Config.Spacing - 1.0);
    IRECT rect;
    if (horizontal) {
      rect = IRECT(static_cast<float>(position), content.T + content.H() * Config.CrossInset,
                   static_cast<float>(position + length), content.B);
    } else {
      rect = IRECT(content.L + content.W() * Config.CrossInset, static_cast<float>(position), content.R,
                   static_cast<float>(position + length));
    }
    LaidOut.push_back({rect, row});
    row->Rect = rect;
    position += length;
    if (const Rows* rows = row->ActiveRows()) PlaceChain(*rows, content, position);
  }
}

void VarTable::UpdateVarRects() {
  const IRECT content = GetContentRect();
  Rows* top = GetVars();
  if (top != nullptr) DropEmptyEntries(*top);
  LaidOut.clear();
  if (top == nullptr || top->empty()) {
    FitBridgeToRows();
    LaidOutCallback();
    return;
  }
  if (UnitLength == 0.f || Config.RecomputeUnit) {
    const double along = Bridge.Horizontal ? content.W() : content.H();
    UnitLength = static_cast<float>(along / static_cast<double>(top->size()));
  }
  double position = Bridge.Horizontal ? content.L : content.T;
  PlaceChain(*top, content, position);
  for (LaidOutRow& laid : LaidOut) {
    const RowPtr row = laid.Row.lock();
    IRECT& r = laid.Rect;
    const float w = static_cast<float>(r.W() * row->WidthScale);
    const float h = static_cast<float>(r.H() * row->HeightScale);
    const float cx = r.MW();
    const float cy = r.MH();
    r = IRECT(cx - w / 2.f, cy - h / 2.f, cx + w / 2.f, cy + h / 2.f);
    row->Rect = r;
  }
  FitBridgeToRows();
  LaidOutCallback();
}

void VarTable::FitBridgeToRows() {
  if (LaidOut.empty() || Bridge.Resolution == nullptr) return;
  const IRECT plane = Plane.Layout->Rect;
  double radius = Plane.Style.CornerRadius;
  if (Plane.Style.RadiusRelative) radius *= std::min(plane.W(), plane.H());
  const IRECT first = LaidOut.front().Rect;
  const IRECT last = LaidOut.back().Rect;
  const double extent = Bridge.Horizontal ? last.R - first.L : last.B - first.T;
  const double start = Bridge.GetStartPixel();
  Bridge.SetViewFromPixels(0.0, *Bridge.Resolution, start, start + extent + 2.0 * radius / std::numbers::pi, false,
                           true);
  Bridge.InitialZoom = Bridge.Current.Z;
}

bool VarTable::AncestorsHidden(const RowPtr& row) const {
  for (RowPtr at = row; at && at != Root; at = at->Parent.lock()) {
    if (at->Hidden) return true;
  }
  return false;
}

}  // namespace VELMOR
