// A device manager built over chain models that already hold a tree (the
// plug-in instance's core, running without an editor, read a state): it
// shows and saves what a manager that read the same tree itself does, and
// when it goes the models keep rendering and saving on their own.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "devices/models/DistortionDevice.h"
#include "devices/models/FilterDevice.h"
#include "devices/models/OscillatorDevice.h"
#include "devices/models/WaveTableModel.h"
#include "frames/DeviceTypes.h"
#include "frames/WaveTableDesignerLink.h"
#include "tests/engine/ManagerFixture.h"

namespace {

using namespace enginetest;
using VELMOR::ChainModel;
using VELMOR::DeviceManager;
using VELMOR::ThumpkinDevice;
using VELMOR::VarTable;
using Type = ThumpkinDevice::Type;

constexpr double kCoreRate = 44100.0;  // the core's own sample-rate hook; the managers' hub says 48000

VELMOR::DeviceKinds CoreKinds() { return VELMOR::KeepWaveTableModels(VELMOR::ThumpkinDeviceKinds()); }

void Read(ChainModel& chain, const std::string& text) {
  const VELMOR::StorageItem root = VELMOR::StorageProcessor::Process(text);
  ASSERT_TRUE(chain.StringToDevices(text, root.Find("TH-Devices")));
}

// Where two tree texts part (empty when they are equal), with a little of
// both around it: the texts are long.
std::string Difference(const std::string& a, const std::string& b) {
  if (a == b) return {};
  size_t at = 0;
  while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
  const size_t from = at > 80 ? at - 80 : 0;
  return "at " + std::to_string(at) + ":\n  " + a.substr(from, 160) + "\n  " + b.substr(from, 160);
}

VELMOR::WaveTableModel* KeptModel(ThumpkinDevice& device) {
  if (auto* osc = device.As<VELMOR::OscillatorDevice>()) return osc->tableModel.get();
  if (auto* distortion = device.As<VELMOR::DistortionDevice>()) return distortion->tableModel.get();
  return nullptr;
}

// The two chain models as the plug-in's core builds them.
struct CoreChains {
  CoreChains() {
    for (ChainModel* chain : {&main, &designer}) {
      chain->Construct(&host, chain == &designer, CoreKinds());
      chain->CurvesKeepLength = true;
      chain->SampleRate = [] { return kCoreRate; };
    }
    main.SignalLength = 4800;
    main.HoldBackBehind(designer);
  }
  ChainModel& Of(bool designerChain) { return designerChain ? designer : main; }
  // Renders the chain to its end and returns the published left channel.
  std::vector<double> Render(bool designerChain) {
    ChainModel& chain = Of(designerChain);
    int settled = 0;
    chain.OnRenderSettled = [&settled] { ++settled; };
    chain.processor.RequestRender();
    EXPECT_TRUE(TickUntil([&chain] { chain.processor.Process(); }, [&settled] { return settled > 0; }));
    chain.OnRenderSettled = [] {};
    std::vector<double> left;
    if (const int slot = chain.processor.ClaimResult(); slot >= 0) {
      left = chain.processor.LeftSlot(slot)->Samples;
      chain.processor.FinishTakeOver();
    }
    return left;
  }

  StubInstance host;
  ChainModel main;
  ChainModel designer;
};

// The editor side's two managers over the core's chains, as the main object
// sets them up.
struct EditorViews {
  EditorViews(CoreChains& core, VELMOR::Hub& hubIn)
      : hub(hubIn), host(core.host), designer(core.designer), main(core.main) {
    for (DeviceManager* manager : {&designer, &main}) {
      manager->LazyFrames = true;
      manager->DeviceParts = VELMOR::ThumpkinDeviceParts();
    }
  }
  // Built as when the instance is made: each loads its own trees after.
  void Construct() {
    designer.Construct(&host, &host, &hub, VELMOR::PlaneStyle(), true, CoreKinds(), VELMOR::ThumpkinDeviceFrames());
    main.Construct(&host, &host, &hub, VELMOR::PlaneStyle(), false, CoreKinds(), VELMOR::ThumpkinDeviceFrames());
    main.HoldBackBehind(designer);
  }
  // Built over a core that is already running.
  void Adopt() {
    designer.Adopt(&host, &hub, VELMOR::PlaneStyle(), VELMOR::ThumpkinDeviceFrames());
    main.HoldBackBehind(designer);
    main.Adopt(&host, &hub, VELMOR::PlaneStyle(), VELMOR::ThumpkinDeviceFrames());
  }
  DeviceManager& Of(bool designerChain) { return designerChain ? designer : main; }

  VELMOR::Hub& hub;
  StubInstance& host;
  DeviceManager designer;
  DeviceManager main;
};

// What a manager shows of its tree, one line per row (placeholders as "+",
// a device's band rows nested with their names, the current band marked),
// and per device its frame (lanes, hidden controls) and wave-table link.
std::vector<std::string> Shown(DeviceManager& manager) {
  std::vector<std::string> lines;
  const auto walk = [&](const auto& self, const VarTable::Rows& rows, const std::string& indent) -> void {
    for (const DeviceManager::Row& row : rows) {
      if (!row) continue;
      ThumpkinDevice* device = manager.GetDevice(row);
      if (device == nullptr) {
        lines.push_back(indent + (row->PlusRow ? "+" : "?"));
        continue;
      }
      lines.push_back(indent + std::string(device->kind->tag) + " " + device->DeviceID + " " + row->Name +
                      (row == manager.Table.Selected.lock() ? " selected" : ""));
      for (const auto& band : row->SubChains) {
        lines.push_back(indent + " band " + band->Name + (band == row->ActiveChain.lock() ? " current" : ""));
        self(self, band->Rows, indent + "  ");
      }
    }
  };
  if (const VarTable::Rows* top = manager.Table.GetVars()) walk(walk, *top, "");
  for (ThumpkinDevice* device : manager.GetAllDevices()) {
    const VELMOR::DeviceFrame& frame = manager.FrameFor(*device);
    std::string line = device->DeviceID + " lanes " + std::to_string(frame.laneRows.size()) + " controls " +
                       (frame.laneTable.Plane.Hidden ? "hidden" : "shown");
    if (const std::shared_ptr<void> part = manager.PartOf(device)) {
      const auto& link = *static_cast<VELMOR::WaveTableDesignerLink*>(part.get());
      // The link works on the device's model half and took its view.
      EXPECT_EQ(&link.model, KeptModel(*device));
      line += " link edited " + std::to_string(link.waveEdited) + " view " + link.scene.WriteViewState();
    }
    lines.push_back(line);
  }
  return lines;
}

struct Case {
  const char* name;
  bool designer;
  // Builds the tree a state holds in a chain of the case's side.
  void (*build)(ChainModel& chain);
};

void MainTree(ChainModel& chain) {
  ThumpkinDevice* osc = chain.AddDevice(Type::Oscillator, nullptr, -1, false);
  KeptModel(*osc)->view.rotX = 31.0;  // a turned 3D view, written with the table
  ThumpkinDevice* filter = chain.AddDevice(Type::Filter, nullptr, -1, false);
  ThumpkinDevice* bands = chain.AddDevice(Type::Multiband, nullptr, -1, false);
  chain.AddDevice(Type::Saturator, bands, -1, false);
  ASSERT_TRUE(chain.SetCurrentSubChain(bands, 1));
  ThumpkinDevice* distortion = chain.AddDevice(Type::Distortion, bands, -1, false);
  KeptModel(*distortion)->view.cameraZoom = 2.25;
  chain.AddDevice(Type::Pitch, nullptr, -1, false);
  chain.SelectDevice(filter, false);
}

void DesignerTree(ChainModel& chain) {
  chain.AddDevice(Type::WaveDesigner, nullptr, -1, false);
  ThumpkinDevice* bands = chain.AddDevice(Type::Multiband, nullptr, -1, false);
  ThumpkinDevice* eq = chain.AddDevice(Type::EQ, bands, -1, false);
  chain.AddDevice(Type::Filter, bands, -1, false);
  chain.AddDevice(Type::WaveSelector, nullptr, -1, false);
  chain.SelectDevice(eq, false);
}

const Case kCases[] = {
    {"main chain", false, MainTree},
    {"designer chain", true, DesignerTree},
};

class AdoptedChainTest : public ::testing::Test {
 protected:
  AdoptedChainTest() {
    hub.Processor = &rate;
    hub.Tune = &tuning;
    tuning.A4 = 432.0;  // what the frames read; the models without them keep 440
  }
  // The state's tree text of a case, as its chain writes it.
  static std::string StateText(const Case& c) {
    CoreChains seed;
    c.build(seed.Of(c.designer));
    return seed.Of(c.designer).DevicesToString();
  }

  RateSource rate;
  VELMOR::Tuning tuning;
  VELMOR::Hub hub;
};

TEST_F(AdoptedChainTest, AManagerOverALoadedModelShowsAndSavesWhatOneThatLoadedItDoes) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::string text = StateText(c);

    // The instance as it is made today: the managers read the tree.
    CoreChains loaded;
    auto loadedViews = std::make_unique<EditorViews>(loaded, hub);
    loadedViews->Construct();
    {
      const VELMOR::StorageItem root = VELMOR::StorageProcessor::Process(text);
      ASSERT_TRUE(loadedViews->Of(c.designer).StringToDevices(text, root.Find("TH-Devices")));
    }

    // A core that read the tree and rendered with no editor; the editor's
    // managers come later.
    CoreChains core;
    ChainModel& chain = core.Of(c.designer);
    Read(chain, text);
    const std::vector<double> rendered = core.Render(c.designer);
    ASSERT_FALSE(rendered.empty());
    const std::string saved = chain.DevicesToString();
    EXPECT_EQ(Difference(saved, loaded.Of(c.designer).DevicesToString()), "");
    std::vector<bool> needed;
    for (ThumpkinDevice* device : chain.GetAllDevices()) needed.push_back(device->needsUpdate);

    auto views = std::make_unique<EditorViews>(core, hub);
    views->Adopt();
    // Nothing of the model was changed, no render asked.
    EXPECT_EQ(Difference(chain.DevicesToString(), saved), "");
    EXPECT_FALSE(chain.processor.RenderRequested);
    std::vector<bool> neededAfter;
    for (ThumpkinDevice* device : chain.GetAllDevices()) neededAfter.push_back(device->needsUpdate);
    EXPECT_EQ(neededAfter, needed);
    EXPECT_EQ(chain.View, &views->Of(c.designer));
    EXPECT_EQ(chain.GetSampleRate(), 48000.0);  // the view's hook while it lives

    // The designer chain's edits reach the same wave-table link in both.
    loaded.designer.OnUserInteraction();
    core.designer.OnUserInteraction();
    const std::vector<std::string> shown = Shown(views->Of(c.designer));
    EXPECT_EQ(shown, Shown(loadedViews->Of(c.designer)));
    // Shown, the lanes' adjusters follow their frames' rule in both.
    EXPECT_EQ(Difference(views->Of(c.designer).DevicesToString(), loadedViews->Of(c.designer).DevicesToString()), "");

    // The editor side goes first: the models keep working on their own.
    std::vector<VELMOR::FilterDevice*> filters = chain.GetDevicesOfType<VELMOR::FilterDevice>(Type::Filter);
    views.reset();
    EXPECT_EQ(core.main.View, nullptr);
    EXPECT_EQ(core.designer.View, nullptr);
    EXPECT_EQ(chain.GetSampleRate(), kCoreRate);
    core.designer.OnUserInteraction();  // no link is called any more
    core.designer.OnRenderFinished();
    for (VELMOR::FilterDevice* filter : filters) EXPECT_EQ(filter->concertPitch(), 440.0);
    for (ThumpkinDevice* device : chain.GetAllDevices())
      if (device->requestUpdate) device->requestUpdate();  // as a lane's edit: no frame is called any more
    EXPECT_EQ(core.Render(c.designer), rendered);
    // As the model of the instance made today saves once its editor side went.
    loadedViews.reset();
    EXPECT_EQ(Difference(chain.DevicesToString(), loaded.Of(c.designer).DevicesToString()), "");
  }
}

}  // namespace
