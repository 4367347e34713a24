// The EQ device: its processing part filters each channel as its bands say
// (a flat curve passes the signal, PreserveSymmetry off removes DC, a bell
// boosts at its centre and leaves two octaves away alone), its state text
// reads back, bad texts keep what was there, and an edit, the power switch
// or the option asks for another render. Its editor takes the work area's
// zoom options, tells the view port while a band moves, commits when its
// view is shown or hidden and explains "PS" under the pointer.
#include "devices/models/EQDevice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>

#include "ModelsFixture.h"
#include "devices/models/OscillatorDevice.h"
#include "frames/EQFrame.h"
#include "tests/support/DeviceFrames.h"

namespace modelstest {
namespace {

using VELMOR::EQDevice;
using VELMOR::EQFrame;
using namespace VELMOR::EQMath;

// Magnitude of x's component at hz over [from, to) (one DFT bin).
double ComponentAt(const std::vector<double>& x, double hz, size_t from, size_t to, double rate) {
  double re = 0.0, im = 0.0;
  for (size_t i = from; i < to && i < x.size(); ++i) {
    const double phase = 2.0 * std::numbers::pi * hz * double(i) / rate;
    re += x[i] * std::cos(phase);
    im -= x[i] * std::sin(phase);
  }
  return std::hypot(re, im);
}

double Mean(const std::vector<double>& x, size_t from, size_t to) {
  double sum = 0.0;
  for (size_t i = from; i < to; ++i) sum += x[i];
  return sum / double(to - from);
}

class EQDeviceTest : public ModelsFixture {
 protected:
  EQDevice* AddEQ(ThumpkinDevice* parent = nullptr) {
    auto* eq = Add(ThumpkinDevice::EQ, parent)->As<EQDevice>();
    EXPECT_NE(eq, nullptr);
    return eq;
  }
  static EQFrame& FrameOf(EQDevice* eq) { return *static_cast<EQFrame*>(VELMOR::test::FrameOrNull(eq)); }
  // Runs the device's processing part on `input` in both channels, as a
  // render does after the sync, and returns the left channel.
  std::vector<double> Process(EQDevice* eq, const std::vector<double>& input) {
    eq->processing->sampleRate = 48000.0;
    eq->SyncDeviceState();
    eq->processing->wetLeft = input;
    eq->processing->wetRight = input;
    eq->processing->render();
    return eq->processing->wetLeft;
  }
};

TEST_F(EQDeviceTest, ItFiltersTheSignalAsItsBandsSay) {
  constexpr double kRate = 48000.0;
  const size_t n = kKickLength + 2001;
  std::vector<double> input(n);
  for (size_t i = 0; i < n; ++i) input[i] = 0.25 + 0.5 * std::sin(2.0 * std::numbers::pi * 220.0 * double(i) / kRate);
  struct Band {
    int type;
    double hz, q, gainDb;
  };
  struct Case {
    const char* name;
    std::optional<Band> band;
    bool symmetry;
    double gainAt220Db;  // measured change at 220 Hz
    double toleranceDb;
    bool keepsDc;
  } cases[] = {
      {"flat, symmetry kept: unchanged", std::nullopt, true, 0.0, 1e-6, true},
      {"flat, symmetry off: DC removed", std::nullopt, false, 0.0, 0.01, false},
      {"a bell at 220 Hz boosts by its gain", Band{Bell, 220.0, 2.0, 6.0}, true, 6.0, 0.1, true},
      {"a cut at 220 Hz", Band{Bell, 220.0, 2.0, -9.0}, true, -9.0, 0.1, true},
      {"a bell two octaves up leaves 220 Hz", Band{Bell, 880.0, 2.0, 6.0}, true, 0.0, 0.5, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EQDevice* eq = AddEQ();
    EXPECT_TRUE(eq->preserveSymmetry) << "a new EQ keeps DC and Nyquist";
    eq->preserveSymmetry = c.symmetry;
    if (c.band) FrameOf(eq).editor.AddFilter(c.band->hz, c.band->type, c.band->q, c.band->gainDb);
    const std::vector<double> out = Process(eq, input);
    ASSERT_EQ(out.size(), n);
    const double change = 20.0 * std::log10(ComponentAt(out, 220.0, 2000, 22000, kRate) /
                                            ComponentAt(input, 220.0, 2000, 22000, kRate));
    EXPECT_NEAR(change, c.gainAt220Db, c.toleranceDb);
    // Off, the zero-padded block's DC bin goes: the signal loses the
    // block's mean, its own times n / N.
    const double blockShare = double(n) / double(eq->processing->eq.BlockSize());
    EXPECT_NEAR(Mean(out, 0, n), c.keepsDc ? 0.25 : 0.25 * (1.0 - blockShare), 2e-3);
    if (!c.band && c.symmetry) {
      for (size_t i = 0; i < n; i += 97) ASSERT_NEAR(out[i], input[i], 1e-9) << i;
    }
    EXPECT_EQ(eq->processing->wetRight, out) << "both channels are filtered alike";
  }
}

TEST_F(EQDeviceTest, UnderAnOscillatorItChangesTheRenderedKick) {
  auto* osc = Add(ThumpkinDevice::Oscillator)->As<VELMOR::OscillatorDevice>();
  for (auto& p : osc->pitchCurve.Points) p->yperc = osc->KeyPosition(57.0);  // A3, 220 Hz
  EQDevice* eq = AddEQ(osc);
  const std::vector<double> flat = Kick();
  FrameOf(eq).editor.AddFilter(220.0, Bell, 2.0, -12.0);
  eq->BandsEdited();
  const std::vector<double> cut = Kick();
  ASSERT_EQ(flat.size(), cut.size());
  const double change = 20.0 * std::log10(ComponentAt(cut, 220.0, 2000, 22000, 48000.0) /
                                          ComponentAt(flat, 220.0, 2000, 22000, 48000.0));
  EXPECT_NEAR(change, -12.0, 0.5);
}

TEST_F(EQDeviceTest, StateTextsReadBackAndBadTextsKeepWhatWasThere) {
  EQDevice* eq = AddEQ();
  FrameOf(eq).editor.AddFilter(300.0, Bell, 2.5, -6.0);
  eq->preserveSymmetry = true;
  const std::string written = eq->StateToString();
  for (const char* part : {"<EQ><EQ-Chain>", "<DPB>", "<GDPB>", "<PreserveSymmetry>1</PreserveSymmetry>"})
    EXPECT_NE(written.find(part), std::string::npos) << part;

  EQDevice* fresh = AddEQ();
  const auto read = [](EQDevice* device, const std::string& text) {
    VELMOR::StorageItem root = VELMOR::StorageProcessor::Process(text);
    EXPECT_NO_THROW(device->StringToState(&root, text));
  };
  read(fresh, written);
  ASSERT_EQ(fresh->Curve().Points.size(), 3u);
  // A read band takes its numbers from its point again (within rounding);
  // from then on the text reads back as it is.
  EXPECT_NEAR(fresh->Curve().Points[1]->dblattri[kFrequency], 300.0, 1e-9);
  EXPECT_NEAR(fresh->Curve().Points[1]->dblattri[kGain], -6.0, 1e-9);
  const std::string rewritten = fresh->StateToString();
  EQDevice* third = AddEQ();
  read(third, rewritten);
  EXPECT_EQ(third->StateToString(), rewritten);

  const std::string bands = fresh->Curve().ChainToString();
  struct Case {
    const char* name;
    std::string text;
    bool symmetry;
    double mix;
  } cases[] = {
      {"no option element: off (older texts)", "<EQ></EQ>", false, 1.0},
      {"option 1", "<PreserveSymmetry>1</PreserveSymmetry>", true, 1.0},
      {"option 0", "<PreserveSymmetry>0</PreserveSymmetry>", false, 1.0},
      {"option no number: on", "<PreserveSymmetry>x</PreserveSymmetry>", true, 1.0},
      {"older mix", "<DSP-Mix>0.3</DSP-Mix>", false, 0.3},
      {"mix beyond its range is clamped", "<DSP-Mix>7</DSP-Mix>", false, 1.0},
      {"mix no number keeps the mix", "<DSP-Mix>x</DSP-Mix>", false, 1.0},
      {"a curve that cannot be read (a broken tag) keeps the bands",
       "<EQ><EQ-Chain><PointChain><splinepoint><xperc>0.5</xperx>"
       "</splinepoint></PointChain></EQ-Chain></EQ>", false, 1.0},
      {"views that cannot be read keep the bands", "<EQ><DPB>x</DPB><GDPB><a></GDPB></EQ>", false, 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fresh->mixLane->Value = 1.0;
    read(fresh, c.text);
    EXPECT_EQ(fresh->preserveSymmetry, c.symmetry);
    EXPECT_DOUBLE_EQ(fresh->mixLane->Value, c.mix);
    EXPECT_EQ(fresh->Curve().ChainToString(), bands);
  }
}

TEST_F(EQDeviceTest, AViewReadFromAnyTextIsWrittenSoThatItReadsBack) {
  EQDevice* eq = AddEQ();
  EQDevice* fresh = AddEQ();
  const auto read = [](EQDevice* device, const std::string& text) {
    VELMOR::StorageItem root = VELMOR::StorageProcessor::Process(text);
    device->StringToState(&root, text);
  };
  for (const char* text : {"<EQ><DPB><Z>1e150</Z></DPB></EQ>", "<EQ><GDPB><Z>1e150</Z></GDPB></EQ>",
                           "<EQ><DPB><Z>1e-11</Z></DPB><GDPB><Z>1e-11</Z></GDPB></EQ>"}) {
    SCOPED_TRACE(text);
    read(eq, text);
    const std::string written = eq->StateToString();
    read(fresh, written);
    EXPECT_EQ(fresh->StateToString(), written);
  }
}

TEST_F(EQDeviceTest, AnEditThePowerSwitchOrTheOptionAsksForAnotherRender) {
  EQDevice* eq = AddEQ();
  eq->processing->sampleRate = 48000.0;
  eq->SyncDeviceState();
  ASSERT_TRUE(eq->DeviceStateEquals());
  struct Case {
    const char* name;
    std::function<void()> change, undo;
  } cases[] = {
      {"power", [&] { eq->DeviceIsOn = false; }, [&] { eq->DeviceIsOn = true; }},
      {"option", [&] { eq->preserveSymmetry = false; }, [&] { eq->preserveSymmetry = true; }},
      {"a band", [&] { FrameOf(eq).editor.AddFilter(1000.0, Bell, 1.0, 3.0); },
       [&] { eq->Curve().DeletePoint(eq->Curve().Points[1].get(), true); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.change();
    EXPECT_FALSE(eq->DeviceStateEquals());
    c.undo();
    EXPECT_TRUE(eq->DeviceStateEquals());
  }
}


TEST_F(EQDeviceTest, TheWorkAreasZoomOptionsReachItsViews) {
  // One wheel notch over the editor's frequency view, as the options stand.
  struct Case {
    const char* name;
    VELMOR::DeviceScreen::ZoomOptions zoom;
    int zoomSign;    // of the change of the zoom (data pixels per plane pixel; 0: unchanged)
    bool scrolls;    // the view moves along without zooming
  } cases[] = {
      {"wheel zoom off: the wheel scrolls", {false, false, 50}, 0, true},
      {"wheel zoom on: the notch zooms out", {false, true, 50}, -1, false},
      {"inverted: the same notch zooms in", {true, true, 50}, +1, false},
  };
  const ikit::igfx::IRECT rect(20.f, 20.f, 1180.f, 480.f);
  double stepChange[2] = {0.0, 0.0};  // at speeds 20 and 80, wheel zoom on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EQDevice* eq = AddEQ();
    EQFrame& frame = FrameOf(eq);
    manager.Screen.Zoom = c.zoom;
    frame.ApplyZoomOptions();
    frame.editor.UpdateBounds(rect, 40.f, 60.f);
    VELMOR::DataPixelBridge& view = frame.editor.FreqBridge;
    view.ZoomAt(rect.MW(), rect.MH(), 0.f, -200.f);  // start zoomed in, away from the limits
    const VELMOR::DataPixelBridge::View before = view.Current;
    view.HandleMouseWheel(rect.MW(), rect.MH(), 1.f, 1.f, {});
    const double dz = view.Current.Z - before.Z;
    if (c.zoomSign == 0) EXPECT_DOUBLE_EQ(dz, 0.0);
    else EXPECT_GT(c.zoomSign * dz, 0.0);
    EXPECT_EQ(c.scrolls, view.Current.DS != before.DS && dz == 0.0);
  }
  for (int i = 0; i < 2; ++i) {
    EQDevice* eq = AddEQ();
    EQFrame& frame = FrameOf(eq);
    manager.Screen.Zoom = {false, true, i == 0 ? 20 : 80};
    frame.ApplyZoomOptions();
    frame.editor.UpdateBounds(rect, 40.f, 60.f);
    VELMOR::DataPixelBridge& view = frame.editor.FreqBridge;
    view.ZoomAt(rect.MW(), rect.MH(), 0.f, -200.f);
    const double z = view.Current.Z;
    view.HandleMouseWheel(rect.MW(), rect.MH(), 1.f, 1.f, {});
    stepChange[i] = std::abs(view.Current.Z - z);
  }
  EXPECT_GT(stepChange[1], 2.0 * stepChange[0]) << "a faster wheel speed zooms more per notch";
}

TEST_F(EQDeviceTest, ABandMovingHoldsTheViewPortAndAShownViewCommits) {
  EQDevice* eq = AddEQ();
  EQFrame& frame = FrameOf(eq);
  std::vector<bool> interaction;
  int shown = 0;
  manager.Screen.SetViewInteraction = [&](bool on) { interaction.push_back(on); };
  manager.Screen.DeviceViewShown = [&] { ++shown; };
  auto* band = frame.editor.AddFilter(1000.0, Bell, 1.0, 3.0);
  ASSERT_NE(band, nullptr);
  frame.editor.Chain.OnPointMoved(band);
  ASSERT_FALSE(interaction.empty());
  EXPECT_TRUE(interaction.back());
  // The Q wheel ends its step with the flag cleared.
  frame.editor.Chain.Hovered = band;
  frame.editor.OnReadoutWheel(0.f, 0.f, 1.f);
  EXPECT_FALSE(interaction.back());

  frame.editor.Visible = false;
  frame.editor.VisibilityHook();
  EXPECT_TRUE(frame.editor.FreqBridge.Plane.Hidden);
  EXPECT_EQ(shown, 1);
}

TEST_F(EQDeviceTest, PreserveSymmetryExplainsItselfUnderThePointer) {
  hub.Tips = new VELMOR::ToolTips(&hub, "ToolTips");
  hub.TipsHandle.reset(hub.Tips);
  EQDevice* eq = AddEQ();
  EQFrame& frame = FrameOf(eq);
  ASSERT_TRUE(frame.symmetryRow && frame.symmetryRow->Variable);
  VELMOR::Plane& ps = *frame.symmetryRow->Variable;
  ps.Layout->SetRect(ikit::igfx::IRECT(10.f, 10.f, 60.f, 30.f), false);
  hub.Tips->Text.clear();
  ps.MouseOver(nullptr, ps.Rect(), 100.f, 100.f, {});
  EXPECT_TRUE(hub.Tips->Text.empty()) << "outside the entry";
  ps.MouseOver(nullptr, ps.Rect(), 20.f, 20.f, {});
  EXPECT_EQ(hub.Tips->Text, "Preserve Symmetry:<br> Keeps the Signals Symmetry intact");
  EXPECT_EQ(hub.Tips->Region, ps.Rect());
}

}  // namespace
}  // namespace modelstest
