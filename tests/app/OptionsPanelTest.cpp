// The options table's rows and converters, the wheel-zoom settings step
// and the view ports' wheel rules, the zoom options in the devices' views, the debug switch, the deferred editor
// resize within the screen's work area, and the kick length's
// "preserve"/"stretch" modes.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "app/VelmorThumpkin.h"
#include "devices/models/OscillatorDevice.h"
#include "frames/EQFrame.h"
#include "platform/common/StandIn.h"
#include "tests/app/TestPlugin.h"
#include "tests/support/DeviceFrames.h"
#include "widgets/DebugDraw.h"

namespace {

using ikit::igfx::IMouseMod;
using ikit::igfx::IRECT;
using VELMOR::VarTable;

class OptionsPanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    standin::ResetAll();
    standin::Clock::UseManual(true, 1'000'000'000ull);
  }
  void TearDown() override {
    // The switch lives outside p, so a new fixture would not clear it, and a test that turned it
    // on would leave it on for the next one.
    VELMOR::DebugDrawSwitch = false;
    standin::ResetAll();
  }
  // The tests use the returned row without a null check, so a row renamed in the table has to be
  // renamed in them too.
  VarTable::RowPtr Row(const char* name) { return p.main.Options.Options.GetVarByName(name); }
  apptest::Plugin p;
};

TEST_F(OptionsPanelTest, TheRowsComeInTheirOrder) {
  const char* names[] = {"UI Scaling",
                         "Tooltips",
                         "save window size in plugin state",
                         "Invert Zoom",
                         "MouseWheel Zoom",
                         "MouseWheel Zoom Speed",
                         "Concert Pitch",
                         "Advanced Device Oscillogram handling",
                         "Default Sample Browser Folder",
                         "Default Sample Length Adaption"};
  const VarTable::Rows* rows = p.main.Options.Options.GetVars();
  ASSERT_NE(rows, nullptr);
  // Fatal on purpose: the loop below indexes names by the table's size and would read past its end
  // if the table had more rows.
  ASSERT_EQ(rows->size(), std::size(names));
  for (size_t i = 0; i < rows->size(); ++i) EXPECT_EQ((*rows)[i]->Name, names[i]);
  EXPECT_EQ(Row("Default Sample Length Adaption")->Variable->Changer.GetValueText(), "Keep");
  EXPECT_FALSE(p.main.Core.State.Settings.DefaultSampleBrowserPath.empty()) << "the Documents folder at first";
}

TEST_F(OptionsPanelTest, TypedScalingIsReadInPercentAndClamped) {
  VELMOR::VarChanger& c = Row("UI Scaling")->Variable->Changer;
  // Typed percent becomes a factor held between 1.0 and 1.5: "160" would be 1.6 and stops at 1.5,
  // "90" would be 0.9 and is raised to 1.0, while "130" and "125" pass unchanged. The last case
  // must stay in range, as the text check after the loop reads it back.
  const std::pair<const char*, float> cases[] = {{"130", 1.3f}, {"160", 1.5f}, {"90", 1.0f}, {"125", 1.25f}};
  for (const auto& [typed, factor] : cases) {
    c.SetValueFromText(typed);
    EXPECT_FLOAT_EQ(p.main.Core.State.Settings.UIScaling, factor) << typed;
  }
  EXPECT_EQ(c.GetValueText(), "125");
  EXPECT_EQ(Row("UI Scaling")->Variable->UnitText, "%");
  EXPECT_TRUE(c.NotifyWhileDragging);
}

TEST_F(OptionsPanelTest, ConcertPitchDragsInWholeHertzAndEveryChangeRenders) {
  VELMOR::VarChanger& c = Row("Concert Pitch")->Variable->Changer;
  c.SetValueFromText("441.25");
  EXPECT_DOUBLE_EQ(p.main.mHub.Tune->A4, 441.25) << "typed values keep their fraction";
  const IMouseMod left(true, false);
  c.ScreenRect = IRECT(0.f, 0.f, 1200.f, 500.f);
  c.OnMouseDown(nullptr, 100.f, 100.f, left);
  // The pointer climbs from y 100 in steps of 3 pixels, 99 down to 3. The pitch starts at the
  // typed 441.25, so a drag that just added whole steps would keep the .25 and fail the rounding
  // check.
  for (float y = 99.f; y > 0.f; y -= 3.f) {
    c.OnMouseDrag(100.f, y, left);
    const double a4 = p.main.mHub.Tune->A4;
    EXPECT_EQ(a4, std::round(a4)) << y;
  }
  EXPECT_GT(std::abs(p.main.mHub.Tune->A4 - 441.25), 5.0) << "the drag moved it";
  // Cleared first because the typing and dragging above may already have asked for a render; the
  // flag seen afterwards then comes from NotifyEdited.
  p.main.MainChain->Chain.processor.RenderRequested = false;
  c.NotifyEdited();
  EXPECT_TRUE(p.main.MainChain->Chain.processor.RenderRequested);
  EXPECT_DOUBLE_EQ(p.main.Core.State.Settings.ConcertPitch, p.main.mHub.Tune->A4);
}

TEST_F(OptionsPanelTest, WheelZoomShowsTheSpeedRowAndDecidesWhatTheWheelDoes) {
  VELMOR::VelmorThumpkin& m = p.main;
  VELMOR::DataPixelBridge& bridge = m.CDCVP.Data;
  bridge.Plane.Layout->SetRect(IRECT(0.f, 0.f, 1000.f, 200.f), true);
  bridge.ResetView(false, false);
  // PSP and PEP are the places of the data's start and end as fractions of the plane's width. A
  // larger gap between them means zoomed in; an equal gap at other places means scrolled.
  const auto view = [&] { return std::make_pair(bridge.Current.PSP, bridge.Current.PEP); };
  const auto fitted = view();
  const auto wheel = [&](bool shift) {
    bridge.HandleMouseWheel(500.f, 100.f, 0.f, -1.f, IMouseMod(false, false, shift));
  };

  m.Core.State.Settings.MouseWheelZoom = false;
  // The setting was written directly, past the row's Changer, so the step is called by hand to
  // carry it to the row and the views. Further down NotifyEdited brings this about.
  m.WheelZoomSettingsStep();
  EXPECT_TRUE(Row("MouseWheel Zoom Speed")->Hidden);
  wheel(false);
  wheel(true);
  EXPECT_EQ(view(), fitted) << "off: the wheel neither zooms nor scrolls";

  Row("MouseWheel Zoom")->Variable->Changer.SetValue(1.0, false);
  Row("MouseWheel Zoom")->Variable->Changer.NotifyEdited();
  EXPECT_FALSE(Row("MouseWheel Zoom Speed")->Hidden);
  EXPECT_TRUE(m.WTDVP.Data.WheelZoom);
  EXPECT_FALSE(m.Range.View.WheelZoom) << "the range selector never zooms by wheel";
  wheel(false);
  const auto zoomed = view();
  EXPECT_GT(zoomed.second - zoomed.first, fitted.second - fitted.first) << "on: the wheel zooms";
  wheel(true);
  const auto scrolled = view();
  EXPECT_NE(scrolled.first, zoomed.first) << "Shift and the wheel scroll";
  EXPECT_NEAR(scrolled.second - scrolled.first, zoomed.second - zoomed.first, 1e-6);
  // Scrolling stops once the data's start reaches 12.5 % of the width one
  // way, once its end reaches 95 % the other way.
  std::vector<std::pair<double, double>> ends;
  // A hundred notches are far more than the way to either stop needs. The second run starts where
  // the first one stopped and so crosses the whole range.
  for (const float notch : {-1.f, 1.f}) {
    for (int i = 0; i < 100; ++i) bridge.HandleMouseWheel(500.f, 100.f, 0.f, notch, IMouseMod(false, false, true));
    ends.push_back(view());
    EXPECT_LE(view().first, 0.125 + 1e-6);
    EXPECT_GE(view().second, 0.95 - 1e-6);
  }
  // Which notch direction leads to which stop is left open. The run that ended with the start at
  // 0.125 is picked, and the other must have ended with the end at 0.95; if neither run reached
  // 0.125, the next check fails.
  const bool startFirst = std::abs(ends[0].first - 0.125) < 1e-6;
  EXPECT_NEAR(startFirst ? ends[0].first : ends[1].first, 0.125, 1e-6);
  EXPECT_NEAR(startFirst ? ends[1].second : ends[0].second, 0.95, 1e-6);
}

// The three zoom rows reach a device's own zoomable view: an EQ of the main
// chain, present before the change and added after it.
TEST_F(OptionsPanelTest, TheZoomOptionsReachTheDevicesViews) {
  VELMOR::VelmorThumpkin& m = p.main;
  m.Core.ResetToInitRequested = false;
  // Returns a pointer into the new device's frame, so that frame must stay in place while later
  // EQs are added. EXPECT is used because gtest's fatal checks cannot stand in a function that
  // returns a value.
  const auto addEQ = [&] {
    VELMOR::ThumpkinDevice* d = m.MainChain->AddDeviceOfType(VELMOR::ThumpkinDevice::EQ, -1, nullptr, false);
    EXPECT_NE(d, nullptr);
    return &static_cast<VELMOR::EQFrame&>(VELMOR::test::FrameOf(*d)).editor.FreqBridge;
  };
  const auto edit = [&](const char* row, double value) {
    Row(row)->Variable->Changer.SetValue(value, false);
    Row(row)->Variable->Changer.NotifyEdited();
  };
  VELMOR::DataPixelBridge* before = addEQ();
  // The cases build on each other: each edits one row, and the expected columns also hold what
  // earlier cases left behind. "invert off" therefore still expects the wheel on and a step of 90,
  // and turning wheel zoom off keeps that 90. Reordering them means working out the columns again.
  struct Case {
    const char* name;
    const char* row;
    double value;
    bool invert, wheel;
    int32_t step;
  } cases[] = {
      {"invert on", "Invert Zoom", 1.0, true, false, 50},
      {"wheel zoom on", "MouseWheel Zoom", 1.0, true, true, 50},
      {"a faster wheel", "MouseWheel Zoom Speed", 90.0, true, true, 90},
      {"invert off", "Invert Zoom", 0.0, false, true, 90},
      {"wheel zoom off", "MouseWheel Zoom", 0.0, false, false, 90},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    edit(c.row, c.value);
    // The list is built once per case, after the edit, so addEQ() adds a fresh EQ that must take
    // the options when it is created, while the first EQ must be reached by the change itself.
    for (VELMOR::DataPixelBridge* view : {before, addEQ()}) {
      EXPECT_EQ(view->InvertZoom, c.invert);
      EXPECT_EQ(view->WheelZoom, c.wheel);
      EXPECT_EQ(view->WheelStep, c.step);
    }
    EXPECT_EQ(m.CDCVP.Data.InvertZoom, c.invert);
    EXPECT_EQ(m.CDCVP.Data.WheelZoom, c.wheel);
  }
}

TEST_F(OptionsPanelTest, TheDebugSwitchesChangeNoStoredState) {
  const std::string before = p.main.Core.State.SaveState(true, true, false, false);
  VarTable::RowPtr d = p.main.Options.DebugMenu.GetVarByName("D");
  ASSERT_TRUE(d);
  // SetValue alone has to flip the switch; unlike for the zoom rows, no NotifyEdited follows.
  d->Variable->Changer.SetValue(1.0, false);
  EXPECT_TRUE(VELMOR::DebugDrawSwitch);
  EXPECT_EQ(p.main.Core.State.SaveState(true, true, false, false), before);
  EXPECT_TRUE(p.main.Options.DebugMenu.GetVarByName("E"));
  // "LM" turns the layout manager's control, and back.
  VarTable::RowPtr lm = p.main.Options.DebugMenu.GetVarByName("LM");
  ASSERT_TRUE(lm);
  ASSERT_NE(lm->Variable->Changer.ClickTarget, nullptr);
  const VELMOR::LayoutManager& layout = *p.main.mHub.Layout;
  // The same click target is called twice, so it has to toggle, starting from a hidden control.
  for (const bool shown : {true, false}) {
    (*lm->Variable->Changer.ClickTarget)();
    EXPECT_EQ(layout.ControlShown, shown);
  }
}

TEST_F(OptionsPanelTest, AStoredWindowSizeIsAppliedWithinTheScreensWorkArea) {
  VELMOR::VelmorThumpkin& m = p.main;
  // Asked for before there is an editor, the size has to stay pending: the step after OpenEditor
  // applies it without a second request.
  m.RequestEditorSize(3000.f, 2000.f);
  EXPECT_FALSE(m.EditorResizeStep()) << "waits for an editor";
  p.SetEditorSizeLimits(600, 100000, 250, 100000);  // the main object's own rule decides
  ikit::igfx::IGfx* g = p.OpenEditor();
  ASSERT_NE(g, nullptr);
  ASSERT_TRUE(m.EditorResizeStep());
  // The stand-in screen's work area is 1920 x 1080.
  EXPECT_EQ(g->Width(), 1824);
  // Each side is held to 95 % of the work area by itself: 0.95 x 1920 = 1824 and 0.95 x 1080 =
  // 1026. The asked 3:2 shape is not kept.
  EXPECT_EQ(g->Height(), 1026);
}

TEST_F(OptionsPanelTest, PreserveKeepsAPointsTimeAndStretchItsPlace) {
  VELMOR::VelmorThumpkin& m = p.main;
  m.Core.ResetToInitRequested = false;
  m.MainChain->DeleteAllDevices();
  VELMOR::ThumpkinDevice* device =
      m.MainChain->AddDeviceOfType(VELMOR::ThumpkinDevice::Envelope, -1, nullptr, false);
  ASSERT_NE(device, nullptr);
  ASSERT_FALSE(device->lanes.empty());
  auto& curve = device->lanes[0]->Curve();
  for (const int mode : {1, 0}) {
    SCOPED_TRACE(mode == 1 ? "preserve" : "stretch");
    // The length is given in samples even though the unit is milliseconds: 4800 at 48 kHz. Setting
    // it and clearing the points in each pass keeps the second mode independent of the first.
    m.Core.SetViewLoopLength(4800.0, VELMOR::SampleLength::Milliseconds);  // 100 ms
    curve.Points.clear();
    auto* point = curve.AddPoint(0.5, 0.5, 0.5, 0.5, false, false, true, {}, {}, true);
    ASSERT_NE(point, nullptr);
    m.Buttons.KeepLength.SetState(mode);
    VELMOR::SampleLengthSelector& selector = *m.Buttons.ViewLoop.Selectors[0];
    selector.Length.mLength = 9600.0;  // 200 ms
    m.Buttons.ViewLoop.OnLengthCommit(selector);
    EXPECT_EQ(m.MainChain->Chain.SignalLength, 9600);
    // The point sits at 50 ms of 100 ms. Preserved, it stays at 50 ms, which is 0.25 of 200 ms;
    // stretched, it stays at 0.5 and so moves to 100 ms. It is read through the pointer from
    // AddPoint, so the commit must change the point in place.
    EXPECT_NEAR(point->xperc, mode == 1 ? 0.25 : 0.5, 1e-9);
  }
}

TEST_F(OptionsPanelTest, ThePhaseHandleInvertsOnAClickAndMovesWithinTheDataOnADrag) {
  VELMOR::VelmorThumpkin& m = p.main;
  m.Core.State.UseGlobalPhase = true;
  m.CDCVP.Data.Plane.Layout->SetRect(IRECT(0.f, 0.f, 1000.f, 400.f), true);
  m.CDCVP.Data.ResetView(false, false);
  m.GlobalPhase.Handle.Layout->SetRect(IRECT(0.f, 10.f, 11.f, 30.f), true);
  m.Core.State.GPhaseStartPerc = 0.5;
  m.Core.State.GPhaseStartInverted = false;
  // The state was written directly; Update is what shows the handle and centres it on the phase's
  // pixel.
  m.GlobalPhase.Update();
  EXPECT_FALSE(m.GlobalPhase.Handle.Hidden);
  const auto undoEntries = [&] { return m.Core.State.Histories[static_cast<size_t>(m.Core.State.ActiveSlot)].Count(); };
  const IMouseMod left(true, false);
  VELMOR::Plane& h = m.GlobalPhase.Handle;
  const IRECT r = m.GlobalPhase.Rect();
  EXPECT_NEAR(r.MW(), m.CDCVP.Data.DataToPixel(0.5), 1e-3);

  const int before = undoEntries();
  h.MouseOver(nullptr, r, r.MW(), r.MH(), left);
  h.MouseDown(nullptr, r, r.MW(), r.MH(), left);
  // Press and release at one place with no drag between them count as the click.
  h.MouseUp(nullptr, r, r.MW(), r.MH(), left);
  EXPECT_TRUE(m.Core.State.GPhaseStartInverted) << "a click inverts";
  EXPECT_EQ(m.Core.State.GPhaseStartPerc, 0.5);
  EXPECT_EQ(undoEntries(), before + 1);

  const IRECT r2 = m.GlobalPhase.Rect();
  h.MouseDown(nullptr, r2, r2.MW(), r2.MH(), left);
  // The path overshoots both ends of the 1000 pixel plane before it returns to 300. The movement
  // passed is a constant 1, so the phase must follow the pointer's position, and the overshoot
  // must leave no offset.
  for (float x : {600.f, 2000.f, -500.f, 300.f}) h.MouseDrag(nullptr, r2, x, r2.MH(), 1.f, 0.f, left);
  EXPECT_NEAR(m.Core.State.GPhaseStartPerc, m.CDCVP.Data.PixelToData(300.f), 1e-9);
  h.MouseUp(nullptr, r2, 300.f, r2.MH(), left);
  EXPECT_TRUE(m.Core.State.GPhaseStartInverted) << "a drag does not invert";
  EXPECT_EQ(undoEntries(), before + 2) << "one entry for the drag";
  EXPECT_NEAR(m.GlobalPhase.Rect().MW(), 300.f, 1e-3);
  EXPECT_EQ(m.CDCVP.Interaction, 0);
  // The drag's extremes stayed within the data.
  h.MouseDown(nullptr, m.GlobalPhase.Rect(), 300.f, r2.MH(), left);
  h.MouseDrag(nullptr, r2, 5000.f, r2.MH(), 1.f, 0.f, left);
  EXPECT_EQ(m.Core.State.GPhaseStartPerc, 1.0);
  h.MouseUp(nullptr, r2, 5000.f, r2.MH(), left);
  m.Core.State.UseGlobalPhase = false;
  m.GlobalPhase.Update();
  EXPECT_TRUE(m.GlobalPhase.Handle.Hidden);
}

TEST_F(OptionsPanelTest, ALoadedGlobalPhaseBecomesEveryOscillatorsPhase) {
  VELMOR::VelmorThumpkin& m = p.main;
  for (int i = 0; i < 2; ++i)
    ASSERT_NE(m.MainChain->AddDeviceOfType(VELMOR::ThumpkinDevice::Oscillator, -1, nullptr, false), nullptr);
  std::string text = m.Core.State.SaveState(false, true, false, true);
  for (const auto& [key, value] :
       {std::pair{"UseGlobalPhase", "1"}, std::pair{"GPhaseStartPerc", "0.25"}, std::pair{"GPhaseStartInverted", "1"}}) {
    const std::string tag = "<" + std::string(key) + ">";
    const size_t at = text.find(tag);
    // Without this stop a missing tag would hand npos to replace, which throws.
    ASSERT_NE(at, std::string::npos) << key;
    const size_t end = text.find("</", at);
    // The replaced span starts at the opening tag and ends before the next "</", so the tag is
    // written back along with the new value.
    text.replace(at, end - at, tag + value);
  }
  m.Core.State.LoadState(text, false);
  EXPECT_FALSE(m.Core.State.UseGlobalPhase) << "the stored phase becomes each oscillator's own";
  int oscillators = 0;
  // The devices are looked up after the load, so the test holds whether loading reuses or rebuilds
  // them.
  for (VELMOR::ThumpkinDevice* device :
       m.MainChain->GetDevicesOfType<VELMOR::ThumpkinDevice>(VELMOR::ThumpkinDevice::Oscillator)) {
    auto* oscillator = device->As<VELMOR::OscillatorDevice>();
    ASSERT_NE(oscillator, nullptr);
    EXPECT_EQ(oscillator->PhaseStartPerc, 0.25);
    EXPECT_TRUE(oscillator->PhaseStartInverted);
    EXPECT_TRUE(oscillator->needsUpdate) << "it renders with the new phase";
    ++oscillators;
  }
  // An empty list would skip every check in the loop, so the count proves that both oscillators
  // were seen.
  EXPECT_EQ(oscillators, 2);
}

}  // namespace
