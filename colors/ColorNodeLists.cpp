// The editor's two node lists in step with the colour graph, the search that
// hides rows, and the editor-wide debug red.
// Thread: ui. Owns nothing beyond the lists' rows.
#include <algorithm>
#include <cctype>

#include "colors/ColorManager.h"
#include "colors/ColorNodes.h"
#include "colors/OutputNodes.h"
#include "planes/Hub.h"

namespace VELMOR {

using ikit::igfx::IColor;
using ikit::igfx::IColorStop;
using ikit::igfx::IGfx;
using ikit::igfx::IPattern;
using ikit::igfx::IRECT;

namespace {

// Red at offset 0 to green at offset 1, at a fixed 45 degrees; the red of a single node takes that
// node's own angle instead.
VelmorColor EditorDebugRed() {
  return VelmorColor("Red",
                     IPattern::MakeLinear(0.f, 0.f, 100.f, 100.f,
                                          {IColorStop(IColor(255, 255, 0, 0), 0.f), IColorStop(IColor(255, 0, 255, 0), 1.f)}),
                     0, 1.f, 45.f);
}

// Folds only A to Z, whatever the locale; every other byte passes unchanged, so letters outside
// ASCII match only in the same case.
char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool ContainsFolded(const std::string& name, const std::string& piece) {
  if (piece.size() > name.size()) return false;
  const auto at = std::search(name.begin(), name.end(), piece.begin(), piece.end(),
                              [](char a, char b) { return LowerAscii(a) == LowerAscii(b); });
  return at != name.end();
}

// One list's pass: a row per record name (new ones at the end), hidden when
// the name doesn't match; rows of names no longer there are removed.
template <class MakeNode>
void SyncRows(VarTable& list, const std::vector<std::string>& names, const std::string& query, IGfx* g,
              MakeNode makeNode) {
  // Rows that already exist keep their place and their node; only their hidden flag follows the
  // query.
  for (const std::string& name : names) {
    const bool match = ColorManager::MatchesSearch(name, query);
    if (VarTable::RowPtr row = list.GetVarByName(name)) {
      row->Hidden = !match;
    } else {
      VarTable::RowPtr added = list.AddVariable(name, makeNode(name), -1, nullptr, false);
      added->ValueRow = false;
      added->Hidden = !match;
      added->WidthScale = static_cast<double>(0.9f);
    }
  }
  VarTable::Rows* rows = list.GetVars();
  if (rows == nullptr) return;
  // Backwards, so that removing row i shifts only rows already visited. The test comes before the
  // decrement takes effect, so the unsigned index never wraps and an empty list makes no pass.
  for (size_t i = rows->size(); i-- > 0;) {
    // A copy, not a reference into the vector, because RemoveVar below takes this very element
    // out.
    const VarTable::RowPtr row = (*rows)[i];
    if (!row || std::find(names.begin(), names.end(), row->Name) != names.end()) continue;
    // The node leaves the graphics while the row still holds it. Without graphics the row is
    // removed all the same.
    if (row->Plane && row->Plane->Control != nullptr && g != nullptr) row->Plane->Remove(g);
    list.RemoveVar(row, false);
  }
}

// Hidden rows are not skipped; a name without a row gives a default rectangle.
IRECT FirstRowRect(const VarTable& list, const std::string& name) {
  const VarTable::Rows* rows = list.GetVars();
  if (rows == nullptr) return IRECT();
  for (const VarTable::RowPtr& row : *rows)
    if (row && row->Name == name) return row->Rect;
  return IRECT();
}

}  // namespace

// Text of whitespace alone gives an empty string. Both positions are inclusive, hence the + 1: "
// ab " has first 2 and last 3, so two characters are kept.
std::string ColorManager::TrimWhitespace(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  const size_t last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

// Each piece between spaces must occur somewhere in the name, in any order and ignoring ASCII
// case: "bg da" matches "Dark BG", "bg x" does not. A blank query matches every name.
bool ColorManager::MatchesSearch(const std::string& name, const std::string& query) {
  const std::string trimmed = TrimWhitespace(query);
  if (trimmed.empty()) return true;
  size_t start = 0;
  while (start < trimmed.size()) {
    size_t end = trimmed.find(' ', start);
    if (end == std::string::npos) end = trimmed.size();
    // Two spaces in a row give end == start; that empty piece is skipped.
    if (end > start && !ContainsFolded(name, trimmed.substr(start, end - start))) return false;
    start = end + 1;
  }
  return true;
}

// Returns at once while the editor is closed, so the operations on the records can call it after
// every change.
void ColorManager::RebuildGraph() {
  if (!EditorOpen()) return;
  IGfx* g = mHub != nullptr ? mHub->Graphics() : nullptr;
  std::vector<std::string> names;
  for (const BaseColor& base : BaseColors) names.push_back(base.Name);
  SyncRows(BaseList, names, BaseSearchText, g, [this](const std::string& name) {
    return std::make_shared<ColorNodePlane>(mHub, this, name);
  });
  names.clear();
  for (const Output& output : Outputs) names.push_back(output.Key);
  SyncRows(OutputList, names, OutputSearchText, g, [this](const std::string& key) {
    return std::make_shared<OutputNodePlane>(mHub, this, key);
  });
  // Only after both passes, when rows and hidden flags are final.
  BaseList.UpdateVarRects();
  OutputList.UpdateVarRects();
  BaseList.Plane.Redraw();
  OutputList.Plane.Redraw();
  RefreshRequest = true;
}

// Clear comes last, since it drops the rows whose planes the loop still has to remove.
void ColorManager::DetachNodeList(IGfx* g, VarTable& list) {
  if (VarTable::Rows* rows = list.GetVars()) {
    for (const VarTable::RowPtr& row : *rows)
      if (row && row->Plane) row->Plane->Remove(g);
  }
  list.Plane.Remove(g);
  list.Bridge.Plane.Remove(g);
  list.Clear();
}

IRECT ColorManager::GetBaseNodeRect(const std::string& name) const { return FirstRowRect(BaseList, name); }

IRECT ColorManager::GetOutputNodeRect(const std::string& key) const { return FirstRowRect(OutputList, key); }

void ColorManager::ToggleDebugRed() {
  DebugRed = !DebugRed;
  if (DebugRed) {
    // Taken before any gradient is overwritten: ExportTheme reads the live colours and would
    // otherwise save the red.
    DebugRedThemeText = ExportTheme();
    // Only names that match the current search turn red, so a query limits the effect to the
    // visible rows.
    for (BaseColor& base : BaseColors)
      if (base.Color && MatchesSearch(base.Name, BaseSearchText)) *base.Color = EditorDebugRed();
    for (Output& output : Outputs)
      if (MatchesSearch(output.Key, OutputSearchText)) {
        output.Color = EditorDebugRed();
        if (output.Target != nullptr) *output.Target = output.Color;
      }
    RebuildGraph();
    EvaluateOutputs();
  } else if (!DebugRedThemeText.empty()) {
    // Puts the gradients back by name through ApplyTheme, which also rebuilds the rows and
    // evaluates the outputs.
    LoadTheme(DebugRedThemeText);
  }
}

}  // namespace VELMOR
