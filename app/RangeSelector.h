// VELMOR::RangeSelector: the panel in which the user cuts a sampler's
// sample. It shows the whole sample as a waveform, lets the user draw and
// adjust a selection, previews the selection through the plug-in's output
// and, on finish, adds the selected part to the sample library as a new
// sample ("_subset") that the sampler takes. While it serves a sampler,
// its play area shows that sampler's options panel (Keep, Extend, Fit: what
// the cut does to the kick's length) and hands it its presses.
//
// Reading the sample and cutting the preview run on two asynchronous tasks
// (one of each kind at a time); the idle step takes their results. Every
// stop (open, detach, destruction) increases the atomic generation number
// and every new sample the atomic sample number; a task compares the two
// numbers it was started with before and after its work (and every 16384
// values while mixing) and gives up with an empty result when either
// changed, so a stale result is never shown or played. A cut reaches the
// audio thread through the preview player's single-producer /
// single-consumer hand-over (AudioStreamer::Player::Publish).
//
// Selections are remembered per sample (its file path, else its address)
// and restored when the selector opens on it again.
// Thread: ui; LoadComputation and SelectComputation on a task thread, which
// read only what they captured and the two atomics.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "planes/DataPixelBridge.h"
#include "planes/Plane.h"
#include "samples/SampleLibrary.h"
#include "widgets/Button.h"
#include "widgets/DataDrawer.h"

namespace VELMOR {

class Hub;
class ThumpkinDevice;
namespace AudioStreamer {
class Player;
}

class RangeSelector {
 public:
  using Sample = SampleLibrary::Sample;

  struct AsyncLoadResult {
    std::vector<double> Left, Right, Display;  // all empty: given up or failed
  };
  struct AsyncSelResult {
    std::vector<double> Left, Right;  // right = left for one channel; empty: nothing
  };

  // What the selector asks of the main object.
  struct Links {
    std::function<bool()> PresetBrowserShown = [] { return false; };
    std::function<bool()> ConversionActive = [] { return false; };
    // The served sampler's options panel shown over the play area's cell
    // (attached at z the first time), and taken off the screen again.
    std::function<void(ThumpkinDevice*, ikit::igfx::IGfx*, int, const ikit::igfx::IRECT&)> ShowSamplerPanel =
        [](ThumpkinDevice*, ikit::igfx::IGfx*, int, const ikit::igfx::IRECT&) {};
    std::function<void(ThumpkinDevice*, ikit::igfx::IGfx*)> RemoveSamplerPanel = [](ThumpkinDevice*,
                                                                                    ikit::igfx::IGfx*) {};
    // The play control's press handed on to the sampler's options panel
    // (with the play control's rectangle).
    std::function<void(ThumpkinDevice*, float, float, const ikit::igfx::IMouseMod&, const ikit::igfx::IRECT&)>
        PressSampler = [](ThumpkinDevice*, float, float, const ikit::igfx::IMouseMod&, const ikit::igfx::IRECT&) {};
    std::function<void(const ikit::igfx::IRECT&, const std::string&)> ToolTip =
        [](const ikit::igfx::IRECT&, const std::string&) {};
    // The current sample rate (Hz) and the kick's length (samples).
    std::function<double()> SampleRate = [] { return 48000.0; };
    std::function<double()> KickLength = [] { return 0.0; };
    std::function<bool(const ThumpkinDevice*)> SamplerInChain = [](const ThumpkinDevice*) { return false; };
    // The sampler takes a sample (toDevices: and converts it to devices).
    std::function<void(ThumpkinDevice*, Sample*, bool)> GiveSample = [](ThumpkinDevice*, Sample*, bool) {};
    // The sampler lays itself out again / reacts to the selector's closing.
    std::function<void(ThumpkinDevice*)> RelayoutSampler = [](ThumpkinDevice*) {};
    std::function<void(ThumpkinDevice*)> SamplerClosed = [](ThumpkinDevice*) {};
    std::function<void()> Finished = [] {};
    // Where the panel is fitted (the work area).
    std::function<ikit::igfx::IRECT()> WorkAreaBounds = [] { return ikit::igfx::IRECT(); };
    std::function<float()> SizeUnit = [] { return 10.f; };
  };

  RangeSelector() = default;
  RangeSelector(const RangeSelector&) = delete;
  RangeSelector& operator=(const RangeSelector&) = delete;
  ~RangeSelector();

  void Construct(VELMOR::Hub* hub, AudioStreamer::Player* player, SampleLibrary* library, Links links);

  // Opens the selector on a library sample for the sampler (the sampler
  // takes the sample at once when samplerTakesIt).
  void Open(Sample* sample, ThumpkinDevice* sampler, bool samplerTakesIt);
  // The six planes at consecutive indices from base; lays them out and
  // starts the load.
  void Attach(ikit::igfx::IGfx* g, int base);
  // Remembers the range, stops the tasks and takes the planes out.
  void Detach(ikit::igfx::IGfx* g);
  bool IsAttached() const { return mAttached; }
  // Idle step: task results, pending selection, finish and close requests.
  void OnIdle();
  void Finish();

  // Gestures on the selector plane (pixel positions).
  void Over(float x, float y);
  void Press(float x, const ikit::igfx::IMouseMod& mod);
  void Drag(float x, float dx, const ikit::igfx::IMouseMod& mod);
  void Release(float x);
  void Double(const ikit::igfx::IMouseMod& mod);
  // The play control's press: selection, loop and play as pressed.
  void PlayControlPress(float x, float y, const ikit::igfx::IMouseMod& mod);
  // Asks for the preview of the current selection (a cut task, or pending).
  void RequestSelection();
  void ClampSelection();

  // The tasks; false when refused (no sample, or one of its kind runs).
  bool StartAsyncLoad();
  bool StartAsyncSelect(int64_t start, int64_t end);
  // Every running task gives up; waits for both and drops their results.
  void StopTasks();

  // Layout of the six planes inside the work-area bounds.
  void Layout(const ikit::igfx::IRECT& bounds);
  // Handle rectangles for the current selection (empty: none).
  ikit::igfx::IRECT StartHandle() const;
  ikit::igfx::IRECT EndHandle() const;
  ikit::igfx::IRECT MoveHandle() const;
  // "<ms with 3 decimals> ms" of the selection's length.
  std::string LengthText() const;
  // The key a sample's range is remembered under.
  static std::string SampleKey(const Sample& sample);

  // The task functions (run on a task thread).
  struct TaskInput {
    std::shared_ptr<const SampleLibrary::Sample> Source;  // the library's shared sample
    std::u16string Path;
    int Rate = 0;
    bool FileExists = false;
    uint64_t Generation = 0;
    uint64_t SampleNumber = 0;
  };
  static AsyncLoadResult LoadComputation(const RangeSelector* selector, const TaskInput& in);
  static AsyncSelResult SelectComputation(const RangeSelector* selector, const TaskInput& in, int64_t start,
                                          int64_t end);

  VELMOR::Hub* Hub = nullptr;
  Links Owner;
  SampleLibrary* Library = nullptr;
  Plane Main;           // "RangeSelector"
  DataPixelBridge View;  // "RangeSelector:DPB"
  DataDrawer Waveform;
  Plane PlayControl;    // "RangeSelector:PL_PlayControl"
  Button Finisher, Closer, SampleToDevices;
  // The panel (fill and border) and the colours below but the selection's
  // and the last two follow the skin's "UI.RangeSelector" keys, which the
  // main object links them to.
  PlaneStyle PanelStyle;
  VelmorColor WaveformBack{ikit::igfx::IColor(255, 21, 17, 59)};    // the waveform's area
  VelmorColor WaveColor{ikit::igfx::IColor(200, 120, 110, 190)};    // the waveform outside the selection
  VelmorColor PlayAreaColor{ikit::igfx::IColor(255, 31, 25, 88)};   // the play control's strip
  VelmorColor IconColor{ikit::igfx::IColor(255, 200, 200, 230)};    // the loop icon and the play symbol
  VelmorColor TextColor{ikit::igfx::IColor(255, 220, 220, 240)};    // the length read-out
  VelmorColor SelectionColor{ikit::igfx::IColor(255, 0x00, 0xf7, 0xb6)};  // the selection and its handles
  ikit::igfx::IColor HighlightColor{255, 14, 180, 160};  // the waveform inside the selection, the hovered play symbol
  ikit::igfx::IColor LongColor{255, 255, 136, 0};  // the length read-out beyond the kick's length

  // The loaded data and the selection (samples).
  std::vector<double> Left, Right, Display;
  bool Stereo = false;
  int32_t Length = 0;
  double SelStart = 0.0;
  double SelEnd = 0.0;
  bool GrabNew = false, GrabStart = false, GrabEnd = false, GrabMove = false;
  bool RightButton = false;
  bool JustOpened = false;
  bool ResetSelection = false;
  bool PendingSelection = false;
  int64_t PendingStart = 0, PendingEnd = 0;

  // Requests and the served sampler.
  Sample* Current = nullptr;
  // The served sampler, and the one whose options panel the play area shows
  // (none: empty). Held weakly: a sampler that a removal or a load takes
  // while the selector is open is never reached through them.
  std::weak_ptr<ThumpkinDevice> Sampler;
  std::weak_ptr<ThumpkinDevice> PanelSampler;
  // Each of them while it exists and is in a chain; null otherwise.
  ThumpkinDevice* ServedSampler() const;
  ThumpkinDevice* ShownPanelSampler() const;
  bool SampleToDevicesRequest = false;  // the to-devices flag
  bool SamplerTakesIt = false;
  bool FinishRequest = false;
  bool CloseRequest = false;
  std::unordered_map<std::string, std::pair<double, double>> Ranges;

  AudioStreamer::Player* Player = nullptr;  // the current preview player

  // The play control's cells (laid out with the selector).
  ikit::igfx::IRECT PlayRect, LoopRect, ReadoutRect, SamplerRangeRect;
  bool PlayPressed = false;
  bool PlayHovered = false;

  std::atomic<uint64_t> Generation{0};
  std::atomic<uint64_t> SampleNumber{0};
  std::future<AsyncLoadResult> LoadTask;
  std::future<AsyncSelResult> SelectTask;
  bool LoadRunning = false, SelectRunning = false;
  // Test hook: runs inside the task functions before their first look at
  // the numbers (a task thread may be held there).
  std::function<void()> TaskGate;

 private:
  void BuildPlanes();
  void DrawMain(ikit::igfx::IGfx& g, const ikit::igfx::IRECT& r);
  void DrawPlayControl(ikit::igfx::IGfx& g, const ikit::igfx::IRECT& r);
  double DataAt(float x) const;
  double PixelAt(double samples) const;
  void Redraw();
  void Remember();
  TaskInput Capture() const;
  // The served sampler's options panel over the play area's cell.
  void ShowSamplerPanel();

  bool mAttached = false;
  ikit::igfx::IGfx* mGraphics = nullptr;
  float mLastDragX = 0.f;
  int mPanelZ = -1;  // where the sampler's panel is attached: above the six planes
};

}  // namespace VELMOR
