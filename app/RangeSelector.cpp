// The range selector's callbacks, selection rules and tasks.
// Thread: ui; LoadComputation and SelectComputation on a task thread.
#include "app/RangeSelector.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>

#include "app/AudioStreamer.h"
#include "graphics/IGfx.h"
#include "planes/Hub.h"
#include "planes/RectHelpers.h"
#include "samples/AudioFile.h"

namespace VELMOR {

using ikit::igfx::IControl;
using ikit::igfx::IGfx;
using ikit::igfx::IMouseMod;

RangeSelector::~RangeSelector() {
  // Tasks give up on the new generation; their futures wait in their destructors.
  NewGeneration();
}

void RangeSelector::Construct(VELMOR::Hub* hub, AudioStreamer::Player* player, Links links) {
  Hub = hub;
  Player = player;
  Owner = std::move(links);
  View.Construct(hub, "RangeSelector:DPB", -1, nullptr, nullptr, nullptr, false);
  View.Inverted = false;
  View.MarginStart = View.MarginEnd = 0.f;
  Selector.Construct(hub, "RangeSelector");
  Plane::Append(Selector.RemoteMouseDownFuncs,
                [this](IControl*, Plane*, const IRECT&, float x, float, const IMouseMod& mod) { Press(x, mod); });
  Plane::Append(Selector.RemoteMouseDoubleFuncs,
                [this](IControl*, Plane*, const IRECT&, float, float, const IMouseMod& mod) { Double(mod); });
  Plane::Append(Selector.RemoteOnResizeFuncs, [this](IGfx*, IControl*, Plane* p, const IRECT&) {
    View.Plane.Layout->SetRect(p->Rect(), true);
  });

  PlayControl.Construct(hub, "RangeSelector:PL_PlayControl");
  Plane::Append(PlayControl.RemoteMouseDownFuncs,
                [this](IControl*, Plane*, const IRECT&, float x, float y, const IMouseMod& mod) {
                  PlayControlPress(x, y, mod);
                });
  Plane::Append(PlayControl.RemoteMouseOverFuncs,
                [](IControl*, Plane* p, const IRECT&, float, float, const IMouseMod&) { p->Redraw(); });
  Plane::Append(PlayControl.RemoteOnResizeFuncs, [this](IGfx*, IControl*, Plane* p, const IRECT&) {
    const IRECT r = p->Rect();
    PlayRect = IRECT(r.L, r.T, r.L + 0.5f * r.W(), r.B);
    LoopRect = IRECT(r.L + 0.5f * r.W(), r.T, r.R, r.B);
  });

  const auto tip = [this](Plane& plane, const char* text) {
    Plane::Append(plane.RemoteMouseOverFuncs, [this, text](IControl*, Plane* p, const IRECT&, float x, float y, const IMouseMod&) {
      if (InsideInclusive(p->Rect(), x, y)) Owner.ToolTip(p->Rect(), text);
    });
  };
  Finish.Construct(hub, "RangeSelector:FinishButton", -1, nullptr, nullptr, nullptr, true);
  Plane::Append(Finish.RemoteMouseUpFuncs,
                [this](IControl*, Plane*, const IRECT&, float, float, const IMouseMod&) { FinishRequest = true; });
  tip(Finish, "Finishes the selection process");
  Close.Construct(hub, "RangeSelector:CloseButton", -1, nullptr, nullptr, nullptr, true);
  Plane::Append(Close.RemoteMouseUpFuncs,
                [this](IControl*, Plane*, const IRECT&, float, float, const IMouseMod&) { CloseRequest = true; });
  tip(Close, "Closes the selection process");
  SampleToDevices.Construct(hub, "B:SampleToDevices");
  Plane::Append(SampleToDevices.RemoteMouseUpFuncs, [this](IControl*, Plane* p, const IRECT&, float, float, const IMouseMod&) {
    if (Owner.PresetBrowserShown()) return;
    SampleToDevicesRequest = true;
    FinishRequest = true;
    p->Redraw();
  });
  tip(SampleToDevices,
      "Sample to Devices:<br>Analyzes the audio of this sampler and attempts to create a matching device chain that "
      "replicates the sound");
  for (Plane* p : {&Selector, &PlayControl, static_cast<Plane*>(&Finish), static_cast<Plane*>(&Close),
                   static_cast<Plane*>(&SampleToDevices)})
    p->Hide(true);
}

void RangeSelector::ClampSelection() {
  const double length = static_cast<double>(std::max(Length, 0));
  SelStart = std::clamp(SelStart, 0.0, length);
  SelEnd = std::clamp(SelEnd, 0.0, length);
}

void RangeSelector::Press(float x, const IMouseMod& mod) {
  if (!mod.L) return;
  if (HoverStartEdge || HoverEndEdge || HoverSelection) {
    Dragging = false;
  } else {
    Dragging = true;
    const double fraction = View.PixelToData(x);
    SelStart = fraction * static_cast<double>(ShownSamples);
  }
  ClampSelection();
}

void RangeSelector::Double(const IMouseMod& mod) {
  if (!mod.L) return;
  SelStart = 0.0;
  SelEnd = static_cast<double>(Length);
}

void RangeSelector::CommitSelection() {
  if (Player == nullptr) return;
  Player->Active.store(false);
  Player->StartRequest.store(false);
  std::vector<double> left, right;
  if (Shown && !Shown->empty()) {
    ClampSelection();
    const auto from = static_cast<size_t>(std::floor(std::min(SelStart, SelEnd)));
    const auto to = static_cast<size_t>(std::ceil(std::max(SelStart, SelEnd)));
    const std::vector<double>& l = (*Shown)[0];
    const std::vector<double>& r = Shown->size() > 1 ? (*Shown)[1] : l;
    const size_t end = std::min({to, l.size(), r.size()});
    if (from < end) {
      left.assign(l.begin() + static_cast<std::ptrdiff_t>(from), l.begin() + static_cast<std::ptrdiff_t>(end));
      right.assign(r.begin() + static_cast<std::ptrdiff_t>(from), r.begin() + static_cast<std::ptrdiff_t>(end));
    }
  }
  Player->Publish(left, right);
}

void RangeSelector::PlayControlPress(float x, float y, const IMouseMod& mod) {
  CommitSelection();
  if (Player != nullptr) {
    if (InsideInclusive(LoopRect, x, y)) Player->Loop.store(!Player->Loop.load());
    if (InsideInclusive(PlayRect, x, y)) {
      Player->Active.store(true);
      Player->StartRequest.store(true);
    }
  }
  if (Sampler != nullptr) Owner.PressSampler(Sampler, x, y, mod, PlayControl.Rect());
}

void RangeSelector::NewGeneration() { Generation.fetch_add(1); }

namespace {

bool TaskReady(const auto& future) {
  return future.valid() && future.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

}  // namespace

bool RangeSelector::StartAsyncLoad(std::shared_ptr<const SampleData> sample, const std::u16string& path,
                                   double sampleRate, bool fileExists) {
  if (LoadTask.valid() && !TaskReady(LoadTask)) return false;
  NewGeneration();
  CurrentSample.store(sample);
  const int generation = Generation.load();
  LoadTask = std::async(std::launch::async, [this, sample, path, sampleRate, fileExists, generation] {
    return LoadComputation(this, sample, path, sampleRate, fileExists, generation);
  });
  return true;
}

bool RangeSelector::StartAsyncSelect(int64_t first, int64_t last) {
  if (SelectTask.valid() && !TaskReady(SelectTask)) return false;
  const std::shared_ptr<const SampleData> sample = CurrentSample.load();
  const int generation = Generation.load();
  SelectTask = std::async(std::launch::async, [this, sample, first, last, generation] {
    return SelectComputation(this, sample, first, last, generation);
  });
  return true;
}

RangeSelector::AsyncLoadResult RangeSelector::LoadComputation(const RangeSelector* selector,
                                                              std::shared_ptr<const SampleData> sample,
                                                              std::u16string path, double sampleRate, bool fileExists,
                                                              int generation) {
  AsyncLoadResult result;
  result.Generation = generation;
  try {
    if (selector->TaskGate) selector->TaskGate();
    const auto current = [&] {
      return selector->Generation.load() == generation && selector->CurrentSample.load() == sample;
    };
    if (!current()) return result;
    if (sample && !sample->empty()) {
      result.Sample = sample;
      result.SampleRate = sampleRate;
    } else if (fileExists) {
      AudioFile::Data data = AudioFile::Read(path);
      if (!data.Ok || !current()) return result;
      result.Sample = std::make_shared<const SampleData>(std::move(data.Channels));
      result.SampleRate = data.SampleRate;
    }
    if (!current()) result.Sample.reset();
  } catch (...) {
    result.Sample.reset();  // an exception gives an empty result
  }
  return result;
}

RangeSelector::AsyncSelResult RangeSelector::SelectComputation(const RangeSelector* selector,
                                                               std::shared_ptr<const SampleData> sample, int64_t first,
                                                               int64_t last, int generation) {
  AsyncSelResult result;
  result.Generation = generation;
  try {
    if (selector->TaskGate) selector->TaskGate();
    if (selector->Generation.load() != generation || selector->CurrentSample.load() != sample || !sample) return result;
    for (const std::vector<double>& channel : *sample) {
      const int64_t size = static_cast<int64_t>(channel.size());
      const int64_t a = std::clamp<int64_t>(std::min(first, last), 0, size);
      const int64_t b = std::clamp<int64_t>(std::max(first, last) + 1, 0, size);
      result.Cut.emplace_back(channel.begin() + a, channel.begin() + b);
      if (selector->Generation.load() != generation) {
        result.Cut.clear();
        return result;
      }
    }
  } catch (...) {
    result.Cut.clear();
  }
  return result;
}

void RangeSelector::PollTasks() {
  if (TaskReady(LoadTask)) {
    AsyncLoadResult r = LoadTask.get();
    if (r.Generation == Generation.load() && r.Sample) {
      Shown = r.Sample;
      Length = Shown->empty() ? 0 : static_cast<int>(Shown->front().size());
      ShownSamples = Length;
      Selector.Redraw();
    }
  }
  if (TaskReady(SelectTask)) {
    AsyncSelResult r = SelectTask.get();
    if (r.Generation == Generation.load() && !r.Cut.empty()) Cut = std::move(r.Cut);
  }
}

}  // namespace VELMOR
