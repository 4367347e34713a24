// The conversion's two panels. The settings panel is a table of the eight
// conversion settings and a finish button in the main window's device work
// area while the conversion panel is open:
//   "Sample" switch        keep a high-passed copy of the sampler
//   "Split Freq"           the crossover, 50 ... 10000 Hz, moved in semitones
//   "Smooth PITCH" + "Amount", "Smooth ENV" + "Amount"   curve simplification
//   "Wavetable" + "Max Waves"                             the wave table
//   finish button          closes the panel and keeps the devices
// Dependent rows are disabled (dimmed, no mouse) while their switch is off.
// The status overlay covers the editor while the task runs: a box with the
// step's text, a progress bar, and "click to cancel ..." under the pointer; a
// press in the box asks the task to stop.
// Thread: ui. Owns the planes and the table; the owner is observed.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "foundation/IRECT.h"
#include "planes/Plane.h"
#include "planes/VarTable.h"
#include "widgets/Button.h"

namespace VELMOR {

class Hub;
class SampleToDevices;

// The split frequency's key position (0..1) and back: linear in semitones,
// 50 Hz and 10 kHz half a key inside the ends. `referenceA4` is the tuning.
double SplitFrequencyToPosition(double hz, double referenceA4);
double SplitPositionToFrequency(double position, double referenceA4);

class SampleToDevicesSettingsGUI {
 public:
  static constexpr double kSplitLowHz = 50.0;
  static constexpr double kSplitHighHz = 10000.0;

  void Construct(VELMOR::Hub* hub, SampleToDevices* owner);
  void ConstructSettings();
  // ConstructSettings' groups of rows, top to bottom: the sample and the
  // split frequency; the pitch and envelope smoothing; the wave table; the
  // finish button.
  void AddSampleRows();
  void AddSmoothingRows();
  void AddWaveTableRows();
  void AddFinishRow();
  void AddSpacer(double height);
  void UpdateEnabledRows();
  void Layout();
  // The split frequency in Hz.
  double SplitHz() const;
  void SetSplitHz(double hz);
  // Whether a row (by its variable name, e.g. "MaxWavesVar") takes input now.
  bool RowEnabled(const std::string& variableName) const;

  VELMOR::Hub* Hub = nullptr;
  SampleToDevices* Owner = nullptr;
  VarTable::RowPtr AddSampleRow, SplitFrequencyRow, BuildWaveTableRow, MaxWavesRow, SmoothPitchRow,
      PitchPrecisionRow, SmoothEnvelopeRow, EnvelopePrecisionRow, FinishRow;
  double SplitFrequency = 200.0;  // Hz until ConstructSettings stores it as its key position
  Plane Background;               // "SampleToDevicesGUI"
  // What the panel is laid over: it covers the work area, which the panel's
  // own fill (often transparent) would let show through; the editor's
  // background (the main object links it to the skin's).
  VelmorColor Backing{ikit::igfx::IColor(255, 0x0f, 0x0d, 0x2d)};
  VarTable Table;                 // "SampleToDevices:VT_Settings"
  // The last row, "AnalyseButton": the finish mark on the button's state
  // style (which the main object gives the look of its buttons).
  std::shared_ptr<Button> FinishButton;
  std::function<void()> finishAction;

 private:
  VarTable::RowPtr RowOf(const std::string& variableName) const;
};

class SampleToDevicesStatusGUI {
 public:
  void Construct(VELMOR::Hub* hub, SampleToDevices* owner);
  // The box in the overlay's rectangle: 30 % of it, at 4 : 1, centred.
  static IRECT BoxIn(const IRECT& r);
  void Draw(ikit::igfx::IGfx& g);

  VELMOR::Hub* Hub = nullptr;
  // The box's outline and the progress bar (the main object links it to
  // the skin), laid over each box at 45 degrees.
  VelmorColor BoxColor{ikit::igfx::IColor(255, 0x16, 0xd2, 0xbc)};
  SampleToDevices* Owner = nullptr;
  Plane Overlay;  // "SampleToDevicesGUI"
  float pointerX = -1.f, pointerY = -1.f;
  bool pressed = false;
};

}  // namespace VELMOR
