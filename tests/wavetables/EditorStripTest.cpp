// The editor strip: the hover menu of each strip type and its entries,
// dragging waves, deleting them with the right button, and pasting a wave.
#include <gtest/gtest.h>

#include <cmath>

#include "ClipboardFixture.h"
#include "EditorRig.h"
#include "WaveFixtures.h"
#include "widgets/WidgetGeometry.h"

namespace {

using namespace wavetest;
using VELMOR::ContextMenu;

// Drives the strip as a user would, with hovers, drags and clicks, and reads the results from the
// window's table, the hub's menu and the edit count. The table starts with three waves: a sine at
// 0, a square at 0.5 and one at 1. Hovering opens the menu, a frame lays it out, and the tests
// call an entry's action directly. Closing takes two steps: a request is set, and the next OnIdle
// carries it out.
class EditorStripTest : public EditorTest {
 protected:
  // Build comes first because Show attaches the window only once its hub is set, which Construct
  // does.
  void SetUp() override {
    Build();
    Show();
  }
  std::vector<ContextMenu::MenuPoint>& Entries() { return menu.Current.Points; }
  // Hidden entries stay in the list, so this count and the list's size differ: a freshly opened
  // oscillator menu has 8 entries and 1 visible.
  int VisibleEntries() {
    int n = 0;
    for (const auto& point : Entries()) n += point.Hidden ? 0 : 1;
    return n;
  }
  // Opens the menu over empty bar space at a position and lays it out.
  void OpenAt(double position) {
    Hover(StripX(position), StripY());
    // The hover alone opens the menu; the frame is needed before a test can point at an entry's
    // rectangle.
    Frame(*g);
  }
  void AddDesignedWave(double position) {
    auto wave = CustomWave(library, SineCycle(256), position);
    // A non-empty designer text is what gives this wave's marker its edit and copy entries.
    wave->WaveDesignerStorage = "<OSCWaveDesigner><TH-WD>1</TH-WD></OSCWaveDesigner>";
    window.Table.AddWave(wave);
    // The table was changed directly and not through the strip, so the window has to be told.
    window.UpdateWaveTable();
  }
};

TEST_F(EditorStripTest, EmptyBarSpaceOffersShapesPasteAndPlusBehindThePlus) {
  struct Row {
    const char* name;
    bool transfer;
    // The expected shape numbers stand in menu order, so an index here is also the index of the
    // entry.
    std::vector<int> shapes;
  } rows[] = {
      {"oscillator", false, {0, 1, 2, 3, 4, 7}},
      {"distortion", true, {8, 9, 10, 11, 12, 13, 14}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    window.Strip.TransferShapes = row.transfer;
    // Closes what the previous row left open; both rows hover at 0.3 and must start without a
    // menu.
    window.Strip.CloseMenuRequest = true;
    window.Strip.OnIdle();
    ASSERT_FALSE(menu.IsOpen());
    OpenAt(0.3);
    ASSERT_TRUE(menu.IsOpen());
    // The two extra entries are paste and plus: 6 + 2 = 8 for the oscillator, 7 + 2 = 9 for the
    // distortion.
    ASSERT_EQ(Entries().size(), row.shapes.size() + 2);
    EXPECT_EQ(Entries().back().Caption, "+");
    EXPECT_EQ(VisibleEntries(), 1);
    // The menu opens upwards from the bar, 1.6 size units wide.
    const float unit = VELMOR::SizeUnitOf(&hub, 1.f);
    EXPECT_NEAR(menu.Current.Anchor.W(), 1.6f * unit, 1e-3);
    // Hidden entries count towards the height, so the menu has its full size before the plus
    // reveals them: 8 entries make 6.4 units, 9 make 7.2.
    EXPECT_NEAR(menu.Current.Anchor.H(), 0.8f * unit * float(Entries().size()), 1e-3);
    EXPECT_EQ(menu.Current.Anchor.B, window.Strip.Bridge.Plane.Rect().T);
    EXPECT_FLOAT_EQ(menu.Current.Anchor.MW(), StripX(0.3));

    const IRECT plus = Entries().back().Rect;
    Hover(plus.MW(), plus.MH());
    EXPECT_EQ(VisibleEntries(), static_cast<int>(Entries().size()));
    // Only the seeded-noise entry has a name.
    for (size_t i = 0; i < row.shapes.size(); ++i)
      EXPECT_EQ(Entries()[i].Caption, row.shapes[i] == 7 ? "SeededNoise" : "") << i;
  }
}

TEST_F(EditorStripTest, AShapeEntryAddsItsShapeWhereTheMenuOpened) {
  window.Strip.NoiseSeed = 42;
  OpenAt(0.3);
  const size_t before = window.Table.Waves.size();
  // Index 5 is the sixth oscillator shape, number 7.
  Entries()[5].Action();  // seeded noise
  ASSERT_EQ(window.Table.Waves.size(), before + 1);
  // Looked up by shape because waves are kept in order of position: the new one at 0.3 lands
  // between 0 and 0.5, not at the end.
  const auto& added = *std::find_if(window.Table.Waves.begin(), window.Table.Waves.end(),
                                    [](const auto& w) { return w->WFT == 7; });
  EXPECT_EQ(added->NoiseSeed, 42u);
  EXPECT_NEAR(added->Pos, 0.3, 1e-3);
  EXPECT_EQ(edits, 1);
  EXPECT_TRUE(window.Strip.CloseMenuRequest);
  window.Strip.OnIdle();
  EXPECT_FALSE(menu.IsOpen());
  EXPECT_FALSE(window.Strip.MenuOpen);
  // The test makes no update call here, so matching counts show that adding through the menu also
  // refreshed the render entries.
  EXPECT_EQ(window.Table.Render.Entries.size(), window.Table.Waves.size());
}

TEST_F(EditorStripTest, ThePlusAddsAWaveOutsideTheRangeWhenOpenedBeyondTheBar) {
  window.Table.Waves.pop_back();  // no marker at the right end
  window.UpdateWaveTable();
  std::vector<VELMOR::WaveTableWave*> edited;
  window.Table.Callbacks.EditWave = [&](WaveTable*, VELMOR::WaveTableWave* wave) { edited.push_back(wave); };
  const float unit = VELMOR::SizeUnitOf(&hub, 1.f);
  const IRECT data = window.Strip.Bridge.GetDataRect(true);
  // At 0.2 units past the data the menu still opens, at 0.3 it does not, so the limit lies between
  // the two.
  Hover(data.R + 0.2f * unit, StripY());
  ASSERT_TRUE(menu.IsOpen());
  ASSERT_EQ(Entries().size(), 8u);
  Entries().back().Action();
  ASSERT_EQ(edited.size(), 1u);
  EXPECT_EQ(edited[0]->WFT, 6);
  // The position is not clamped to the bar, unlike that of a dragged wave.
  EXPECT_GT(edited[0]->Pos, 1.0);
  // Farther out the menu is only asked to close.
  window.Strip.OnIdle();
  Hover(data.R + 0.3f * unit, StripY());
  EXPECT_FALSE(menu.IsOpen());
  EXPECT_TRUE(window.Strip.CloseMenuRequest);
}

TEST_F(EditorStripTest, AWaveMarkerOffersEditAndCopyOnlyForDesignedWaves) {
  AddDesignedWave(0.75);
  std::vector<std::string> calls;
  window.Table.Callbacks.LoadDesignerChain = [&](const std::string& chain, VELMOR::WaveTableWave* wave) {
    calls.push_back("load " + chain + (wave != nullptr ? " with wave" : ""));
  };
  window.Table.Callbacks.EditWave = [&](WaveTable*, VELMOR::WaveTableWave* wave) {
    calls.push_back(std::string("edit ") + std::to_string(wave->Pos));
  };
  OpenAt(0.5);  // the square's marker
  ASSERT_TRUE(menu.IsOpen());
  EXPECT_EQ(window.Strip.HoveredWave, 1);
  // The square has no designer text, so its menu opens without entries.
  EXPECT_TRUE(Entries().empty());
  OpenAt(0.75);
  ASSERT_TRUE(menu.IsOpen());
  ASSERT_EQ(Entries().size(), 2u);
  EXPECT_EQ(VisibleEntries(), 2);
  EXPECT_FLOAT_EQ(menu.Current.Anchor.MW(), StripX(0.75));  // centred on the marker
  Entries()[0].Action();
  // The chain must be loaded before the editor opens on the wave. The position reads 0.750000
  // because to_string prints six decimals.
  EXPECT_EQ(calls, (std::vector<std::string>{"load <OSCWaveDesigner><TH-WD>1</TH-WD></OSCWaveDesigner> with wave",
                                              "edit 0.750000"}));
}

TEST_F(EditorStripTest, DraggingAWaveClampsItAndReordersTheTable) {
  const float y = StripY();
  // The sine at 0 dragged past the square at 0.5.
  Down(StripX(0.0), y);
  // The last two arguments are the movement since the previous event, here the whole way from 0 to
  // 0.7.
  Drag(StripX(0.7), y, StripX(0.7) - StripX(0.0), 0.f);
  ASSERT_EQ(window.Table.Waves.size(), 3u);
  EXPECT_EQ(window.Table.Waves[0]->WFT, 2);
  EXPECT_EQ(window.Table.Waves[1]->WFT, 0);
  const double pos = window.Table.Waves[1]->Pos;
  // The cast changes any value that single precision cannot hold: a double 0.7 would come back as
  // about 0.69999999 and fail.
  EXPECT_EQ(pos, static_cast<double>(static_cast<float>(pos)));  // stored in single precision
  EXPECT_NEAR(pos, 0.7, 0.01);
  EXPECT_EQ(edits, 0);  // reported at the release
  // Far past the end it stops at 1.
  Drag(StripX(0.7) + 400.f, y, 400.f, 0.f);
  Up(StripX(0.7) + 400.f, y);
  EXPECT_EQ(edits, 1);
  // Looked up by shape, since the sine now shares position 1 with the last wave and their order is
  // not what is tested.
  const auto sine = std::find_if(window.Table.Waves.begin(), window.Table.Waves.end(),
                                 [](const auto& w) { return w->WFT == 0; });
  EXPECT_EQ((*sine)->Pos, 1.0);

  // The square dragged far to the left stops at 0.
  Down(StripX(0.5), y);
  Drag(StripX(0.5) - 500.f, y, -500.f, 0.f);
  Up(StripX(0.5) - 500.f, y);
  EXPECT_EQ(window.Table.Waves[0]->WFT, 2);
  EXPECT_EQ(window.Table.Waves[0]->Pos, 0.0);
  EXPECT_EQ(edits, 2);
  EXPECT_EQ(window.Table.Render.Entries[0].Pos, 0.0);
}

TEST_F(EditorStripTest, RightDraggingDeletesTheMarkedWavesUnlessItLeavesTheBar) {
  window.Table.CreateWave(0.25, 1, 888);
  window.Table.CreateWave(0.75, 4, 888);
  window.UpdateWaveTable();
  const float y = StripY();
  ASSERT_EQ(window.Table.Waves.size(), 5u);

  // Over 0.25, 0.5 and 0.75, then out of the bar: nothing goes.
  Down(StripX(0.2), y, kRight);
  Drag(StripX(0.8), y, StripX(0.8) - StripX(0.2), 0.f, kRight);
  // One jump from 0.2 to 0.8 marks the waves in between, although no event fell on them.
  EXPECT_EQ(window.Strip.MarkedWaves.size(), 3u);
  Drag(StripX(0.8), y - 100.f, 0.f, -100.f, kRight);
  EXPECT_TRUE(window.Strip.MarkedWaves.empty());
  Up(StripX(0.8), y - 100.f, kRight);
  EXPECT_EQ(window.Table.Waves.size(), 5u);
  EXPECT_EQ(edits, 0);

  Down(StripX(0.2), y, kRight);
  Drag(StripX(0.8), y, StripX(0.8) - StripX(0.2), 0.f, kRight);
  Up(StripX(0.8), y, kRight);
  // Of five waves the three marked ones go at the release, as a single edit; the two at the ends
  // were outside the path.
  ASSERT_EQ(window.Table.Waves.size(), 2u);
  EXPECT_EQ(window.Table.Waves[0]->Pos, 0.0);
  EXPECT_EQ(window.Table.Waves[1]->Pos, 1.0);
  EXPECT_EQ(edits, 1);

  // A right click on one wave deletes it.
  Click(StripX(1.0), y, kRight);
  ASSERT_EQ(window.Table.Waves.size(), 1u);
  EXPECT_EQ(window.Table.Render.Entries.size(), 1u);
}

class StripPasteTest : public EditorStripTest {
 protected:
  // Held as a member because the base is already a test fixture. It is set up after the editor's
  // members but before SetUp builds the window, and is undone before they are destroyed.
  ClipboardScope clipboard;
};

TEST_F(StripPasteTest, ThePasteEntryReadsACopiedWaveAtTheMenuPosition) {
  AddDesignedWave(0.75);
  OpenAt(0.75);
  ASSERT_EQ(Entries().size(), 2u);
  EXPECT_FALSE(WaveTable::ClipboardHasWave());
  Entries()[1].Action();  // copy
  EXPECT_TRUE(WaveTable::ClipboardHasWave());
  window.Strip.CloseMenuRequest = true;
  window.Strip.OnIdle();

  OpenAt(0.2);
  ASSERT_EQ(Entries().size(), 8u);
  const size_t before = window.Table.Waves.size();
  // Paste follows the six shapes, hence index 6, with the plus at 7.
  Entries()[6].Action();  // paste
  ASSERT_EQ(window.Table.Waves.size(), before + 1);
  const auto& pasted = window.Table.Waves[1];
  // The wave was copied at 0.75, so 0.2 shows that the menu's position overrides the one it was
  // copied with.
  EXPECT_NEAR(pasted->Pos, 0.2, 1e-3);
  EXPECT_EQ(pasted->WaveDesignerStorage, "<OSCWaveDesigner><TH-WD>1</TH-WD></OSCWaveDesigner>");
  EXPECT_NE(pasted->SourceSample, nullptr);
}

}  // namespace
