// The oscillator's wave-table link: a wave designed in the designer chain
// becomes a "WaveTableWave" sample the wave points at, the designer's
// synchronous render returns the cycle, and a project whose wave sample is
// missing reloads with the same wave.
#include "frames/OscillatorWaveTableLink.h"

#include <gtest/gtest.h>

#include "ModelsFixture.h"
#include "devices/models/DistortionDevice.h"
#include "devices/models/SamplerDevice.h"
#include "devices/models/WaveSelectorDevice.h"
#include "frames/DistortionFrame.h"
#include "frames/OscillatorFrame.h"
#include "tests/engine/StubInstance.h"
#include "tests/support/DeviceFrames.h"
#include "wavetables/WaveTableSwitch.h"

namespace modelstest {
namespace {

using VELMOR::DeviceManager;
using VELMOR::OscillatorDevice;
using VELMOR::OscillatorFrame;
using VELMOR::OscillatorWaveTableLink;
using VELMOR::SampleLibrary;
using VELMOR::WaveSelectorDevice;
using VELMOR::WaveTable;

// A main chain held back behind its designer chain, with the real creators,
// a wave-table switch over both and a sample library, as the main object
// has them.
struct LinkedChains {
  explicit LinkedChains(VELMOR::Hub& hub) {
    host.library = &library;
    host.tableSwitch = &tableSwitch;
    designer.Construct(&host, &host, &hub, VELMOR::PlaneStyle(), true, VELMOR::ThumpkinDeviceKinds(),
                       VELMOR::ThumpkinDeviceFrames());
    main.Construct(&host, &host, &hub, VELMOR::PlaneStyle(), false, VELMOR::ThumpkinDeviceKinds(),
                   VELMOR::ThumpkinDeviceFrames());
    main.Chain.SignalLength = 4800;
    main.HoldBackBehind(designer);
    VELMOR::WaveTableSwitch::MainLinks links;
    links.MainChain = &main;
    links.DesignerChain = &designer;
    tableSwitch.Construct(&hub, std::move(links));
    designer.Chain.OnRenderSettled = [this] { ++settled; };
  }
  // Requests a designer render and ticks until it was published.
  void RenderDesigner() {
    const int before = settled;
    designer.Chain.processor.RequestRender();
    ASSERT_TRUE(enginetest::TickUntil([this] { designer.Chain.processor.Process(); }, [&] { return settled > before; }));
  }

  enginetest::StubInstance host;
  DeviceManager designer;
  DeviceManager main;
  VELMOR::WaveTableSwitch tableSwitch;
  SampleLibrary library;
  int settled = 0;
};

class WaveTableLinkTest : public ::testing::Test {
 protected:
  WaveTableLinkTest() {
    hub.Processor = &rate;
  }
  using SamplerDevice = VELMOR::SamplerDevice;

  OscillatorWaveTableLink& LinkOf(OscillatorDevice* osc) {
    return static_cast<OscillatorFrame*>(VELMOR::test::FrameOrNull(osc))->link;
  }
  OscillatorDevice* AddOscillator(LinkedChains& chains) {
    return chains.main.AddDeviceOfType(ThumpkinDevice::Oscillator, -1, nullptr, false)->As<OscillatorDevice>();
  }
  // Opens a new custom wave of the oscillator's table in the designer chain,
  // as the table's editor does, and binds the chain back (the switch's step).
  VELMOR::WaveTableWave* OpenNewWave(OscillatorDevice* osc) {
    WaveTable& table = LinkOf(osc).Window().Table;
    VELMOR::WaveTableWave* wave = table.CreateWave(0.25, VELMOR::kWaveCustom, VELMOR::kDefaultNoiseSeed);
    table.Callbacks.EditWave(&table, wave);
    osc->InitWaveTableCallbacks();
    return wave;
  }

  enginetest::RateSource rate;
  VELMOR::Hub hub;
};

TEST_F(WaveTableLinkTest, AFinishedDesignerRenderStoresTheCycleAndPointsTheWaveAtIt) {
  LinkedChains chains(hub);
  OscillatorDevice* osc = AddOscillator(chains);
  OscillatorWaveTableLink& link = LinkOf(osc);
  EXPECT_EQ(osc->tableLink, &link);
  EXPECT_EQ(link.Window().Table.Waves.size(), 3u) << "the default table";

  VELMOR::WaveTableWave* wave = OpenNewWave(osc);
  EXPECT_EQ(chains.tableSwitch.EditedWavePtr(), wave);
  EXPECT_EQ(chains.tableSwitch.EditedDevice(), osc);
  ASSERT_EQ(chains.designer.GetAllDevices().size(), 2u) << "the default designer chain";
  EXPECT_EQ(wave->WaveDesignerStorage.rfind("<OSCWaveDesigner><TH-WD>", 0), 0u) << "its text stored before the render";

  chains.RenderDesigner();
  auto* selector = link.LastSelector();
  ASSERT_NE(selector, nullptr);
  ASSERT_EQ(selector->grabbedCycle.size(), 2048u);
  ASSERT_NE(wave->SourceSample, nullptr);
  EXPECT_EQ(wave->SourceSample->FileName, "WaveTableWave");
  EXPECT_EQ(wave->SourceSample->SampleRate, 48000.0);
  ASSERT_EQ(wave->SourceSample->Channels.size(), 1u);
  EXPECT_EQ(wave->SourceSample->Channels[0], selector->grabbedCycle);
  EXPECT_EQ(wave->SourceSampleId, wave->SourceSample->UniqueID);
  EXPECT_EQ(chains.library.FindSample(wave->SourceSampleId), wave->SourceSample);
  EXPECT_TRUE(osc->needsUpdate) << "the main chain renders the new wave";

  // The oscillator's render copy holds the designed cycle at the wave's position.
  osc->processing->SyncBaseState(osc);
  const auto& entries = osc->processing->waveTable.Entries;
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[1].Pos, 0.25);
  ASSERT_EQ(entries[1].Data.size(), 1u);
  for (size_t k = 0; k < 2048; k += 64) EXPECT_NEAR(entries[1].Data[0][k], selector->grabbedCycle[k], 1e-12) << k;
  EXPECT_TRUE(osc->processing->BaseStateEquals(osc));
  link.Window().Table.CreateWave(0.75, VELMOR::kWaveSaw, VELMOR::kDefaultNoiseSeed);
  EXPECT_FALSE(osc->processing->BaseStateEquals(osc)) << "a changed table renders again";
}

// A device that keeps its table's model half: the link edits that table and
// gives the model back its view and its table's callbacks (into the link)
// cleared when it goes before the device.
TEST_F(WaveTableLinkTest, ALinkOverTheDevicesModelHalfLeavesItTheViewAndNoCallbacks) {
  LinkedChains chains(hub);
  auto osc = std::make_shared<OscillatorDevice>();
  osc->Construct(&chains.host, &chains.main.Chain);
  osc->KeepTableModel();
  VELMOR::WaveTableModel& model = *osc->tableModel;
  {
    OscillatorWaveTableLink link(*osc, chains.main);
    EXPECT_EQ(&link.table, &model.table);
    EXPECT_EQ(osc->tableLink, &link);
    link.scene.rotX = 60.0;
    EXPECT_EQ(model.table.Callbacks.GetDesignerChain().rfind("<OSCWaveDesigner>", 0), 0u) << "into the link";
  }
  EXPECT_EQ(osc->tableLink, nullptr);
  EXPECT_EQ(model.view.rotX, 60.0);
  EXPECT_EQ(model.table.Callbacks.GetDesignerChain(), "") << "no call into the gone link";
}

// A model half that designs in its chain's designer chain: a link on screen
// replaces its callbacks while it lives and hands them back when it goes;
// the model's own render the designer chain as the link does.
TEST_F(WaveTableLinkTest, ALinkHandsTheModelsDesignerCallbacksBack) {
  LinkedChains chains(hub);
  auto osc = std::make_shared<OscillatorDevice>();
  osc->Construct(&chains.host, &chains.main.Chain);
  osc->KeepTableModel();
  VELMOR::WaveTableModel& model = *osc->tableModel;
  model.DesignInChain(*osc);
  EXPECT_EQ(chains.designer.Chain.SignalLength, 4096);
  chains.designer.AddDeviceOfType(ThumpkinDevice::WaveDesigner, -1, nullptr, false);
  chains.designer.AddDeviceOfType(ThumpkinDevice::WaveSelector, -1, nullptr, false);
  std::vector<double> linked;
  {
    OscillatorWaveTableLink link(*osc, chains.main);
    EXPECT_EQ(model.table.Callbacks.GetDesignerChain().rfind("<OSCWaveDesigner>", 0), 0u) << "into the link";
    linked = link.RenderWaveDesigner();
  }
  ASSERT_EQ(linked.size(), 2048u);
  EXPECT_EQ(model.table.Callbacks.GetDesignerChain(), "") << "no call into the gone link";
  EXPECT_EQ(model.table.Callbacks.GetDesignerOutput(), linked) << "the model's own render";
}

TEST_F(WaveTableLinkTest, TheDesignersRenderReturnsTheLastSwitchedOnSelectorsCycle) {
  LinkedChains chains(hub);
  OscillatorDevice* osc = AddOscillator(chains);
  OscillatorWaveTableLink& link = LinkOf(osc);
  OpenNewWave(osc);
  auto* second = chains.designer.AddDeviceOfType(ThumpkinDevice::WaveSelector, -1, nullptr, false)->As<WaveSelectorDevice>();
  second->grab.WaveStart = 0.3;
  second->grab.WaveEnd = 0.6;
  second->grab.CutAtZeroCrossing = false;
  auto* first = chains.designer.GetAllDevices()[1]->As<WaveSelectorDevice>();

  const std::vector<double> both = link.RenderWaveDesigner();
  ASSERT_EQ(both.size(), 2048u);
  EXPECT_EQ(both, second->grabbedCycle);
  second->DeviceIsOn = false;
  const std::vector<double> firstOnly = link.RenderWaveDesigner();
  EXPECT_EQ(firstOnly, first->grabbedCycle);
  EXPECT_NE(firstOnly, both);
  first->DeviceIsOn = false;
  EXPECT_TRUE(link.RenderWaveDesigner().empty()) << "no switched-on selector";
}

TEST_F(WaveTableLinkTest, AProjectWhoseWaveSampleIsMissingReloadsWithTheSameWave) {
  LinkedChains saved(hub);
  OscillatorDevice* osc = AddOscillator(saved);
  VELMOR::WaveTableWave* wave = OpenNewWave(osc);
  // A switched-off selector before the one that makes the wave, cutting
  // another range: it must not decide the wave on reload either.
  auto* off = saved.designer.AddDeviceOfType(ThumpkinDevice::WaveSelector, 1, nullptr, false)->As<WaveSelectorDevice>();
  off->grab.WaveStart = 0.3;
  off->grab.WaveEnd = 0.6;
  off->grab.CutAtZeroCrossing = false;
  off->DeviceIsOn = false;
  saved.RenderDesigner();
  ASSERT_NE(wave->SourceSample, nullptr);
  const std::vector<double> designed = wave->SourceSample->Channels[0];
  const std::string project = saved.main.DevicesToString();

  LinkedChains reloaded(hub);  // its library does not hold the wave's sample
  ASSERT_TRUE(reloaded.main.StringToDevices(project, VELMOR::StorageProcessor::Process(project).Find("TH-Devices")));
  auto* again = reloaded.main.GetAllDevices().front()->As<OscillatorDevice>();
  ASSERT_NE(again, nullptr);
  const WaveTable& table = LinkOf(again).Window().Table;
  ASSERT_EQ(table.Waves.size(), 4u);
  const VELMOR::WaveTableWave& read = *table.Waves[1];
  ASSERT_NE(read.SourceSample, nullptr) << "rendered again from its designer text";
  EXPECT_EQ(read.SourceSample->Channels[0], designed);
  EXPECT_EQ(read.WaveDesignerStorage, wave->WaveDesignerStorage);
  EXPECT_EQ(reloaded.main.DevicesToString(), project);
}

}  // namespace
}  // namespace modelstest

namespace modelstest {
namespace {

TEST_F(WaveTableLinkTest, ADistortionsWaveIsDesignedInTheDistortionsDefaultChain) {
  LinkedChains chains(hub);
  auto* distortion =
      chains.main.AddDeviceOfType(ThumpkinDevice::Distortion, -1, nullptr, false)->As<VELMOR::DistortionDevice>();
  ASSERT_NE(distortion, nullptr);
  auto& frame = *static_cast<VELMOR::DistortionFrame*>(VELMOR::test::FrameOrNull(distortion));
  EXPECT_EQ(distortion->tableLink, &frame.link);
  WaveTable& table = frame.link.Window().Table;
  ASSERT_EQ(table.Waves.size(), 6u) << "the default table: ramp to hard clip";
  EXPECT_EQ(table.Waves.front()->WFT, VELMOR::kWaveRamp);
  EXPECT_EQ(table.Waves.back()->WFT, VELMOR::kWaveHardClip);
  // The render copy is the link's table: the identity ramp at position 0.
  distortion->processing->SyncBaseState(distortion);
  EXPECT_EQ(distortion->processing->table.Entries.size(), 6u);

  VELMOR::WaveTableWave* wave = table.CreateWave(0.5, VELMOR::kWaveCustom, VELMOR::kDefaultNoiseSeed);
  table.Callbacks.EditWave(&table, wave);
  distortion->InitWaveTableCallbacks();
  EXPECT_EQ(chains.tableSwitch.EditedDevice(), distortion);
  EXPECT_FALSE(chains.designer.GetAllDevices().empty()) << "the distortion's default designer chain";
  EXPECT_EQ(wave->WaveDesignerStorage.rfind("<OSCWaveDesigner>", 0), 0u);
  EXPECT_EQ(wave->Pos, 0.5) << "the wave keeps its position";

  // The synchronous render hands back the cycle that a finished render stores.
  const std::vector<double> cycle = table.Callbacks.GetDesignerOutput();
  ASSERT_EQ(cycle.size(), 2048u);
  chains.RenderDesigner();
  ASSERT_NE(wave->SourceSample, nullptr);
  EXPECT_EQ(wave->SourceSample->FileName, "WaveTableWave");
  EXPECT_EQ(wave->SourceSample->SampleRate, 48000.0);
  ASSERT_EQ(wave->SourceSample->Channels.size(), 1u);
  EXPECT_EQ(wave->SourceSample->Channels[0], cycle);
  EXPECT_TRUE(distortion->needsUpdate) << "the main chain renders the new wave";

  // The distortion's text carries the table and reads back into another.
  const std::string text = distortion->StateToString();
  EXPECT_EQ(text.rfind("<DISTWaveTableEditor>", 0), 0u);
  auto* other =
      chains.main.AddDeviceOfType(ThumpkinDevice::Distortion, -1, nullptr, false)->As<VELMOR::DistortionDevice>();
  const VELMOR::StorageItem root = VELMOR::StorageProcessor::Process(text);
  other->StringToState(const_cast<VELMOR::StorageItem*>(&root), text);
  EXPECT_EQ(other->StateToString(), text);
}

}  // namespace
}  // namespace modelstest
