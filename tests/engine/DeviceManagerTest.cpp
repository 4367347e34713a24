// The device manager: rendering its table through the processor, the copy
// and comparison of device states, user interaction, solo and on/off, and
// the designer chain's owner.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <thread>
#include <memory>
#include <vector>

#include "ManagerFixture.h"

namespace {

using namespace enginetest;

// Adds nothing to ManagerFixture; the subclass gives these tests a suite name of their own. gtest
// builds a new fixture object for each test, so a test may change the manager's fields freely
// without putting them back.
class DeviceManagerTest : public ManagerFixture {};

TEST_F(DeviceManagerTest, AnEmptyTreeRendersSignalPlusTailOfSilence) {
  // Starts at a value no peak can have, so the 0.0 expected below also proves that OnPeak was
  // called.
  double peak = -1.0;
  manager.Chain.OnPeak = [&](double p) { peak = p; };
  Render();
  // Compares length and content at once: 480 samples of signal plus 2001 of tail make 2481, and
  // each must be exactly zero.
  EXPECT_EQ(Published(), std::vector<double>(480 + 2001, 0.0));
  EXPECT_EQ(peak, 0.0);
  manager.OnIdle();  // the table shows its plus row
  EXPECT_EQ(manager.Table.LaidOut.size(), 1u);
  EXPECT_EQ(manager.CountDeviceRows(), 0);
}

TEST_F(DeviceManagerTest, TheTreeRendersWithTheCommonLanesOfEachDevice) {
  // The source gives 0.5 on both sides. The effect's gain of 0.5 turns that into a wet signal of
  // 0.25.
  auto source = AddSource(manager, "src", 0.5, 0.5);
  auto effect = AddEffect(manager, "fx", 0.5);
  source->panLane->Value = -1.0;  // hard left
  effect->mixLane->Value = 0.5;
  Render();
  const auto left = Published(true);
  ASSERT_EQ(left.size(), 480u + 2001u);
  // Half dry and half wet: 0.5 * 0.5 + 0.5 * 0.25 = 0.25 + 0.125 = 0.375. Hard left leaves the
  // left channel at full level, so the pan adds no factor here.
  EXPECT_DOUBLE_EQ(left[0], 0.5 * 0.5 + 0.5 * 0.25);
  // The source is constant, so the last tail sample must carry the same level as the first signal
  // sample.
  EXPECT_DOUBLE_EQ(left.back(), 0.375);
  EXPECT_DOUBLE_EQ(source->dsp->outLeft[0], 0.5);  // the source's own output, kept for its oscillogram
  // The display buffer covers the 480 signal samples and leaves out the tail, unlike the published
  // result of 2481.
  EXPECT_EQ(source->dsp->displayBuffer.size(), 480u);
  EXPECT_DOUBLE_EQ(source->dsp->displayBuffer[0], 0.5);  // normalized to the louder channel
}

TEST_F(DeviceManagerTest, OffAndSoloFlagsAreTakenWhenTheRenderStarts) {
  auto a = AddSource(manager, "a", 0.5, 0.5);
  auto b = AddSource(manager, "b", 0.25, 0.25);
  // A plain field write takes effect with the next Render, which copies the flags at its start.
  // With b off the sum is 0.5 instead of 0.75.
  b->DeviceIsOn = false;
  Render();
  EXPECT_DOUBLE_EQ(Published()[0], 0.5);
  b->DeviceIsOn = true;
  // Goes through the manager and not the field, because this call also brings Chain.SoloActive up
  // to date. With b on again and soloed, a's 0.5 drops out and 0.25 is left.
  manager.SetDeviceSolo(b.get(), true);
  EXPECT_TRUE(manager.Chain.SoloActive);
  Render();
  EXPECT_DOUBLE_EQ(Published()[0], 0.25);
}

TEST_F(DeviceManagerTest, ASplitterRowRendersEveryBandAsABranch) {
  auto source = AddSource(manager, "src", 1.0, 1.0);
  // The three numbers are the shares of the signal that each band passes on. They add up to 1, so
  // with all band gains at 1 the input would come out unchanged.
  auto splitter = AddSplitter(manager, "mb", {0.5, 0.3, 0.2});
  std::vector<std::shared_ptr<EffectDevice>> bandDevices;
  const double gains[] = {2.0, 1.0, 0.0};
  // Each band gets one device with a different gain, so the sum tells which bands were rendered
  // and with which device.
  for (int band = 0; band < 3; ++band) {
    auto device = std::make_shared<EffectDevice>();
    device->Build(manager, "band" + std::to_string(band), ThumpkinDevice::Tool, gains[band]);
    AddToBand(manager, splitter.get(), band, device);
    bandDevices.push_back(device);
  }
  Render();
  EXPECT_EQ(splitter->processing->branchesSeen, (std::vector<int>{0, 1, 2}));
  // Band 0 gives 0.5 * 2 = 1.0, band 1 gives 0.3 * 1 and band 2 gives 0.2 * 0, together 1.3. The
  // small tolerance allows for rounding in the sum.
  EXPECT_NEAR(Published()[0], 0.5 * 2.0 + 0.3, 1e-12);
  // Devices of bands that are not shown are rendered with current state too.
  EXPECT_EQ(bandDevices[2]->dsp->signalLength, 480);

  // Band solo: the splitter soloed with the device in band 1.
  splitter->processing->branchesSeen.clear();
  // The source is soloed as well, since the band needs its input: the expected 0.3 is the source's
  // 1.0 times the share of band 1.
  source->DeviceIsSolo = true;
  splitter->DeviceIsSolo = true;
  bandDevices[1]->DeviceIsSolo = true;
  // The three flags were written directly, which leaves Chain.SoloActive as it was. Without this
  // call the render would start with the solo state of the first part of the test.
  manager.UpdateSoloActive();
  Render();
  EXPECT_NEAR(Published()[0], 0.3, 1e-12);
}

TEST_F(DeviceManagerTest, TheStatesComparisonNoticesEveryChangeThatAltersTheSound) {
  struct Case {
    const char* name;
    std::function<void(SourceDevice&)> change;
  };
  // Each entry makes one change. Those that capture this alter the chain or the sample rate and
  // ignore the device they are given, so the comparison must look beyond the device's own fields.
  const Case cases[] = {
      {"lane value", [](SourceDevice& d) { d.mixLane->Value = 3.0; }},
      {"lane mode", [](SourceDevice& d) { d.panLane->UseValue = false; }},
      {"curve point", [](SourceDevice& d) { d.panLane->Curve().Points.back()->yperc = 0.25; }},
      {"corner rounding", [](SourceDevice& d) { d.panLane->Curve().Points.front()->smooth = 0.1; }},
      {"device off", [](SourceDevice& d) { d.DeviceIsOn = false; }},
      {"device solo", [](SourceDevice& d) { d.DeviceIsSolo = true; }},
      {"solo elsewhere", [this](SourceDevice&) { manager.Chain.SoloActive = true; }},
      {"signal length", [this](SourceDevice&) { manager.Chain.SignalLength = 481; }},
      {"sample rate", [this](SourceDevice&) { rate.SetSampleRate(44100.0); }},
      {"device's own state", [](SourceDevice& d) { d.ownStateEquals = [] { return false; }; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // All cases share one manager, so everything a case may have altered is set back here: the
    // device goes with the table, and length, solo flag and rate are reset. A new chain-wide case
    // needs its reset in this block.
    manager.Table.Clear();
    manager.Chain.SignalLength = 480;
    manager.Chain.SoloActive = false;
    rate.SetSampleRate(48000.0);
    auto device = AddSource(manager, "src", 0.5, 0.5);
    manager.Chain.SaveDeviceStates();
    // The states must be equal right after the copy. Otherwise the inequality below could come
    // from something other than the case's change.
    EXPECT_TRUE(manager.Chain.DevicesStatesAreEqual());
    c.change(*device);
    EXPECT_FALSE(manager.Chain.DevicesStatesAreEqual());
  }
}

TEST_F(DeviceManagerTest, SaveDeviceStatesCopiesWhatTheWorkerReads) {
  // The values set next differ from those of a fresh device, so finding them in the processing
  // part shows that they were copied by SaveDeviceStates.
  auto device = AddEffect(manager, "fx", 1.0);
  device->gainLane->Value = 6.0;
  device->panLane->UseValue = false;
  device->DeviceIsSolo = true;
  manager.Chain.SoloActive = true;
  manager.Chain.SaveDeviceStates();
  const VELMOR::DeviceDSP& dsp = *device->dsp;
  EXPECT_EQ(dsp.signalLength, 480);
  EXPECT_EQ(dsp.tailLength, 2001);
  EXPECT_FALSE(dsp.isDesignerChain);
  EXPECT_EQ(dsp.sampleRate, 48000.0);
  EXPECT_TRUE(dsp.deviceIsSolo);
  EXPECT_TRUE(dsp.soloActive);
  // Lane states are reached by index: the gain lane's 6.0 is expected at 1 and the pan lane's
  // switched-off value mode at 2. A change in the order of the common lanes shifts these numbers.
  EXPECT_EQ(dsp.laneStates[1]->value, 6.0);
  EXPECT_FALSE(dsp.laneStates[2]->useValue);
  // The points are a private copy: editing the curve does not reach them.
  ASSERT_FALSE(dsp.laneStates[2]->points.empty());
  EXPECT_NE(dsp.laneStates[2]->points.front().get(), device->panLane->Curve().Points.front().get());
  // Checked with an assert because the next line calls it. Outside a running render it must report
  // that there is nothing to abort.
  ASSERT_TRUE(dsp.abortCheck);
  EXPECT_FALSE(dsp.abortCheck());
}

TEST_F(DeviceManagerTest, UserInteractionIsReportedOneDeviceAtATime) {
  auto a = AddEffect(manager, "a", 1.0);
  auto b = AddEffect(manager, "b", 1.0);
  auto c = AddEffect(manager, "c", 1.0);
  RowOfLane(*a, a->gainLane).variable.Changer.OnChange();  // a value edit
  RowOfLane(*b, b->panLane).Switched = true;               // a click on a mode switch
  c->interacted = true;                      // a device editor
  // Clears the flags after the three interactions, so that a flag found set below was set by
  // GetUserInteracted and is not left over from building the device.
  for (ThumpkinDevice* d : std::vector<ThumpkinDevice*>{a.get(), b.get(), c.get()}) d->needsUpdate = false;
  // One call takes the first device with a mark, here a, consumes the mark, asks for that device's
  // update and returns. The mark on b stays for the next call, as its clear needsUpdate shows.
  EXPECT_TRUE(manager.GetUserInteracted());
  EXPECT_TRUE(a->needsUpdate);
  EXPECT_FALSE(b->needsUpdate);
  EXPECT_TRUE(manager.GetUserInteracted());
  EXPECT_TRUE(b->needsUpdate);
  EXPECT_FALSE(RowOfLane(*b, b->panLane).Switched);
  EXPECT_TRUE(manager.GetUserInteracted());
  EXPECT_TRUE(c->needsUpdate);
  EXPECT_FALSE(c->interacted);
  // Three marks were used up by three calls, so the fourth finds nothing. A caller that wants all
  // of them has to call until it gets false.
  EXPECT_FALSE(manager.GetUserInteracted());
  // A mark of the manager itself that belongs to no device. It is also reported once and cleared
  // by the call that reports it.
  manager.InteractionPending = true;
  EXPECT_TRUE(manager.GetUserInteracted());
  EXPECT_FALSE(manager.InteractionPending);
}

TEST_F(DeviceManagerTest, ANeedsUpdateFlagBecomesOneRenderRequestOnTheNextIdleStep) {
  auto a = AddSource(manager, "a", 0, 0);
  auto b = AddSource(manager, "b", 0, 0);
  manager.OnIdle();  // fresh devices need an update
  EXPECT_TRUE(manager.Chain.processor.RenderRequested);
  EXPECT_EQ(manager.Chain.processor.EditGeneration, 2u);
  EXPECT_FALSE(a->needsUpdate);
  // Process is not called in this test, so the request is lowered by hand. The next idle step then
  // shows that devices without a flag raise no new one.
  manager.Chain.processor.RenderRequested = false;
  manager.OnIdle();
  EXPECT_FALSE(manager.Chain.processor.RenderRequested);
  b->requestUpdate();
  manager.OnIdle();
  EXPECT_TRUE(manager.Chain.processor.RenderRequested);
  EXPECT_FALSE(b->needsUpdate);
}

TEST_F(DeviceManagerTest, SoloingADeviceSolosItsWholeSubtree) {
  auto top = AddSource(manager, "top", 0, 0);
  // The tree is top(child(grandchild) second) beside other, so it covers a direct child, a deeper
  // one and a sibling after a nested branch.
  auto child = AddEffect(manager, "child", 1.0, top.get());
  auto grandchild = AddEffect(manager, "grandchild", 1.0, child.get());
  auto second = AddEffect(manager, "second", 1.0, top.get());
  auto other = AddSource(manager, "other", 0, 0);
  manager.SetDeviceSolo(top.get(), true);
  const std::vector<ThumpkinDevice*> subtree{top.get(), child.get(), grandchild.get(), second.get()};
  for (ThumpkinDevice* d : subtree) EXPECT_TRUE(d->DeviceIsSolo) << d->Name();
  EXPECT_FALSE(other->DeviceIsSolo);
  EXPECT_TRUE(manager.Chain.SoloActive);
  // Taking the solo away reaches the whole subtree too. As no other device is soloed, the
  // chain-wide flag must fall with it.
  manager.SetDeviceSolo(top.get(), false);
  EXPECT_FALSE(grandchild->DeviceIsSolo);
  EXPECT_FALSE(manager.Chain.SoloActive);

  // Written past SetDeviceSolo, so SoloActive has to be refreshed by hand before the reset has
  // anything to clear at chain level.
  other->DeviceIsSolo = true;
  manager.UpdateSoloActive();
  manager.ResetAllSoloStates();
  EXPECT_FALSE(other->DeviceIsSolo);
  EXPECT_FALSE(manager.Chain.SoloActive);
}

TEST_F(DeviceManagerTest, ADeviceAddedBelowASoloedParentBecomesSoloed) {
  auto soloed = AddSource(manager, "soloed", 0, 0);
  auto plain = AddSource(manager, "plain", 0, 0);
  manager.SetDeviceSolo(soloed.get(), true);
  // Added after the parent was soloed, so the earlier walk over the subtree could not reach it.
  // The call on the next line makes up for that.
  auto below = AddEffect(manager, "below", 1.0, soloed.get());
  manager.UpdateSoloAndOnOffStateforMovedOrAddedDevice(below.get());
  EXPECT_TRUE(below->DeviceIsSolo);
  auto elsewhere = AddEffect(manager, "elsewhere", 1.0, plain.get());
  // Switched off below a parent that was left on, so that the call would be caught if it copied
  // the parent's on/off state along with the solo state.
  elsewhere->DeviceIsOn = false;
  manager.UpdateSoloAndOnOffStateforMovedOrAddedDevice(elsewhere.get());
  EXPECT_FALSE(elsewhere->DeviceIsSolo);
  EXPECT_FALSE(elsewhere->DeviceIsOn);  // on/off is not touched
}

TEST_F(DeviceManagerTest, SetAllDevicesOnOffSwitchesEveryDeviceOffWithoutAnEditor) {
  auto a = AddSource(manager, "a", 0, 0);
  auto b = AddEffect(manager, "b", 1.0, a.get());
  // A precondition of the test: with no editor open there are no graphics, and the switch has to
  // work on the devices alone.
  ASSERT_EQ(hub.Graphics(), nullptr);
  // Lowered first, so the request seen at the end can come only from SetAllDevicesOnOff.
  manager.Chain.processor.RenderRequested = false;
  manager.SetAllDevicesOnOff();
  EXPECT_FALSE(a->DeviceIsOn);
  EXPECT_FALSE(b->DeviceIsOn);
  EXPECT_TRUE(manager.Chain.processor.RenderRequested);
}

TEST_F(DeviceManagerTest, TypeGettersAndTheSamplerTest) {
  auto osc = AddSource(manager, "osc", 0, 0);
  auto tool = AddEffect(manager, "tool", 1.0);
  auto sampler = std::make_shared<EffectDevice>();
  // Built with the manager but not yet put in its tree, which separates being a sampler from being
  // a sampler in this chain.
  sampler->Build(manager, "smp", ThumpkinDevice::Sampler, 1.0);
  EXPECT_FALSE(manager.IsSamplerInChain(sampler.get()));  // not in the tree yet
  AddToTree(manager, sampler);
  // The enum value picks the devices and the template argument sets the pointer type of the list.
  // Here oscillators are built as SourceDevice and tools as EffectDevice, so each call names the
  // matching class.
  EXPECT_EQ(manager.GetDevicesOfType<SourceDevice>(ThumpkinDevice::Oscillator), (std::vector<SourceDevice*>{osc.get()}));
  EXPECT_EQ(manager.GetDevicesOfType<EffectDevice>(ThumpkinDevice::Tool), (std::vector<EffectDevice*>{tool.get()}));
  EXPECT_TRUE(manager.IsSamplerInChain(sampler.get()));
  // The tool is in the tree but has another type, and a null pointer is answered with false
  // instead of being followed.
  EXPECT_FALSE(manager.IsSamplerInChain(tool.get()));
  EXPECT_FALSE(manager.IsSamplerInChain(nullptr));
  EXPECT_EQ(manager.CountDeviceRows(), 3);
}

TEST_F(DeviceManagerTest, TheDesignerOwnerIsReturnedOnlyWhileItExists) {
  // Not added to any tree, so this pointer is what keeps the device alive, and the reset below
  // ends its life.
  auto owner = std::make_shared<SourceDevice>();
  owner->Build(manager, "osc", ThumpkinDevice::Oscillator, 0.0, 0.0);
  DeviceManager designer;
  designer.Construct(nullptr, nullptr, &hub, VELMOR::PlaneStyle(), true);
  EXPECT_EQ(designer.GetFlatPosFromDevice(), nullptr);
  // The chain does not share ownership: after the reset the getter gives null, so callers have to
  // test its result each time.
  designer.Chain.Owner = owner;
  EXPECT_EQ(designer.GetFlatPosFromDevice(), owner.get());
  owner.reset();
  EXPECT_EQ(designer.GetFlatPosFromDevice(), nullptr);
}

// Tests of two linked chains: the fixture's manager is the main chain, and each test builds a
// local designer chain and ties the two together with HoldBackBehind.
class ChainPairTest : public ManagerFixture {};

TEST_F(ChainPairTest, StoppingTheMainChainStopsTheDesignerChainFirst) {
  DeviceManager designer;
  designer.Construct(nullptr, nullptr, &hub, VELMOR::PlaneStyle(), true);
  // Links the two processors by pointer. The link is what lets the main chain's stop reach the
  // designer's worker below.
  manager.HoldBackBehind(designer);
  EXPECT_EQ(manager.Chain.processor.HeldBackBy, &designer.Chain.processor);
  designer.Chain.processor.WorkerRunning = true;  // as if a designer render ran without a task
  manager.TerminateProcessThread();
  EXPECT_FALSE(designer.Chain.processor.WorkerRunning);
}

// A source that renders the designer chain's prepared tree on the render
// worker and plays its sample 100.
class DesignerReaderDsp : public VELMOR::DeviceDSP {
 public:
  explicit DesignerReaderDsp(VELMOR::RenderProcessor* designer) {
    isEffect = false;
    AddCommonLanes(*this);
    // The lambda keeps this and the raw processor pointer, so both this object and the designer
    // chain must outlive every render that may call it.
    render = [this, designer] {
      // Renders the copy prepared before the worker started, and runs on the calling thread. The
      // wave can therefore be read right on the next line, without waiting for a result.
      rendered = designer->RenderPreparedNow();
      const auto& wave = designer->Engine.RenderLeft;
      // The -1.0 marks a wave too short to have a sample 100. The test asks for a value above
      // zero, so this case cannot pass for a real sample.
      seen = wave.size() > 100 ? wave[100] : -1.0;
      std::fill(wetLeft.begin(), wetLeft.end(), seen);
      std::fill(wetRight.begin(), wetRight.end(), seen);
    };
  }
  bool rendered = false;
  double seen = 0.0;
};

TEST_F(ChainPairTest, TheDesignerTreeIsCopiedOnTheUiThreadForARenderOnTheMainWorker) {
  DeviceManager designer;
  designer.Construct(nullptr, nullptr, &hub, VELMOR::PlaneStyle(), true);
  // Gives the designer wave enough samples for the reader's index 100.
  designer.Chain.SignalLength = 480;
  manager.HoldBackBehind(designer);
  auto wave = AddSource(designer, "wave", 0.25, 0.25);
  std::vector<std::thread::id> syncs;
  // Notes the thread of each state copy. They must all be the test's own thread, which acts as the
  // UI thread here, although the tree itself is rendered on the worker.
  wave->onSync = [&syncs] { syncs.push_back(std::this_thread::get_id()); };
  auto reader = std::make_shared<TestDevice<DesignerReaderDsp>>();
  reader->Build(manager, "reader", ThumpkinDevice::Oscillator, &designer.Chain.processor);
  AddToTree(manager, reader);

  Render();
  // Needed before the loop, which would pass without checking anything if no copy had been made.
  ASSERT_FALSE(syncs.empty());
  for (const std::thread::id id : syncs) EXPECT_EQ(id, std::this_thread::get_id());
  EXPECT_TRUE(reader->processing->rendered);
  EXPECT_GT(reader->processing->seen, 0.0);
  // Exact equality is right here, as the reader took its value from this same buffer.
  EXPECT_EQ(reader->processing->seen, designer.Chain.processor.Engine.RenderLeft[100]);
  EXPECT_FALSE(designer.Chain.processor.ResultReady());  // nothing of it is published

  // While the main chain's worker may render its tree, the designer chain
  // starts no worker of its own; its request waits.
  manager.Chain.processor.WorkerRunning = true;
  designer.Chain.processor.RequestRender();
  designer.Chain.processor.Process();
  EXPECT_FALSE(designer.Chain.processor.WorkerRunning);
  EXPECT_TRUE(designer.Chain.processor.RenderRequested);
  // The flag was raised by hand with no worker behind it, so it is lowered by hand before the
  // fixture is taken down.
  manager.Chain.processor.WorkerRunning = false;
}

TEST_F(ChainPairTest, AMainRenderPublishedAtOnceAsksAgainForTheDesignerRenderItStopped) {
  DeviceManager designer;
  designer.Construct(nullptr, nullptr, &hub, VELMOR::PlaneStyle(), true);
  designer.Chain.SignalLength = 480;
  manager.HoldBackBehind(designer);
  auto gate = std::make_shared<TestDevice<GateSourceDsp>>();
  gate->Build(designer, "gate", ThumpkinDevice::Oscillator, 0.1);
  AddToTree(designer, gate);
  AddSource(manager, "src", 0.25, 0.25);
  // Makes the designer render wait inside the gate, so that it is certainly still running when the
  // main chain starts its own.
  gate->processing->hold = true;
  designer.Chain.processor.RequestRender();
  designer.Chain.processor.Process();
  // Waits with an empty step, so the designer's Process is not called meanwhile. One entry means
  // the worker has reached the gate and is held there.
  ASSERT_TRUE(TickUntil([] {}, [&] { return gate->processing->entered.load() == 1; }));

  // The copy of the designer tree stops the designer's worker (the gate
  // gives up): its render is asked for again, not lost.
  ASSERT_TRUE(manager.Chain.processor.PublishNow());
  // The main source's 0.25 alone: the designer's gate of 0.1 belongs to another tree and must not
  // leak into this result.
  EXPECT_DOUBLE_EQ(Published()[100], 0.25);
  EXPECT_FALSE(designer.Chain.processor.WorkerRunning);
  EXPECT_TRUE(designer.Chain.processor.RenderRequested);
  // Has to come before the next Process, or the repeated render would be held at the gate again
  // and no result would become ready.
  gate->processing->hold = false;
  ASSERT_TRUE(TickUntil([&] { designer.Chain.processor.Process(); }, [&] { return designer.Chain.processor.ResultReady(); }));
}

TEST_F(DeviceManagerTest, SelectingADeviceDuringARenderShowsOnlyThePublishedResult) {
  manager.Links.AdvancedOscillograms = [] { return true; };
  auto source = AddSource(manager, "src", 0.25, 0.25);
  auto gate = std::make_shared<TestDevice<GateSourceDsp>>();
  gate->Build(manager, "gate", ThumpkinDevice::Oscillator, 0.1);
  AddToTree(manager, gate);
  Render();
  ASSERT_GT(source->dsp->displayBuffer.size(), 100u);
  const double published = source->dsp->displayBuffer[100];
  EXPECT_DOUBLE_EQ(published, 0.25);

  // The next render holds at the gate with the source's new output already
  // in its processing part.
  source->mixLane->Value = 20.0 * std::log10(2.0);  // +6 dB
  gate->processing->hold = true;
  // The first Render already passed through the gate, so the wait below compares with this count
  // and not with a fixed number.
  const int entered = gate->processing->entered.load();
  manager.Chain.processor.RequestRender();
  manager.Chain.processor.Process();
  ASSERT_TRUE(manager.Chain.processor.WorkerRunning);
  ASSERT_TRUE(TickUntil([] {}, [&] { return gate->processing->entered.load() > entered; }));
  for (int i = 0; i < 20; ++i) {
    // Alternates between the two devices so that each step is a real change of selection. The cast
    // gives both branches of the conditional one pointer type.
    manager.SelectDevice(i % 2 == 0 ? static_cast<ThumpkinDevice*>(source.get()) : gate.get(), false);
    EXPECT_EQ(source->dsp->displayBuffer[100], published);
  }
  gate->processing->hold = false;
  // Here Process does run in each step, as it has to take over the finished render. Only then may
  // the new output reach the display buffer.
  ASSERT_TRUE(TickUntil([this] { manager.Chain.processor.Process(); }, [this] { return !manager.Chain.processor.WorkerRunning; }));
  EXPECT_NEAR(source->dsp->displayBuffer[100], 0.5, 1e-6);
}

}  // namespace
