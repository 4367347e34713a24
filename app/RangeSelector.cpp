// The range selector's life cycle (open, attach, detach, finish), its two
// tasks and the idle step that takes their results.
// Thread: ui; LoadComputation and SelectComputation on a task thread.
#include "app/RangeSelector.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <utility>

#include "core/AudioStreamer.h"
#include "graphics/IGfx.h"
#include "planes/Hub.h"

namespace VELMOR {

using ikit::igfx::IGfx;

namespace {

// Polls without blocking, because a zero wait returns at once. The valid() test has to come first:
// a future whose result was taken, or that was reset by StopTasks, has no state to wait on.
template <class T>
bool Ready(const std::future<T>& task) {
  return task.valid() && task.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

constexpr size_t kCheckEvery = 16384;

}  // namespace

// The tasks hold a raw pointer to this object and read its atomics, so destruction has to wait
// until both have ended.
RangeSelector::~RangeSelector() { StopTasks(); }

// Samples with the same file path share one remembered range. The "ptr:" prefix marks the fallback
// for a sample without a path, whose key holds only as long as the object keeps its address.
std::string RangeSelector::SampleKey(const Sample& sample) {
  if (!sample.FilePath.empty()) {
    const std::filesystem::path path(sample.FilePath);
    return path.string();
  }
  return "ptr:" + std::to_string(reinterpret_cast<uintptr_t>(&sample));
}

// The generation has to go up before the waits: a running task then sees the change at its next
// check and gives up early, where it would otherwise finish its whole work while the caller
// blocks. Clearing the running flags afterwards lets StartAsyncLoad and StartAsyncSelect accept
// new work.
void RangeSelector::StopTasks() {
  Generation.fetch_add(1);
  if (LoadTask.valid()) LoadTask.wait();
  if (SelectTask.valid()) SelectTask.wait();
  LoadTask = {};
  SelectTask = {};
  LoadRunning = SelectRunning = false;
  PendingSelection = false;
  if (Player != nullptr) {
    Player->StartRequest.store(false);
    Player->Active.store(false);
  }
}

void RangeSelector::Remember() {
  // Only a loaded sample has a selection of its own.
  if (Current == nullptr || Length <= 0) return;
  // The two ends may be stored in either order, so the smaller one is saved first.
  Ranges[SampleKey(*Current)] = {std::min(SelStart, SelEnd), std::max(SelStart, SelEnd)};
}

ThumpkinDevice* RangeSelector::ServedSampler() const {
  const std::shared_ptr<ThumpkinDevice> sampler = Sampler.lock();
  return sampler && Owner.SamplerInChain(sampler.get()) ? sampler.get() : nullptr;
}

ThumpkinDevice* RangeSelector::ShownPanelSampler() const {
  const std::shared_ptr<ThumpkinDevice> sampler = PanelSampler.lock();
  return sampler && Owner.SamplerInChain(sampler.get()) ? sampler.get() : nullptr;
}

// Remember has to run while Current, Length and the selection still describe the previous sample.
// The load starts last, because Capture copies the new Current and the new sample number into the
// task's input.
void RangeSelector::Open(Sample* sample, ThumpkinDevice* sampler, bool samplerTakesIt) {
  Sampler = sampler != nullptr ? sampler->weak_from_this() : std::weak_ptr<ThumpkinDevice>();
  StopTasks();
  Remember();
  Stereo = false;
  StopTasks();
  Current = sample;
  SampleNumber.fetch_add(1);
  if (Player != nullptr) Player->Active.store(true);
  SamplerTakesIt = samplerTakesIt;
  SampleToDevicesRequest = false;
  Left.clear();
  Right.clear();
  Display.clear();
  Length = 0;
  Waveform.SetData(Display);
  Waveform.Redraw = true;
  View.ResetView(false, false);
  Redraw();
  if (Current != nullptr) {
    // A remembered range is restored here, before the new length is known; OnIdle calls
    // ClampSelection once the data has arrived. Without one, ResetSelection makes OnIdle select
    // the whole sample, so 48000 loaded values give 0 to 48000.
    const auto found = Ranges.find(SampleKey(*Current));
    ResetSelection = found == Ranges.end();
    if (!ResetSelection) {
      SelStart = found->second.first;
      SelEnd = found->second.second;
    }
  }
  // Makes the first load that delivers data request a preview cut; OnIdle then clears it, so later
  // loads don't.
  JustOpened = true;
  if (ThumpkinDevice* served = ServedSampler(); SamplerTakesIt && served != nullptr)
    Owner.GiveSample(served, Current, false);
  StartAsyncLoad();
}

void RangeSelector::Attach(IGfx* g, int base) {
  if (g == nullptr) return;
  // Opened again while attached: the planes are attached anew, and the
  // sample Open made current stays (a detach forgets it).
  if (mAttached) {
    Sample* open = Current;
    Detach(g);
    Current = open;
  }
  mGraphics = g;
  Plane* planes[] = {&Main, &View.Plane, &PlayControl, &Closer, &SampleToDevices, &Finisher};
  int index = base;
  for (Plane* p : planes) {
    p->Hide(false);
    p->Attach(g, index++);
  }
  mAttached = true;
  // The served sampler's options panel goes above the six planes; the
  // layout lays it over the play area's cell.
  PanelSampler = Sampler;
  // The index after the last plane: with base 10 the planes take 10 to 15 and the panel gets 16.
  mPanelZ = index;
  Layout(Owner.WorkAreaBounds());
  // Refused while the load begun by Open is still running. After a detach, which stops the tasks,
  // it starts a new one.
  StartAsyncLoad();
  View.ResetView(false, false);
  if (Player != nullptr) {
    Player->Active.store(true);
    Player->Loop.store(false);
  }
  JustOpened = true;
}

void RangeSelector::ShowSamplerPanel() {
  if (ThumpkinDevice* shown = ShownPanelSampler(); mAttached && shown != nullptr)
    Owner.ShowSamplerPanel(shown, mGraphics, mPanelZ, SamplerRangeRect);
}

void RangeSelector::Detach(IGfx* g) {
  Remember();
  StopTasks();
  // Looked up before PanelSampler is reset, since the pointer is needed both to remove the panel
  // and for the relayout at the end.
  ThumpkinDevice* const shown = ShownPanelSampler();
  PanelSampler.reset();
  if (shown != nullptr) Owner.RemoveSamplerPanel(shown, g);
  if (g != nullptr)
    for (Plane* p : {&Main, &View.Plane, &PlayControl, static_cast<Plane*>(&Closer),
                     static_cast<Plane*>(&SampleToDevices), static_cast<Plane*>(&Finisher)})
      p->Remove(g);
  mAttached = false;
  mGraphics = nullptr;
  // The library may drop or replace its samples while the selector is closed.
  Current = nullptr;
  if (Player != nullptr) Player->Active.store(false);
  // The samplers lay themselves out again: the options panel goes back
  // under the sampler's browser, or stays hidden while that is closed.
  ThumpkinDevice* const served = ServedSampler();
  // When both pointers name the same sampler the second entry is null, so it is laid out only
  // once.
  for (ThumpkinDevice* sampler : {served, shown != served ? shown : nullptr})
    if (sampler != nullptr) Owner.RelayoutSampler(sampler);
}

// Takes a snapshot on the ui thread. The shared pointer keeps the sample alive for the task even
// if the library drops it meanwhile, and the two numbers let Stale tell whether the work is still
// wanted.
RangeSelector::TaskInput RangeSelector::Capture() const {
  TaskInput in;
  if (Current == nullptr) return in;
  if (Library != nullptr)
    for (const std::shared_ptr<Sample>& s : Library->Samples)
      if (s.get() == Current) in.Source = s;
  // A sample outside the library is copied: the task never reads ui data.
  if (!in.Source) in.Source = std::make_shared<const Sample>(*Current);
  in.Path = Current->FilePath;
  in.Rate = static_cast<int>(Owner.SampleRate());
  // With an error code, a failing file query counts as "no file" and doesn't throw.
  std::error_code ec;
  in.FileExists = !in.Path.empty() && std::filesystem::is_regular_file(std::filesystem::path(in.Path), ec);
  in.Generation = Generation.load();
  in.SampleNumber = SampleNumber.load();
  return in;
}

// LoadRunning stays set until OnIdle has taken the result or StopTasks has dropped it. Assigning
// over the future of an unfinished async task would block the ui until that task ended.
bool RangeSelector::StartAsyncLoad() {
  if (Current == nullptr || LoadRunning) return false;
  LoadRunning = true;
  const TaskInput in = Capture();
  LoadTask = std::async(std::launch::async, [this, in] { return LoadComputation(this, in); });
  return true;
}

bool RangeSelector::StartAsyncSelect(int64_t start, int64_t end) {
  if (Current == nullptr || SelectRunning) return false;
  SelectRunning = true;
  const TaskInput in = Capture();
  SelectTask =
      std::async(std::launch::async, [this, in, start, end] { return SelectComputation(this, in, start, end); });
  return true;
}

namespace {

bool Stale(const RangeSelector* selector, const RangeSelector::TaskInput& in) {
  return selector->Generation.load() != in.Generation || selector->SampleNumber.load() != in.SampleNumber;
}

// Channel 0 and, when there is one, channel 1 at the task's rate.
std::vector<std::vector<double>> ReadChannels(const RangeSelector::TaskInput& in) {
  // The file is preferred; the sample's own data is used when the file is missing or yields no
  // channels. Exceptions pass through to the task function, which turns them into an empty result.
  std::vector<std::vector<double>> channels;
  if (in.FileExists) channels = SampleLibrary::ReadAudioFile(in.Path, static_cast<double>(in.Rate));
  if (channels.empty() && in.Source) channels = in.Source->ChannelsAt(static_cast<double>(in.Rate));
  if (channels.size() > 2) channels.resize(2);
  return channels;
}

}  // namespace

RangeSelector::AsyncLoadResult RangeSelector::LoadComputation(const RangeSelector* selector, const TaskInput& in) {
  AsyncLoadResult result;
  try {
    if (selector->TaskGate) selector->TaskGate();
    if (Stale(selector, in)) return result;
    std::vector<std::vector<double>> channels = ReadChannels(in);
    if (channels.empty() || Stale(selector, in)) return result;
    result.Left = std::move(channels[0]);
    if (channels.size() > 1) result.Right = std::move(channels[1]);
    // Right stays empty for one channel; OnIdle derives Stereo from that.
    if (result.Right.empty()) {
      result.Display = result.Left;
    } else {
      // Channels of unequal length are mixed only as far as the shorter one reaches. Each value is
      // the mean, so 0.8 and 0.4 give 0.6.
      const size_t n = std::min(result.Left.size(), result.Right.size());
      result.Display.resize(n);
      for (size_t i = 0; i < n; ++i) {
        if (i % kCheckEvery == 0 && Stale(selector, in)) return AsyncLoadResult{};
        result.Display[i] = (result.Left[i] + result.Right[i]) * 0.5;
      }
    }
    if (Stale(selector, in)) return AsyncLoadResult{};
  } catch (...) {
    return AsyncLoadResult{};  // any failure gives the empty result
  }
  return result;
}

// Reads the channels again from the captured input, because the selector's Left and Right belong
// to the ui thread.
RangeSelector::AsyncSelResult RangeSelector::SelectComputation(const RangeSelector* selector, const TaskInput& in,
                                                               int64_t start, int64_t end) {
  AsyncSelResult result;
  try {
    if (selector->TaskGate) selector->TaskGate();
    if (Stale(selector, in)) return result;
    const std::vector<std::vector<double>> channels = ReadChannels(in);
    if (channels.empty() || Stale(selector, in)) return result;
    const auto cut = [start, end](const std::vector<double>& c) {
      const auto size = static_cast<int64_t>(c.size());
      // The start is limited first and then serves as the lower bound for the end, so the range
      // can't be reversed. With 1000 values, -20 to 1500 becomes 0 to 1000, while 1200 to 1500
      // becomes 1000 to 1000, an empty cut.
      const int64_t a = std::clamp<int64_t>(start, 0, size);
      const int64_t b = std::clamp<int64_t>(end, a, size);
      return std::vector<double>(c.begin() + a, c.begin() + b);
    };
    result.Left = cut(channels[0]);
    result.Right = channels.size() > 1 ? cut(channels[1]) : result.Left;
    if (Stale(selector, in)) return AsyncSelResult{};
  } catch (...) {
    return AsyncSelResult{};
  }
  return result;
}

void RangeSelector::RequestSelection() {
  if (Player != nullptr) Player->Active.store(true);
  // Rounds to the nearest sample, so 99.5 becomes 100 and 100.4 also becomes 100.
  const auto a = static_cast<int64_t>(std::floor(std::min(SelStart, SelEnd) + 0.5));
  const auto b = static_cast<int64_t>(std::floor(std::max(SelStart, SelEnd) + 0.5));
  if (SelectRunning) {
    // Only the latest request is kept: a newer one overwrites the waiting bounds, so a long drag
    // never queues more than one cut.
    PendingSelection = true;
    PendingStart = a;
    PendingEnd = b;
  } else {
    StartAsyncSelect(a, b);
  }
  Redraw();
}

void RangeSelector::OnIdle() {
  if (LoadRunning && Ready(LoadTask)) {
    AsyncLoadResult r = LoadTask.get();
    // An empty result leaves the shown data alone, and JustOpened and ResetSelection stay set for
    // the next load that succeeds.
    if (!r.Left.empty() || !r.Right.empty() || !r.Display.empty()) {
      Left = std::move(r.Left);
      Right = std::move(r.Right);
      Display = r.Display.empty() ? Left : std::move(r.Display);
      Stereo = !Right.empty();
      Waveform.SetData(Display);
      Waveform.Redraw = true;
      Length = static_cast<int32_t>(std::min<size_t>(Display.size(), INT32_MAX));
      View.ResetView(false, false);
      if (ResetSelection) {
        ResetSelection = false;
        SelStart = 0.0;
        SelEnd = static_cast<double>(Length);
      }
      ClampSelection();
      if (JustOpened) {
        JustOpened = false;
        RequestSelection();
      }
    }
    LoadRunning = false;
    Redraw();
  }
  if (SelectRunning && Ready(SelectTask)) {
    AsyncSelResult r = SelectTask.get();
    if (!r.Left.empty() && Player != nullptr) Player->Publish(r.Left, r.Right);
    // Has to be cleared before the pending cut starts, because StartAsyncSelect refuses while it
    // is set.
    SelectRunning = false;
    if (PendingSelection) {
      PendingSelection = false;
      StartAsyncSelect(PendingStart, PendingEnd);
    }
    Redraw();
  }
  // Handled before the close request: Finish sets CloseRequest, so an attached selector detaches
  // in the same idle step.
  if (FinishRequest) {
    FinishRequest = false;
    Finish();
  }
  if (mAttached && CloseRequest) {
    CloseRequest = false;
    Detach(mGraphics);
    // Detach leaves Sampler set, so the served sampler can still be told. Where Finish has reset
    // it, nobody is called.
    if (ThumpkinDevice* sampler = ServedSampler()) Owner.SamplerClosed(sampler);
  }
}

// Cuts from the channels already loaded, with the same rounding as RequestSelection, so the new
// sample covers the range last requested for these ends. Without a served sampler, a current
// sample, loaded data or a library it adds nothing and just lets the selector close.
void RangeSelector::Finish() {
  CloseRequest = true;
  Owner.Finished();
  ThumpkinDevice* const served = ServedSampler();
  if (served != nullptr && Current != nullptr && !Left.empty() && Library != nullptr) {
    // The sampler's panel leaves the play area; the detach that follows
    // gives it back to the sampler's own layout.
    if (ThumpkinDevice* shown = ShownPanelSampler()) Owner.RemoveSamplerPanel(shown, mGraphics);
    Sample built;
    const double rate = Owner.SampleRate();
    built.FileName = Current->FileName;
    built.FilePath = Current->FilePath;
    built.SetChannelData(Left, Stereo ? Right : Left, rate);
    const int a = static_cast<int>(std::floor(std::min(SelStart, SelEnd) + 0.5));
    const int b = static_cast<int>(std::floor(std::max(SelStart, SelEnd) + 0.5));
    // The selection is [a, b), as the preview plays it; the library's
    // cut-out includes its end.
    Sample* cut = Library->AddSubset(&built, a, b - 1);
    if (cut != nullptr) {
      Owner.GiveSample(served, cut, SampleToDevicesRequest);
      Ranges[SampleKey(*cut)] = {0.0, static_cast<double>(cut->GetChannels()[0].size())};
    } else {
      Sampler.reset();
    }
    Current = cut;
    SampleToDevicesRequest = false;
    SamplerTakesIt = false;
    if (Player != nullptr) Player->Active.store(false);
    return;
  }
  Sampler.reset();
  Current = nullptr;
}

}  // namespace VELMOR
