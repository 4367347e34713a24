// The envelope's curve editor over the work area, through pointer and key
// events: a dragged point reshapes the rendered kick, the L key's scale is
// saved and never rendered, the point labels' texts, a picture of the
// editor over the kick.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "devices/models/EnvelopeDevice.h"
#include "devices/models/OscillatorDevice.h"
#include "foundation/Storage.h"
#include "frames/DeviceTypes.h"
#include "frames/EnvelopeFrame.h"
#include "frames/OscillatorFrame.h"
#include "tests/engine/ScreenFixture.h"
#include "tests/support/DeviceFrames.h"

namespace enginetest {
namespace {

using VELMOR::EnvelopeDevice;
using VELMOR::EnvelopeFrame;
using VELMOR::OscillatorDevice;

// Builds an oscillator with an envelope below it, opens the editor and selects the envelope, so
// that each test can send pointer and key events to the curve on screen. The editor's chain shares
// its points with the device's curve, while a change of the time scale is checked on the device
// after the frame's idle step. RenderKick then shows what the edited curve does to the signal.
class EnvelopeEditorTest : public ScreenFixture {
 protected:
  EnvelopeEditorTest() {
    VELMOR::UseThumpkinDevices(manager);
    // The time labels checked below depend on this length: half of it must read 50.00 ms.
    manager.Chain.SignalLength = 4800;  // 100 ms
    osc = manager.AddDeviceOfType(ThumpkinDevice::Oscillator, -1, nullptr, false)->As<OscillatorDevice>();
    env = manager.AddDeviceOfType(ThumpkinDevice::Envelope, -1, osc, false)->As<EnvelopeDevice>();
    frame = static_cast<EnvelopeFrame*>(VELMOR::test::FrameOrNull(env));
    OpenEditor();
    ShowSelected(env);
  }
  VELMOR::BezierChain& Chain() { return frame->chain; }
  // Drags the point at curve position (x, y) straight to height `to`,
  // taking it a pixel inside the plane's edges.
  void DragPoint(double x, double y, double to) {
    const IRECT r = Chain().Plane.Rect();
    // A point at x = 1 or y = 1 lies right on the plane's edge, so the pointer is held one pixel
    // inside to land on the plane and still be near enough to hover the point.
    const float px = std::clamp(Chain().XPercToPixel(x), r.L + 1.f, r.R - 1.f);
    const float py = std::clamp(Chain().YPercToPixel(y), r.T + 1.f, r.B - 1.f);
    const float ty = Chain().YPercToPixel(to);
    Over(px, py);
    // The press takes the hovered point, so the hover must come first. A failed assertion leaves
    // only this helper; the calling test runs on.
    ASSERT_NE(Chain().Hovered, nullptr);
    Down(px, py);
    Drag(px, py + 2.f, 0.f, 2.f);
    // The first step already moved 2 pixels, so this delta is the remainder and both add up to ty
    // - py.
    Drag(px, ty, 0.f, ty - py - 2.f);
    Up(px, ty);
    frame->OnIdleGui();
  }

  OscillatorDevice* osc = nullptr;
  EnvelopeDevice* env = nullptr;
  EnvelopeFrame* frame = nullptr;
};

TEST_F(EnvelopeEditorTest, TheCurveLiesOverTheUpperHalfOfTheWaveform) {
  ASSERT_NE(frame, nullptr);
  const IRECT view = manager.Screen.View.Rect;
  EXPECT_EQ(Chain().Plane.Name(), "ENV:BezierChain");
  EXPECT_FLOAT_EQ(Chain().YPercToPixel(1.0), view.T);
  // Level 0 lies on the view's centre line and level 1 on its top edge, so the curve covers the
  // upper half only.
  EXPECT_FLOAT_EQ(Chain().YPercToPixel(0.0), view.MH());
  EXPECT_FLOAT_EQ(Chain().XPercToPixel(0.0), view.L);
  EXPECT_FLOAT_EQ(Chain().XPercToPixel(1.0), view.R);
  // The same point object, not an equal copy: a change made through either side is seen by both.
  EXPECT_EQ(Chain().Points.front().get(), env->curve.Points.front().get()) << "the editor edits the model's points";
}

TEST_F(EnvelopeEditorTest, ADraggedPointScalesTheRenderedKickAsTheCurveSays) {
  // Rendered while the curve is still flat at 1, so dividing the later kick by this one gives the
  // envelope's gain.
  const std::vector<double> plain = RenderKick();
  DragPoint(1.0, 1.0, 0.25);
  // The first drag step only starts the drag: the point trails the pointer by it.
  EXPECT_NEAR(env->curve.Points.back()->yperc, 0.25, 0.02);
  EXPECT_TRUE(env->needsUpdate);
  const std::vector<double> shaped = RenderKick();
  ASSERT_EQ(shaped.size(), plain.size());
  const int n = manager.Chain.SignalLength;
  int measured = 0;
  for (double at : {0.1, 0.3, 0.5, 0.7, 0.9, 0.99}) {
    const double gain = env->curve.GetValueAt(at, &env->curve.Points, true);
    // The kick's ratio at the loudest sample near the position.
    size_t best = static_cast<size_t>(at * (n - 1));
    // The guard on best keeps the unsigned start from wrapping below zero. The end is read again
    // on each pass, so it moves along with best, but never beyond n.
    for (size_t i = best > 40 ? best - 40 : 0; i < std::min<size_t>(best + 40, n); ++i)
      if (std::abs(plain[i]) > std::abs(plain[best])) best = i;
    // Near a zero crossing the ratio would divide by almost nothing, so quiet spots are skipped;
    // the count after the loop makes sure that at least four of the six positions were measured.
    if (std::abs(plain[best]) < 0.05) continue;
    // The gain is taken at the sample actually found, since the curve slopes and its value at the
    // nominal position differs slightly.
    const double local = env->curve.GetValueAt(static_cast<double>(best) / (n - 1), &env->curve.Points, true);
    EXPECT_NEAR(shaped[best] / plain[best], local, 0.005) << "at " << at;
    EXPECT_NEAR(local, gain, 0.02) << at;
    ++measured;
  }
  EXPECT_GE(measured, 4);
  // Close to the end the gain is near 0.25, hence the limit of 0.3; the small addend covers a
  // plain sample of zero.
  EXPECT_LT(std::abs(shaped[n - 10]), 0.3 * std::abs(plain[n - 10]) + 1e-9);
}

TEST_F(EnvelopeEditorTest, ARightDragPansTheViewAndMovesNoPoint) {
  // Zoomed to the middle half, the view has room to pan to either side.
  time.ZoomToRange(0.25, 0.75);
  const double before = time.PixelToData(700.f);
  const float py = Chain().YPercToPixel(1.0);
  // The press lands one pixel below the curve's level of 1, where a drag that edited the curve
  // would show up in the points.
  Down(700.f, py + 1.f, kRight);
  Drag(650.f, py + 1.f, -50.f, 0.f, kRight);
  Up(650.f, py + 1.f, kRight);
  // The same pixel now stands for another time, which shows that the view moved.
  EXPECT_NE(time.PixelToData(700.f), before);
  for (const auto& p : env->curve.Points) EXPECT_EQ(p->yperc, 1.0);
}

TEST_F(EnvelopeEditorTest, TheLKeySwitchesTheTimeScaleWhichIsSavedAndNeverRendered) {
  env->curve.Points.back()->yperc = 0.2;
  // The point was written directly, not through the editor, so the device is marked for rendering
  // by hand.
  env->needsUpdate = true;
  const std::vector<double> linear = RenderKick();
  const IRECT r = Chain().Plane.Rect();
  const double middle = Chain().PixelToXPerc(r.MW());
  Over(r.MW(), r.MH());
  EXPECT_TRUE(g->OnKeyDown(r.MW(), r.MH(), ikit::igfx::IKeyPress("l", 76)));
  EXPECT_TRUE(Chain().LogScale);
  EXPECT_NE(Chain().PixelToXPerc(r.MW()), middle) << "drawn and edited over the warped axis";
  (void)env->TakeChanged();
  frame->OnIdleGui();
  EXPECT_TRUE(env->curve.LogScale);
  // The changed mark was taken just before the idle step, so finding it set again means that the
  // idle step passed the key's change on as an edit.
  EXPECT_TRUE(env->TakeChanged()) << "an edit for the undo history";
  const std::vector<double> warped = RenderKick();
  ASSERT_EQ(warped.size(), linear.size());
  // Compared exactly, without tolerance: the scale alters the drawn axis and must not touch a
  // single sample.
  for (size_t i = 0; i < linear.size(); ++i) ASSERT_EQ(warped[i], linear[i]) << i;

  // Saved with the device tree and read back into a new envelope's editor.
  const std::string text = manager.DevicesToString();
  EXPECT_NE(text.find("<LogScale>1</LogScale>"), std::string::npos);
  const VELMOR::StorageItem root = VELMOR::StorageProcessor::Process(text);
  ASSERT_TRUE(manager.StringToDevices(text, root.Find("TH-Devices")));
  const auto envelopes = manager.GetDevicesOfType<EnvelopeDevice>(ThumpkinDevice::Envelope);
  ASSERT_EQ(envelopes.size(), 1u);
  // Reading the text replaces the tree, so from here on the test uses the new envelope and its own
  // frame instead of the fixture's members.
  ASSERT_NE(envelopes[0], env);
  auto* reread = static_cast<EnvelopeFrame*>(VELMOR::test::FrameOrNull(envelopes[0]));
  // The idle step brings the scale that was read into the device over to the new editor's chain.
  reread->OnIdleGui();
  EXPECT_TRUE(reread->chain.LogScale);
  EXPECT_NEAR(envelopes[0]->curve.Points.back()->yperc, 0.2, 1e-9);
}

TEST_F(EnvelopeEditorTest, PointLabelsShowLevelTimeAndTheOscillatorsNote) {
  // The oscillator holds A4 all along.
  for (auto& p : osc->pitchCurve.Points) p->yperc = osc->KeyPosition(69.0);
  const IRECT view = manager.Screen.View.Rect;
  struct LabelCase {
    const char* trace;
    float y;
    double timeFraction;
    const char* dB;
    const char* ms;
  };
  // The default decibel scale: the centre line silent, amplitude 1 at twice
  // half the view's height, so its top edge is amplitude 0.5.
  const LabelCase cases[] = {
      {"top edge, the kick's middle", view.T, 0.5, " -6.02 dB", " / 50.00 ms "},
      {"a quarter up, a tenth in", view.MH() - 0.25f * view.H(), 0.1, " -12.04 dB", " / 10.00 ms "},
  };
  // In the second case the point is a quarter of the view's height above the centre, which is
  // amplitude 0.25, and 20 * log10(0.25) gives -12.04 dB; a tenth of 100 ms gives 10.00 ms.
  for (const LabelCase& c : cases) {
    SCOPED_TRACE(c.trace);
    const float x = static_cast<float>(time.DataToPixel(c.timeFraction));
    const auto tag = frame->MakePointTag(VELMOR::Point{x, c.y});
    ASSERT_EQ(tag.Rows.size(), 2u);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test
    // that allows more text after the note name.
    EXPECT_EQ(tag.Rows[0].Texts[0].rfind(" A4", 0), 0u) << tag.Rows[0].Texts[0];
    EXPECT_EQ(tag.Rows[0].Texts[1], " / 440.00 Hz ");
    EXPECT_EQ(tag.Rows[1].Texts[0], c.dB);
    EXPECT_EQ(tag.Rows[1].Texts[1], c.ms);
    EXPECT_EQ(tag.Rows[1].SizingTexts[1], c.ms) << "the time text sizes its own column";
  }
  // The main window's decibel scale answers when it is there.
  manager.Screen.PixelToDecibel = [](float) { return -3.f; };
  // The same top edge read -6.02 dB before, so -3.00 can only come from the callback.
  EXPECT_EQ(frame->MakePointTag(VELMOR::Point{view.MW(), view.T}).Rows[1].Texts[0], " -3.00 dB");

  // At the top level: the level row alone.
  auto* single = manager.AddDeviceOfType(ThumpkinDevice::Envelope, -1, nullptr, false)->As<EnvelopeDevice>();
  ASSERT_NE(single, nullptr);
  // The search finds no oscillator above this envelope, so there is no pitch to show and the note
  // row drops out.
  single->FindParentOscillator();
  const auto alone =
      static_cast<EnvelopeFrame*>(VELMOR::test::FrameOrNull(single))->MakePointTag(VELMOR::Point{view.MW(), view.T});
  EXPECT_EQ(alone.Rows.size(), 1u);
}

TEST_F(EnvelopeEditorTest, LabelsShowOnlyWithShowFreqLabels) {
  bool show = false;
  // The callback reads the local flag at each call, so changing it below takes effect without
  // setting anything up again.
  manager.Screen.ShowFreqLabels = [&show] { return show; };
  EXPECT_FALSE(Chain().Labels.PointTagsVisible());
  EXPECT_FALSE(Chain().Labels.HoverTagVisible());
  show = true;
  EXPECT_TRUE(Chain().Labels.PointTagsVisible());
}

TEST_F(EnvelopeEditorTest, PictureOfTheEditorOverTheKick) {
  // The casts give both pointers one common type, which the braced list needs.
  for (ThumpkinDevice* device : {static_cast<ThumpkinDevice*>(osc), static_cast<ThumpkinDevice*>(env)})
    device->oscillogramAdjuster.IsOn = true;
  DragPoint(1.0, 1.0, 0.1);
  // Rendered after the drag and before the drawers are updated, so that the picture shows the kick
  // as the new curve shapes it.
  RenderKick();
  manager.UpdateAllDataDrawers();
  bool show = true;
  manager.Screen.ShowFreqLabels = [&show] { return show; };
  ShowSelected(env);
  // The height is read from the curve itself, so the pointer rests on the line and not beside it.
  const float px = Chain().XPercToPixel(0.5), py = Chain().YPercToPixel(Chain().GetValueAt(0.5, &Chain().Points, true));
  Over(px, py);
  Draw();
  KeepPicture("envelope-editor.png");
  EXPECT_TRUE(env->IsSelected());
}

}  // namespace
}  // namespace enginetest
