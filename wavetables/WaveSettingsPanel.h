// The wave settings panel (WaveTableEditorGUI::WaveGUI): five rows that set
// the options of custom waves, "Normalize", "Invert", "ZC Match",
// "Symmetric" and "Blend". Given one wave it edits that wave; given a table
// it edits every wave at once, each row showing what most waves have and,
// when they disagree, how many have it ("3/5"; "*" for differing blends).
// Inside the editor window it hides behind a settings icon until the
// pointer moves over its area.
// Thread: ui. Owns its plane part and its rows (a VarTable whose Variables
// edit the panel's own copies); the hub, the editor window, the table and
// the wave are observed.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "graphics/IGraphicsTypes.h"
#include "planes/ImageManager.h"
#include "planes/Plane.h"
#include "planes/PlaneStyle.h"
#include "planes/VarTable.h"
#include "render/WaveTable.h"

namespace VELMOR {

class Hub;
class WaveTableEditorGUI;

class WaveSettingsPanel : public Plane {
 public:
  static constexpr const char* kTableHelp =
      "- Normalize: Normalizes all wavetable-waves' minima and maxima to +/- 0 dB<br>- Invert: Flips all "
      "wavetable-waves upside down<br>- ZC match: Shifts all wavetable-waves so they start with a zero "
      "crossing<br>- Symmetric: Makes all wavetable-waves symmetric<br>- Blend: Blends the start and end of all "
      "wavetable-waves for a smooth transition";
  static constexpr const char* kWaveHelp =
      "- Normalize: Normalizes the wave's minima and maxima to +/- 0 dB.<br>- Invert: Flips the wave upside "
      "down.<br>- ZC match: Shifts the wave so it starts with a zero crossing.<br>- Symmetric: Makes the wave "
      "symmetric.<br>- Blend: Blends the start and end for a smooth transition.";

  WaveSettingsPanel() = default;
  // Its callbacks point at it: a panel stays where it was built.
  WaveSettingsPanel(const WaveSettingsPanel&) = delete;
  WaveSettingsPanel& operator=(const WaveSettingsPanel&) = delete;

  // Builds the rows (name + ":VT_WaveGUI") and the panel's own plane (name +
  // ":PL_WaveGUI"). Set Editor and Table before, for the window's form.
  void construct(VELMOR::Hub* hub, const std::string& name, WaveTable::Wave* wave, PlaneStyle style);
  // The panel's own plane forwards its events to the rows' plane.
  void mRemoteFunctions();
  // Row values and status texts from the wave or the table.
  void UpdateFromWaves();
  // Sets the option on every wave of Table (re-applied, sorted, updated);
  // without a table only the row value is stored.
  void SetNormalizeAll(bool value);
  void SetZeroOffsetAll(bool value);
  void SetBlendAll(double value);

  VarTable Rows;
  std::vector<std::string> StatusTexts;
  WaveTableEditorGUI* Editor = nullptr;
  WaveTable::Wave* Wave = nullptr;
  WaveTable* Table = nullptr;
  bool Normalize = false;
  bool Invert = false;
  bool ZCMatch = false;
  bool Symmetric = false;
  double Blend = 0.0;
  std::function<void()> OnChange = [] {};
  std::function<void()> OnNormalizeRow, OnInvertRow, OnZCMatchRow, OnSymmetricRow, OnBlendRow;
  std::vector<std::weak_ptr<VarTable::Var>> Vars;
  ImageManager::Image* SettingsIcon = nullptr;
  IRECT IconRect;

 private:
  // Sets an option on every wave of Table, then the table and the window
  // follow.
  void ApplyToAll(const std::function<void(WaveTable::Wave&)>& set);
  void InstallRowCallbacks();
  void InstallEditorCallbacks();
  void DrawRows(ikit::igfx::IGfx& g);
  bool PanelShown() const;
  void ShowHelp(float x, float y);
};

}  // namespace VELMOR
