// The oscillator device: the source that makes the kick's tone. A wave read
// from its wave table (morphable along the table, or replaced by a sum of
// harmonics) at a pitch that follows a curve over the kick's length on a
// piano-keyboard scale, with the phase anchored at the phase-start point.
// OscillatorDSP renders it with the oscillator core from a snapshot the
// device hands over before every render.
// Thread: ui for the device; render for OscillatorDSP::render (reads only
// the snapshot and its lane copies).
// Owns its pitch curve, harmonic list and wave-table copy; shares the
// processing part with the render tree.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "devices/generators/HarmonicList.h"
#include "devices/generators/OscillatorRender.h"
#include "devices/models/DeviceTableLink.h"
#include "devices/models/OscillatorRootNote.h"
#include "devices/models/WaveTableModel.h"
#include "render/BezierChainModel.h"
#include "render/CurveTableMemo.h"
#include "render/RenderTable.h"
#include "render/SplinePoint.h"
#include "render/ThumpkinDevice.h"

namespace VELMOR {


// The oscillator's wave table as its frame holds it (the editor window owns
// the table; the model sees it only through this).
using OscillatorTableLink = DeviceTableLink;

class OscillatorDSP : public DeviceDSP {
 public:
  OscillatorDSP();

  OscillatorSettings settings;    // sampleRate is the render's own snapshot
  SplinePointList pitchPoints;    // deep copy of the pitch curve
  WaveTableRenderTable waveTable;  // the render's copy of the wave table
  // The phase of every sample, kept while the pitch curve and the settings
  // it follows are unchanged (the pitch table itself is only borrowed from
  // the render's buffers while the phases are found).
  std::vector<double> phases;
  bool globalPhase = false;  // the phase start came from the host's global phase

 private:
  void Render();
  // Whether the kept phases were made for the pitch curve and `settings`.
  bool PhasesKept(long long total);

  CurveShapeKey pitchKey;        // the pitch curve the phases follow
  OscillatorSettings phasesFor;  // the settings they were made with
  bool exact = true;             // the wave table hashes its phase: exact steps
  bool exactFor = true;          // the steps the phases were made with
};

class OscillatorDevice : public ThumpkinDevice {
 public:
  static constexpr int kKeyCount = 132;

  ~OscillatorDevice() override;

  // The instance's settings an oscillator reads (its host's).
  using MainSettings = DeviceHost::OscillatorSettings;

  void Construct(DeviceHost* host, DeviceChain* chain);

  // The keyboard position of a note: the centre of its key.
  double KeyPosition(double note) const;
  double LastKeyNote() const { return keyboardStartNote + kKeyCount - 1; }

  std::string StateToString() override;
  void StringToState(StorageProcessor::StorageItem* item, const std::string& text) override;
  void ScaleInTime(bool apply, double factor) override;
  bool TakeChanged() override;
  void SyncDeviceState() override;
  bool DeviceStateEquals() const override;

  // The oscillator's default wave table: a sine at 0, a square at 0.5 and a
  // triangle at 1.
  static WaveTableRenderTable DefaultWaveTable();

  // Binds the wave table's callbacks through the table link (none without
  // a frame).
  void InitWaveTableCallbacks() {
    if (tableLink != nullptr) tableLink->InitCallbacks();
  }

  BezierChainModel pitchCurve;
  double keyboardStartNote = 0.0;
  HarmonicList harmonics;
  // The wave table's model half from now on (the plug-in core's chains give
  // every oscillator one when they build it).
  void KeepTableModel();

  // Set by its wave-table link; null: the table's model half plays and is
  // read and written, and without one the default table plays and the
  // wave-table editor's state is kept as read.
  OscillatorTableLink* tableLink = nullptr;
  std::unique_ptr<WaveTableModel> tableModel;
  WaveTableRenderTable waveTable = DefaultWaveTable();
  std::string waveTableText;  // the wave-table editor's state without a link
  OscillatorRootNote rootNote{*this};  // "RootNote": the pitch adjuster and its linked point
  double PhaseStartPerc = 1.0;
  bool PhaseStartInverted = false;
  double referenceFrequency = 440.0;  // A4 without a host's tuning
  LaneModel* morphLane = nullptr;
  LaneModel* harmoMixLane = nullptr;
  std::shared_ptr<OscillatorDSP> processing;

 private:
  MainSettings Main() const { return Host().Oscillators(); }
  // The snapshot the render would take now; `global` tells where the phase
  // start came from.
  OscillatorSettings CurrentSettings(bool& global) const;
};

}  // namespace VELMOR
