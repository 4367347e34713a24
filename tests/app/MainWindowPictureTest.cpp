// The whole editor with the initial sound, drawn offscreen at scale 1 and 2
// and kept as pictures under test-output/app/; and what a user sees in it:
// the panels in their places, inside the window and apart, the developer
// switches in the bottom strip, the about panel with its credits.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "app/MainLayout.h"
#include "core/SyncEngine.h"
#include "planes/RectHelpers.h"
#include "planes/TextDrawing.h"
#include "tests/app/EditorPictureFixture.h"
#include "tests/support/DeviceFrames.h"

namespace {

using ikit::igfx::IRECT;

using MainWindowPictureTest = apptest::EditorPictureTest;

TEST_F(MainWindowPictureTest, TheWholeEditorDrawsWithTheInitialSoundAtScaleOneAndTwo) {
  VELMOR::VelmorThumpkin& main = Main();
  ASSERT_FALSE(main.MainChain->GetListedDevices().empty());
  // Attaching keeps a device selected: its controls show in the side menu.
  EXPECT_NE(main.MainChain->GetSelectedDevice(), nullptr);
  // The developer switches sit in the window's bottom strip, below the content.
  EXPECT_TRUE(apptest::OnScreen(main.Options.DebugMenu.Plane));
  const IRECT debug = main.Options.DebugMenu.Plane.Rect();
  EXPECT_TRUE(apptest::Within(IRECT(0.f, 0.f, 1200.f, 500.f), debug));
  EXPECT_GT(debug.B, main.ContentRect().B) << "it reaches into the strip below the content";
  EXPECT_FALSE(apptest::OnScreen(main.Options.DebugTable.Plane)) << "shown only with \"D\"";

  const VELMOR::MainWindow& w = main.Window;
  const VELMOR::MasterOutPanel& out = main.Output;
  const IRECT window(0.f, 0.f, 1200.f, 500.f);
  // Every panel inside the window; the side menu, the output panel and the
  // work area apart.
  for (const IRECT& r : {w.SidePanel, w.WorkRect, out.Panel.Rect(), main.MainChain->Table.Plane.Rect()}) {
    EXPECT_TRUE(apptest::Within(window, r)) << r.L << " " << r.T << " " << r.R << " " << r.B;
    EXPECT_GT(r.W(), 10.f);
    EXPECT_GT(r.H(), 10.f);
  }
  EXPECT_FALSE(apptest::Overlap(w.SidePanel, w.WorkRect));
  EXPECT_FALSE(apptest::Overlap(out.Panel.Rect(), w.WorkRect));
  EXPECT_FALSE(apptest::Overlap(main.MainChain->Table.Plane.Rect(), out.Panel.Rect()));
  EXPECT_FALSE(apptest::Overlap(main.MainChain->Table.Plane.Rect(), w.WorkRect));
  const VELMOR::Plane* parts[] = {&out.GainAdjuster, &out.Readout,     &out.Velocity,
                                  &out.StrokeFill,   &out.ViewControl, &out.EnvelopeSwitch};
  for (const VELMOR::Plane* part : parts) EXPECT_TRUE(apptest::Within(out.Panel.Rect(), part->Rect())) << part->Name();
  const VELMOR::Plane* buttons[] = {&main.Buttons.ShowOptions,
                                    &main.Buttons.Compare.Panel,
                                    &main.Buttons.Undo,
                                    &main.Buttons.Redo,
                                    &main.Buttons.Export,
                                    &main.Buttons.Speaker,
                                    &main.Buttons.KeySnap,
                                    &main.Buttons.DecibelScale,
                                    &main.Buttons.ShowGrid,
                                    &main.Buttons.ViewLoop.Plane,
                                    &main.Buttons.DevicePanel,
                                    &main.Presets.PresetBar.Bar,
                                    &main.Presets.PresetBar.SaveButton};
  for (const VELMOR::Plane* button : buttons)
    EXPECT_TRUE(apptest::Within(w.MenuBorder.Rect(), button->Rect())) << button->Name();

  // The grid's labels keep to the keyboard bridge's margin band.
  EXPECT_NEAR(main.CDCVP.Grid.LabelBand, 0.05f * main.KPB.Plane.Rect().H(), 1e-3f);
  EXPECT_GT(main.CDCVP.Grid.LabelBand, 10.f);
  EXPECT_LT(main.CDCVP.Grid.LabelBand, 30.f);
  // The work area's drawing passes a resize on to the view port and the chains.
  g->SetResizing(true);
  apptest::DrawWhole(*g);
  EXPECT_TRUE(main.CDCVP.Resizing);
  EXPECT_TRUE(main.MainChain->Screen.Resizing);
  g->SetResizing(false);
  apptest::KeepPicture(*g, "editor-initial-sound-scale-1.png");
  EXPECT_FALSE(main.CDCVP.Resizing);
  EXPECT_FALSE(main.MainChain->Screen.Resizing);
  g->ApplyScreenScale(2.f);
  main.OnIdle();
  apptest::KeepPicture(*g, "editor-initial-sound-scale-2.png");
  // The note envelope's panel opened from its switch, and the options panel.
  g->ApplyScreenScale(1.f);
  main.EnvelopePanel.OpenRequest = true;
  main.OnIdle();
  apptest::KeepPicture(*g, "editor-note-envelope-open.png");
  main.EnvelopePanel.CloseRequest = true;
  main.OnIdle();
  main.SetPresetPanelOpen(true);
  main.OnIdle();
  apptest::KeepPicture(*g, "editor-options-presets.png");
  EXPECT_TRUE(apptest::Within(w.Options.Rect(), main.Presets.B_FactoryPresets.Rect()));
  EXPECT_TRUE(apptest::Within(window, main.Presets.PresetBrowser.BrowserPlane.Rect()));
  main.SetSidePanelButtons(false);
  EXPECT_TRUE(main.Presets.B_FactoryPresets.Hidden) << "the presets page's buttons go with it";
  apptest::KeepPicture(*g, "editor-options-config.png");

  // The about panel's credits: the short list in the drawing's credits band,
  // the full list over the panel once pressed.
  VELMOR::LibCredits& credits = main.Window.Credits;
  ASSERT_TRUE(apptest::OnScreen(credits.Table.Plane));
  EXPECT_TRUE(credits.Collapsed);
  EXPECT_EQ(credits.Table.Plane.Rect(), w.CreditsRect);
  EXPECT_TRUE(apptest::Within(w.About.Rect(), w.CreditsRect));
  EXPECT_EQ(w.CreditsRect, VELMOR::MainLayout::CreditsBand(VELMOR::MainLayout::AboutSquare(w.About.Rect())));
  const VELMOR::VarTable::Rows* rows = credits.Table.GetVars();
  ASSERT_NE(rows, nullptr);
  EXPECT_EQ(rows->size(), VELMOR::LibCredits::BundleLibraries().size());
  credits.SetCollapsed(false);
  apptest::DrawWhole(*g);
  apptest::KeepPicture(*g, "editor-about-credits.png");
  EXPECT_TRUE(apptest::Within(w.About.Rect(), credits.Table.Plane.Rect()));
  EXPECT_GT(credits.Table.Plane.Rect().H(), w.CreditsRect.H());
  // Every text of the full list inside its column at a legible size: the
  // names and licences whole, a long address cut with "...".
  int lines = 0;
  for (const VELMOR::VarTable::RowPtr& row : *rows) {
    if (row->Hidden || !row->Plane) continue;
    const auto* credit = static_cast<const VELMOR::LibCredits::Credit*>(row->Plane->UserData);
    const IRECT line = VELMOR::SubRectByFraction(row->Plane->Rect(), 1.0, 0.9, 0.5, 0.5);
    EXPECT_TRUE(apptest::Within(w.About.Rect(), line)) << credit->LibName;
    const auto cells = credit->ExpandedCells(*g, line);
    for (size_t i = 0; i < cells.size(); ++i) {
      const VELMOR::LibCredits::Credit::Cell& cell = cells[i];
      SCOPED_TRACE(cell.Text);
      ikit::igfx::IText style = VELMOR::DefaultTextStyle();
      style.mSize = cell.Size;
      EXPECT_LE(VELMOR::MeasureText(*g, cell.Text, style).W(), cell.Column.W());
      const float lineSize = VELMOR::CapSize(*g, cell.Column, VELMOR::DefaultTextStyle(), 0.8f);
      EXPECT_GE(cell.Size, VELMOR::LibCredits::Credit::kSmallestText * lineSize - 1e-3f) << "legible";
      EXPECT_GE(cell.Size, 8.f) << "legible";
      if (i != 1) {
        EXPECT_EQ(cell.Text.find("..."), std::string::npos) << "only an address is cut";
      }
    }
    std::string address = cells[1].Text;
    if (address.ends_with("...")) {
      address.resize(address.size() - 3);
      EXPECT_GE(address.size(), 20u) << "a cut address keeps its start";
    }
    EXPECT_EQ(VELMOR::LibCredits::Credit::ShownLink(credit->Link).rfind(address, 0), 0u);
    ++lines;
  }
  EXPECT_EQ(lines, static_cast<int>(rows->size()) - 1) << "every library, not the expander";
  main.SetSidePanelButtons(false);
  EXPECT_TRUE(credits.Collapsed) << "the config page opens on the short list";

  // "LM" draws the layout manager's rectangles over the window's planes.
  (*main.Options.DebugMenu.GetVarByName("LM")->Variable->Changer.ClickTarget)();
  apptest::DrawWhole(*g);
  apptest::KeepPicture(*g, "editor-layout-control.png");
  EXPECT_TRUE(apptest::OnScreen(w.LayoutControl));
  EXPECT_EQ(w.LayoutControl.Rect(), window);
  (*main.Options.DebugMenu.GetVarByName("LM")->Variable->Changer.ClickTarget)();
}

// A side panel splits the layout: a device area opens beside the side menu
// (the device's width factor in side-menu widths, one for the conversion
// panel), the work area starts after it, and the main view shows the same
// data at the same pixels before, during and after the split. A state
// saved meanwhile stores the view as the unsplit layout shows it.
TEST_F(MainWindowPictureTest, ASidePanelSplitsTheLayoutAndTheViewKeepsItsPlace) {
  VELMOR::VelmorThumpkin& main = Main();
  const VELMOR::MainWindow& w = main.Window;
  VELMOR::DataPixelBridge& view = main.CDCVP.Data;
  const IRECT work = w.WorkRect;
  const float u = static_cast<float>(main.GetLayoutUnit());
  const float menu = VELMOR::MainLayout::SidePanel(main.ContentRect()).W();
  // A data position shown near the work area's right end.
  const double at = view.PixelToData(work.R - 0.2f * work.W());
  const double px = view.DataToPixel(at);
  const float keyboardGap = main.KPB.Plane.Rect().L - work.L;
  // The stored main view: the state text's "CDC-ViewPort" element (the
  // designer's view is fitted anew by the split).
  const auto storedViews = [&] {
    const std::string text = main.Core.State.SaveState(true, true, false, false);
    std::string views;
    for (const std::string name : {"CDC-ViewPort"}) {
      const size_t from = text.find("<" + name + ">"), to = text.find("</" + name + ">");
      views += from != std::string::npos && to != std::string::npos ? text.substr(from, to - from) : "(none)";
    }
    return views;
  };
  const std::string unsplitViews = storedViews();
  VELMOR::ThumpkinDevice* selected = main.MainChain->GetSelectedDevice();
  ASSERT_NE(selected, nullptr);
  struct Case {
    const char* name;
    std::function<void(bool)> side;  // opens or closes the side panel
    float factor;
  } cases[] = {
      {"the selected device's side panel",
       [&](bool open) { VELMOR::test::FrameOf(*selected).SetSidePanel(open, 2.2f); }, 2.2f},
      {"the conversion panel", [&](bool open) { main.STD.Main.SyncViewPortRanges(open); }, 1.f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.side(true);
    EXPECT_TRUE(w.SplitMode);
    EXPECT_NEAR(w.DeviceArea.W(), c.factor * menu - u, 0.5f);
    EXPECT_GE(w.DeviceArea.L, w.SidePanel.R);
    EXPECT_NEAR(w.WorkRect.L, w.DeviceArea.R + u, 0.01f);
    EXPECT_EQ(w.WorkRect.R, work.R);
    EXPECT_NEAR(view.DataToPixel(at), px, 0.5) << "the same data at the same pixel";
    EXPECT_EQ(main.MainChain->Screen.DeviceArea, w.DeviceArea);
    EXPECT_NEAR(main.KPB.Plane.Rect().L - w.WorkRect.L, keyboardGap, 0.01f) << "the keyboard strip goes along";
    if (c.factor != 1.f) {
      apptest::DrawWhole(*g);
      apptest::KeepPicture(*g, "editor-side-panel-split.png");
      EXPECT_EQ(VELMOR::test::FrameOf(*selected).sidePanelBackground.Rect(), w.DeviceArea);
      // A save meanwhile stores the unsplit view and keeps the split.
      EXPECT_EQ(storedViews(), unsplitViews);
      EXPECT_TRUE(w.SplitMode);
      EXPECT_NEAR(view.DataToPixel(at), px, 0.5);
    }
    c.side(false);
    EXPECT_FALSE(w.SplitMode);
    EXPECT_EQ(w.DeviceArea.W(), 0.f);
    EXPECT_EQ(w.WorkRect, work);
    EXPECT_NEAR(view.DataToPixel(at), px, 0.5);
  }
}

// The views are kept in the state: a project saved after the user zoomed and
// scrolled the main view (a right-button drag across and along the time
// axis) and zoomed the amplitude axis opens in a second instance with the
// same range, data at the same pixels; a state of an older release, whose
// view elements are empty, opens fitted.
TEST_F(MainWindowPictureTest, AStateKeepsTheViewsAndAnOlderStateOpensFitted) {
  VELMOR::VelmorThumpkin& main = Main();
  VELMOR::DataPixelBridge& time = main.CDCVP.Data;
  VELMOR::DataPixelBridge& level = main.CDCVP.Scale;
  ASSERT_TRUE(time.IsDefaultView(0.01f));
  const IRECT work = main.Window.WorkRect;
  const ikit::igfx::IMouseMod right(false, true);
  // Zoom in (down), then scroll (left); no release, so no glide follows.
  time.HandleMouseDown(work.MW(), work.MH(), right);
  for (int i = 1; i <= 10; ++i) time.HandleMouseDrag(work.MW(), work.MH() + 6.f * i, 0.f, 6.f, right);
  for (int i = 1; i <= 10; ++i) time.HandleMouseDrag(work.MW() - 12.f * i, work.MH() + 60.f, -12.f, 0.f, right);
  const IRECT strip = level.Plane.Rect();
  level.HandleMouseDown(strip.MW(), strip.MH(), ikit::igfx::IMouseMod(true, false));
  for (int i = 1; i <= 5; ++i)
    level.HandleMouseDrag(strip.MW() + 8.f * i, strip.MH(), 8.f, 0.f, ikit::igfx::IMouseMod(true, false));
  main.OnIdle();
  ASSERT_FALSE(time.IsDefaultView(0.1f)) << "zoomed in";
  ASSERT_FALSE(level.IsDefaultView(0.01f)) << "the amplitude axis zoomed";
  const double samples[] = {0.0, 0.1, 0.25, 0.5, 1.0};
  std::vector<double> timePixels, levelPixels;
  for (double u : samples) {
    timePixels.push_back(time.DataToPixel(u));
    levelPixels.push_back(level.DataToPixel(u));
  }
  const std::string saved = main.Core.State.WriteHostText();

  // A new instance with its editor open takes a project (false when it
  // cannot).
  const auto openWith = [](apptest::Plugin& plugin, const std::string& project) {
    plugin.OpenWindow(nullptr);
    plugin.LayoutUI(plugin.GetUI());
    VELMOR::VelmorThumpkin& m = plugin.main;
    return apptest::IdleUntil(m, [&] { return m.mAttached && m.Core.Playback.PublishedPeak.load() > 0.0; }) &&
           m.Core.State.ReadHostText(project) && apptest::IdleUntil(m, [&] { return !m.Core.State.LoadPending; });
  };
  auto second = std::make_unique<apptest::Plugin>();
  ASSERT_TRUE(openWith(*second, saved));
  VELMOR::VelmorThumpkin& other = second->main;
  for (int i = 0; i < 5; ++i) other.OnIdle();
  for (size_t i = 0; i < std::size(samples); ++i) {
    SCOPED_TRACE(samples[i]);
    EXPECT_NEAR(other.CDCVP.Data.DataToPixel(samples[i]), timePixels[i], 0.01) << "the same time at the same pixel";
    EXPECT_NEAR(other.CDCVP.Scale.DataToPixel(samples[i]), levelPixels[i], 0.01) << "the same level at the same pixel";
  }
  testfonts::RegisterEmbeddedFonts(*second->GetUI());
  apptest::KeepPicture(*second->GetUI(), "editor-view-kept.png");
  apptest::KeepPicture(*g, "editor-view-saved.png");

  // The same project as an older release wrote it: its views empty.
  std::string older = saved;
  for (const std::string name : {"CDC-ViewPort", "WTD-ViewPort"}) {
    for (size_t from = older.find("<" + name + ">"); from != std::string::npos;
         from = older.find("<" + name + ">", from + 1)) {
      const size_t content = from + name.size() + 2;
      older.erase(content, older.find("</" + name + ">", content) - content);
    }
  }
  ASSERT_NE(older.find("<CDC-ViewPort></CDC-ViewPort><WTD-ViewPort></WTD-ViewPort>"), std::string::npos);
  auto third = std::make_unique<apptest::Plugin>();
  ASSERT_TRUE(openWith(*third, older));
  EXPECT_TRUE(third->main.CDCVP.Data.IsDefaultView(0.01f));
  EXPECT_TRUE(third->main.CDCVP.Scale.IsDefaultView(0.01f));
}

// An open editor left alone draws nothing: once the initial sound's render
// has shown and the start-up animations have ended, no control asks for a
// frame (the window layer paints only when one does), while the host keeps
// processing silent blocks with its transport stopped.
TEST_F(MainWindowPictureTest, AnIdleEditorAsksForNoFrame) {
  VELMOR::VelmorThumpkin& main = Main();
  std::vector<double> left(240), right(240);
  double* outputs[] = {left.data(), right.data()};
  ikit::ITimeInfo info;
  info.mSamplePos = 0.0;
  info.mPPQPos = 0.0;
  // One 5 ms block as the host's process call runs it.
  auto block = [&] {
    for (int j = 0, n = static_cast<int>(left.size()); j < n;) {
      main.mHub.Sync->Update(info, j);
      j += std::max(1, main.Core.RenderSpan(j, n - j, outputs, 2));
    }
  };
  // Frames as the window draws them: the dirty controls' rectangles.
  auto frame = [&] {
    block();
    main.OnIdle();
    ikit::igfx::IRECTList rects;
    if (!g->IsDirty(rects)) return std::string();
    std::string dirty;
    for (int i = 0; i < g->NControls(); ++i)
      if (auto* c = dynamic_cast<VELMOR::PlaneGraphics*>(g->GetControl(i)); c != nullptr && c->IsDirty())
        dirty += c->Owner->Name() + " ";
    g->SetAllControlsClean();
    g->Draw(rects);
    return dirty.empty() ? std::string("(other)") : dirty;
  };
  std::string last = "(none yet)";
  // More frames than the slowest periodic idle check takes ticks. The bound
  // counts frames, not time: a loaded machine (a sanitizer build beside other
  // tests) draws slower, and the tooltip's delay still runs out long before
  // the last one (each frame waits at least 5 ms).
  constexpr int kQuietFrames = 60;
  constexpr int kMostFrames = 800;
  int quiet = 0;
  for (int frames = 0; quiet < kQuietFrames && frames < kMostFrames; ++frames) {
    last = frame();
    quiet = last.empty() ? quiet + 1 : 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(quiet, kQuietFrames) << "still dirty: " << last;
}

}  // namespace
