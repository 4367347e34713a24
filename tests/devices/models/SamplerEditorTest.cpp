// The sampler's editor on screen: its rows in the control table, the
// readouts' texts, drags and typed entries, the buttons, and the range
// overlay's zones and gestures at a known zoom, all through pointer events;
// pictures of the editor with and without a sample.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <iterator>
#include <map>
#include <string>

#include "devices/models/EnvelopeDevice.h"
#include "devices/models/SamplerDevice.h"
#include "frames/DeviceTypes.h"
#include "frames/SamplerFrame.h"
#include "tests/engine/ScreenFixture.h"
#include "tests/support/DeviceFrames.h"

namespace enginetest {
namespace {

using VELMOR::SampleLibrary;
using VELMOR::SamplerDevice;
using VELMOR::SamplerFrame;
using VELMOR::SamplerRangeOverlay;
using VELMOR::SamplerReadouts;

constexpr int kEditorKick = 97300;  // 100 samples per pixel over the 973-pixel view
constexpr int kEditorSampleLength = 48000;

class SamplerEditorTest : public ScreenFixture {
 protected:
  SamplerEditorTest() {
    host.library = &library;
    std::vector<double> left(kEditorSampleLength);
    for (size_t i = 0; i < left.size(); ++i)
      left[i] = std::sin(0.02 * static_cast<double>(i)) * std::exp(-static_cast<double>(i) / 9000.0);
    sample = library.AddSampleData("kick one.wav", 48000.0, left, {});
    VELMOR::UseThumpkinDevices(manager);
    manager.Chain.SignalLength = kEditorKick;
    time.ResetView(false, false);
    sampler = manager.AddDeviceOfType(ThumpkinDevice::Sampler, -1, nullptr, false)->As<SamplerDevice>();
    frame = static_cast<SamplerFrame*>(VELMOR::test::FrameOrNull(sampler));
    OpenEditor();
    ShowSelected(sampler);
  }

  void Load() {
    sampler->OnSampleLoaded(sample, false, false);
    frame->OnIdleGui();
    frame->UpdateControls();
    Draw();
  }
  IRECT RowRect(const std::string& name) {
    auto row = VELMOR::test::FrameOf(*sampler).laneTable.GetVarByName(name);
    return row ? row->Rect : IRECT();
  }
  IRECT Zone(int zone) {
    frame->overlay.UpdateMarkers();
    return frame->overlay.zoneRects[static_cast<size_t>(zone - 1)];
  }
  // A left-button gesture from (x, y) by dx in one drag step.
  void DragAcross(float x, float y, float dx, const IMouseMod& release = kLeft) {
    Over(x, y);
    Down(x, y);
    Drag(x + dx, y, dx, 0.f);
    Up(x + dx, y, release);
  }
  void DragUp(const IRECT& r, float pixels, const IMouseMod& mod = kLeft, const IMouseMod& release = kLeft) {
    Down(r.MW(), r.MH(), mod);
    Drag(r.MW(), r.MH() - pixels, 0.f, -pixels, mod);
    Up(r.MW(), r.MH() - pixels, release);
  }
  double Ms(double samples) const { return samples / 48.0; }
  // Shows the kick's fractions a to b across the view.
  void ShowData(double a, double b) {
    time.SetViewFromPixels(a * kEditorKick, b * kEditorKick, 215.0, 1188.0, true, false);
    Draw();
  }

  SampleLibrary library;
  SampleLibrary::Sample* sample = nullptr;
  SamplerDevice* sampler = nullptr;
  SamplerFrame* frame = nullptr;
};

TEST_F(SamplerEditorTest, WithoutASampleOnlyTheLoadButtonsShowAndNothingIsHit) {
  ASSERT_NE(frame, nullptr);
  for (const char* name : {"P_SampleName", "P_SelectRange", "P_SampleStart", "P_SampleEnd", "P_SampleSpeed",
                           "SAMPLE:P_SpeedOffset", "SAMPLE:ButtonRow0"})
    EXPECT_TRUE(VELMOR::test::FrameOf(*sampler).laneTable.GetVarByName(name)->Hidden) << name;
  EXPECT_FALSE(VELMOR::test::FrameOf(*sampler).laneTable.GetVarByName("SAMPLE:P_LoadButtonPlane")->Hidden);
  EXPECT_TRUE(frame->resetButton.Hidden);
  EXPECT_TRUE(frame->invertButton.Hidden);
  EXPECT_FALSE(frame->folderButton.Hidden);
  EXPECT_GT(frame->folderButton.Rect().W(), 0.f);
  Draw();
  KeepPicture("sampler-editor-empty.png");
  // No zone without a sample; the invert button changes nothing.
  Over(600.f, 400.f);
  EXPECT_EQ(frame->overlay.hoverZone, SamplerRangeOverlay::None);
  sampler->ToggleInvertPhase(-1);
  EXPECT_FALSE(sampler->Modifier.InvertPhase);
  // The folder button opens and closes the side panel.
  const IRECT folder = frame->folderButton.Rect();
  Click(folder.MW(), folder.MH());
  EXPECT_TRUE(sampler->viewState.SidePanelIsOpen);
  Click(folder.MW(), folder.MH());
  EXPECT_FALSE(sampler->viewState.SidePanelIsOpen);
}

TEST_F(SamplerEditorTest, ReadoutsShowTheModifierAndTakeDrags) {
  Load();
  for (const char* name : {"P_SampleName", "P_SampleStart", "P_SampleSpeed", "SAMPLE:ButtonRow0"})
    EXPECT_FALSE(VELMOR::test::FrameOf(*sampler).laneTable.GetVarByName(name)->Hidden) << name;
  EXPECT_FALSE(frame->resetButton.Hidden);
  EXPECT_EQ(sampler->Modifier.DestEnd, kEditorSampleLength);

  struct TextCase {
    double speed;
    const char* speedText;
    const char* pitchText;
  };
  for (const TextCase& c : {TextCase{100.0, "Speed: 100.00 %", "Pitch: 0 "},
                            TextCase{200.0, "Speed: 200.00 %", "Pitch: +12 "},
                            TextCase{50.0, "Speed: 50.00 %", "Pitch: -12 "},
                            TextCase{100.0 * std::pow(2.0, -3.5 / 12.0), "Speed: 81.70 %", "Pitch: -3 , 50 Cents"}}) {
    sampler->Modifier.Reset(kEditorKick);
    sampler->Modifier.SetSpeed(c.speed);
    EXPECT_EQ(frame->readouts.Text(SamplerReadouts::Speed), c.speedText);
    EXPECT_EQ(frame->readouts.Text(SamplerReadouts::Pitch), c.pitchText);
  }
  sampler->ResetSample();
  EXPECT_EQ(frame->readouts.Text(SamplerReadouts::Start), "Start: 0.00 ms");
  EXPECT_EQ(frame->readouts.Text(SamplerReadouts::End), "End: 1000.00 ms");

  // Start up by 100 pixels: 100 ms later, same length and speed.
  DragUp(RowRect("P_SampleStart"), 100.f);
  EXPECT_NEAR(Ms(sampler->Modifier.DestStart), 100.0, 1e-9);
  EXPECT_NEAR(Ms(sampler->Modifier.DestEnd), 1100.0, 1e-9);
  EXPECT_DOUBLE_EQ(sampler->Modifier.Factor, 1.0);
  EXPECT_TRUE(sampler->interacted);
  // End down beyond the sample's start stops at the modifier's limit.
  DragUp(RowRect("P_SampleEnd"), -5000.f);
  EXPECT_GT(sampler->Modifier.DestEnd, sampler->Modifier.DestStart);
  sampler->ResetSample();
  // Speed to 0 or below keeps the last positive speed.
  const IRECT speed = RowRect("P_SampleSpeed");
  Down(speed.MW(), speed.MH());
  Drag(speed.MW(), speed.MH() + 99.f, 0.f, 99.f);
  Drag(speed.MW(), speed.MH() + 150.f, 0.f, 51.f);
  Up(speed.MW(), speed.MH() + 150.f);
  EXPECT_NEAR(100.0 / sampler->Modifier.Factor, 1.0, 1e-9);
  sampler->ResetSample();
  // Pitch, left button: whole semitones, also after a release that reports
  // no button.
  DragUp(RowRect("SAMPLE:P_SpeedOffset"), 37.f, kLeft, kNoButton);
  EXPECT_NEAR(1200.0 * std::log2(1.0 / sampler->Modifier.Factor), 100.0, 1e-6);
  // Right button: unrounded, 0.02 semitone per pixel, and the table does not
  // scroll; a right drag beside the readouts edits nothing.
  sampler->ResetSample();
  const std::string view = VELMOR::test::FrameOf(*sampler).laneTable.Bridge.GetViewState();
  DragUp(RowRect("SAMPLE:P_SpeedOffset"), 37.f, kRight, kRight);
  EXPECT_NEAR(1200.0 * std::log2(1.0 / sampler->Modifier.Factor), 74.0, 1e-6);
  EXPECT_EQ(VELMOR::test::FrameOf(*sampler).laneTable.Bridge.GetViewState(), view);
  DragUp(RowRect("P_SampleStart"), 20.f, kRight, kRight);
  EXPECT_NEAR(Ms(sampler->Modifier.DestStart), 20.0, 1e-9);
  DragUp(RowRect("P_SampleName"), 37.f, kRight, kRight);
  EXPECT_NEAR(1200.0 * std::log2(1.0 / sampler->Modifier.Factor), 74.0, 1e-6);
  Over(700.f, 450.f);
  Draw();
  KeepPicture("sampler-editor.png");
}

TEST_F(SamplerEditorTest, TypedEntriesSetTheValueAndAnUnchangedEntryKeepsIt) {
  Load();
  const auto enter = [&](const char* row, const std::string& typed) {
    const IRECT r = RowRect(row);
    Click(r.MW(), r.MH());
    EXPECT_TRUE(hub.TextEntry->IsOpen()) << row;
    const std::string prefilled = hub.TextEntry->Text;
    Draw();  // the first draw opens the context's entry
    g->ApplyTextEntryResult(typed == "=" ? prefilled.c_str() : typed.c_str());
    for (auto& callback : hub.IdleCallbacks) callback();  // the facilitator goes
    EXPECT_FALSE(hub.TextEntry->IsOpen());
    return prefilled;
  };
  EXPECT_EQ(enter("P_SampleStart", "250"), "Start: 0.00 ms");
  EXPECT_NEAR(Ms(sampler->Modifier.DestStart), 250.0, 1e-9);
  (void)enter("P_SampleStart", "Start: -20.5 ms");
  EXPECT_NEAR(Ms(sampler->Modifier.DestStart), -20.5, 1e-9);
  (void)enter("P_SampleStart", "none");
  EXPECT_NEAR(Ms(sampler->Modifier.DestStart), -20.5, 1e-9) << "no digit: unchanged";
  (void)enter("P_SampleSpeed", "75");
  const double factor = sampler->Modifier.Factor;
  EXPECT_NEAR(100.0 / factor, 75.0, 1e-9);
  // The pitch text of 75 % shows rounded cents; confirming it unchanged
  // keeps the speed exactly (read back it would be 75.003 %).
  EXPECT_EQ(enter("SAMPLE:P_SpeedOffset", "="), "Pitch: -4 , 98 Cents");
  EXPECT_EQ(sampler->Modifier.Factor, factor);
  // Start and End values with more than two decimals stay as they were.
  sampler->Modifier.Shift(0.37, VELMOR::SampleModifier::kMove, false);
  const double start = sampler->Modifier.DestStart;
  (void)enter("P_SampleStart", "=");
  EXPECT_EQ(sampler->Modifier.DestStart, start);
  (void)enter("SAMPLE:P_SpeedOffset", "-3 , 50 Cents");
  EXPECT_NEAR(1200.0 * std::log2(1.0 / sampler->Modifier.Factor), -350.0, 1e-6);
  (void)enter("SAMPLE:P_SpeedOffset", "no digits");
  EXPECT_NEAR(sampler->Modifier.Factor, 1.0, 1e-12) << "pitch 0: speed 100 %";
}

TEST_F(SamplerEditorTest, OverlayZonesAndTheirDrags) {
  Load();
  // 100 samples per pixel: moving by 10 pixels moves both ends 1000 samples.
  sampler->interacted = false;
  const IRECT move = Zone(SamplerRangeOverlay::Move);
  ASSERT_GT(move.W(), 0.f);
  DragAcross(move.MW(), move.MH(), 10.f);
  EXPECT_NEAR(sampler->Modifier.DestStart, 1000.0, 1e-6);
  EXPECT_NEAR(sampler->Modifier.DestEnd, 49000.0, 1e-6);
  EXPECT_TRUE(sampler->interacted);
  EXPECT_FALSE(sampler->Modifier.Changed) << "the release commits it";
  // The end's lower half trims (speed stays), its upper half stretches.
  const IRECT trim = Zone(SamplerRangeOverlay::TrimEnd);
  DragAcross(trim.MW(), trim.MH(), -20.f);
  EXPECT_NEAR(sampler->Modifier.DestEnd, 47000.0, 1e-6);
  EXPECT_NEAR(sampler->Modifier.SourceEnd, 46000.0, 1e-6);
  EXPECT_DOUBLE_EQ(sampler->Modifier.Factor, 1.0);
  const IRECT stretch = Zone(SamplerRangeOverlay::StretchEnd);
  DragAcross(stretch.MW(), stretch.MH(), 460.f);
  EXPECT_NEAR(sampler->Modifier.DestEnd, 93000.0, 1e-6);
  EXPECT_NEAR(sampler->Modifier.Factor, 2.0, 1e-9);
  // A double click on a marker does nothing; between the markers it resets.
  const IRECT marker = Zone(SamplerRangeOverlay::StretchStart);
  Over(marker.MW(), marker.MH());
  DoubleClick(marker.MW(), marker.MH());
  EXPECT_NEAR(sampler->Modifier.Factor, 2.0, 1e-9);
  const IRECT between = Zone(SamplerRangeOverlay::Move);
  Over(between.MW(), between.MH());
  DoubleClick(between.MW(), between.MH());
  EXPECT_EQ(sampler->Modifier.DestStart, 0.0);
  EXPECT_EQ(sampler->Modifier.DestEnd, kEditorSampleLength);
  EXPECT_EQ(sampler->Modifier.Factor, 1.0);
  // A right-button drag scrolls the view and never edits the sample.
  ShowData(0.0, 0.8);
  const double viewStart = time.PixelToData(215.0);
  Over(between.MW(), between.MH());
  Down(between.MW(), between.MH(), kRight);
  Drag(between.MW() - 100.f, between.MH(), -100.f, 0.f, kRight);
  Up(between.MW() - 100.f, between.MH(), kRight);
  EXPECT_EQ(sampler->Modifier.DestStart, 0.0);
  EXPECT_GT(time.PixelToData(215.0), viewStart + 0.05);
}

TEST_F(SamplerEditorTest, ZonesAreTriedInOrderAndTheMoveZoneKeepsAMargin) {
  Load();
  // Markers 15 pixels apart: the move zone keeps 0.05 of the gap each side
  // and wins over the marker zones it overlaps.
  sampler->Modifier.Shift(-(kEditorSampleLength - 1500.0), VELMOR::SampleModifier::kSourceEdge, false);
  frame->overlay.UpdateMarkers();
  const float gap = frame->overlay.endHandleX - frame->overlay.startHandleX;
  ASSERT_NEAR(gap, 15.f, 0.01f);
  ASSERT_LT(gap, 20.f * frame->overlay.SizeUnit());
  const IRECT move = Zone(SamplerRangeOverlay::Move);
  EXPECT_NEAR(move.L - frame->overlay.startHandleX, 0.05f * gap, 1e-3f);
  const IRECT stretchStart = Zone(SamplerRangeOverlay::StretchStart);
  EXPECT_EQ(frame->overlay.HitTest(move.L + 0.1f, move.MH()), SamplerRangeOverlay::Move);
  EXPECT_EQ(frame->overlay.HitTest(stretchStart.L, move.MH()), SamplerRangeOverlay::StretchStart);
  const IRECT trimStart = Zone(SamplerRangeOverlay::TrimStart);
  EXPECT_EQ(frame->overlay.HitTest(trimStart.MW(), trimStart.B), SamplerRangeOverlay::TrimStart);
  EXPECT_EQ(frame->overlay.HitTest(trimStart.MW(), frame->overlay.ZeroLine() - 2.f), SamplerRangeOverlay::None);
}

TEST_F(SamplerEditorTest, AGrabbedMarkerOutOfViewFoldsInItsOwnOverflow) {
  Load();
  // The start scrolled out to the left, the end in view: grabbing the start
  // brings its edge to the left limit and leaves the end alone.
  ShowData(0.1, 0.6);
  frame->overlay.UpdateMarkers();
  ASSERT_LT(frame->overlay.startOverflow, 0.0);
  ASSERT_EQ(frame->overlay.endOverflow, 0.0);
  const double leftData = kEditorKick * time.PixelToData(frame->overlay.LeftLimit());
  const double pixel = frame->overlay.SamplesOf(1.0);
  const IRECT start = Zone(SamplerRangeOverlay::TrimStart);
  DragAcross(start.MW(), start.MH(), 1.f);
  EXPECT_NEAR(sampler->Modifier.DestStart, leftData + pixel, 2.0);
  EXPECT_NEAR(sampler->Modifier.SourceStart, leftData + pixel, 2.0);
  EXPECT_EQ(sampler->Modifier.DestEnd, kEditorSampleLength);

  // The end scrolled out to the right, the start in view: grabbing the end.
  sampler->ResetSample();
  ShowData(0.0, 0.3);
  frame->overlay.UpdateMarkers();
  ASSERT_GT(frame->overlay.endOverflow, 0.0);
  const double rightData = kEditorKick * time.PixelToData(frame->overlay.RightLimit());
  const double endPixel = frame->overlay.SamplesOf(1.0);
  const IRECT end = Zone(SamplerRangeOverlay::StretchEnd);
  DragAcross(end.L + 1.f, end.MH(), -1.f);  // the zone's right half lies off the overlay
  EXPECT_NEAR(sampler->Modifier.DestEnd, rightData - endPixel, 2.0);
  EXPECT_EQ(sampler->Modifier.DestStart, 0.0);
}

TEST_F(SamplerEditorTest, TheWheelOverTheOverlayZoomsTheWorkArea) {
  Load();
  time.WheelZoom = time.WheelZoomAllowed = true;
  const double before = time.PixelToData(300.0);
  g->HandleMouseWheel(700.f, 300.f, kNoButton, 3.f);
  EXPECT_NE(time.PixelToData(300.0), before);
  EXPECT_EQ(sampler->Modifier.DestStart, 0.0);
}

TEST_F(SamplerEditorTest, ResetAndInvertButtons) {
  Load();
  sampler->Modifier.SetSpeed(50.0);
  sampler->Modifier.Shift(500.0, VELMOR::SampleModifier::kMove, false);
  frame->UpdateControls();
  Draw();
  const IRECT inv = frame->invertButton.Rect();
  Click(inv.MW(), inv.MH());
  EXPECT_TRUE(sampler->Modifier.InvertPhase);
  const IRECT reset = frame->resetButton.Rect();
  Click(reset.MW(), reset.MH());
  EXPECT_EQ(sampler->Modifier.DestStart, 0.0);
  EXPECT_EQ(sampler->Modifier.Factor, 1.0);
  EXPECT_EQ(sampler->Modifier.DestEnd, kEditorSampleLength);
  EXPECT_FALSE(sampler->Modifier.InvertPhase);
}

TEST_F(SamplerEditorTest, ButtonsAndReadoutsTakeTheSkinAndFollowTheConverterPanel) {
  std::map<std::string, VELMOR::VelmorColor, std::less<>> skin;
  const char* const keys[] = {"ControlBtn.BG",        "ControlBtn.Border",    "FolderButton.BG",
                              "SelectRangeBtn.BG",    "SelectRangeBtn.Border", "Info.BG",
                              "STD.Gradient.1",       "STD.Gradient.2",       "STD.Gradient.3",
                              "TextEntry.BG",         "TextEntry.Text"};
  for (size_t k = 0; k < std::size(keys); ++k)
    skin[std::string("Devices.Sampler.") + keys[k]] = VELMOR::VelmorColor(IColor(255, 20 * k + 10, 100, 200 - 20 * k));
  const auto color = [&](const char* key) { return skin[std::string("Devices.Sampler.") + key].GetColor(); };
  manager.Screen.SkinColor = [&](std::string_view key) -> VELMOR::VelmorColor* {
    const auto it = skin.find(key);
    return it != skin.end() ? &it->second : nullptr;
  };
  bool panelOpen = false;
  host.converterPanelOpen = [&] { return panelOpen; };
  frame->LinkSkinColors();
  Load();

  EXPECT_EQ(frame->ReadoutPlane(SamplerReadouts::Speed).Style.FillColor.GetColor(), color("Info.BG"));
  EXPECT_EQ(frame->nameRow->Style.FillColor.GetColor(), color("Info.BG"));
  EXPECT_EQ(frame->rangeButton->States[0].FillColor.GetColor(), color("SelectRangeBtn.BG"));
  EXPECT_EQ(frame->resetButton.States[0].BorderColor.GetColor(), color("ControlBtn.Border"));
  // A readout's text entry in the skin's entry colours.
  const IRECT speed = RowRect("P_SampleSpeed");
  Click(speed.MW(), speed.MH());
  ASSERT_NE(hub.TextEntry->FacilitatorControl, nullptr);
  EXPECT_EQ(hub.TextEntry->FacilitatorControl->Style.mTextEntryBGColor, color("TextEntry.BG"));
  EXPECT_EQ(hub.TextEntry->FacilitatorControl->Style.mTextEntryFGColor, color("TextEntry.Text"));
  Draw();
  g->ApplyTextEntryResult(hub.TextEntry->Text.c_str());
  for (auto& callback : hub.IdleCallbacks) callback();
  // The converter: its gradient while hovered, the plain fill otherwise.
  VELMOR::VelmorColor& converterFill = frame->converterButton.States[0].FillColor;
  const IRECT conv = frame->converterButton.Rect();
  Over(conv.MW(), conv.MH());
  Draw();
  KeepPicture("sampler-editor-skin.png");
  const ikit::igfx::IPattern hovered = converterFill.Resolve()->Pattern;
  ASSERT_EQ(hovered.NStops(), 3);
  for (int k = 0; k < 3; ++k)
    EXPECT_EQ(hovered.GetStop(k).mColor, color(keys[6 + k])) << k;
  Over(600.f, 400.f);
  Draw();
  EXPECT_EQ(converterFill.GetColor(), color("ControlBtn.BG"));
  EXPECT_FLOAT_EQ(frame->converterButton.States[0].ImageScale, 0.7f);
  // The folder button: 10 % brighter while hovered.
  const IRECT folder = frame->folderButton.Rect();
  Over(folder.MW(), folder.MH());
  Draw();
  const IColor plainFolder = color("FolderButton.BG");
  EXPECT_EQ(frame->folderButton.States[0].FillColor.GetColor(),
            IColor(255, plainFolder.R * 11 / 10, plainFolder.G * 11 / 10, plainFolder.B * 11 / 10));
  // While the sample-to-devices panel is open the converter shows the
  // finish mark and the folder button does nothing.
  panelOpen = true;
  frame->OnIdleGui();
  Draw();
  EXPECT_FLOAT_EQ(frame->converterButton.States[0].ImageScale, 0.5f);
  Click(folder.MW(), folder.MH());
  EXPECT_FALSE(sampler->viewState.SidePanelIsOpen);
  panelOpen = false;
  Click(folder.MW(), folder.MH());
  EXPECT_TRUE(sampler->viewState.SidePanelIsOpen);
  host.converterPanelOpen = [] { return false; };
  manager.Screen.SkinColor = [](std::string_view) -> VELMOR::VelmorColor* { return nullptr; };
}

// Pixels of the drawing surface inside r whose colour `matches`.
int CountPixels(TestGfx& g, const IRECT& r, const std::function<bool(int, int, int)>& matches) {
  int count = 0;
  for (int y = static_cast<int>(r.T); y < static_cast<int>(r.B); ++y)
    for (int x = static_cast<int>(r.L); x < static_cast<int>(r.R); ++x) {
      const uint32_t v = Pixel(g, x, y);
      if (matches((v >> 16) & 0xff, (v >> 8) & 0xff, v & 0xff)) ++count;
    }
  return count;
}

TEST_F(SamplerEditorTest, TheDeviceListShowsTheSamplersAndTheEnvelopesPreviews) {
  Load();
  auto* env = manager.AddDeviceOfType(ThumpkinDevice::Envelope, -1, nullptr, false)->As<VELMOR::EnvelopeDevice>();
  ASSERT_NE(env, nullptr);
  env->curve.Points.back()->yperc = 0.0;  // a falling level
  RenderKick();
  ShowSelected(sampler);
  Draw();
  KeepPicture("device-list-previews.png");
  // The sampler's sound in green, the envelope's curve in its level colour.
  const auto green = [](int r, int g, int b) { return g > 150 && r < 100 && b < 100; };
  const auto blue = [](int r, int g, int b) { return b > 150 && g < 160 && r < 80; };
  EXPECT_GT(CountPixels(*g, VELMOR::test::FrameOf(*sampler).headerRects[VELMOR::DeviceFrame::Icon], green), 20);
  EXPECT_GT(CountPixels(*g, VELMOR::test::FrameOf(*env).headerRects[VELMOR::DeviceFrame::Icon], blue), 10);
}

}  // namespace
}  // namespace enginetest
