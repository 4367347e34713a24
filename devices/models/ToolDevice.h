// The tool device: an effect that re-times a piece of the signal reaching it.
// It cuts a range out of its input, resamples it to a new length (speed and
// pitch together), optionally inverts it, multiplies it by a gain curve
// stretched over the piece and places it at a chosen position in an
// otherwise silent output; the chain mixes that in by the mix lane. All of
// its settings are one SampleModifier (cut = source, place = destination,
// stretch = factor) and the gain curve. It has no lanes of its own.
// The value rows (start, end, speed, pitch) and the reset and invert
// operations are the model's; the rows, buttons and region overlay on
// screen are ToolFrame's.
// Thread: ui for the device; render for ToolDSP::render (reads only its
// copies of the modifier and the curve points).
// Owns its modifier and its curve until a frame hands it the curve editor's
// (UseCurve); shares the processing part with the render tree.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "devices/generators/SampleModifier.h"
#include "render/ThumpkinDevice.h"
#include "render/BezierChainModel.h"
#include "render/SplinePoint.h"

namespace VELMOR {


class ToolDSP : public DeviceDSP {
 public:
  ToolDSP();

  SplinePointList points;        // deep copy of the gain curve
  SampleModifier modifier;       // copy of the device's record
  std::vector<double> gainTable; // over the piece's values that are placed
  int reserveLength = 0;         // the device's length at sync
  std::vector<double> pieceLeft, pieceRight;

 private:
  void Render();
};

class ToolDevice : public ThumpkinDevice {
 public:
  // The readout rows of the controls panel.
  enum class Row { Start, End, Speed, Pitch };

  void Construct(DeviceHost* host, DeviceChain* chain);

  std::string StateToString() override;
  void StringToState(StorageProcessor::StorageItem* item, const std::string& text) override;
  bool TakeChanged() override;
  void SyncDeviceState() override;
  bool DeviceStateEquals() const override;

  // The whole signal again at speed 1, not inverted; a user edit and a render.
  void ResetSample();
  // Toggles the inversion (state -1) or sets it (state 0 off, else on); a
  // user edit and a render.
  void InvertPhase(int state);

  // The row's value in its display unit (ms, %, semitones), which a press
  // takes as the scratch value of a drag.
  double RowScratch(Row row) const;
  // Applies a scratch value: start moves the placed piece, end trims the
  // cut's end, speed and pitch re-speed it (pitch rounded to whole semitones
  // when `roundPitch`). Start and end change nothing before the first sync.
  void ApplyRow(Row row, double scratch, bool roundPitch);
  // The scratch value after a vertical drag of dy pixels (down positive):
  // 1 ms, 1 % or 0.02 semitone per pixel, upwards increasing.
  static double DragScratch(Row row, double scratch, double dy);
  // "Start: 12.34 ms", "End: ...", "Speed: 100.00 %", "Pitch: ...".
  std::string RowReadout(Row row) const;
  // A typed value: start, end and speed take the text's first number in the
  // row's unit, pitch reads semitones and cents; a text without a number
  // changes nothing and gives false.
  bool EnterRowText(Row row, const std::string& text);

  // The render rate the rows convert with (the manager's, else the last
  // render's).
  double RenderRate() const;
  // The curve the device reads and writes from now on (null: its own).
  void UseCurve(BezierChainModel* editorCurve);
  BezierChainModel& Curve() { return *curve; }
  const BezierChainModel& Curve() const { return *curve; }
  // Makes the gain curve of a new tool: 1 over the whole piece, 0 at its ends.
  static void MakeDefaultCurve(BezierChainModel& chain);

  SampleModifier modifier;
  std::shared_ptr<ToolDSP> processing;
  std::function<void()> onSettingsChanged = [] {};  // the frame's rows and overlay follow

 private:
  BezierChainModel ownCurve;
  BezierChainModel* curve = &ownCurve;
};

}  // namespace VELMOR
