// VELMOR::PresetPanel: the attribute panel of the preset page: one text
// field per editable column of the preset browser ("Name", "Author",
// "Tags") and a Save button labelled "New" or "Update". It opens for a new
// preset from the current sound (over the page's add, factory and folder
// buttons) or on the selected row (over that row, which is hidden while the
// panel is open). Save writes the current sound under the entered name into
// the browser's current folder ("a/b" into its sub-folder a) and closes the
// panel; a write that fails keeps the panel open and every file as it was.
// A click anywhere else closes it without saving. Typed "<" and ">" are
// replaced at entry (they would take the preset document apart).
// Thread: ui. Owns its planes and attribute rows; the manager and the hub
// are observed.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "graphics/IGraphicsTypes.h"
#include "planes/Plane.h"
#include "planes/Variable.h"
#include "presets/FileBrowser.h"
#include "widgets/Button.h"

namespace VELMOR {

class Hub;
class PresetManager;

class PresetPanel {
 public:
  // One editable attribute: its column, the text entered and its field.
  struct AttributeMod {
    std::string Name;
    std::string Text;
    Variable Field;
  };

  explicit PresetPanel(PresetManager* manager) : Manager(manager) {}
  PresetPanel(const PresetPanel&) = delete;
  PresetPanel& operator=(const PresetPanel&) = delete;

  // After the browser's columns exist: one field per column but "Date",
  // "Length" and "Note"; planes N + "P_BG", N + ":P_PresetPanelBG",
  // N + ":V_<column>", N + ":B_SavePreset".
  void Construct(VELMOR::Hub* hub, const std::string& name, PlaneStyle* style);
  // The edited row while it is still listed; otherwise none, and Mode 1.
  FileBrowser::FileItem* GetRow();
  void SetOpen(bool open, bool editsRow);
  void Attach(ikit::igfx::IGfx* g, int index);
  void Detach(ikit::igfx::IGfx* g);
  bool HasGraphics() const;
  void UpdateBounds();
  void UpdateSaveButton();
  // Writes the preset; false (the panel stays open) when the name is empty
  // or refused, or the write failed.
  bool Save();
  // The text of row i, its field showing it.
  void SetRowText(size_t i, const std::string& text);
  std::string RowText(const std::string& column) const;
  void SetRowTextByName(const std::string& column, const std::string& text);
  // The Save button's label.
  std::string SaveLabel() const;

  VELMOR::Hub* Hub = nullptr;
  std::weak_ptr<VarTable::Var> Row;  // the edited row's entry of the file table
  int Mode = 0;  // 1 a new preset, 2 a listed preset row
  std::vector<std::shared_ptr<AttributeMod>> Rows;
  Button SaveButton;
  VELMOR::Plane PanelBackground;
  VELMOR::Plane Backdrop;
  PlaneStyle* Style = nullptr;
  bool IsOpen = false;
  PresetManager* Manager = nullptr;
  bool EditsRow = true;
  ikit::igfx::IGfx* Attached = nullptr;  // the context the planes were attached to
};

}  // namespace VELMOR
