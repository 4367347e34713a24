// Every skin colour key has a reader on screen: the whole editor is built as
// the plug-in builds it, one device of every kind is added and shown, the
// preset page, the range selector and the conversion's panels are opened,
// and the skin is asked which keys its colours were linked to.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "tests/app/SkinEditorFixture.h"

namespace {

using VELMOR::SkinTable;

// Keys that no widget reads, each with its reason.
const std::set<std::string_view> kWithoutReader = {
    // The preset bar's arrows take the "Presets.NavButton" fill, border and
    // arrow; nothing gives the bar's two arrows fills of their own.
    "Presets.Remote.Prev.BG",
    "Presets.Remote.Next.BG",
    // The header bar draws no dark function colour, the device table no
    // shadow field.
    "DeviceCtrl.Function.Dark",
    "DeviceCtrl.ShadowField",
    // The palette the devices' own lane keys take their defaults from; every
    // lane reads its own key (or the base lane colour).
    "Menu.DeviceControls.DA.Green",
    "Menu.DeviceControls.DA.Orange",
    "Menu.DeviceControls.DA.Yellow",
    "Menu.DeviceControls.DA.Violet",
    // The keyboards draw no labels on their keys.
    "Devices.EQ.KeyBoard.Label.Text",
    "Devices.OSC.KeyBoard.Label.Text",
    // The saturator's view draws its background and transfer curve only: no
    // knee markers, drive or make-up gain marks.
    "Devices.Saturator.KneeStart",
    "Devices.Saturator.KneeEnd",
    "Devices.Saturator.KneeCenter",
    "Devices.Saturator.Drive",
    "Devices.Saturator.MakeupGain",
    "Devices.Saturator.KneeLine",
    // The sampler draws no waveform of its own (its sound shows as the
    // device's oscillogram, in the device's colour option); its browser's
    // background is one colour ("Devices.Sampler.Browser.BG.Start") and
    // its file list has no border.
    "Devices.Sampler.Waveform",
    "Devices.Sampler.Browser.BG.End",
    "Devices.Sampler.FileList.Border",
};

// Keys whose widgets take them in steps still to come (none now). The list
// only shrinks: a key read while still listed fails the check.
const std::set<std::string_view> kAwaitingReaders = {};

using SkinReaders = apptest::SkinEditorTest;

TEST_F(SkinReaders, EveryKeyIsReadByALinkedColourOfTheEditor) {
  ShowEveryWidget();
  const VELMOR::SkinColors& skin = Main().Skin;
  std::string unread, namedButRead, awaitingButRead;
  for (int i = 0; i < VELMOR::kSkinKeyCount; ++i) {
    const std::string_view key = SkinTable()[static_cast<size_t>(i)].Key;
    if (kAwaitingReaders.count(key) > 0) {
      if (skin.LinksOf(i) > 0) awaitingButRead += "\n  " + std::string(key);
      continue;
    }
    const bool named = kWithoutReader.count(key) > 0;
    if (skin.LinksOf(i) == 0 && !named) unread += "\n  " + std::string(key);
    if (skin.LinksOf(i) > 0 && named) namedButRead += "\n  " + std::string(key);
  }
  EXPECT_TRUE(unread.empty()) << "keys without a linked colour:" << unread;
  EXPECT_TRUE(namedButRead.empty()) << "keys named as without a reader but read:" << namedButRead;
  EXPECT_TRUE(awaitingButRead.empty()) << "keys still listed as awaiting their readers but read:" << awaitingButRead;
}

// The colour the default theme gives a key: the stops of the first entry
// whose links name the key's output, or, when none does, of the key's own
// entry (its base colour, which the key's members show then).
std::vector<VELMOR::SkinStop> ThemeStops(std::string_view key) {
  const VELMOR::SkinEntry* source = nullptr;
  for (const VELMOR::SkinEntry& entry : SkinTable()) {
    for (int l = 0; l < entry.LinkCount() && source == nullptr; ++l)
      if (key == entry.LinkOutput(l)) source = &entry;
    if (source != nullptr) break;
  }
  if (source == nullptr) source = &SkinTable()[static_cast<size_t>(VELMOR::SkinColors::PositionOf(key))];
  return std::vector<VELMOR::SkinStop>(source->Stops, source->Stops + source->StopCount());
}

// Under the default theme no colour a widget draws with through a key is
// fully transparent (nor without stops, which draws nothing) unless the
// theme gives that key a transparent colour.
TEST_F(SkinReaders, NoLinkedColourIsTransparentUnlessTheThemeSaysSo) {
  ShowEveryWidget();
  VELMOR::SkinColors& skin = Main().Skin;
  std::string vanishing;
  int checked = 0;
  for (int i = 0; i < VELMOR::kSkinKeyCount; ++i) {
    const std::string_view key = SkinTable()[static_cast<size_t>(i)].Key;
    if (skin.LinksOf(i) == 0) continue;
    ++checked;
    bool themeVisible = false;
    for (const VELMOR::SkinStop& stop : ThemeStops(key)) themeVisible = themeVisible || WebColor(stop.Color).A > 0;
    VELMOR::VelmorColor widget{ikit::igfx::IColor(0, 0, 0, 0)};  // a widget colour with no look of its own
    widget.SetLink(&skin.At(i));
    const ikit::igfx::IPattern drawn = widget.GetPattern();
    bool visible = false;
    for (int s = 0; s < drawn.NStops(); ++s) visible = visible || drawn.GetStop(s).mColor.A > 0;
    if (themeVisible && !visible) vanishing += "\n  " + std::string(key);
  }
  EXPECT_GT(checked, 300);
  EXPECT_TRUE(vanishing.empty()) << "keys whose linked colours draw nothing:" << vanishing;
}

}  // namespace
