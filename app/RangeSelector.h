// VELMOR::RangeSelector: picks a range of a sampler's sample, previews it
// and hands it back. This holds its state (selection, hover and drag flags,
// the requests its idle step acts on), its planes' callbacks (the selector,
// the play control, finish, close, sample-to-devices) and its two
// asynchronous tasks (loading a sample for display, cutting a selection),
// which give up as soon as the generation counter or the sample they were
// started for changes.
// Thread: ui; the task functions run on a thread of std::async and read
// only the atomics Generation and CurrentSample and what they captured.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <future>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "planes/DataPixelBridge.h"
#include "planes/Plane.h"
#include "widgets/Button.h"

namespace VELMOR {

class Hub;
class ThumpkinDevice;
namespace AudioStreamer {
class Player;
}

class RangeSelector {
 public:
  // A sample's channels, shared with the sampler that owns it.
  using SampleData = std::vector<std::vector<double>>;

  struct AsyncLoadResult {
    std::shared_ptr<const SampleData> Sample;  // null: nothing (given up, failed)
    double SampleRate = 0.0;
    int Generation = -1;
  };
  struct AsyncSelResult {
    SampleData Cut;  // empty: nothing
    int Generation = -1;
  };

  struct Links {
    std::function<bool()> PresetBrowserShown = [] { return false; };
    std::function<bool()> ConversionActive = [] { return false; };
    // The play control's press handed on to the served sampler's options panel.
    std::function<void(ThumpkinDevice*, float, float, const ikit::igfx::IMouseMod&, const IRECT&)> PressSampler =
        [](ThumpkinDevice*, float, float, const ikit::igfx::IMouseMod&, const IRECT&) {};
    std::function<void(const IRECT&, const std::string&)> ToolTip = [](const IRECT&, const std::string&) {};
  };

  RangeSelector() = default;
  RangeSelector(const RangeSelector&) = delete;
  RangeSelector& operator=(const RangeSelector&) = delete;
  ~RangeSelector();

  void Construct(VELMOR::Hub* hub, AudioStreamer::Player* player, Links links);

  // The selector's press: a new selection from the pressed sample unless
  // the pointer is over an edge or over the selection; then both ends are
  // clamped to the length.
  void Press(float x, const ikit::igfx::IMouseMod& mod);
  // A double click with the left button selects the whole sample.
  void Double(const ikit::igfx::IMouseMod& mod);
  // The play control's press: commit, loop and play as pressed.
  void PlayControlPress(float x, float y, const ikit::igfx::IMouseMod& mod);
  // Stops the preview and keeps the selection for it.
  void CommitSelection();
  void ClampSelection();

  // The tasks; false when refused (another of its kind still runs).
  bool StartAsyncLoad(std::shared_ptr<const SampleData> sample, const std::u16string& path, double sampleRate,
                      bool fileExists);
  bool StartAsyncSelect(int64_t first, int64_t last);
  // A new sample or a closing: every running task gives up.
  void NewGeneration();
  // Idle step: results that are ready and still current are taken.
  void PollTasks();

  // The task functions (run on a task thread).
  static AsyncLoadResult LoadComputation(const RangeSelector* selector, std::shared_ptr<const SampleData> sample,
                                         std::u16string path, double sampleRate, bool fileExists, int generation);
  static AsyncSelResult SelectComputation(const RangeSelector* selector, std::shared_ptr<const SampleData> sample,
                                          int64_t first, int64_t last, int generation);

  VELMOR::Hub* Hub = nullptr;
  Links Owner;
  Plane Selector;  // "RangeSelector"
  DataPixelBridge View;
  Plane PlayControl;  // ":PL_PlayControl"
  Button Finish, Close, SampleToDevices;
  double SelStart = std::numeric_limits<double>::lowest();
  double SelEnd = std::numeric_limits<double>::max();
  int Length = 0;        // samples of the shown data
  int ShownSamples = 0;  // samples the view's data bridge shows
  bool Dragging = false;
  bool HoverStartEdge = false, HoverEndEdge = false, HoverSelection = false;
  bool CloseRequest = false, FinishRequest = false, SampleToDevicesRequest = false;
  ThumpkinDevice* Sampler = nullptr;
  AudioStreamer::Player* Player = nullptr;
  IRECT PlayRect, LoopRect;
  std::atomic<int> Generation{0};
  std::atomic<std::shared_ptr<const SampleData>> CurrentSample;
  std::shared_ptr<const SampleData> Shown;  // the loaded sample on display
  SampleData Cut;                           // the last selection cut
  std::future<AsyncLoadResult> LoadTask;
  std::future<AsyncSelResult> SelectTask;
  // Test hook: runs inside the task functions before they look at the
  // generation (a task thread may be held there).
  std::function<void()> TaskGate;
};

}  // namespace VELMOR
