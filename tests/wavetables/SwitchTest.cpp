// The wave-table switch: the edit target and its checks, the state element
// and its index rules, opening and closing the designer chain on the idle
// step, stepping through a table's custom waves, and its layout.
#include "wavetables/WaveTableSwitch.h"

#include <gtest/gtest.h>

#include "EditorRig.h"
#include "WaveFixtures.h"
#include "tests/engine/ManagerFixture.h"
#include "tests/engine/TextDevices.h"
#include "wavetables/WaveTableDevice.h"

namespace {

using namespace wavetest;
using enginetest::DeviceManager;
using enginetest::ThumpkinDevice;
using VELMOR::WaveTableSwitch;
using VELMOR::WaveTableWave;

// An oscillator or distortion as the switch sees one: a device of the main
// chain whose frame has a wave-table window, whose EditWave sets the
// switch's target.
class TableDevice : public ThumpkinDevice {
 public:
  // Sets up the device, then its window, then the callbacks. The window's name is made from
  // Name(), so ConstructDevice has to run first. The owner must be set before EditWave is first
  // called, because that callback goes through switchControl without a check.
  void Build(DeviceManager& manager, Type kind, VELMOR::SampleLibrary* library, WaveTableSwitch* owner) {
    // The counter runs on across all tests of the process, so two devices never share a name, even
    // when they are of the same kind.
    static int count = 0;
    auto processing = std::make_shared<enginetest::ConstantSourceDsp>(0.5, 0.5);
    processing->laneStates.clear();
    const VELMOR::DeviceKind& record = VELMOR::KindOf(kind);
    ConstructDevice(record, processing, nullptr, &manager.Chain,
                    std::string(record.tag) + "#" + std::to_string(++count));
    window.Construct(manager.Hub, Name() + ":WaveTableEditor", library);
    switchControl = owner;
    InitWaveTableCallbacks();
  }
  // The frame the table shows it with.
  static std::unique_ptr<VELMOR::DeviceFrame> Frame(ThumpkinDevice& device, DeviceManager& manager) {
    // The cast holds only for a TableDevice, so this factory must be passed only along with such a
    // device.
    return std::make_unique<WindowFrame>(static_cast<TableDevice&>(device), manager);
  }
  // Assigning replaces the earlier callbacks, so a repeated call does no more than raise the
  // counter. The callbacks capture this, so the device must stay at its address while they are
  // installed.
  void InitWaveTableCallbacks() {
    ++inits;
    window.Table.Callbacks.EditWave = [this](WaveTable*, WaveTableWave* wave) {
      // Recorded before the switch is told, so the list shows a call even if the switch refuses
      // the wave.
      edited.push_back(wave);
      switchControl->SetEditTarget(this, wave);
    };
    window.Table.Callbacks.LoadDesignerChain = [this](const std::string& chain, WaveTableWave*) {
      // Only the text is kept and no designer chain is filled, which lets a test compare it with
      // the wave's own text.
      loaded.push_back(chain);
    };
  }

  VELMOR::WaveTableEditorGUI window;
  WaveTableSwitch* switchControl = nullptr;
  std::vector<WaveTableWave*> edited;
  std::vector<std::string> loaded;
  int inits = 0;

 private:
  // Joins the ordinary device frame with the interface that leads to a wave-table window. Both
  // overrides pass straight on to the device, so the frame holds no window state of its own.
  class WindowFrame : public VELMOR::DeviceFrameFor<TableDevice>, public VELMOR::WaveTableDevice {
   public:
    using DeviceFrameFor::DeviceFrameFor;
    VELMOR::WaveTableEditorGUI& WaveTableWindow() override { return model.window; }
    void InitWaveTableCallbacks() override { model.InitWaveTableCallbacks(); }
  };
};

// Puts the switch between two device managers, cdc as the main chain and wtd as the designer
// chain. The links write a word to the log instead of doing the work, apart from ShowChain, which
// also attaches or removes the designer table. The order of the log entries is what the tests
// check.
class SwitchTest : public EditorTest {
 protected:
  SwitchTest() {
    hub.Processor = &rate;
    cdc.Construct(nullptr, nullptr, &hub, VELMOR::PlaneStyle(), false);
    wtd.Construct(nullptr, nullptr, &hub, VELMOR::PlaneStyle(), true);
    enginetest::RegisterKnobDevices(wtd);
    WaveTableSwitch::MainLinks links;
    links.MainChain = &cdc;
    links.DesignerChain = &wtd;
    links.ShowChain = [this](bool designer) {
      log.push_back(designer ? "show designer" : "show main");
      // Without an editor the request is only logged, so the switch can be tested with no graphics
      // at all.
      if (g == nullptr) return;
      if (designer) wtd.Table.Plane.Attach(g);
      else wtd.Table.Plane.Remove(g);
    };
    links.ActivateViewPort = [this](bool designer) { log.push_back(designer ? "view designer" : "view main"); };
    links.CommitState = [this] { log.push_back("commit"); };
    links.RequestMainRender = [this] { log.push_back("render"); };
    links.ApplyEditorRect = [this] { log.push_back("layout"); };
    links.PresetBarRect = [] { return IRECT(20.f, 10.f, 220.f, 60.f); };
    sw.Construct(&hub, std::move(links));
  }
  ~SwitchTest() override {
    // This body runs before the members and the base class are destroyed, so the designer table
    // leaves the graphics while both still exist.
    if (g != nullptr) wtd.Table.Plane.Remove(g);
  }

  std::shared_ptr<TableDevice> AddTableDevice(ThumpkinDevice::Type kind) {
    auto device = std::make_shared<TableDevice>();
    device->Build(cdc, kind, &library, &sw);
    // The returned pointer shares ownership. A test that wants the device destroyed has to reset
    // its own pointer as well as delete the device from the chain.
    enginetest::AddToTree(cdc, device, nullptr, TableDevice::Frame);
    cdc.Table.UpdateVarRects();
    return device;
  }
  // Custom waves with designer texts at the positions, added to a device.
  void AddDesigned(TableDevice& device, std::initializer_list<double> positions) {
    for (double pos : positions) {
      auto wave = CustomWave(library, SineCycle(64), pos);
      // The position is written into the text, for example 0.200000 for 0.2, so each wave added in
      // one call with different positions can be told apart by its designer text.
      wave->WaveDesignerStorage = "<OSCWaveDesigner><D>" + std::to_string(pos) + "</D></OSCWaveDesigner>";
      device.window.Table.AddWave(wave);
    }
  }
  // Builds the expected state element. Here t is the table's index among the devices of that type,
  // u the wave's index in the table and open the switch state. A type of 0 means no target and
  // leaves the DeviceType element out.
  static std::string State(int type, int t, int u, int open) {
    std::string text;
    if (type != 0) text += "<DeviceType>" + std::to_string(type) + "</DeviceType>";
    return "<WaveTableEditState>" + text + "<CEWT>" + std::to_string(t) + "</CEWT><CEW>" + std::to_string(u) +
           "</CEW><WaveDesignerIsOpen>" + std::to_string(open) + "</WaveDesignerIsOpen></WaveTableEditState>";
  }

  enginetest::RateSource rate;
  DeviceManager cdc;
  DeviceManager wtd;
  WaveTableSwitch sw;
  std::vector<std::string> log;
};

TEST_F(SwitchTest, TheStateNamesDeviceTableWaveAndMode) {
  EXPECT_EQ(sw.StateToString(), State(0, -1, -1, 0));
  auto first = AddTableDevice(ThumpkinDevice::Oscillator);
  auto second = AddTableDevice(ThumpkinDevice::Oscillator);
  second->window.Table.Waves[2]->WaveDesignerStorage = "x";
  // Setting a valid target also turns the switch on and asks for the designer to open. The opening
  // itself waits for the idle step.
  sw.SetEditTarget(second.get(), second->window.Table.Waves[2].get());
  EXPECT_TRUE(sw.OpenRequest);
  EXPECT_EQ(sw.WTSwitch.GetState(), 1);
  EXPECT_EQ(sw.StateToString(), State(1, 1, 2, 1));

  auto distortion = AddTableDevice(ThumpkinDevice::Distortion);
  sw.SetEditTarget(distortion.get(), distortion->window.Table.Waves[0].get());
  // The table index counts devices of the same type only: the distortion is the third device in
  // the chain, yet its index is 0.
  EXPECT_EQ(sw.StateToString(), State(10, 0, 0, 1));
  // A wave of another table is no target.
  sw.SetEditTarget(first.get(), second->window.Table.Waves[0].get());
  // A mismatched pair clears the target. The distortion set before is not kept.
  EXPECT_EQ(sw.EditedDevice(), nullptr);
}

TEST_F(SwitchTest, ReadingTheStateFindsTheTargetByItsIndexes) {
  auto first = AddTableDevice(ThumpkinDevice::Oscillator);
  auto second = AddTableDevice(ThumpkinDevice::Oscillator);
  // The designer text of the wave is read into the designer chain.
  ThumpkinDevice* designer = wtd.AddDeviceOfType(ThumpkinDevice::WaveDesigner, -1, nullptr, false);
  ASSERT_NE(designer, nullptr);
  // The designer's text is written twice and the chain then emptied, so the two devices counted
  // after the read can only have come from the wave's text.
  second->window.Table.Waves[2]->WaveDesignerStorage = "<OSCWaveDesigner>" + wtd.DeviceToString(designer) +
                                                       wtd.DeviceToString(designer) + "</OSCWaveDesigner>";
  wtd.DeleteAllDevices();

  ASSERT_TRUE(sw.StringToState(State(1, 1, 2, 1)));
  EXPECT_EQ(sw.EditedDevice(), second.get());
  EXPECT_EQ(sw.EditedWavePtr(), second->window.Table.Waves[2].get());
  EXPECT_EQ(sw.WTSwitch.GetState(), 1);
  EXPECT_TRUE(sw.OpenRequest);
  wtd.Table.UpdateVarRects();
  EXPECT_EQ(wtd.GetListedDevices().size(), 2u);

  struct Row {
    const char* name;
    std::string text;
    bool ok;
    bool targetKept;
    bool targetCleared;
    int state;  // the switch's state afterwards (it starts at 0)
  } rows[] = {
      {"an oscillator beyond the chain: cleared, mode not read", State(1, 5, 0, 1), true, false, true, 0},
      {"a wave beyond the table: cleared, mode read", State(1, 0, 9, 1), true, false, true, 1},
      {"negative indexes beyond -1 are out of range", State(1, -3, 0, 1), true, false, true, 0},
      {"another device type: cleared, mode read", State(4, 0, 0, 1), true, false, true, 1},
      {"-1 keeps the target", State(1, -1, 2, 0), true, true, false, 0},
      {"a word for a number: refused", "<WaveTableEditState><CEWT>one</CEWT><CEW>2</CEW></WaveTableEditState>",
       false, true, false, 0},
      {"not a number: refused", State(1, 0, 0, 0).replace(State(1, 0, 0, 0).find("<CEW>0"), 6, "<CEW>nan"), false,
       true, false, 0},
      {"the element may stand alone", "<CEWT>0</CEWT><CEW>1</CEW><DeviceType>1</DeviceType>", true, false, false, 0},
  };
  // The table is looked up first. With two oscillators, index 5 fails there and the mode stays 0.
  // With table 0 and wave 9 the table is found, and the mode is read although the wave fails.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    sw.WTSwitch.SetState(0);
    sw.OpenRequest = sw.CloseRequest = false;
    sw.SetEditTarget(first.get(), first->window.Table.Waves[1].get());
    // SetEditTarget has just turned the switch on and raised the request. Both are put back so
    // that the state checked below comes from the read alone.
    sw.WTSwitch.SetState(0);
    sw.OpenRequest = false;
    // False is kept for text that is not a number. Indexes out of range still return true, even
    // though they clear the target.
    EXPECT_EQ(sw.StringToState(row.text), row.ok);
    if (row.targetKept) {
      EXPECT_EQ(sw.EditedWavePtr(), first->window.Table.Waves[1].get());
    }
    if (row.targetCleared) {
      EXPECT_EQ(sw.EditedDevice(), nullptr);
    }
    EXPECT_EQ(sw.WTSwitch.GetState(), row.state);
  }
  EXPECT_EQ(sw.EditedWavePtr(), first->window.Table.Waves[1].get());  // the last row's target
}

TEST_F(SwitchTest, AGoneTargetIsDroppedAndHidesTheSwitch) {
  auto oscillator = AddTableDevice(ThumpkinDevice::Oscillator);
  sw.SetEditTarget(oscillator.get(), oscillator->window.Table.Waves[1].get());
  sw.OnIdle();  // no editor: the open step only lays out
  EXPECT_FALSE(sw.WTSwitch.Hidden);
  EXPECT_EQ(log, (std::vector<std::string>{"layout"}));
  EXPECT_FALSE(sw.OpenRequest);

  // The wave goes.
  oscillator->window.Table.Waves.erase(oscillator->window.Table.Waves.begin() + 1);
  sw.OpenRequest = true;
  sw.OnIdle();
  EXPECT_EQ(sw.EditedDevice(), nullptr);
  EXPECT_TRUE(sw.WTSwitch.Hidden);
  EXPECT_TRUE(sw.Thumbnail.Points.empty());
  EXPECT_FALSE(sw.OpenRequest);  // dropped

  // The device goes.
  sw.SetEditTarget(oscillator.get(), oscillator->window.Table.Waves[0].get());
  EXPECT_TRUE(sw.IsEditTargetValid());
  // Deleting from the chain and resetting the local pointer removes both owners the test knows of.
  // The validity check then answers without an idle step.
  cdc.DeleteDeviceNow(oscillator.get());
  oscillator.reset();
  EXPECT_FALSE(sw.IsEditTargetValid());
  // The indexes fall back to -1 and the type is left out, but the mode still reads 1, so the mode
  // in the text does not prove that there is a target.
  EXPECT_EQ(sw.StateToString(), State(0, -1, -1, 1));
}

TEST_F(SwitchTest, OpeningAndClosingRunOnTheIdleStepWithAnEditor) {
  // The graphics must exist before the idle step, because ShowChain attaches the designer table
  // only when g is set.
  Show();
  auto oscillator = AddTableDevice(ThumpkinDevice::Oscillator);
  AddDesigned(*oscillator, {0.25});
  ThumpkinDevice* selector = wtd.AddDeviceOfType(ThumpkinDevice::WaveSelector, -1, nullptr, false);
  ThumpkinDevice* designer = wtd.AddDeviceOfType(ThumpkinDevice::WaveDesigner, -1, nullptr, false);
  wtd.Table.UpdateVarRects();
  ASSERT_NE(selector, nullptr);
  ASSERT_NE(designer, nullptr);
  // The custom wave at 0.25 sorts between the sine at 0 and the square at 0.5, hence index 1.
  WaveTableWave* wave = oscillator->window.Table.Waves[1].get();
  ASSERT_EQ(wave->WFT, 6);

  // Goes through the window's callback, as an edit there would, so this call makes the first entry
  // in edited.
  oscillator->window.Table.Callbacks.EditWave(&oscillator->window.Table, wave);
  EXPECT_TRUE(sw.OpenRequest);
  sw.Changed = true;
  const int inits = oscillator->inits;
  sw.OnIdle();
  // The designer chain is shown and activated before the commit, and the render request and layout
  // come last. The log comparison is exact, so an added, missing or moved step fails here.
  EXPECT_EQ(log, (std::vector<std::string>{"show designer", "view designer", "commit", "render", "layout"}));
  EXPECT_EQ(oscillator->inits, inits + 1);
  // One entry comes from the direct call above, the other from the open step, which installs the
  // callbacks again and then calls EditWave itself.
  ASSERT_EQ(oscillator->edited.size(), 2u);
  EXPECT_EQ(oscillator->edited.back(), wave);
  EXPECT_TRUE(sw.DesignerChainAttached());
  EXPECT_EQ(wtd.GetSelectedDevice(), designer);  // the last wave designer, after the last selector
  EXPECT_FALSE(sw.WTPrev.Hidden);
  EXPECT_FALSE(sw.OpenRequest);

  // A click on the switch closes.
  log.clear();
  sw.WTSwitch.MouseUp(nullptr, sw.WTSwitch.Rect(), 0.f, 0.f, kLeft);
  EXPECT_EQ(sw.WTSwitch.GetState(), 0);
  // The click changes the switch state and raises a request. The chains change places only in the
  // OnIdle call that follows.
  EXPECT_TRUE(sw.CloseRequest);
  sw.OnIdle();
  EXPECT_EQ(log, (std::vector<std::string>{"show main", "view main", "commit", "render", "layout"}));
  EXPECT_FALSE(sw.DesignerChainAttached());
  EXPECT_TRUE(sw.WTPrev.Hidden);
  // Closing leaves the edited oscillator selected in the main chain.
  EXPECT_EQ(cdc.GetSelectedDevice(), oscillator.get());
}

TEST_F(SwitchTest, TheArrowsStepThroughTheCustomWavesOfTheTable) {
  auto oscillator = AddTableDevice(ThumpkinDevice::Oscillator);
  AddDesigned(*oscillator, {0.2, 0.4, 0.9});
  WaveTable& table = oscillator->window.Table;
  // Waves: sine 0, custom 0.2, custom 0.4, square 0.5, custom 0.9, triangle 1.
  const auto at = [&](double pos) {
    // Exact comparison works because the positions looked up are the same literals that were
    // stored.
    for (const auto& w : table.Waves)
      if (w->Pos == pos) return w.get();
    // The cast gives both return statements the same type, which a lambda without a declared
    // return type requires.
    return static_cast<WaveTableWave*>(nullptr);
  };
  sw.SetEditTarget(oscillator.get(), at(0.9));
  // Works off the open request left by SetEditTarget. The log is cleared afterwards, so that the
  // commits counted at the end belong to the steps alone.
  sw.OnIdle();
  log.clear();
  struct Step {
    const char* name;
    bool forward;
    double to;
  } steps[] = {
      {"next from the last goes to the first", true, 0.2},
      {"next skips nothing but built-in waves", true, 0.4},
      {"next over the square", true, 0.9},
      {"previous back", false, 0.4},
      {"previous", false, 0.2},
      {"previous from the first goes to the last", false, 0.9},
  };
  // Starting at 0.9 the target goes 0.2, 0.4, 0.9, 0.4, 0.2, 0.9. It wraps at both ends and passes
  // over the square at 0.5, so a row depends on where the one before it stopped.
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    VELMOR::Button& arrow = step.forward ? sw.WTNext : sw.WTPrev;
    arrow.MouseUp(nullptr, arrow.Rect(), 0.f, 0.f, kLeft);
    EXPECT_TRUE(sw.StepRequest);
    sw.OnIdle();
    EXPECT_FALSE(sw.StepRequest);
    EXPECT_EQ(sw.EditedWavePtr(), at(step.to));
    // A step loads the new wave's designer text and announces the wave through EditWave, so both
    // records must end with the same wave.
    EXPECT_EQ(oscillator->loaded.back(), at(step.to)->WaveDesignerStorage);
    EXPECT_EQ(oscillator->edited.back(), at(step.to));
  }
  int commits = 0;
  for (const std::string& entry : log) commits += entry == "commit";
  EXPECT_EQ(commits, 6);  // each step is one undo step

  // Not in wave-designer mode: no step.
  sw.WTSwitch.SetState(0);
  // Called directly rather than through a request. With the switch off it leaves the target at
  // 0.9, where the last row ended.
  sw.StepEditedWave(true);
  EXPECT_EQ(sw.EditedWavePtr(), at(0.9));
}

TEST_F(SwitchTest, TheSwitchSpansFromThePresetBarToTheShownTable) {
  cdc.Table.Plane.Layout->SetRect(IRECT(300.f, 80.f, 700.f, 160.f), true);
  wtd.Table.Plane.Layout->SetRect(IRECT(400.f, 80.f, 800.f, 160.f), true);
  sw.UpdateBounds();
  // Preset bar (20, 10, 220, 60): left 220 + 10, right 300 - 10.
  EXPECT_EQ(sw.WTSwitch.Rect(), IRECT(230.f, 100.f, 290.f, 160.f));
  // The arrows lie inside the switch, each 12 wide, one at either end: 230 to 242 and 278 to 290.
  EXPECT_EQ(sw.WTPrev.Rect(), IRECT(230.f, 100.f, 242.f, 160.f));
  EXPECT_EQ(sw.WTNext.Rect(), IRECT(278.f, 100.f, 290.f, 160.f));
  // The switch state decides which table limits the right edge. The designer table starts at 400,
  // so the edge moves to 400 - 10 = 390 once UpdateBounds runs again.
  sw.WTSwitch.SetState(1);
  sw.UpdateBounds();
  EXPECT_EQ(sw.WTSwitch.Rect().R, 390.f);
}

TEST_F(SwitchTest, PictureOfTheSwitch) {
  Show();
  auto oscillator = AddTableDevice(ThumpkinDevice::Oscillator);
  AddDesigned(*oscillator, {0.3});
  // By the same spacing as in the layout test, a table starting at 600 makes the switch run from
  // 230 to 590, wide enough for the picture.
  cdc.Table.Plane.Layout->SetRect(IRECT(600.f, 40.f, 1000.f, 240.f), true);
  sw.UpdateBounds();
  sw.WTSwitch.Attach(g);
  sw.WTPrev.Attach(g);
  sw.WTNext.Attach(g);
  sw.SetEditTarget(oscillator.get(), oscillator->window.Table.Waves[1].get());
  Frame(*g);
  KeepWavePng(*g, "switch.png");
  const IRECT r = sw.WTSwitch.Rect();
  EXPECT_GT(CountInk(*g, int(r.L), int(r.T), int(r.R), int(r.B)), 50);
  // The buttons were attached by hand, so they are removed by hand. The switch is a member of this
  // fixture and is destroyed before the base class.
  for (VELMOR::Button* button : {&sw.WTSwitch, &sw.WTPrev, &sw.WTNext}) button->Remove(g);
}

}  // namespace
