// The attribute panel: fields, opening and closing, layout, the Save label and
// the save itself.
// Thread: ui.
#include "presets/PresetPanel.h"

#include <algorithm>
#include <limits>
#include <system_error>

#include "core/PresetDocument.h"
#include "foundation/Files.h"
#include "foundation/Logger.h"
#include "graphics/IGfx.h"
#include "graphics/win/ShellFiles.h"
#include "planes/Hub.h"
#include "planes/PlugMaster.h"
#include "presets/PresetManager.h"

namespace VELMOR {

namespace fs = std::filesystem;
using ikit::igfx::IGfx;
using ikit::igfx::IRECT;
using FI = FileBrowser::FileItem;

namespace {

// Builds and drives a small form laid over the preset page, with one text field for each kept
// browser column. Construct makes the planes and wires their callbacks, and SetOpen then attaches,
// shows and places them. Edited text is filtered into its row and refreshes the Save button. Save
// packs the rows into a temporary file item, hands it to the manager and closes the form if the
// write succeeds. Placement is recomputed from the browser's current column and row rects, so the
// form keeps no geometry of its own.
constexpr size_t kMaxAttributeChars = 100;

// Construct and UpdateBounds both ask this, so a column gets a field and a place by the same test.
bool IsKeptColumn(const std::string& name) { return name != "Date" && name != "Length" && name != "Note"; }

// A RAM row counts as a preset even if its folder flag is set; null counts as no preset, so
// callers can pass a lookup result unchecked.
bool IsPresetRow(const FI* row) { return row != nullptr && (row->IsRam || !row->IsFolder); }

// Typed attribute texts: at most 100 characters, "<" and ">" replaced.
std::string FilterAttribute(std::string text) {
  if (text.size() > kMaxAttributeChars) text.resize(kMaxAttributeChars);
  return PresetDocument::CleanTypedText(text);
}

void SetPlaneRect(Plane& plane, const IRECT& r) {
  if (plane.Layout) plane.Layout->SetRect(r, true);
}

}  // namespace

// The Backdrop comes first because its Layout is the parent of the other planes. Without a manager
// there are no columns to read, so Rows stays empty and Save returns false.
void PresetPanel::Construct(VELMOR::Hub* hub, const std::string& name, PlaneStyle* style) {
  Style = style;
  if (Style != nullptr) {
    Style->RadiusRelative = true;
    Style->CornerRadius = 0.1f;
  }
  Hub = hub;
  Backdrop.Construct(hub, name + "P_BG", -1, nullptr, Style, nullptr);
  Backdrop.DrawStyle = false;
  // The Backdrop has to receive the mouse, because its mouse-down callback below is what closes
  // the panel.
  Backdrop.SetIgnoreMouse(false);
  PanelBackground.ConstructIn(hub, name + ":P_PresetPanelBG", Backdrop.Layout.get());
  if (Manager != nullptr) {
    PanelBackground.Style.FillColor.SetLink(&Manager->Colors[PresetManager::kPanelFill]);
    PanelBackground.Style.BorderColor.SetLink(&Manager->Colors[PresetManager::kPanelBorder]);
    PanelBackground.Style.BorderOn = true;
  }
  PanelBackground.DrawStyle = true;

  using namespace ikit::igfx;
  if (Manager != nullptr) {
    for (const FileBrowser::Column& column : Manager->PresetBrowser.Columns) {
      if (!IsKeptColumn(column.Name)) continue;
      // Each row lives on the heap because its Text address and a raw pointer to it are stored in
      // callbacks below; both must stay valid when Rows grows and moves its elements.
      auto mod = std::make_shared<AttributeMod>();
      mod->Name = column.Name;
      Variable& field = mod->Field;
      field.Construct(hub, name + ":V_" + column.Name, -1, nullptr, Style, Backdrop.Layout.get(), false);
      field.Style.FillColor.SetLink(&Manager->Colors[PresetManager::kPanelRowFill]);
      field.Style.BorderColor.SetLink(&Manager->Colors[PresetManager::kPanelRowBorder]);
      field.Style.TextColor.SetLink(&Manager->Colors[PresetManager::kPanelRowText]);
      field.Style.EntryFill.emplace().SetLink(&Manager->Colors[PresetManager::kPanelEntryFill]);
      field.Style.EntryText.emplace().SetLink(&Manager->Colors[PresetManager::kPanelEntryText]);
      field.Style.EntryBorder.emplace().SetLink(&Manager->Colors[PresetManager::kPanelEntryBorder]);
      field.Changer.Kind = VarChanger::Text;
      field.Changer.BoundText = &mod->Text;
      field.Changer.TextFilter = FilterAttribute;
      field.SetDblAsSingleClick(true);
      // The callback is stored inside the row's own Field, so capturing the shared pointer would
      // make the row keep itself alive for good.
      AttributeMod* raw = mod.get();
      field.Changer.OnChange = [this, raw] {
        // Filtering comes before UpdateSaveButton, so the label and the enabled state are worked
        // out from the text that Save will use.
        raw->Text = FilterAttribute(raw->Text);
        UpdateSaveButton();
        raw->Field.Redraw();
        Backdrop.Redraw();
      };
      Rows.push_back(std::move(mod));
    }
  }
  SaveButton.Construct(hub, name + ":B_SavePreset", -1, nullptr, nullptr, Backdrop.Layout.get());
  SaveButton.SetStateStyles(1, Style);
  SaveButton.States[0].Text = "Save";
  SaveButton.States[0].TextSizeFactor = 0.8f;
  if (Manager != nullptr) {
    SaveButton.States[0].FillColor.SetLink(&Manager->Colors[PresetManager::kPanelSaveFill]);
    SaveButton.States[0].BorderColor.SetLink(&Manager->Colors[PresetManager::kPanelSaveBorder]);
    SaveButton.States[0].TextColor.SetLink(&Manager->Colors[PresetManager::kPanelSaveText]);
  }
  SaveButton.SetDblAsSingleClick(true);

  // Placing on draw as well as on resize lets the fields follow the anchor row when its rect
  // changes without a resize.
  Plane::Append(Backdrop.RemoteDrawFuncs, [this](IGfx*, IControl*, Plane*, const IRECT&) { UpdateBounds(); });
  Plane::Append(Backdrop.RemoteMouseDownFuncs,
                [this](IControl*, Plane*, const IRECT&, float, float, const IMouseMod&) { SetOpen(false, true); });
  Plane::Append(Backdrop.RemoteOnResizeFuncs, [this](IGfx*, IControl*, Plane*, const IRECT&) { UpdateBounds(); });
  Plane::Append(SaveButton.RemoteMouseUpFuncs, [this](IControl*, Plane*, const IRECT&, float, float, const IMouseMod&) {
    if (!SaveButton.States.empty()) SaveButton.States[0].TextSizeFactor = 0.7f;
    Save();
  });
  if (Manager != nullptr)
    Plane::Append(Manager->PresetBrowser.SortBar.RemoteMouseOverOnceFuncs,
                  [this](IControl*, Plane*, const IRECT&, float, float, const IMouseMod&) {
                    // Without this test, passing over the sort bar with the panel closed would
                    // still request a detach and reset the page's buttons and rows.
                    if (!IsOpen) return;
                    Manager->PresetBrowser.FileTable.Hovered.reset();
                    SetOpen(false, true);
                  });
}

// Once the table has dropped the entry, Row is cleared and Mode falls back to 1. The returned
// pointer carries no ownership: it is good only as long as the table keeps the entry.
FI* PresetPanel::GetRow() {
  const VarTable::RowPtr var = Row.lock();
  FI* row = var ? FI::From(var->Plane.get()) : nullptr;
  if (row == nullptr) {
    Row.reset();
    Mode = 1;
  }
  return row;
}

bool PresetPanel::HasGraphics() const { return Hub != nullptr && Hub->Graphics() != nullptr; }

// Does nothing without graphics or a manager. Mode is derived from Row and not from editsRow, so a
// caller that opens the panel for a new preset must leave Row empty to get Mode 1.
void PresetPanel::SetOpen(bool open, bool editsRow) {
  if (!HasGraphics() || Manager == nullptr) return;
  if (open)
    Attach(Hub->Graphics(), std::numeric_limits<int>::max());
  else
    Manager->PanelDetachRequest = true;
  // Attach has already placed the planes using the previous EditsRow; the UpdateBounds call below
  // places them again with the new value.
  EditsRow = editsRow;
  Mode = IsPresetRow(GetRow()) ? 2 : 1;
  FileBrowser& browser = Manager->PresetBrowser;
  browser.FileTable.Plane.Disabled = open;
  FI* selected = browser.GetSelectedItem();
  if (open) {
    PanelBackground.Hide(false);
    Backdrop.Hide(false);
    UpdateBounds();
    if (IsPresetRow(selected)) {
      Manager->P_EditPanel.DrawEnabled = false;
      Manager->B_EditPreset.Hide(true);
      Manager->B_DeletePreset.Hide(true);
      // The row disappears only when the fields lie over it; for a new preset it stays visible.
      selected->Visible = !editsRow;
    }
  } else {
    UpdateBounds();
    PanelBackground.Hide(true);
    Backdrop.Hide(true);
    if (IsPresetRow(selected)) selected->Visible = true;
    // The selection may have changed since opening, so every listed row is shown again and not
    // just the one selected now.
    for (FI* row : browser.GetItems()) row->Visible = true;
    Manager->P_EditPanel.DrawEnabled = true;
    Manager->B_EditPreset.Hide(false);
    Manager->B_DeletePreset.Hide(false);
  }
  IsOpen = open;
  for (const auto& mod : Rows) mod->Field.Hide(!open);
  SaveButton.Hide(!open);
  if (!open) {
    for (Plane* p : {static_cast<Plane*>(&Manager->B_FactoryPresets), static_cast<Plane*>(&Manager->B_AddPreset),
                     static_cast<Plane*>(&Manager->B_NewFolder)})
      p->Hide(false);
  } else if (!editsRow) {
    // The fields now cover these buttons. PanelBackground, shown above, is hidden again because
    // UpdateBounds gives it a rect only when a row is edited.
    for (Plane* p : {static_cast<Plane*>(&PanelBackground), static_cast<Plane*>(&Manager->B_FactoryPresets),
                     static_cast<Plane*>(&Manager->B_AddPreset), static_cast<Plane*>(&Manager->B_NewFolder)})
      p->Hide(true);
  }
  browser.FileTable.Plane.Redraw();
  Manager->UpdateRowButtons(Hub->Graphics());
}

void PresetPanel::Attach(IGfx* g, int index) {
  if (g == nullptr) return;
  Attached = g;
  Backdrop.Attach(g, index);
  PanelBackground.Attach(g, index);
  for (const auto& mod : Rows) mod->Field.Attach(g, index);
  SaveButton.Attach(g, index);
  UpdateBounds();
}

// Null means the context remembered by Attach. Attached is cleared at the end, so a second call
// with null does nothing.
void PresetPanel::Detach(IGfx* g) {
  if (g == nullptr) g = Attached;
  if (g == nullptr) return;
  PanelBackground.Remove(g);
  Backdrop.Remove(g);
  for (const auto& mod : Rows) mod->Field.Remove(g);
  SaveButton.Remove(g);
  Attached = nullptr;
}

// Picks an anchor rect, either the selected row or the area of the add and factory buttons, and
// lines up the fields and the Save button with the browser's columns across it.
void PresetPanel::UpdateBounds() {
  if (Manager == nullptr || !Backdrop.Layout) return;
  FileBrowser& browser = Manager->PresetBrowser;
  constexpr float kNone = std::numeric_limits<float>::lowest();
  IRECT a(kNone, kNone, kNone, kNone);
  if (EditsRow) {
    a = browser.GetSelectedRowRect();
  } else if (Manager->B_AddPreset.Layout && Manager->B_FactoryPresets.Layout && browser.FileTable.Plane.Layout) {
    const IRECT add = Manager->B_AddPreset.Rect(), factory = Manager->B_FactoryPresets.Rect();
    a = IRECT(std::min(add.L, factory.L), std::min(add.T, factory.T), browser.FileTable.Plane.Rect().R,
              std::max(add.B, factory.B));
  }
  // The anchor still holds its starting value when a needed layout is missing; returning here
  // leaves all rects as they were.
  if (a.L == kNone && a.T == kNone && a.R == kNone && a.B == kNone) return;
  const std::vector<IRECT> c = browser.GetColumnRects(a);
  if (c.empty()) return;
  IRECT content = a;
  if (Hub != nullptr && Hub->Master != nullptr && Hub->Master->GetContentRect() != nullptr)
    content = Hub->Master->GetContentRect()->Rect;
  SetPlaneRect(Backdrop, content);
  const float h = a.B - a.T, m = a.MH();
  if (EditsRow) {
    // The background is three row heights tall, cut to the content. A row from 100 to 120 has h =
    // 20 and m = 110, giving 80 to 140, and it starts 4 left of the first column.
    const IRECT bg(std::max(content.L, c.front().L - 0.2f * h), std::max(content.T, m - 1.5f * h),
                   std::min(content.R, c.back().R), std::min(content.B, m + 1.5f * h));
    SetPlaneRect(PanelBackground, bg);
  }
  const float u = Hub != nullptr && Hub->Master != nullptr ? Hub->Master->GetSizeUnit() : 20.f;
  const float y = m - u / 2.f;
  float t = 0.f;
  size_t k = 0;
  float firstLeft = 0.f;
  bool first = true;
  for (size_t i = 0; i < browser.Columns.size() && i < c.size(); ++i) {
    const std::string& column = browser.Columns[i].Name;
    if (!IsKeptColumn(column)) continue;
    const IRECT& cell = c[i];
    for (const auto& mod : Rows) {
      if (mod->Name != column) continue;
      // Fields are one unit high and centred on the anchor. With u = 20, a cell from 100 to 200
      // gives a field from 100 to 194, which leaves a gap of 6.
      SetPlaneRect(mod->Field, IRECT(cell.L, y, cell.R - 0.3f * u, y + u));
      // After the loop this is the right edge of the last placed column, where the Save button
      // starts.
      t = cell.R;
      if (first) {
        firstLeft = cell.L;
        first = false;
      }
    }
    ++k;
  }
  const float r = c.back().R;
  // When a row is edited, the margin left of the first field is repeated at the right end.
  const float v = EditsRow && PanelBackground.Layout ? firstLeft - PanelBackground.Rect().L : 0.f;
  const float q = std::min(r - v, t + 3.f * u);
  // With u = 20, t = 400, r = 500 and v = 4, q is 460 and the button runs from 400 to 454. The max
  // keeps its width from going negative when space runs out.
  SetPlaneRect(SaveButton, IRECT(t, y, std::max(t, q - 0.3f * u), y + u));
}

std::string PresetPanel::RowText(const std::string& column) const {
  for (const auto& mod : Rows)
    if (mod->Name == column) return mod->Text;
  return {};
}

// Applies the same filter as typing but does not update the Save button; a caller that changes the
// name has to call UpdateSaveButton.
void PresetPanel::SetRowText(size_t i, const std::string& text) {
  if (i >= Rows.size()) return;
  Rows[i]->Text = FilterAttribute(text);
  Rows[i]->Field.Redraw();
}

void PresetPanel::SetRowTextByName(const std::string& column, const std::string& text) {
  for (size_t i = 0; i < Rows.size(); ++i)
    if (Rows[i]->Name == column) SetRowText(i, text);
}

std::string PresetPanel::SaveLabel() const {
  const std::string name = RowText("Name");
  if (Mode == 2) {
    // Row is locked directly because GetRow would change Row and Mode, which a const method may
    // not do.
    const VarTable::RowPtr var = Row.lock();
    const FI* row = var ? FI::From(var->Plane.get()) : nullptr;
    if (row != nullptr) return row->IsRam ? "New" : "Update";
  }
  if (name.empty() || Manager == nullptr) return "New";
  const fs::path path = Manager->GetPresetFilePath(name);
  std::error_code ec;
  // With the error code overload a failed check does not throw; it counts as no file and gives
  // "New".
  return !path.empty() && fs::exists(path, ec) ? "Update" : "New";
}

void PresetPanel::UpdateSaveButton() {
  const std::string name = RowText("Name");
  const std::string label = SaveLabel();
  if (!SaveButton.States.empty()) SaveButton.States[0].Text = label;
  SaveButton.SetEnabled(!name.empty());
  SaveButton.Redraw();
}

bool PresetPanel::Save() {
  // The name is taken from the first row, while the label looks it up as "Name", so "Name" must
  // stay the first kept column.
  if (Rows.empty() || Rows.front()->Text.empty() || Manager == nullptr) return false;
  const fs::path path = Manager->GetPresetFilePath(Rows.front()->Text);
  if (path.empty()) {
    Logger::Log("[PresetPanel] Save: the name is refused (it would leave the preset folder)");
    return false;
  }
  // The edited user preset's old file goes only once the new one is written.
  fs::path replaced;
  if (Mode == 2) {
    if (const FI* row = GetRow(); row != nullptr && !row->IsRam && row->Path != path) replaced = row->Path;
  }
  // This item is never listed; it only carries the path and the column texts to SavePresetRow.
  FI temporary;
  temporary.Construct(Hub, "", &Manager->PresetBrowser);
  temporary.DrawStyle = false;
  temporary.SetPath(path);
  temporary.IsFolder = false;
  temporary.Cells.clear();
  for (const auto& mod : Rows) temporary.SetColumnText(mod->Name, mod->Text);
  // Returning here, before the old file is recycled and the panel closed, keeps the entered text
  // available for another try.
  if (!Manager->SavePresetRow(&temporary, std::string())) return false;
  if (!replaced.empty()) {
    // The new preset is already written, so a failed recycle is only logged and Save still returns
    // true.
    if (!RecyclePath(replaced)) Logger::Log("[PresetPanel] Save: the renamed preset's old file stays");
  }
  SetOpen(false, true);
  return true;
}

}  // namespace VELMOR
