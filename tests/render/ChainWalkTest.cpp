// The render walk over an item tree: order, mixing, children in series,
// on/off and solo, branches and the band-solo mask, lengths and peaks.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "TestDsp.h"
#include "render/AudioRenderEngine.h"

namespace {

using namespace enginetest;
using VELMOR::AudioRenderEngine;

constexpr int kSignal = 16;
constexpr int kTail = 4;

class ChainWalkTest : public ::testing::Test {
 protected:
  template <class Dsp, class... Args>
  std::shared_ptr<Dsp> Make(Args... args) {
    auto dsp = std::make_shared<Dsp>(args...);
    SetLengths(*dsp, kSignal, kTail);
    all.push_back(dsp);
    return dsp;
  }
  ProcItem& Root() { return *engine.Chain.Root; }
  void SoloActive(bool active) {
    for (auto& dsp : all) dsp->soloActive = active;
  }
  void Render() { engine.RenderPrepared(kSignal, kTail); }
  double Left(size_t i = 0) const { return engine.RenderLeft[i]; }
  double Right(size_t i = 0) const { return engine.RenderRight[i]; }

  AudioRenderEngine engine;
  std::vector<std::shared_ptr<DeviceDSP>> all;
};

TEST_F(ChainWalkTest, AnEmptyChainRendersSilenceOfSignalPlusTail) {
  engine.RenderLeft.assign(3, 1.0);  // a previous result must not leak through
  engine.RenderPrepared(100, 2001);
  EXPECT_EQ(engine.RenderLeft, std::vector<double>(2101, 0.0));
  EXPECT_EQ(engine.RenderRight, std::vector<double>(2101, 0.0));
  EXPECT_EQ(engine.PeakIndexLeft, 0);
  EXPECT_EQ(engine.PeakIndexRight, 0);
}

TEST_F(ChainWalkTest, SourcesAddAndEffectsBlendByTheirMix) {
  struct Case {
    const char* name;
    double mix;
    double expected;
  };
  // Source 0.5 / 0.25, then a halving effect at the given mix.
  const Case cases[] = {{"mix 1", 1.0, 0.25}, {"mix 0", 0.0, 0.5}, {"mix 0.5", 0.5, 0.375}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Root().Children.clear();
    auto source = Make<ConstantSourceDsp>(0.5, 0.25);
    auto effect = Make<GainEffectDsp>(0.5);
    effect->laneStates[0]->value = c.mix;
    Feed(Root(), Item(source));
    Feed(Root(), Item(effect));
    Render();
    ASSERT_EQ(engine.RenderLeft.size(), static_cast<size_t>(kSignal + kTail));
    EXPECT_DOUBLE_EQ(Left(), c.expected);
    EXPECT_DOUBLE_EQ(Right(kSignal + kTail - 1), c.expected / 2);
  }
}

TEST_F(ChainWalkTest, TwoSourcesSumAndPanAppliesToEach) {
  auto first = Make<ConstantSourceDsp>(0.5, 0.5);
  auto second = Make<ConstantSourceDsp>(0.25, 0.25);
  second->laneStates[1]->value = -1.0;  // hard left
  Feed(Root(), Item(first));
  Feed(Root(), Item(second));
  Render();
  EXPECT_DOUBLE_EQ(Left(), 0.75);
  EXPECT_DOUBLE_EQ(Right(), 0.5);
}

TEST_F(ChainWalkTest, ChildrenProcessTheirParentsOutputInSeries) {
  auto source = Make<ConstantSourceDsp>(0.5, 0.5);
  auto halve = Make<GainEffectDsp>(0.5);
  auto third = Make<GainEffectDsp>(1.0 / 3.0);
  auto sourceItem = Feed(Root(), Item(source));
  Feed(*sourceItem, Item(halve));
  Feed(*sourceItem, Item(third));
  Render();
  EXPECT_DOUBLE_EQ(Left(), 0.5 * 0.5 / 3.0);
  EXPECT_DOUBLE_EQ(source->outLeft[0], 0.5);  // its own output, before its children
  EXPECT_DOUBLE_EQ(halve->outLeft[0], 0.25);
}

TEST_F(ChainWalkTest, AnOffDeviceIsRenderedButNotMixedAndTakesItsChildrenAlong) {
  auto on = Make<ConstantSourceDsp>(0.5, 0.5);
  auto off = Make<ConstantSourceDsp>(0.25, 0.25);
  auto child = Make<ConstantSourceDsp>(0.125, 0.125);
  off->deviceIsOn = false;
  Feed(Root(), Item(on));
  Feed(*Feed(Root(), Item(off)), Item(child));
  Render();
  EXPECT_DOUBLE_EQ(Left(), 0.5);
  EXPECT_EQ(off->renders, 1);
  EXPECT_EQ(child->renders, 1);
  EXPECT_DOUBLE_EQ(child->outLeft[0], 0.125);
}

// Multiplies the signal by `factor`, writing every wet sample from the dry
// one without reading the wet buffers.
class DryGainDsp : public DeviceDSP {
 public:
  explicit DryGainDsp(double factor) {
    AddCommonLanes(*this);
    rendersWholeWet = true;
    render = [this, factor] {
      for (size_t i = 0; i < wetLeft.size(); ++i) wetLeft[i] = dryLeft[i] * factor;
      for (size_t i = 0; i < wetRight.size(); ++i) wetRight[i] = dryRight[i] * factor;
    };
  }
};

TEST_F(ChainWalkTest, EachDeviceRendersFromItsInputHoldsNoBuffersAfterwardsAndRendersRepeatExactly) {
  // The signal moves through the devices' dry buffers: a source and an
  // effect that write their whole wet signal, an off effect and one mixed
  // half in. Each device's dry buffers hold what reached it while it
  // renders; afterwards its dry and wet buffers are back in the chain's
  // pool, and a second render, whose buffers have changed hands, repeats
  // the first.
  auto source = Make<ConstantSourceDsp>(0.5, 0.25);
  source->rendersWholeWet = true;
  auto fromDry = Make<DryGainDsp>(0.5);
  auto off = Make<GainEffectDsp>(0.0);
  off->deviceIsOn = false;
  auto halfMix = Make<GainEffectDsp>(0.5);
  halfMix->laneStates[0]->value = 0.5;
  std::vector<std::vector<double>> inputLeft(all.size()), inputRight(all.size());
  for (size_t d = 0; d < all.size(); ++d) {
    DeviceDSP* dsp = all[d].get();
    dsp->render = [dsp, &left = inputLeft[d], &right = inputRight[d], render = dsp->render] {
      left = dsp->dryLeft;
      right = dsp->dryRight;
      render();
    };
    Feed(Root(), Item(all[d]));
  }
  const size_t n = kSignal + kTail;
  for (int render = 0; render < 2; ++render) {
    SCOPED_TRACE(render);
    Render();
    EXPECT_EQ(inputLeft[1], std::vector<double>(n, 0.5));     // fromDry
    EXPECT_EQ(inputLeft[2], std::vector<double>(n, 0.25));    // off
    EXPECT_EQ(inputRight[3], std::vector<double>(n, 0.125));  // halfMix
    for (const auto& dsp : all) {
      EXPECT_TRUE(dsp->dryLeft.empty() && dsp->dryRight.empty());
      EXPECT_TRUE(dsp->wetLeft.empty() && dsp->wetRight.empty());
      EXPECT_EQ(dsp->outLeft.size(), n);
    }
    // Half of 0.25 plus the wet half of a quarter of it.
    EXPECT_EQ(engine.RenderLeft, std::vector<double>(n, 0.1875));
    EXPECT_EQ(engine.RenderRight, std::vector<double>(n, 0.09375));
  }
  // Four devices in a row borrow one wet pair at a time.
  EXPECT_LE(engine.Chain.Buffers.Held(), 2u);
}

TEST_F(ChainWalkTest, WithSoloActiveOnlySoloedDevicesAreMixed) {
  auto parent = Make<ConstantSourceDsp>(0.5, 0.5);        // not soloed
  auto soloChild = Make<ConstantSourceDsp>(0.25, 0.25);   // soloed below it
  auto soloTop = Make<ConstantSourceDsp>(0.125, 0.125);   // soloed at the top
  auto plain = Make<ConstantSourceDsp>(0.0625, 0.0625);   // neither
  soloChild->deviceIsSolo = true;
  soloTop->deviceIsSolo = true;
  Feed(*Feed(Root(), Item(parent)), Item(soloChild));
  Feed(Root(), Item(soloTop));
  Feed(Root(), Item(plain));
  SoloActive(true);
  Render();
  // The soloed child is mixed into its parent's output, which the parent
  // (not soloed) then drops; only the soloed top device reaches the sum.
  EXPECT_DOUBLE_EQ(Left(), 0.125);

  SoloActive(false);  // without solo the flags of soloed devices do not matter
  Render();
  EXPECT_DOUBLE_EQ(Left(), 0.5 + 0.25 + 0.125 + 0.0625);
}

class BranchTest : public ChainWalkTest {
 protected:
  // Source 1.0, then a splitter keeping 0.5 / 0.3 / 0.2 in its three bands;
  // band 0 doubles its share, band 1 passes it, band 2 mutes it.
  void SetUp() override {
    source = Make<ConstantSourceDsp>(1.0, 1.0);
    split = Make<BandSplitDsp>(std::vector<double>{0.5, 0.3, 0.2});
    Feed(Root(), Item(source));
    splitItem = Feed(Root(), Item(split, "split"));
    const double bandGains[] = {2.0, 1.0, 0.0};
    for (double gain : bandGains) {
      auto root = ProcItem::BranchRoot();
      band.push_back(Make<GainEffectDsp>(gain));
      Feed(*root, Item(band.back()));
      splitItem->Branches.push_back(root);
    }
  }
  std::shared_ptr<ConstantSourceDsp> source;
  std::shared_ptr<BandSplitDsp> split;
  std::shared_ptr<ProcItem> splitItem;
  std::vector<std::shared_ptr<GainEffectDsp>> band;
};

TEST_F(BranchTest, ThreeBranchesAreRenderedInTurnAndSummed) {
  Render();
  EXPECT_EQ(split->branchesSeen, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(split->branchIndex, -1);
  EXPECT_NEAR(Left(), 0.5 * 2.0 + 0.3, 1e-12);
  EXPECT_NEAR(Right(kSignal + kTail - 1), 1.3, 1e-12);
}

TEST_F(BranchTest, TheBandSoloMaskSumsOnlyMarkedBandsOfASoloedDevice) {
  struct Case {
    const char* name;
    bool splitSolo;
    std::vector<int> soloBands;
    double expected;
  };
  const Case cases[] = {
      {"soloed splitter, band 1 soloed", true, {1}, 0.3},
      {"soloed splitter, bands 0 and 1 soloed", true, {0, 1}, 1.3},
      {"soloed splitter, no band soloed: all bands, band devices inactive", true, {}, 0.5 + 0.3 + 0.2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    source->deviceIsSolo = true;
    split->deviceIsSolo = c.splitSolo;
    for (auto& b : band) b->deviceIsSolo = false;
    for (int i : c.soloBands) band[static_cast<size_t>(i)]->deviceIsSolo = true;
    SoloActive(true);
    Render();
    EXPECT_NEAR(Left(), c.expected, 1e-12);
  }
}

TEST_F(ChainWalkTest, ALaneInCurveModeIsEvaluatedFromItsCopiedPointsBeforeTheDeviceRuns) {
  auto source = Make<ConstantSourceDsp>(0.5, 0.5);
  auto& pan = source->laneStates[1];
  pan->useValue = false;
  pan->points = {std::make_shared<VELMOR::BezierSplinePoint>(0.0, 0.0, 0.5, 0.5, true, false, false),
                 std::make_shared<VELMOR::BezierSplinePoint>(1.0, 0.0, 0.5, 0.5, true, false, false)};
  auto& width = source->laneStates[2];
  width->staticOnly = true;  // never evaluated, even out of constant mode
  width->useValue = false;
  width->value = 100.0;
  Feed(Root(), Item(source));
  Render();
  EXPECT_EQ(pan->table, std::vector<double>(kSignal, 0.0));  // one height per sample of the signal
  EXPECT_TRUE(width->table.empty());
  EXPECT_DOUBLE_EQ(Left(kSignal + kTail - 1), 0.5);
  EXPECT_EQ(Right(kSignal + kTail - 1), 0.0);  // hard left, held through the tail
}

TEST_F(ChainWalkTest, PeakIndicesNameTheFirstLoudestSample) {
  auto dsp = Make<ConstantSourceDsp>(0.0, 0.0);
  dsp->render = [d = dsp.get()] {
    d->wetLeft[3] = 0.5;
    d->wetLeft[7] = -0.9;
    d->wetLeft[9] = 0.9;
    d->wetRight[2] = 0.25;
  };
  Feed(Root(), Item(dsp));
  Render();
  EXPECT_EQ(engine.PeakIndexLeft, 7);
  EXPECT_EQ(engine.PeakIndexRight, 2);
}

TEST_F(ChainWalkTest, AnAbortStopsTheWalkAtTheAbortingDevice) {
  auto first = Make<ConstantSourceDsp>(0.5, 0.5);
  auto second = Make<ConstantSourceDsp>(0.25, 0.25);
  bool stop = false;
  first->abortCheck = [&] { return stop; };
  first->render = [&] { stop = true; };
  second->abortCheck = [&] { return stop; };
  Feed(Root(), Item(first));
  Feed(Root(), Item(second));
  EXPECT_FALSE(engine.Chain.ProcessChain());
  EXPECT_EQ(second->renders, 0);
}

TEST_F(ChainWalkTest, AnAbortedWalkGivesTheSignalBackAndTheNextRenderIsWhole) {
  // A source, then an effect below it that aborts in its render: the
  // signal it was lent goes back, no device keeps a lent buffer, and a
  // render without the abort gives the whole result.
  auto source = Make<ConstantSourceDsp>(0.5, 0.25);
  auto effect = Make<GainEffectDsp>(0.5);
  bool stop = false;
  const auto inner = effect->render;
  effect->render = [&] {
    inner();
    stop = true;
  };
  for (const auto& dsp : all) dsp->abortCheck = [&] { return stop; };
  Feed(*Feed(Root(), Item(source)), Item(effect));
  Render();
  const size_t n = kSignal + kTail;
  EXPECT_EQ(engine.RenderLeft.size(), n);
  for (const auto& dsp : all) EXPECT_TRUE(dsp->dryLeft.empty() && dsp->wetLeft.empty());
  effect->render = inner;
  stop = false;
  Render();
  EXPECT_EQ(engine.RenderLeft, std::vector<double>(n, 0.25));
  EXPECT_EQ(engine.RenderRight, std::vector<double>(n, 0.125));
}

TEST_F(ChainWalkTest, AnOutputThatIsNotFiniteIsSilencedAndNamed) {
  // A source that writes one bad sample, then an effect after it, beside a
  // good source: the bad source gives silence, the rest plays on.
  struct Case {
    const char* name;
    double bad;
  };
  const Case cases[] = {{"NaN", std::nan("")}, {"infinity", HUGE_VAL}, {"minus infinity", -HUGE_VAL}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Root().Children.clear();
    auto good = Make<ConstantSourceDsp>(0.25, 0.25);
    auto bad = Make<ConstantSourceDsp>(0.5, 0.5);
    bad->render = [d = bad.get(), value = c.bad] {
      std::fill(d->wetLeft.begin(), d->wetLeft.end(), 0.5);
      std::fill(d->wetRight.begin(), d->wetRight.end(), 0.5);
      d->wetRight[5] = value;
    };
    auto after = Make<GainEffectDsp>(2.0);
    Feed(Root(), Item(good, "good"));
    Feed(*Feed(Root(), Item(bad, "bad")), Item(after, "after"));
    Render();
    EXPECT_EQ(engine.Chain.Silenced, std::vector<std::string>{"bad"});
    for (size_t i = 0; i < engine.RenderLeft.size(); ++i) {
      ASSERT_DOUBLE_EQ(engine.RenderLeft[i], 0.25) << i;
      ASSERT_DOUBLE_EQ(engine.RenderRight[i], 0.25) << i;
    }
    EXPECT_EQ(bad->outRight, std::vector<double>(kSignal + kTail, 0.0)) << "its oscillogram shows the silence";
  }
}

TEST_F(ChainWalkTest, ANotFiniteSampleIsFoundWhereverItLies) {
  // Every place of an output whose length is no multiple of the samples
  // tested at once, in either channel.
  const size_t n = kSignal + kTail + 1;
  for (size_t at = 0; at < n; ++at)
    for (const bool left : {true, false}) {
      SCOPED_TRACE(testing::Message() << (left ? "left " : "right ") << at);
      Root().Children.clear();
      auto bad = Make<ConstantSourceDsp>(0.5, 0.5);
      SetLengths(*bad, kSignal + 1, kTail);
      bad->render = [d = bad.get(), at, left] {
        std::fill(d->wetLeft.begin(), d->wetLeft.end(), 0.5);
        std::fill(d->wetRight.begin(), d->wetRight.end(), 0.5);
        (left ? d->wetLeft : d->wetRight)[at] = std::nan("");
      };
      Feed(Root(), Item(bad, "bad"));
      engine.RenderPrepared(kSignal + 1, kTail);
      ASSERT_EQ(engine.Chain.Silenced, std::vector<std::string>{"bad"});
    }
}

TEST_F(ChainWalkTest, FiniteOutputsThatSumBeyondADoubleSilenceTheResult) {
  auto first = Make<ConstantSourceDsp>(1e308, 0.0);
  auto second = Make<ConstantSourceDsp>(1e308, 0.0);
  Feed(Root(), Item(first, "first"));
  Feed(Root(), Item(second, "second"));
  Render();
  EXPECT_EQ(engine.Chain.Silenced, std::vector<std::string>{"the chain's output"});
  EXPECT_EQ(engine.RenderLeft, std::vector<double>(kSignal + kTail, 0.0));
  EXPECT_EQ(engine.RenderRight, std::vector<double>(kSignal + kTail, 0.0));
}

}  // namespace
