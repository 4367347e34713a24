// The device-by-device walk over a prepared item tree.
// Thread: render (BuildProcessingChain on ui; see ChainProcessor.h).
#include "render/ChainProcessor.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "foundation/Logger.h"
#include "foundation/PolyMathPair.h"
#include "render/AudioRenderEngine.h"
#include "render/RenderClient.h"

namespace VELMOR {
namespace {

// Adds `from` into `into`, growing `into` with zeros when it is shorter.
void AddInto(std::vector<double>& into, const std::vector<double>& from, size_t count) {
  if (into.size() < count) into.resize(count, 0.0);
  for (size_t i = 0; i < count; ++i) into[i] += from[i];
}

// Every sample is a number: x - x is 0 for a finite sample and a NaN for
// an infinity or a NaN, and a sum of them stays 0 only without either. The
// whole buffer is summed without a branch per sample, eight at a time.
bool AllFinite(const std::vector<double>& samples) {
  using PolyMath::Pair;
  const double* x = samples.data();
  const size_t n = samples.size();
  Pair a{0.0, 0.0}, b = a, c = a, d = a;
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    const Pair p = PolyMath::LoadPair(x + i), q = PolyMath::LoadPair(x + i + 2);
    const Pair r = PolyMath::LoadPair(x + i + 4), t = PolyMath::LoadPair(x + i + 6);
    a += p - p;
    b += q - q;
    c += r - r;
    d += t - t;
  }
  const Pair sum = (a + b) + (c + d);
  bool finite = sum[0] == 0.0 && sum[1] == 0.0;
  for (; i < n; ++i) finite = finite && std::isfinite(x[i]);
  return finite;
}

}  // namespace

std::shared_ptr<ChainProcessor::ProcItem> ChainProcessor::ProcItem::ForDevice(ThumpkinDevice* device,
                                                                              std::shared_ptr<DeviceDSP> dsp,
                                                                              std::string name) {
  auto item = std::make_shared<ProcItem>();
  item->Device = device;
  item->Dsp = std::move(dsp);
  item->Name = std::move(name);
  return item;
}

std::shared_ptr<ChainProcessor::ProcItem> ChainProcessor::ProcItem::BranchRoot() {
  auto item = std::make_shared<ProcItem>();
  item->Name = "ParallelChainRoot";
  item->IsParallelRoot = true;
  return item;
}

ChainProcessor::ChainProcessor() : Root(std::make_shared<ProcItem>()) {}

void ChainProcessor::BuildProcessingChain() {
  Root->Children.clear();
  Root->Branches.clear();
  if (Manager != nullptr) Manager->BuildProcessingChain(*Root);
}

bool ChainProcessor::ProcessChain() {
  if (Engine == nullptr) return false;
  std::fill(Engine->RenderLeft.begin(), Engine->RenderLeft.end(), 0.0);
  std::fill(Engine->RenderRight.begin(), Engine->RenderRight.end(), 0.0);
  Silenced.clear();
  if (!Walk(Engine->RenderLeft, Engine->RenderRight, *Root)) return false;
  // Finite outputs can still sum beyond a double.
  GuardFinite(Engine->RenderLeft, Engine->RenderRight, "the chain's output");
  return true;
}

// A device state that slipped past its reader (or arithmetic that went out
// of range) must not reach the host's bus: what follows hears silence.
void ChainProcessor::GuardFinite(std::vector<double>& left, std::vector<double>& right, const std::string& name) {
  if (AllFinite(left) && AllFinite(right)) return;
  std::fill(left.begin(), left.end(), 0.0);
  std::fill(right.begin(), right.end(), 0.0);
  Silenced.push_back(name);
  Logger::LogWith([&] { return "[Thumpkin:Render] " + name + ": output not finite, silenced"; });
}

// For every child in order: its curve tables, its own processing (sources
// into silence, effects on a copy of the signal), pan/width/gain and volume
// or mix scaling, its children in series on that result, and -- when it is
// active under the on/solo rule -- the dry/wet sum into the signal. An
// inactive device is still rendered (its oscillogram shows it); only its
// mix into the signal is skipped.
//
// The signal moves into the device's dry buffers instead of being copied
// (ProcessTakingInput), the mix is written into them in place (an inactive
// device leaves them as they are: the signal passes), and they move back.
// The wet buffers are lent by the pool for the device's turn.
bool ChainProcessor::Walk(std::vector<double>& left, std::vector<double>& right, const ProcItem& item) {
  for (const auto& child : item.Children) {
    if (!child || !child->Dsp) continue;
    DeviceDSP& dsp = *child->Dsp;
    dsp.RenderLaneTables();
    if (!child->Branches.empty()) {
      if (!WalkBranches(left, right, *child, dsp)) return false;
      continue;
    }
    if (!dsp.ProcessTakingInput(left, right, Buffers)) {
      dsp.GiveBackInput(left, right, Buffers);
      return false;
    }
    dsp.ApplyPanWidth(dsp.wetLeft, dsp.wetRight);
    dsp.ApplyVolume(dsp.wetLeft, dsp.wetRight);
    GuardFinite(dsp.wetLeft, dsp.wetRight, child->Name);
    // The output is kept for the oscillogram, and a copy of it is the pair
    // the children process and the chain mixes: the wet buffers. Without
    // children the kept output itself is mixed, and the wet buffers go back
    // to the pool holding the output of the render before.
    std::vector<double>* mixedLeft = &dsp.outLeft;
    std::vector<double>* mixedRight = &dsp.outRight;
    if (child->Children.empty()) {
      dsp.outLeft.swap(dsp.wetLeft);
      dsp.outRight.swap(dsp.wetRight);
    } else {
      dsp.outLeft.assign(dsp.wetLeft.begin(), dsp.wetLeft.end());
      dsp.outRight.assign(dsp.wetRight.begin(), dsp.wetRight.end());
      if (!Walk(dsp.wetLeft, dsp.wetRight, *child)) {
        dsp.GiveBackInput(left, right, Buffers);
        return false;
      }
      mixedLeft = &dsp.wetLeft;
      mixedRight = &dsp.wetRight;
    }
    if (dsp.IsActive()) dsp.MixDryWet(dsp.dryLeft, dsp.dryLeft, *mixedLeft, dsp.dryRight, dsp.dryRight, *mixedRight);
    dsp.GiveBackInput(left, right, Buffers);
  }
  return true;
}

// Every sub-chain of the device is a branch: the device processes the
// signal once per branch (with its branch index set), the branch's devices
// process that result, and the branches are summed. When the device is
// soloed and devices directly inside some branches are soloed, only those
// branches are summed. The sums and the bands are lent by the pool.
bool ChainProcessor::WalkBranches(std::vector<double>& left, std::vector<double>& right, const ProcItem& item,
                                  DeviceDSP& dsp) {
  const size_t count = item.Branches.size();
  const size_t n = std::max(left.size(), static_cast<size_t>(std::max(0, dsp.signalLength + dsp.tailLength)));
  std::vector<double> sumLeft, sumRight, bandLeft, bandRight;
  for (auto* buffer : {&sumLeft, &sumRight}) {
    Buffers.Lend(*buffer, n);
    std::fill(buffer->begin(), buffer->end(), 0.0);
  }
  const auto giveBack = [&] {
    for (auto* buffer : {&sumLeft, &sumRight, &bandLeft, &bandRight}) Buffers.Return(*buffer);
    dsp.ReturnBuffers(Buffers);
  };

  std::vector<bool> marked(count, false);
  bool anyMarked = false;
  if (dsp.deviceIsSolo) {
    for (size_t i = 0; i < count; ++i) {
      if (!item.Branches[i]) continue;
      for (const auto& member : item.Branches[i]->Children)
        if (member && member->Dsp && member->Dsp->deviceIsSolo) marked[i] = true;
      anyMarked = anyMarked || marked[i];
    }
  }

  for (size_t i = 0; i < count; ++i) {
    dsp.branchIndex = static_cast<int>(i);
    if (!dsp.ProcessDevice(left, right, Buffers)) {
      giveBack();
      return false;
    }
    Buffers.Lend(bandLeft, dsp.wetLeft.size());
    Buffers.Lend(bandRight, dsp.wetRight.size());
    std::copy(dsp.wetLeft.begin(), dsp.wetLeft.end(), bandLeft.begin());
    std::copy(dsp.wetRight.begin(), dsp.wetRight.end(), bandRight.begin());
    if (item.Branches[i] && !Walk(bandLeft, bandRight, *item.Branches[i])) {
      giveBack();
      return false;
    }
    if (dsp.deviceIsSolo && anyMarked && !marked[i]) continue;
    // Both channels are summed over the left band's length.
    bandRight.resize(bandLeft.size(), 0.0);
    AddInto(sumLeft, bandLeft, bandLeft.size());
    AddInto(sumRight, bandRight, bandLeft.size());
  }
  dsp.branchIndex = -1;
  dsp.ApplyPanWidth(sumLeft, sumRight);
  dsp.ApplyVolume(sumLeft, sumRight);
  GuardFinite(sumLeft, sumRight, item.Name);
  if (dsp.IsActive()) dsp.MixDryWet(left, left, sumLeft, right, right, sumRight);
  giveBack();
  return true;
}

}  // namespace VELMOR
