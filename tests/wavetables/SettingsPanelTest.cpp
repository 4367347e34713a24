// The wave settings panel: majorities and status texts over a table, blend
// rows, changes on all waves or one, and its look in the editor window.
#include <gtest/gtest.h>

#include "EditorRig.h"
#include "WaveFixtures.h"

namespace {

using namespace wavetest;
using VELMOR::WaveSettingsPanel;

// Checks the settings panel in both directions: waves read into row values and status texts, and
// row changes written back to the waves. A panel serves either a whole table, set through Table
// before construct, or the single wave handed to construct. UpdateFromWaves does the reading, and
// has to be called again after the waves or the Table pointer change. The row handlers and the
// SetAll methods do the writing. Some tests use a bare panel over a local table, others the
// Settings member of a built window.
class SettingsPanelTest : public EditorTest {
 protected:
  // A table of n custom waves; the first `flagged` get the flag.
  void Fill(WaveTable& table, int n) {
    table.Library = &library;
    // The positions rise from 0 and stay below 1, for example 0, 0.25, 0.5 and 0.75 for four
    // waves, so the index in Waves matches the order of adding.
    for (int i = 0; i < n; ++i) table.AddWave(CustomWave(library, SineCycle(128, 0.5 + 0.1 * i), i / double(n)));
  }
};

TEST_F(SettingsPanelTest, RowsShowTheMajorityAndTheCounts) {
  struct Row {
    const char* name;
    int waves;
    int flagged;
    bool on;
    std::string status;
  } rows[] = {
      {"three of five", 5, 3, true, "3/5"},
      {"two of five", 5, 2, false, "2/5"},
      {"a tie is no majority", 4, 2, false, "2/4"},
      {"all", 5, 5, true, "5/5"},
      {"none", 5, 0, false, "0/5"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    WaveTable table;
    Fill(table, row.waves);
    for (int i = 0; i < row.flagged; ++i) {
      table.Waves[i]->NormalizeWave = true;
      table.Waves[i]->Invert = true;
    }
    WaveSettingsPanel panel;
    panel.Table = &table;
    panel.construct(&hub, "P", nullptr, VELMOR::PlaneStyle());
    // A row is on only when more than half of the waves have the flag: 3 of 5 is on, 2 of 4 is
    // off.
    EXPECT_EQ(panel.Normalize, row.on);
    EXPECT_EQ(panel.Invert, row.on);
    ASSERT_EQ(panel.StatusTexts.size(), 5u);
    EXPECT_EQ(panel.StatusTexts[0], row.status);
    EXPECT_EQ(panel.StatusTexts[1], row.status);
    EXPECT_EQ(panel.StatusTexts[2], "0/" + std::to_string(row.waves));
    // The blend row has no count. Its text is empty while the waves agree.
    EXPECT_EQ(panel.StatusTexts[4], "");
  }
}

TEST_F(SettingsPanelTest, DifferingBlendsShowAStarAndKeepTheRow) {
  WaveTable table;
  Fill(table, 2);
  table.Waves[0]->WaveBlend = 0.1;
  table.Waves[1]->WaveBlend = 0.2;
  WaveSettingsPanel panel;
  panel.Table = &table;
  panel.construct(&hub, "P", nullptr, VELMOR::PlaneStyle());
  // A value that neither wave has, so it shows whether the update overwrites the row.
  panel.Blend = 0.33;
  panel.UpdateFromWaves();
  EXPECT_EQ(panel.StatusTexts[4], "*");
  EXPECT_EQ(panel.Blend, 0.33);
  table.Waves[1]->WaveBlend = 0.1;
  panel.UpdateFromWaves();
  EXPECT_EQ(panel.StatusTexts[4], "");
  EXPECT_EQ(panel.Blend, 0.1);
  // Shown as a percentage of the half cycle.
  const auto blendRow = panel.Vars[4].lock();
  ASSERT_TRUE(blendRow);
  // A blend is stored as a fraction of the whole cycle, so 0.1 is a fifth of the half cycle and
  // reads as 20.
  EXPECT_DOUBLE_EQ(blendRow->Variable->Changer.ToDisplay(panel.Blend), 20.0);
  EXPECT_EQ(blendRow->Variable->UnitText, "%");
  // Without waves every row reads off and 0.
  WaveTable empty;
  panel.Table = &empty;
  panel.UpdateFromWaves();
  EXPECT_EQ(panel.Blend, 0.0);
  EXPECT_FALSE(panel.Normalize);
  EXPECT_TRUE(panel.StatusTexts.empty());
}

TEST_F(SettingsPanelTest, ABlendOfFiftyPercentGoesToEveryWaveOfTheWindow) {
  Build();
  // A ramp: the blended seam stays inside its range, so the range shrinks.
  auto custom = CustomWave(library, RampCycle(512, -0.5, 1.0), 0.25);
  window.Table.AddWave(custom);
  window.UpdateWaveTable();
  const double gainBefore = custom->NormalizeGain;
  const auto blendRow = window.Settings.Vars[4].lock();
  ASSERT_TRUE(blendRow);
  VELMOR::VarChanger& changer = blendRow->Variable->Changer;
  // The changer takes the displayed unit: 50 percent of the half cycle is stored as 0.25. OnChange
  // is what carries the value on to the waves.
  changer.SetValue(50.0, true);
  changer.OnChange();
  for (const auto& wave : window.Table.Waves) EXPECT_EQ(wave->WaveBlend, 0.25);
  EXPECT_NE(custom->NormalizeGain, gainBefore);  // the options were applied again
  EXPECT_EQ(edits, 1);
  EXPECT_TRUE(window.Table.IsRenderTableCurrent(&window.Table.Render));
  int changes = 0;
  // Set only after the blend edit, so it counts the invert change alone.
  window.Settings.OnChange = [&] { ++changes; };
  window.Settings.Invert = true;
  window.Settings.OnInvertRow();
  for (const auto& wave : window.Table.Waves) EXPECT_TRUE(wave->Invert);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(edits, 2);
}

TEST_F(SettingsPanelTest, SetAllWithoutAnEditorChangesOnlyTheTable) {
  WaveTable table;
  Fill(table, 3);
  WaveSettingsPanel panel;
  panel.Table = &table;
  panel.SetNormalizeAll(true);
  panel.SetZeroOffsetAll(true);
  panel.SetBlendAll(0.125);
  for (const auto& wave : table.Waves) {
    EXPECT_TRUE(wave->NormalizeWave);
    EXPECT_TRUE(wave->ZeroOffset);
    EXPECT_EQ(wave->WaveBlend, 0.125);
  }
  // Equal texts show that the SetAll methods also renewed the render copy, although this panel was
  // never constructed.
  EXPECT_EQ(table.Render.Text, table.TableToString());
  WaveSettingsPanel alone;  // no table: only the row values
  alone.SetBlendAll(0.2);
  EXPECT_EQ(alone.Blend, 0.2);
}

TEST_F(SettingsPanelTest, OneWaveTakesTheRowValuesWithoutReapplying) {
  auto wave = CustomWave(library, SineCycle(256, 0.5, 0.3), 0.0);
  const double offset = wave->NormalizeOffset;
  WaveSettingsPanel panel;
  int changes = 0;
  panel.OnChange = [&] { ++changes; };
  panel.construct(&hub, "WS_WaveGUI", wave.get(), VELMOR::PlaneStyle());
  EXPECT_EQ(panel.Rows.Plane.Name(), "WS_WaveGUI:VT_WaveGUI");
  EXPECT_EQ(panel.Name(), "WS_WaveGUI:PL_WaveGUI");
  panel.Normalize = true;
  panel.OnNormalizeRow();
  panel.Symmetric = true;
  panel.OnSymmetricRow();
  EXPECT_TRUE(wave->NormalizeWave);
  EXPECT_TRUE(wave->Symmetric);
  // In single-wave mode the flags are stored but the normalisation is not worked out again, unlike
  // an edit over a table. OnChange still fires once for each row.
  EXPECT_EQ(wave->NormalizeOffset, offset);
  EXPECT_EQ(changes, 2);
  EXPECT_TRUE(panel.StatusTexts.empty());
}

TEST_F(SettingsPanelTest, InTheWindowThePanelHidesBehindItsIcon) {
  Build();
  Show();
  const IRECT rows = window.Settings.Rows.Plane.Rect();
  // The pointer is parked over the 3D view first, so that the reference pixel is taken with the
  // rows hidden.
  Hover(kL + 400.f, kT + 200.f);
  Frame(*g);
  const IRECT icon = window.Settings.IconRect;
  // The gap below the snap button equals the gap between the snap and copy buttons.
  EXPECT_NEAR(icon.T - window.SnapButton.Rect().B, window.CopyButton.Rect().L - window.SnapButton.Rect().R, 1e-3);
  const float probeY = rows.T + rows.H() * 0.7f;  // under the icon, inside the rows
  const uint32_t hidden = Rgb(rows.MW(), probeY);
  KeepWavePng(*g, "settings_hidden.png");
  Hover(rows.MW(), probeY);
  Frame(*g);
  KeepWavePng(*g, "settings_shown.png");
  EXPECT_TRUE(window.Settings.Rows.Plane.Hovered);
  EXPECT_NE(Rgb(rows.MW(), probeY), hidden);
  EXPECT_EQ(tips.Text, WaveSettingsPanel::kTableHelp);

  WaveTable empty;
  // A table without waves switches the panel to the other help text, and the hover one pixel
  // further on picks it up.
  window.Settings.Table = &empty;
  window.Settings.UpdateFromWaves();
  Hover(rows.MW(), probeY + 1.f);
  EXPECT_EQ(tips.Text, WaveSettingsPanel::kWaveHelp);
}

}  // namespace
