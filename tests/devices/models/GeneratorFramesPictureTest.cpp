// Each generator device's frame as the user sees it: the device selected in
// a tree of an oscillator (envelope and pitch below it) and a sampler, its
// header row and lane rows drawn, kept as a picture per device type.
#include <cmath>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "devices/models/OscillatorDevice.h"
#include "foundation/PitchText.h"
#include "frames/DeviceTypes.h"
#include "frames/OscillatorFrame.h"
#include "platform/kit/KitSvg.h"
#include "tests/engine/ScreenFixture.h"
#include "tests/support/DeviceFrames.h"

namespace enginetest {
namespace {

class GeneratorFramesPictureTest : public ScreenFixture {
 protected:
  // An oscillator alone in the tree, the editor open and the oscillator
  // selected; its frame, or null when the device could not be made.
  VELMOR::OscillatorFrame* ShowOscillator() {
    VELMOR::UseThumpkinDevices(manager);
    device = manager.AddDeviceOfType(ThumpkinDevice::Oscillator, -1, nullptr, false);
    if (device == nullptr) return nullptr;
    osc = device->As<VELMOR::OscillatorDevice>();
    OpenEditor();
    ShowSelected(device);
    return static_cast<VELMOR::OscillatorFrame*>(VELMOR::test::FrameOrNull(device));
  }

  ThumpkinDevice* device = nullptr;
  VELMOR::OscillatorDevice* osc = nullptr;
};

TEST_F(GeneratorFramesPictureTest, EachDeviceSelectedShowsItsFrame) {
  VELMOR::UseThumpkinDevices(manager);
  ThumpkinDevice* osc = manager.AddDeviceOfType(ThumpkinDevice::Oscillator, -1, nullptr, false);
  ThumpkinDevice* env = manager.AddDeviceOfType(ThumpkinDevice::Envelope, -1, osc, false);
  ThumpkinDevice* pitch = manager.AddDeviceOfType(ThumpkinDevice::Pitch, -1, osc, false);
  ThumpkinDevice* sampler = manager.AddDeviceOfType(ThumpkinDevice::Sampler, -1, nullptr, false);
  OpenEditor();
  const std::pair<ThumpkinDevice*, const char*> shots[] = {
      {osc, "oscillator-frame.png"}, {env, "envelope-frame.png"}, {pitch, "pitch-frame.png"},
      {sampler, "sampler-frame.png"}};
  for (const auto& [device, file] : shots) {
    ASSERT_NE(device, nullptr) << file;
    ShowSelected(device);
    KeepPicture(file);
    EXPECT_TRUE(device->IsSelected()) << file;
  }
  // The oscillator's own lanes have rows of their own in its frame.
  EXPECT_EQ(osc->lanes.size(), 5u);
}

TEST_F(GeneratorFramesPictureTest, TheRootNotePanelsArrowsMoveTheKeyboardStartNote) {
  VELMOR::UseThumpkinDevices(manager);
  ThumpkinDevice* device = manager.AddDeviceOfType(ThumpkinDevice::Oscillator, -1, nullptr, false);
  ASSERT_NE(device, nullptr);
  auto* osc = device->As<VELMOR::OscillatorDevice>();
  OpenEditor();
  manager.SelectDevice(device, false);
  manager.UpdateHideFromTableStates();
  manager.UpdateAttachOrder();
  manager.UpdateBounds();
  Draw();
  auto& panel = static_cast<VELMOR::OscillatorFrame*>(VELMOR::test::FrameOrNull(device))->rootNotePanel;
  // Three presses on the up arrow, one on the down arrow: +2.
  for (int i = 0; i < 3; ++i) {
    const IRECT up = panel.UpArrow();
    Click(up.MW(), up.MH());
  }
  const IRECT down = panel.DownArrow();
  Click(down.MW(), down.MH());
  EXPECT_EQ(osc->keyboardStartNote, 2.0);
  EXPECT_TRUE(osc->interacted);
  standin::Clock::AdvanceMs(300);
  Draw();
  KeepPicture("oscillator-root-note.png");
  // A double click on the panel away from its arrows resets.
  const IRECT r = panel.PanelRect();
  DoubleClick(r.MW(), r.MH());
  EXPECT_EQ(osc->keyboardStartNote, 0.0);
  // A left-button drag with key snap ends on a whole semitone, whatever
  // buttons the release reports.
  osc->pitchCurve.KeySnap = true;
  const IRECT from = panel.PanelRect();
  Down(from.MW(), from.MH());
  Drag(from.MW(), from.MH() - 37.f, 0.f, -37.f);
  Draw();  // while dragged the keys show through a gap around the root line
  KeepPicture("oscillator-root-note-drag.png");
  Up(from.MW(), from.MH() - 61.f, kNoButton);
  EXPECT_GT(osc->keyboardStartNote, 0.0);
  EXPECT_EQ(osc->keyboardStartNote, std::round(osc->keyboardStartNote));
}

TEST_F(GeneratorFramesPictureTest, TheChainLinkButtonTagsTheClickedCurvePoint) {
  auto* frame = ShowOscillator();
  ASSERT_NE(frame, nullptr);
  auto& panel = frame->rootNotePanel;
  VELMOR::BezierChain& chain = frame->pitchEditor.chain;
  const auto tagged = [&]() -> const VELMOR::BezierChain::Tag* {
    for (const auto& t : chain.Tags)
      if (t.Name == "OSCRootNote") return &t;
    return nullptr;
  };
  const auto pressButton = [&] {
    const IRECT r = panel.PanelRect(0);
    Over(r.MW(), r.MH());
    ASSERT_TRUE(panel.Expanded());
    const IRECT b = panel.LinkButtonRect();
    Click(b.MW(), b.MH());
  };
  std::string tip;
  VELMOR::test::FrameOf(*device).manager.Hub->ToolTipCallback = [&](IRECT, std::string text) { tip = std::move(text); };
  const auto icon = [&](const char* name, IColor color, float low, float high) {
    const auto now = panel.LinkIconNow();
    EXPECT_STREQ(now.name, name);
    EXPECT_EQ(now.color, color) << name;
    EXPECT_GE(now.opacity, low) << name;
    EXPECT_LE(now.opacity, high) << name;
  };
  icon("ChainLinkSVG_White", IColor(255, 255, 255, 255), 0.5f, 0.5f);
  pressButton();
  EXPECT_EQ(tip.rfind("Pitch Adjuster:<br>Shifts the OSC keyboard", 0), 0u) << tip;
  ASSERT_TRUE(device->As<VELMOR::OscillatorDevice>()->rootNote.InLinkMode());
  EXPECT_TRUE(panel.plane.AlwaysRedraw);  // the button blinks from the press on
  icon("ChainLinkSVG_Blue", IColor(255, 0, 255, 0), 0.3f, 0.7f);
  Draw();
  KeepPicture("oscillator-root-note-link-mode.png");
  // A press on the curve away from the panel picks the hovered point.
  VELMOR::BezierSplinePoint* first = chain.Points.front().get();
  chain.Hovered = first;
  const IRECT view = panel.ViewRect();
  Click(view.R - 10.f, view.MH());
  EXPECT_TRUE(panel.Expanded());  // link mode keeps the panel open
  frame->Idle();
  ASSERT_NE(tagged(), nullptr);
  EXPECT_EQ(tagged()->Point, first);
  EXPECT_EQ(tagged()->Color, IColor(255, 0, 128, 255));
  icon("ChainLinkSVG_Green", IColor(255, 0, 128, 255), 1.f, 1.f);
  Draw();
  EXPECT_FALSE(panel.plane.AlwaysRedraw);
  // Out of link mode, a press elsewhere narrows the panel; the narrow
  // panel shows the link below the start note.
  Click(view.R - 10.f, view.MH());
  EXPECT_FALSE(panel.Expanded());
  const IRECT pad = panel.PadIconRect(), narrow = panel.PanelRect(0);
  EXPECT_NEAR(pad.W(), 0.5f * narrow.W(), 1e-3f);
  EXPECT_GT(pad.T, 2.f * panel.RootHeight() - (narrow.T + 0.15f * narrow.H()));
  EXPECT_LT(pad.B, panel.DownArrow().T);
  Over(view.R - 10.f, view.B - 10.f);
  Draw();
  KeepPicture("oscillator-root-note-linked.png");
  // The button again unlinks and the tag goes.
  pressButton();
  frame->Idle();
  EXPECT_EQ(tagged(), nullptr);
}

TEST_F(GeneratorFramesPictureTest, TheKeyOffsetFieldShowsWhileThePanelIsWideAndKeepsItWhileBusy) {
  auto* frame = ShowOscillator();
  ASSERT_NE(frame, nullptr);
  auto& panel = frame->rootNotePanel;
  VELMOR::Variable& field = panel.keyOffsetField;
  const IRECT view = panel.ViewRect();
  const auto widen = [&] {  // the pointer comes from the curve onto the panel
    Over(view.R - 10.f, view.B - 10.f);
    const IRECT r = panel.PanelRect(0);
    Over(r.MW(), r.MH());
    frame->Idle();
  };
  widen();
  EXPECT_TRUE(panel.Expanded());
  EXPECT_FALSE(field.Hidden);
  EXPECT_EQ(field.Rect().L, panel.KeyOffsetRect().L);
  Draw();
  KeepPicture("oscillator-root-note-key-offset.png");

  enum Step { ButtonDownElsewhere, LinkMode, FieldDown, FieldDragAway, FieldUp };
  struct Row {
    const char* name;
    std::vector<Step> steps;
    bool wide;
  } rows[] = {
      {"a button down elsewhere narrows", {ButtonDownElsewhere}, false},
      {"not in link mode", {LinkMode, ButtonDownElsewhere}, true},
      {"not while the field is dragged", {FieldDown, FieldDragAway}, true},
      {"the drag's end away from the panel narrows", {FieldDown, FieldDragAway, FieldUp}, false},
  };
  for (const Row& row : rows) {
    widen();
    ASSERT_FALSE(field.Hidden) << row.name;
    const IRECT f = field.Rect();
    for (Step step : row.steps) {
      if (step == ButtonDownElsewhere) {  // a press on a plane away from the panel
        hub.MouseMod = kLeft;
        hub.MouseX = view.R - 10.f;
        hub.MouseY = view.B - 10.f;
      }
      if (step == LinkMode) osc->rootNote.ToggleLink();
      if (step == FieldDown) Down(f.MW(), f.MH());
      if (step == FieldDragAway) {  // upwards first: the field takes the vertical axis
        Drag(f.MW(), f.MH() - 10.f, 0.f, -10.f);
        Drag(view.R - 10.f, f.MH() - 50.f, view.R - 10.f - f.MW(), -40.f);
      }
      if (step == FieldUp) Up(view.R - 10.f, f.MH() - 50.f);
      frame->Idle();
    }
    EXPECT_EQ(panel.Expanded(), row.wide) << row.name;
    EXPECT_EQ(field.Hidden, !row.wide) << row.name;
    if (osc->rootNote.InLinkMode()) osc->rootNote.ToggleLink();
  }
  // The drag raised the offset: the marker only, no pitch.
  EXPECT_GT(osc->rootNote.keyOffset, 0.0);
  EXPECT_EQ(osc->keyboardStartNote, 0.0);

  // A typed +100 cents: the marker one key higher, G1 shows G#1.
  widen();
  osc->rootNote.keyOffset = 0.0;
  const float before = panel.RootHeight();
  Click(field.Rect().MW(), field.Rect().MH());
  EXPECT_TRUE(field.Busy());
  Draw();  // the first draw opens the context's entry
  g->ApplyTextEntryResult("100");
  for (auto& callback : hub.IdleCallbacks) callback();
  EXPECT_FALSE(field.Busy());
  EXPECT_EQ(osc->rootNote.keyOffset, 100.0);
  EXPECT_NEAR(before - panel.RootHeight(), panel.PitchRect().H() / 132.f, 1e-3f);
  EXPECT_EQ(VELMOR::NoteNumberToName(osc->rootNote.RootNoteNumber(), 0), "G#1");
  EXPECT_TRUE(osc->interacted);
}

TEST_F(GeneratorFramesPictureTest, TheChainLinkIconIsTwoLinksInTheStateColour) {
  const struct {
    IColor color;
    const char* fill;
  } rows[] = {{IColor(255, 0, 255, 0), "#00ff00"},
              {IColor(255, 0, 128, 255), "#0080ff"},
              {IColor(255, 255, 255, 255), "#ffffff"},
              {IColor(128, 0, 62, 124), "#003e7c"}};  // opacity is the drawing's, not the icon's
  for (const auto& row : rows) {
    const std::string text = VELMOR::OscillatorRootNotePanel::ChainLinkSvgText(row.color);
    const std::string fill = std::string("fill=\"") + row.fill + "\"";
    const size_t first = text.find(fill);
    ASSERT_NE(first, std::string::npos) << row.fill;
    EXPECT_NE(text.find(fill, first + 1), std::string::npos) << row.fill;
    EXPECT_NE(text.find("viewBox=\"0 0 1752 872\""), std::string::npos);
    // The renderer's own reader takes it: two filled links across the box.
    const kit::SVGDOMPtr dom = kit::SVGDOM::MakeFromData(text.data(), text.size());
    ASSERT_NE(dom, nullptr) << row.fill;
    EXPECT_EQ(dom->ContainerSize().width, 1752.f);
    EXPECT_EQ(dom->ContainerSize().height, 872.f);
    ASSERT_EQ(dom->Shapes().size(), 2u);
    for (const kit::SvgShape& shape : dom->Shapes()) {
      EXPECT_TRUE(shape.hasFill);
      EXPECT_EQ(shape.fill, kit::ColorARGB(255, row.color.R, row.color.G, row.color.B)) << row.fill;
    }
    EXPECT_LT(dom->Shapes()[0].path.Bounds().right, dom->Shapes()[1].path.Bounds().right);
  }
}

TEST_F(GeneratorFramesPictureTest, TheRootKeyAndThePanelTakeTheOscillatorsSkinColours) {
  std::map<std::string, VELMOR::VelmorColor, std::less<>> skin{
      {"Devices.OSC.Panel", VELMOR::VelmorColor(IColor(255, 40, 30, 90))},
      {"Devices.OSC.RootNote", VELMOR::VelmorColor(IColor(255, 250, 200, 20))},
      {"Devices.OSC.RootNote.Highlight", VELMOR::VelmorColor(IColor(255, 0, 220, 120))}};
  manager.Screen.SkinColor = [&](std::string_view key) -> VELMOR::VelmorColor* {
    const auto it = skin.find(key);
    return it != skin.end() ? &it->second : nullptr;
  };
  auto* frame = ShowOscillator();
  ASSERT_NE(frame, nullptr);
  auto& panel = frame->rootNotePanel;
  VELMOR::KeyBoard& keys = frame->pitchEditor.keyboard;
  EXPECT_EQ(panel.panelColor.GetColor(), IColor(255, 40, 30, 90));
  EXPECT_EQ(panel.highlightColor.GetColor(), IColor(255, 0, 220, 120));
  // The panel floats over the keyboard strip, centred on it.
  const IRECT strip = keys.Plane.Rect(), narrow = panel.PanelRect(0);
  EXPECT_NEAR(narrow.MW(), strip.MW(), 1e-3f);
  EXPECT_NEAR(narrow.W(), 0.8f * strip.W(), 1e-3f);
  EXPECT_NEAR(narrow.H(), 4.f * narrow.W(), 1e-3f);

  // Exactly one key wears the line colour: the root note's.
  const struct {
    double offset, start;
    double note;
  } rows[] = {{0.0, 0.0, 31.0}, {100.0, 0.0, 32.0}, {-300.0, 0.0, 28.0}, {0.0, 2.0, 33.0}};
  for (const auto& row : rows) {
    osc->rootNote.keyOffset = row.offset;
    osc->keyboardStartNote = row.start;
    manager.UpdateBounds();
    Draw();
    int lit = 0;
    for (const auto& key : keys.Keys) {
      if (key.Color == VELMOR::KeyBoard::kUnsetColor) continue;
      ++lit;
      EXPECT_EQ(key.Note, row.note) << row.offset << " " << row.start;
      EXPECT_EQ(key.Color, IColor(255, 250, 200, 20));
    }
    EXPECT_EQ(lit, 1) << row.offset << " " << row.start;
  }
  // The colours stay linked: a changed skin shows at the next draw.
  skin.at("Devices.OSC.RootNote") = VELMOR::VelmorColor(IColor(255, 10, 240, 240));
  osc->rootNote.keyOffset = 0.0;
  osc->keyboardStartNote = 0.0;
  manager.UpdateBounds();
  Draw();
  EXPECT_EQ(keys.Keys[31].Color, IColor(255, 10, 240, 240));

  // A press on the panel where it lies over the keys reaches the panel, not the keys.
  const IRECT up = panel.UpArrow();
  Click(strip.MW(), up.MH());
  EXPECT_EQ(osc->keyboardStartNote, 1.0);
  Draw();
  KeepPicture("oscillator-root-note-skin.png");
  manager.Screen.SkinColor = [](std::string_view) -> VELMOR::VelmorColor* { return nullptr; };
}

}  // namespace
}  // namespace enginetest
