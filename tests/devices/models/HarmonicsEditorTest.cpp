// The oscillator's harmonics editor on screen: bars in the mini view (a row
// of the controls table) and the expanded view (side panel), presses, drags
// and releases with their render and edit marks, the option panel's fields,
// "+" and "-", and a list replaced under an open panel and pending edits;
// pictures of both views.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "devices/models/OscillatorDevice.h"
#include "frames/DeviceTypes.h"
#include "frames/OscillatorFrame.h"
#include "tests/engine/ScreenFixture.h"
#include "tests/support/DeviceFrames.h"

namespace enginetest {
namespace {

using VELMOR::Harmonic;
using VELMOR::HarmonicsEditor;
using VELMOR::OscillatorDevice;
using VELMOR::OscillatorFrame;

class HarmonicsEditorTest : public ScreenFixture {
 protected:
  HarmonicsEditorTest() {
    VELMOR::UseThumpkinDevices(manager);
    osc = manager.AddDeviceOfType(ThumpkinDevice::Oscillator, -1, nullptr, false)->As<OscillatorDevice>();
    frame = static_cast<OscillatorFrame*>(VELMOR::test::FrameOrNull(osc));
    manager.Screen.SidePanelEdge = 760.f;  // a wide side panel
    OpenEditor();
    ShowSelected(osc);
  }
  HarmonicsEditor& Editor() { return frame->harmonics; }
  double Amp(int i) const { return osc->harmonics.Entries()[static_cast<size_t>(i)].amplitude; }
  // The side panel lies under the controls panel's left part here: the
  // controls are narrowed so that every column can be reached.
  void OpenSidePanel() {
    manager.Screen.DeviceControls = IRECT(12.f, 118.f, 40.f, 492.f);
    VELMOR::test::FrameOf(*osc).SetSidePanel(true, -1.f);
    manager.UpdateBounds();
    Draw();
    ASSERT_TRUE(Editor().ExpandedAttached());
  }
  void Idle() {
    frame->OnIdleGui();
    for (auto& callback : hub.IdleCallbacks) callback();
  }
  // Types into a field of the option panel as a click and an entry would.
  void Type(VELMOR::Variable& field, const std::string& text) {
    field.Changer.SetValueFromText(text);
    field.Changer.NotifyEdited();
  }

  OscillatorDevice* osc = nullptr;
  OscillatorFrame* frame = nullptr;
};

TEST_F(HarmonicsEditorTest, MiniViewPressesSetAmplitudesFromThePointerHeight) {
  ASSERT_NE(frame, nullptr);
  auto row = VELMOR::test::FrameOf(*osc).laneTable.GetVarByName("OSC:OSC-Harmonics");
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(Editor().Count(), 8);
  const IRECT second = Editor().BarArea(1, false);
  ASSERT_GT(second.H(), 4.f);
  osc->needsUpdate = false;
  Over(second.MW(), second.T);
  Click(second.MW(), second.T);
  EXPECT_NEAR(Amp(1), 1.0, 1e-9);
  EXPECT_TRUE(osc->needsUpdate) << "a press renders";
  EXPECT_FALSE(osc->interacted) << "a press alone is no finished edit";
  Click(second.MW(), second.B);
  EXPECT_NEAR(Amp(1), 0.0, 1e-9);
  Click(second.MW(), second.MH());
  EXPECT_NEAR(Amp(1), 0.5, 0.02);
  Draw();
  KeepPicture("harmonics-mini.png");
}

TEST_F(HarmonicsEditorTest, ExpandedViewDragsFineAndAcrossBars) {
  OpenSidePanel();
  // The label band above the bars changes nothing.
  const IRECT first = Editor().BarArea(0, true);
  Click(first.MW(), first.T - 5.f);
  EXPECT_EQ(Amp(0), 1.0);
  // A right drag upward by 100 units raises the pressed bar by 0.1; the
  // amplitude stays inside 0..1.
  const IRECT third = Editor().BarArea(2, true);
  Click(third.MW(), third.MH());
  const double before = Amp(2);
  osc->interacted = false;
  Down(third.MW(), third.MH(), kRight);
  Drag(third.MW(), third.MH() - 100.f, 0.f, -100.f, kRight);
  Up(third.MW(), third.MH() - 100.f, kRight);
  EXPECT_NEAR(Amp(2), before + 0.1, 1e-9);
  EXPECT_TRUE(osc->interacted);
  Down(third.MW(), third.MH(), kRight);
  Drag(third.MW(), third.MH() - 5000.f, 0.f, -5000.f, kRight);
  Up(third.MW(), third.MH(), kRight);
  EXPECT_EQ(Amp(2), 1.0);
  // A left drag across four bars draws each from the pointer height as it
  // crosses them.
  const IRECT a = Editor().BarArea(3, true);
  Down(a.MW(), a.B);
  const float heights[] = {0.25f, 0.5f, 0.75f};
  for (int k = 0; k < 3; ++k) {
    const IRECT next = Editor().BarArea(4 + k, true);
    const float y = next.B - heights[k] * next.H();
    Drag(next.MW(), y, next.MW() - a.MW(), 0.f);
  }
  osc->interacted = false;
  Up(Editor().BarArea(6, true).MW(), a.MH());
  EXPECT_NEAR(Amp(3), 0.0, 1e-9);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(Amp(4 + k), heights[k], 1e-6) << k;
  EXPECT_TRUE(osc->interacted);
  // The next left click elsewhere marks no edit again.
  osc->interacted = false;
  Click(first.MW(), first.T - 5.f);
  EXPECT_FALSE(osc->interacted);
  // A press on the mini view's icon closes the side panel.
  const IRECT miniRect = Editor().mini->Rect();
  Over(miniRect.MW(), miniRect.MH());
  Draw();
  KeepPicture("harmonics-expanded.png");
  Click(miniRect.MW(), miniRect.MH());
  EXPECT_FALSE(osc->viewState.SidePanelIsOpen);
  EXPECT_FALSE(Editor().ExpandedAttached());
}

// The expanded view's bars are cut to one rounded outline: the outer bars
// get rounded outer corners, the inner ones keep square corners (sixteen
// bars: their tracks reach near the outline's edges).
TEST_F(HarmonicsEditorTest, TheOuterBarsHaveRoundedOuterCorners) {
  std::vector<Harmonic> full;
  for (int i = 0; i < 16; ++i) full.push_back(Harmonic{1.0, 100.0 * i});
  osc->harmonics.Replace(full);
  OpenSidePanel();
  Idle();
  Over(1190.f, 5.f);  // no bar lit
  Draw();
  KeepPicture("harmonics-expanded-rounded.png");
  const auto track = [&](int i) { return VELMOR::SubRectByFraction(Editor().BarArea(i, true), 0.9, 1.0, 0.5, 0.5); };
  const auto at = [&](float x, float y) {
    return planestest::Pixel(*g, static_cast<int>(x), static_cast<int>(y)) & 0xffffffu;
  };
  const IRECT first = track(0), inner = track(1), last = track(15);
  ASSERT_GT(first.H(), 40.f);
  const uint32_t bar = at(first.MW(), first.MH());
  EXPECT_NE(at(first.L + 1.f, first.T + 1.f), bar) << "the first bar's outer top corner is cut";
  EXPECT_EQ(at(first.L + 6.f, first.T + 6.f), bar);
  EXPECT_EQ(at(first.R - 2.f, first.T + 1.f), bar) << "its inner corner stays";
  EXPECT_EQ(at(inner.L + 1.f, inner.T + 1.f), bar) << "an inner bar's corners stay";
  EXPECT_EQ(at(inner.R - 2.f, inner.T + 1.f), bar);
  EXPECT_NE(at(last.R - 2.f, last.T + 1.f), bar) << "the last bar's outer top corner is cut";
  EXPECT_EQ(at(last.L + 1.f, last.T + 1.f), bar);
}

TEST_F(HarmonicsEditorTest, TheOptionPanelEditsTheHarmonicUnderThePointer) {
  OpenSidePanel();
  auto& panel = Editor().panel;
  // Hovering a column shows its harmonic: the leftmost opens to its right,
  // the rightmost to its left, both above the bars.
  const IRECT left = Editor().Column(0, true);
  Over(left.MW(), left.MH());
  EXPECT_EQ(panel.selected, 0);
  EXPECT_GE(panel.PanelRect(false).L, left.L);
  EXPECT_LE(panel.PanelRect(false).B, Editor().BarArea(0, true).T);
  const IRECT right = Editor().Column(7, true);
  Over(right.MW(), right.MH());
  EXPECT_EQ(panel.selected, 7);
  EXPECT_LE(panel.PanelRect(false).R, right.R);
  // Harmonic 1 (1200 cents): its fields show 1200 c and * 2.
  Over(Editor().Column(1, true).MW(), Editor().Column(1, true).MH());
  ASSERT_EQ(panel.selected, 1);
  EXPECT_EQ(panel.centsValue, 1200.0);
  EXPECT_EQ(panel.factorValue, 2.0);
  EXPECT_EQ(panel.centsField.LabelText(), "1200.000 c");
  osc->interacted = false;
  Type(panel.factorField, "3");
  EXPECT_NEAR(osc->harmonics.Entries()[1].cents, 1200.0 * std::log2(3.0), 1e-9);
  EXPECT_NEAR(panel.centsValue, 1901.955, 1e-3);
  EXPECT_TRUE(osc->interacted);
  Type(panel.centsField, "700");
  EXPECT_EQ(panel.factorValue, 1.498);
  EXPECT_EQ(osc->harmonics.Entries()[1].cents, 700.0);
  Type(panel.ampField, "0.5");
  EXPECT_EQ(Amp(1), 0.5);
  Draw();
  KeepPicture("harmonics-option-panel.png");
  // "+" on the second of eight: nine, the second and third equal, panel closed.
  const IRECT plus = panel.PlusRect();
  Over(plus.MW(), plus.MH());
  Click(plus.MW(), plus.MH());
  Idle();
  ASSERT_EQ(Editor().Count(), 9);
  EXPECT_EQ(osc->harmonics.Entries()[1], osc->harmonics.Entries()[2]);
  EXPECT_EQ(panel.selected, -1);
  // "-" on the only harmonic leaves it.
  osc->harmonics.Replace({Harmonic{0.8, 0.0}});
  Idle();
  const IRECT only = Editor().Column(0, true);
  Over(only.MW(), only.MH());
  ASSERT_EQ(panel.selected, 0);
  const IRECT minus = panel.MinusRect();
  Over(minus.MW(), minus.MH());
  Click(minus.MW(), minus.MH());
  Idle();
  EXPECT_EQ(Editor().Count(), 1);
}

TEST_F(HarmonicsEditorTest, AReplacedListDropsPendingEditsAndClosesThePanel) {
  OpenSidePanel();
  auto& panel = Editor().panel;
  const IRECT seventh = Editor().Column(6, true);
  Over(seventh.MW(), seventh.MH());
  ASSERT_EQ(panel.selected, 6);
  Editor().pendingInsertion = 6;
  Editor().pendingRemoval = 7;
  // The state text replaces the list with two harmonics.
  const std::string text = "<Harmonics><Hrmo>1|0</Hrmo><Hrmo>0.5|1200</Hrmo></Harmonics>";
  VELMOR::StorageItem item = VELMOR::StorageProcessor::Process(text);
  osc->StringToState(&item, text);
  ASSERT_EQ(Editor().Count(), 2);
  // A field edit before the idle step touches nothing out of the list.
  Type(panel.ampField, "0.25");
  EXPECT_EQ(Amp(0), 1.0);
  EXPECT_EQ(Amp(1), 0.5);
  Idle();
  EXPECT_EQ(Editor().Count(), 2);
  EXPECT_EQ(Editor().pendingInsertion, -1);
  EXPECT_EQ(Editor().pendingRemoval, -1);
  EXPECT_EQ(panel.selected, -1);
  EXPECT_EQ(Editor().bars.size(), 2u);
  Draw();
}

}  // namespace
}  // namespace enginetest
