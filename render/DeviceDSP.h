// ThumpkinDevice::DeviceDSP: the processing part of a device. It holds what
// the render worker may read (copies of the device's lanes, flags and
// lengths taken when a render starts), the buffers the worker renders in,
// and the common output stages every device runs through: pan, width and
// (effects) gain; volume (sources) or mix scaling (effects); the dry/wet sum.
// Each device's own processing class derives from it and installs `render`;
// what it reads besides its lanes reaches it only through the device's
// SyncDeviceState (compared by DeviceStateEquals after the render).
// In the chain's walk the dry and wet buffers are lent for the device's turn
// (the signal itself, and buffers of the chain's pool); between renders the
// part keeps only its output (for the oscillogram) and its lane tables.
// Thread: render for ProcessDevice and the stages (the worker, or the
// caller of a synchronous render); SyncBaseState on ui while no render runs.
// Owns its output, the buffers it holds outside a walk and, shared with
// nobody else, its lane states.
#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "render/LaneState.h"
#include "render/RenderStop.h"

namespace VELMOR {

class RenderBufferPool;
class ThumpkinDevice;

class DeviceDSP {
 public:
  DeviceDSP() = default;
  virtual ~DeviceDSP() = default;
  DeviceDSP(const DeviceDSP&) = delete;
  DeviceDSP& operator=(const DeviceDSP&) = delete;

  // exp(dB x this) = 10^(dB / 20).
  static constexpr double kDecibelToExponent = 0.1151292546497;  // ln(10) / 20
  // Below this magnitude a channel enters the width stage as exactly 0.
  static constexpr double kSilentMagnitude = 1e-9;

  // Copies the base state of the device whose processing part this is into
  // it (ui, before a render): its chain's abort test, lengths, sample
  // rate, the on/solo flags and the solo-active flag of its chain, each
  // lane's value, mode, converters and a private copy of its curve points;
  // then the device's SyncDeviceState, which fills this part's own fields.
  void SyncBaseState(ThumpkinDevice* device);

  // Whether the device's live base state still equals the copy taken by the
  // last SyncBaseState (lengths, rate, flags, lanes and curve points) and the
  // device's own DeviceStateEquals agrees.
  bool BaseStateEquals(ThumpkinDevice* device) const;

  // The device processing entry (render): sizes `left`/`right` and the
  // part's buffers to signal + tail, copies the input as dry signal, starts
  // the wet buffers from the input (effect) or from silence (source) and runs
  // `render`. False when the render is being aborted.
  // With `buffers`, the dry and wet buffers are lent by that pool (the
  // chain's branches; ReturnBuffers gives them back).
  bool ProcessDevice(std::vector<double>& left, std::vector<double>& right);
  bool ProcessDevice(std::vector<double>& left, std::vector<double>& right, RenderBufferPool& buffers);
  // ProcessDevice for the chain's walk, which mixes in the dry buffers: the
  // input is moved into them instead of copied (`left`/`right` are left
  // empty) and the wet buffers are lent by `buffers`. GiveBackInput moves the
  // dry buffers, which the walk has meanwhile mixed into, back into
  // `left`/`right` and returns the wet ones.
  bool ProcessTakingInput(std::vector<double>& left, std::vector<double>& right, RenderBufferPool& buffers);
  void GiveBackInput(std::vector<double>& left, std::vector<double>& right, RenderBufferPool& buffers);
  // Gives the dry and wet buffers to `buffers` (they are left empty).
  void ReturnBuffers(RenderBufferPool& buffers);

  // Common stages, in place (render). Each needs the common lane states
  // (four for an effect, three for a source) and changes nothing without.
  void ApplyPanWidth(std::vector<double>& left, std::vector<double>& right) const;
  void ApplyVolume(std::vector<double>& left, std::vector<double>& right) const;
  // out = (1 - mix) x dry + wet (effect) or dry + wet (source); out and dry
  // may be the same buffer. Every buffer is sized to the wet left length.
  // Without lane states out is the dry signal.
  void MixDryWet(std::vector<double>& outLeft, std::vector<double>& dryLeft, std::vector<double>& wetLeft,
                 std::vector<double>& outRight, std::vector<double>& dryRight,
                 std::vector<double>& wetRight) const;

  // destination = a + b over `count` samples, scaled so that its peak is the
  // louder input's peak (factor 1 when the sum is silent). Nothing happens
  // when `count` exceeds either input.
  static void SumNormalized(std::vector<double>& destination, const std::vector<double>& a,
                            const std::vector<double>& b, int count);

  // Whether the device is mixed into the chain under the copied flags.
  bool IsActive() const { return (deviceIsOn && !soloActive) || (deviceIsSolo && soloActive); }
  // Asks `abortCheck`; an empty check never aborts.
  bool Aborted() const { return abortCheck(); }
  // Evaluates the curve table of every lane that follows its curve, with
  // `signalLength` values (render); a lane whose curve and length are those
  // of the last render keeps its table (CurveTableMemo), and a lane holding
  // a static value frees the table it had.
  void RenderLaneTables();

  // The render copy of the device's own lane i (0 = the first lane the
  // device added after the common ones); null when there is none.
  const LaneState* OwnLane(size_t i) const {
    const size_t index = static_cast<size_t>(CommonLaneCount()) + i;
    return index < laneStates.size() ? laneStates[index].get() : nullptr;
  }

  int branchIndex = -1;
  std::vector<double> displayBuffer;  // mono oscillogram of the last result
  // A device that renders branches keeps each branch's output itself; its
  // oscillogram shows the branch of its row's current sub-chain. Empty for
  // the others.
  std::function<std::pair<const std::vector<double>*, const std::vector<double>*>(int)> branchOutputs;
  bool isEffect = true;
  // Set by a device whose render writes every wet sample without reading
  // the wet buffers first: they are then only sized, not started from the
  // input (effect) or from silence (source).
  bool rendersWholeWet = false;
  // The chain's stop test (with the flag that lets a question per sample
  // skip it); a core's stop test is this one.
  RenderStop abortCheck;
  std::function<void()> render = [] {};
  // The chain's buffers during the device's turn in the walk, from which a
  // core may borrow scratch (LentBuffer); null otherwise.
  RenderBufferPool* lender = nullptr;
  std::vector<std::shared_ptr<LaneState>> laneStates;
  std::vector<double> wetLeft;
  std::vector<double> dryLeft;
  std::vector<double> outLeft;
  std::vector<double> wetRight;
  std::vector<double> dryRight;
  std::vector<double> outRight;
  int signalLength = -1;
  bool isDesignerChain = true;
  int tailLength = -1;
  double sampleRate = 44100.0;

  // Copied at render start so that the worker never reads a flag the user
  // interface may be switching (the header bar's power and solo switches).
  bool deviceIsOn = true;
  bool deviceIsSolo = false;
  bool soloActive = false;

 protected:
  // Starts the wet buffers, sized to the dry ones, as the render expects.
  void StartWet();
  // Index of the first common lane state after Mix-Vol: effects carry a gain
  // lane before pan and width.
  int PanLaneIndex() const { return isEffect ? 2 : 1; }
  int CommonLaneCount() const { return isEffect ? 4 : 3; }
};

}  // namespace VELMOR
