// The wave selector device: the effect of a designer chain that turns
// whatever reaches it into one single-cycle wave of 2048 values. A range of
// the incoming signal (WaveStart .. WaveEnd, fractions of its length; at the
// nearest zero crossings when CutAtZeroCrossing) is cut out, resampled to
// one cycle and turned to start at a zero crossing; the grabbed wave's
// options (normalise, invert, zero offset, blend, symmetry) shape it, and
// the output repeats it over the chain's length as a wave table plays it.
// The oscillator's wave-table link takes the cycle of the chain's last
// switched-on selector.
// Thread: ui for the device and its grab; render for WaveSelectorDSP::render
// (reads only its own copy of the grab and its buffers).
// Owns its grab and the last grabbed cycle; shares the processing part with
// the render tree.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "render/ThumpkinDevice.h"
#include "foundation/VelmorColor.h"
#include "samples/SampleLibrary.h"
#include "render/Wave.h"

namespace VELMOR {


// The selection and the grabbed wave.
struct WaveGrab {
  enum Handle : int { Start = 0, End = 1, BlendStart = 2, BlendEnd = 3, None = -1 };

  bool followSplit = true;  // the handles' lower limit is the work area's split line
  std::function<void()> onRelease = [] {};  // a drag that changed the grab ended; "Cut at ZC" toggled
  std::function<void()> onChange = [] {};   // every change during a drag
  double WaveStart = 0.25;  // fractions 0..1 of the input length
  double WaveEnd = 0.75;
  double cutStart = 0.25;   // where the last render cut (after the zero-crossing search)
  double cutEnd = 0.75;
  bool CutAtZeroCrossing = true;
  VelmorColor blendColor{ikit::igfx::IColor(255, 0x59, 0x27, 0xd0)};
  VelmorColor rangeColor{ikit::igfx::IColor(255, 255, 255, 255)};
  VelmorColor highlightColor{ikit::igfx::IColor(255, 255, 127, 0)};
  WaveTableWave wave;       // its options shape the cycle
  double blendStart = 0.25;  // WaveStart + WaveBlend x range
  double blendEnd = 0.75;    // WaveEnd - WaveBlend x range
  bool changed = false;      // a drag changed the grab; cleared on release
  std::array<bool, 4> dragging{};  // by Handle
  std::array<bool, 4> hovered{};

  // "WaveStart", "WaveEnd", "Wave" (the wave's options, no designer chain)
  // and "CutAtZeroCrossing".
  std::string ToString() const;
  // Reads those elements; a missing or unreadable one keeps its value, and
  // the range is clamped to 0..1 (a text can hold anything). Never throws.
  void FromString(const std::string& text);
  // side -1: the blend start only, +1: the blend end only, 0: both.
  void UpdateBlendMarkers(int side);
  // Moves the handle being dragged to the position v (clamped to 0..1 and
  // to the other handles); with notify, a change runs onChange and sets
  // changed.
  void Drag(double v, bool notify);
  // The handle being dragged; None when none is.
  Handle Dragged() const;
};

class WaveSelectorDSP : public DeviceDSP {
 public:
  WaveSelectorDSP();

  std::vector<double> cycle;   // the cycle of the last render (2048 values)
  std::vector<double> output;  // the periodic output of the last render (n values)
  WaveGrab grab;               // the device's grab as of the last sync; the render adds the cut
  bool distortionOwner = false;
  SampleLibrary::Sample sample;  // holds the cycle; the grab copy's wave reads it

 private:
  void Render();
};

class WaveSelectorDevice : public ThumpkinDevice {
 public:
  void Construct(DeviceHost* host, DeviceChain* chain);

  std::string StateToString() override;
  void StringToState(StorageProcessor::StorageItem* item, const std::string& text) override;
  void SyncDeviceState() override;
  bool DeviceStateEquals() const override;
  // A published render: the cycle and the cut positions come back.
  void OnRenderFinished();

  WaveGrab grab;
  std::vector<double> grabbedCycle;  // the last render's cycle; the wave-table link reads it
  std::shared_ptr<WaveSelectorDSP> processing;

 private:
  bool OwnedByDistortion() const;
};

}  // namespace VELMOR
