// The oscillator's editor over the work area, through pointer events: the
// phase-start handle (drag, click to invert, inert with the global phase),
// the keyboard strip setting curve points to key centres, presses on the
// root-note panel through the curve's plane; the header icon, the preview
// row's tip and the handle's gradient letter; a picture of the editor.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "devices/models/OscillatorDevice.h"
#include "foundation/ColorFunctions.h"
#include "frames/DeviceTypes.h"
#include "frames/OscillatorFrame.h"
#include "tests/engine/ScreenFixture.h"
#include "tests/support/DeviceFrames.h"

namespace enginetest {
namespace {

using VELMOR::OscillatorDevice;
using VELMOR::OscillatorFrame;
using VELMOR::OscillatorPitchEditor;

class OscillatorEditorTest : public ScreenFixture {
 protected:
  OscillatorEditorTest() {
    VELMOR::UseThumpkinDevices(manager);
    osc = manager.AddDeviceOfType(ThumpkinDevice::Oscillator, -1, nullptr, false)->As<OscillatorDevice>();
    frame = static_cast<OscillatorFrame*>(VELMOR::test::FrameOrNull(osc));
    OpenEditor();
    ShowSelected(osc);
  }
  OscillatorPitchEditor& Editor() { return frame->pitchEditor; }
  void DragHandleTo(float x) {
    const IRECT r = Editor().PhaseStartRect();
    Down(r.MW(), r.MH());
    Drag(r.MW() + 3.f, r.MH(), 3.f, 0.f);
    Drag(x, r.MH(), x - r.MW() - 3.f, 0.f);
    Up(x, r.MH());
  }

  OscillatorDevice* osc = nullptr;
  OscillatorFrame* frame = nullptr;
};

TEST_F(OscillatorEditorTest, ThePhaseStartHandleDragsAndAClickInverts) {
  ASSERT_NE(frame, nullptr);
  ASSERT_GT(Editor().PhaseStartRect().H(), 0.f);
  // Beyond either end of the data area the phase start is pinned.
  DragHandleTo(2000.f);
  EXPECT_EQ(osc->PhaseStartPerc, 1.0);
  DragHandleTo(-50.f);
  EXPECT_EQ(osc->PhaseStartPerc, 0.0);
  DragHandleTo(time.DataToPixel(0.25));
  EXPECT_NEAR(osc->PhaseStartPerc, 0.25, 0.002);
  EXPECT_FALSE(osc->PhaseStartInverted) << "a drag never inverts";
  // A click without a drag inverts and marks the edit.
  osc->interacted = false;
  const IRECT r = Editor().PhaseStartRect();
  Click(r.MW(), r.MH());
  EXPECT_TRUE(osc->PhaseStartInverted);
  EXPECT_TRUE(osc->interacted);
  Draw();
  KeepPicture("oscillator-editor.png");
  Click(r.MW(), r.MH());
  EXPECT_FALSE(osc->PhaseStartInverted);
}

TEST_F(OscillatorEditorTest, WithTheGlobalPhaseTheHandleIsInert) {
  static bool useGlobal = true;
  static double globalStart = 0.5;
  host.oscillators.useGlobalPhase = &useGlobal;
  host.oscillators.globalPhaseStart = &globalStart;
  const double before = osc->PhaseStartPerc;
  const IRECT r = Editor().PhaseStartRect();
  Click(r.MW(), r.MH());
  Down(r.MW(), r.MH());
  Drag(r.MW() + 40.f, r.MH(), 40.f, 0.f);
  Up(r.MW() + 40.f, r.MH());
  EXPECT_EQ(osc->PhaseStartPerc, before);
  EXPECT_FALSE(osc->PhaseStartInverted);
}

TEST_F(OscillatorEditorTest, AKeyClickSetsTheHoveredPointToTheKeysCentre) {
  VELMOR::BezierChain& chain = Editor().chain;
  ASSERT_GE(chain.Points.size(), 2u);
  ASSERT_EQ(chain.Points.front().get(), osc->pitchCurve.Points.front().get()) << "the editor shares the points";
  // Hover the last point (moved into the view), then click a key: the
  // point's y becomes the key's centre exactly, so the rendered note is the
  // key's.
  VELMOR::BezierSplinePoint* point = chain.Points.back().get();
  point->xperc = 0.6;
  Draw();
  const IRECT node = chain.GetPointRect(point);
  Over(node.MW(), node.MH());
  ASSERT_EQ(chain.Hovered, point);
  Draw();  // the hovered point's key shows pressed
  const double hoveredNote = std::round(osc->keyboardStartNote + OscillatorDevice::kKeyCount * point->yperc - 0.5);
  int pressedKeys = 0;
  for (const auto& k : Editor().keyboard.Keys) {
    if (!k.Pressed) continue;
    ++pressedKeys;
    EXPECT_EQ(k.Note, hoveredNote);
  }
  EXPECT_EQ(pressedKeys, 1);
  const IRECT keys = Editor().KeyboardRect();
  const float keyY = keys.T + 0.3f * keys.H();
  Over(keys.MW(), keyY);
  Click(keys.MW(), keyY);
  const int key = Editor().keyboard.KeyIndexAtPixel(keys.MW(), keyY);
  ASSERT_GE(key, 0);
  const double note = Editor().keyboard.Keys[static_cast<size_t>(key)].Note;
  EXPECT_EQ(point->yperc, osc->KeyPosition(note));
  EXPECT_EQ(osc->pitchCurve.Points.back()->yperc, osc->KeyPosition(note));
  EXPECT_TRUE(osc->needsUpdate);
  // With two points selected the selection moves as a group: its lowest
  // point onto the key (a low key, clear of the root-note panel over the strip).
  chain.Selection = {chain.Points.front().get(), chain.Points.back().get()};
  chain.Points.front()->yperc = 0.6;
  chain.Points.back()->yperc = 0.7;
  const float lowKeyY = keys.B - 0.1f * keys.H();
  Click(keys.MW(), lowKeyY);
  const int low = Editor().keyboard.KeyIndexAtPixel(keys.MW(), lowKeyY);
  const double lowCentre = osc->KeyPosition(Editor().keyboard.Keys[static_cast<size_t>(low)].Note);
  EXPECT_NEAR(chain.Points.front()->yperc, lowCentre, 1e-12);
  EXPECT_NEAR(chain.Points.back()->yperc, lowCentre + 0.1, 1e-12);
}

TEST_F(OscillatorEditorTest, WithAPitchAxisTheKeysAndTheCurveFollowItsZoom) {
  // The main window's pitch axis: a strip at the view's left edge, 5 % margins.
  VELMOR::DataPixelBridge pitch;
  const IRECT strip(216.f, 118.f, 246.f, 492.f);
  pitch.Construct(&hub, "KeyboardPixelBridge", -1, &strip, nullptr, nullptr, false);
  pitch.Horizontal = false;
  pitch.MarginStart = pitch.MarginEnd = 0.05f;
  pitch.ResetView(false, false);
  pitch.Plane.SetIgnoreMouse(true);  // as the main window's: the keyboard takes the pointer
  pitch.Plane.Attach(g);
  manager.Screen.View.Pitch = &pitch;
  manager.UpdateBounds();
  Draw();
  const auto spanOf = [&] { return pitch.GetDataRect(true); };
  IRECT keys = Editor().KeyboardRect();
  EXPECT_EQ(keys.L, strip.L);
  EXPECT_EQ(keys.R, strip.R);
  EXPECT_NEAR(keys.T, spanOf().T, 1e-3);
  EXPECT_NEAR(keys.B, spanOf().B, 1e-3);
  EXPECT_NEAR(Editor().chain.Plane.Rect().B, spanOf().B, 1e-3);

  // A right drag on the keyboard zooms the axis; keys and curve follow it.
  const IRECT before = spanOf();
  Down(keys.MW(), keys.MH(), kRight);
  Drag(keys.MW(), keys.MH() + 60.f, 0.f, 60.f, kRight);
  Up(keys.MW(), keys.MH() + 60.f, kRight);
  ASSERT_NE(spanOf().H(), before.H()) << "the axis zoomed";
  manager.UpdateBounds();
  Draw();
  keys = Editor().KeyboardRect();
  EXPECT_NEAR(keys.T, spanOf().T, 1e-3);
  EXPECT_NEAR(Editor().chain.Plane.Rect().T, spanOf().T, 1e-3);
  // A key clicked on the zoomed axis puts the hovered point where the axis shows that key.
  VELMOR::BezierSplinePoint* point = Editor().chain.Points.back().get();
  point->xperc = 0.6;
  point->yperc = pitch.PixelToData(300.0);
  Draw();
  const IRECT node = Editor().chain.GetPointRect(point);
  Over(node.MW(), node.MH());
  ASSERT_EQ(Editor().chain.Hovered, point);
  const float keyY = 250.f;
  Over(keys.MW(), keyY);
  Click(keys.MW(), keyY);
  const int key = Editor().keyboard.KeyIndexAtPixel(keys.MW(), keyY);
  ASSERT_GE(key, 0);
  EXPECT_EQ(point->yperc, osc->KeyPosition(Editor().keyboard.Keys[static_cast<size_t>(key)].Note));
  const double keyHeight = spanOf().H() / OscillatorDevice::kKeyCount;
  EXPECT_NEAR(pitch.DataToPixel(point->yperc), keyY, keyHeight);
  manager.Screen.View.Pitch = nullptr;
  pitch.Plane.Remove(g);
}

TEST_F(OscillatorEditorTest, PointLabelsNameTheNoteAndFrequency) {
  VELMOR::BezierChain& chain = Editor().chain;
  const IRECT r = chain.Plane.Rect();
  struct LabelCase {
    double note;
    const char* name;
    const char* hz;
  };
  for (const LabelCase& c : {LabelCase{69.0, " A4 ", " / 440.0 Hz"}, LabelCase{57.0, " A3 ", " / 220.0 Hz"},
                             LabelCase{60.0, " C4 ", " / 261.6 Hz"}}) {
    const double y = r.B - osc->KeyPosition(c.note) * r.H();
    const auto tag = chain.Labels.PointTag(VELMOR::Point{r.MW(), y});
    ASSERT_EQ(tag.Rows.size(), 2u);
    EXPECT_EQ(tag.Rows[0].Texts[0], c.name);
    EXPECT_EQ(tag.Rows[1].Texts[0], c.hz);
  }
  // The hover label adds the time of the point: the view's middle is half
  // the kick.
  const auto hover = chain.Labels.HoverTag(VELMOR::Point{time.DataToPixel(0.5), r.MH()});
  ASSERT_EQ(hover.Rows.size(), 3u);
  EXPECT_EQ(hover.Rows[2].Texts[0], " / 5.00 ms ");
  // The hover label's note takes a half-saturated colour of its pitch: low
  // and high notes differ; the short label keeps the plain text colour.
  const auto noteColor = [&](double note) {
    const double y = r.B - osc->KeyPosition(note) * r.H();
    return chain.Labels.HoverTag(VELMOR::Point{r.MW(), y}).Rows[0].Styles[0]->mFGColor;
  };
  const IColor low = noteColor(40.0), high = noteColor(90.0);
  EXPECT_NE(low, high);
  for (const IColor& c : {low, high}) EXPECT_LE(VELMOR::ColorToHSV(c).s, 0.51);  // 8-bit channels
  EXPECT_EQ(chain.Labels.PointTag(VELMOR::Point{r.MW(), r.MH()}).Rows[0].Styles[0]->mFGColor,
            chain.Labels.PointTag(VELMOR::Point{r.MW(), r.MH()}).Rows[1].Styles[0]->mFGColor);
}

TEST_F(OscillatorEditorTest, TheLKeySwitchesTheTimeAxisScaleWhichIsSavedNotRendered) {
  VELMOR::BezierChain& chain = Editor().chain;
  const IRECT r = chain.Plane.Rect();
  const double middle = chain.PixelToXPerc(r.MW());
  Over(r.MW(), r.MH());
  EXPECT_TRUE(g->OnKeyDown(r.MW(), r.MH(), ikit::igfx::IKeyPress("l", 76)));
  EXPECT_TRUE(chain.LogScale);
  EXPECT_NE(chain.PixelToXPerc(r.MW()), middle);  // drawn and edited over the warped axis
  (void)osc->TakeChanged();
  frame->OnIdleGui();
  EXPECT_TRUE(osc->pitchCurve.LogScale);
  EXPECT_TRUE(osc->TakeChanged());  // an edit for the undo history
  const std::string text = osc->pitchCurve.ChainToString();
  EXPECT_NE(text.find("<LogScale>1</LogScale>"), std::string::npos) << text;
  // A text read into the model brings its scale to the editor.
  std::string linear = text;
  linear.replace(linear.find("<LogScale>1"), 11, "<LogScale>0");
  ASSERT_TRUE(osc->pitchCurve.StringToChain(linear, false, false));
  frame->OnIdleGui();
  EXPECT_FALSE(chain.LogScale);
  EXPECT_EQ(chain.PixelToXPerc(r.MW()), middle);
}

TEST_F(OscillatorEditorTest, TheWheelOverTheCurveZoomsTheWorkArea) {
  time.WheelZoom = time.WheelZoomAllowed = true;
  const double before = time.PixelToData(300.0);
  g->HandleMouseWheel(700.f, 300.f, kNoButton, 3.f);
  EXPECT_NE(time.PixelToData(300.0), before);
}

TEST_F(OscillatorEditorTest, AStateTextsCurveReachesTheEditor) {
  ASSERT_TRUE(osc->pitchCurve.StringToChain(osc->pitchCurve.ChainToString(), false, false));
  ASSERT_NE(Editor().chain.Points.front().get(), osc->pitchCurve.Points.front().get());
  frame->OnIdleGui();
  EXPECT_EQ(Editor().chain.Points.front().get(), osc->pitchCurve.Points.front().get());
  EXPECT_EQ(Editor().chain.Hovered, nullptr);
}

TEST_F(OscillatorEditorTest, ThePreviewRowShowsThe3DViewWhileClosedAndADoubleClickResetsTheView) {
  VELMOR::WaveTableEditorGUI& window = frame->link.Window();
  window.UpdateWaveTable();  // a change while the editor is closed: its scene waits
  ASSERT_TRUE(window.SceneStale);
  VELMOR::test::FrameOf(*osc).laneTable.Plane.Redraw();
  Draw();
  EXPECT_FALSE(window.SceneStale) << "the closed row draws the table's 3D view";

  manager.Screen.SidePanelEdge = 760.f;
  manager.Screen.DeviceControls = IRECT(12.f, 118.f, 40.f, 492.f);
  VELMOR::test::FrameOf(*osc).SetSidePanel(true, -1.f);
  manager.UpdateBounds();
  Draw();
  KeepPicture("oscillator-side-panel.png");
  window.Scene.rotX = 80.0;
  window.Scene.rotY = -10.0;
  window.Scene.cameraZoom = 3.0;
  window.RSlider.SliderValue = 0.9;
  window.ScaleX = 1.8;
  const IRECT view = window.View3D.Rect();
  ASSERT_GT(view.W(), 0.f);
  DoubleClick(view.L + 0.6f * view.W(), view.T + 0.3f * view.H());  // clear of the wave options' rows
  EXPECT_EQ(window.Scene.rotX, 17.0);
  EXPECT_EQ(window.Scene.rotY, 45.0);
  EXPECT_EQ(window.Scene.cameraZoom, 1.5);
  EXPECT_EQ(window.RSlider.SliderValue, 0.5);
  EXPECT_EQ(window.ScaleX, 1.0);
}

TEST_F(OscillatorEditorTest, TheHeaderIconThePreviewRowsTipAndTheHandlesGradientLetter) {
  Draw();
  // The icon: the current wave in light grey.
  int grey = 0;
  const IRECT icon = VELMOR::test::FrameOf(*osc).headerRects[VELMOR::DeviceFrame::Icon];
  for (int y = static_cast<int>(icon.T); y < static_cast<int>(icon.B); ++y)
    for (int x = static_cast<int>(icon.L); x < static_cast<int>(icon.R); ++x) {
      const uint32_t v = Pixel(*g, x, y);
      const int r = (v >> 16) & 0xff, gg = (v >> 8) & 0xff, b = v & 0xff;
      if (r > 200 && gg > 200 && b > 200) ++grey;
    }
  EXPECT_GT(grey, 10) << "the wave in the header";

  ASSERT_TRUE(frame->previewRow);
  const IRECT row = frame->previewRow->Rect;
  Over(row.MW(), row.MH());
  EXPECT_EQ(hub.Tips->Text, "Opens or closes advanced options");

  // The letter of the handle carries the gradient: its top differs in
  // colour from its bottom (the brightest pixel of each of its rows).
  const IRECT handle = Editor().PhaseStartRect();
  ASSERT_GT(handle.H(), 4.f);
  Draw();
  KeepPicture("oscillator-phase-start.png");
  std::vector<int> rowGreen;
  for (int y = static_cast<int>(handle.T) + 2; y < static_cast<int>(handle.B) - 2; ++y) {
    int brightest = -1;
    for (int x = static_cast<int>(handle.L) + 2; x < static_cast<int>(handle.R) - 2; ++x) {
      const uint32_t v = Pixel(*g, x, y);
      if (((v >> 16) & 0xff) > 200) brightest = std::max(brightest, static_cast<int>((v >> 8) & 0xff));
    }
    if (brightest >= 0) rowGreen.push_back(brightest);
  }
  ASSERT_GE(rowGreen.size(), 4u) << "the letter is drawn";
  EXPECT_GE(std::abs(rowGreen.front() - rowGreen.back()), 6);
}

}  // namespace
}  // namespace enginetest
