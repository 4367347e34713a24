// The factory presets: 41 documents in their fixed order with their names,
// tags and dates, each one whole document on one line naming the author
// Velmor, version 0, a plug-in state without settings; equal on every call.
// Thread: ui (test main thread).
#include "presets/FactoryPresets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "core/PresetDocument.h"
#include "foundation/Storage.h"

namespace {

// Checks the list from VELMOR::FactoryPresets() against a fixed table. The first test walks list
// and table with one index, so position counts as much as content. It reads each text back through
// PresetDocument::Read, then passes the State it finds there to StorageProcessor to compare the
// order of the elements. The second test compares the results of two separate calls; the tests
// share only constant tables.
struct FactoryRow {
  const char* name;
  const char* tags;
  const char* date;
};

// Row i describes presets[i], so adding, removing or moving a preset needs the same change here.
// The order is not a plain byte sort: "Letter" stands between "hood" and "linder", and "eight-0
// distorted" comes before "eight-0".
constexpr FactoryRow kFactoryTable[] = {
    {"808", "basic", "14-07-2025 14:15:27"},
    {"acoustic 01", "drumset", "12-07-2025 16:38:02"},
    {"acoustic 02", "drumset", "17-07-2025 15:48:28"},
    {"acoustic 03", "drumset", "17-07-2025 15:19:29"},
    {"basically", "techno house", "12-07-2025 16:34:04"},
    {"bloom chord", "chord harmonic", "17-07-2025 15:19:45"},
    {"bolder", "distorted", "14-07-2025 14:16:15"},
    {"classic 808", "basic", "06-07-2025 04:15:24"},
    {"clutch", "distorted", "15-07-2025 12:06:08"},
    {"daft", "house", "17-07-2025 15:20:41"},
    {"drop clap", "EDM", "12-07-2025 17:02:38"},
    {"eight-0 distorted", "808 distorted", "14-07-2025 14:29:34"},
    {"eight-0", "808", "14-07-2025 14:29:46"},
    {"energy hop", "lick", "17-07-2025 15:21:33"},
    {"forget", "house", "15-07-2025 12:11:40"},
    {"hood", "hip hop", "17-07-2025 15:22:18"},
    {"Letter", "techno", "17-07-2025 16:13:47"},
    {"linder", "house", "14-07-2025 14:17:11"},
    {"nine-0", "909", "12-07-2025 17:03:23"},
    {"nob", "pop", "17-07-2025 15:23:29"},
    {"rap up", "hip hop", "12-07-2025 16:34:22"},
    {"ravehard", "hardstyle", "15-07-2025 14:20:10"},
    {"razor", "hardstyle", "15-07-2025 14:21:28"},
    {"RedBlue", "techno", "15-07-2025 14:26:31"},
    {"rumb 01", "techno rumble", "15-07-2025 13:19:01"},
    {"rumb 02", "techno rumble", "17-07-2025 15:25:30"},
    {"rumb 03", "techno rumble", "15-07-2025 13:12:39"},
    {"rumb 04", "techno rumble", "17-07-2025 15:47:09"},
    {"rumb 05", "techno rumble", "17-07-2025 15:36:51"},
    {"rumb 06", "techno rumble", "15-07-2025 14:53:36"},
    {"rumb 07", "techno rumble", "17-07-2025 15:46:16"},
    {"shorty", "pop", "15-07-2025 14:54:20"},
    {"snare 01", "basic", "12-07-2025 16:53:29"},
    {"snare 02", "basic", "12-07-2025 16:53:48"},
    {"snare 03", "basic", "12-07-2025 16:54:30"},
    {"spring", "hip hop", "12-07-2025 16:13:09"},
    {"telos", "pop", "15-07-2025 13:57:16"},
    {"thumb", "basic", "17-07-2025 15:47:50"},
    {"tulsi", "house", "17-07-2025 16:34:17"},
    {"tweeter wall", "uk bass", "15-07-2025 14:46:09"},
    {"up up", "hip hop", "12-07-2025 16:59:02"},
};

// The plug-in state's elements in the order every factory document has them.
const std::vector<std::string> kStateOrder = {"RootNote",       "DrawAdjusterMaster", "ViewLoopLength",
                                              "UseGlobalPhase", "GPhaseStartPerc",    "GPhaseStartInverted",
                                              "NoteEnvelope",   "TH-Devices",         "WaveDesignerEditState",
                                              "CDC-ViewPort",   "WTD-ViewPort",       "SampleLibrary"};

TEST(FactoryPresetsTest, FortyOneDocumentsWithTheirNamesTagsAndDatesInOrder) {
  const std::vector<VELMOR::HardcodePreset> presets = VELMOR::FactoryPresets();
  // This has to stop the test on a mismatch, because the loop runs to presets.size() and would
  // index past the end of the table if the list were longer.
  ASSERT_EQ(presets.size(), std::size(kFactoryTable));
  std::set<std::string> names;
  for (size_t i = 0; i < presets.size(); ++i) {
    const VELMOR::HardcodePreset& p = presets[i];
    const FactoryRow& row = kFactoryTable[i];
    SCOPED_TRACE(row.name);
    EXPECT_EQ(p.Name, row.name);
    names.insert(p.Name);
    // Guards the substr below: size() - 16 is unsigned and would wrap around for a shorter text,
    // making substr throw.
    ASSERT_GT(p.Text.size(), 100u);
    // With position 0, rfind can match only at the very start, so this is a prefix test that
    // doesn't search the whole text.
    EXPECT_EQ(p.Text.rfind("<VelmorPreset><PresetHeader><PresetVersion>0</PresetVersion>", 0), 0u);
    // 16 is the 15 characters of the closing tag plus the line feed.
    EXPECT_EQ(p.Text.substr(p.Text.size() - 16), "</VelmorPreset>\n");
    // Together with the check above, the one line feed must be the last character, so none stands
    // inside the document.
    EXPECT_EQ(std::count(p.Text.begin(), p.Text.end(), '\n'), 1) << "one line";
    const VELMOR::PresetDocument::Contents read = VELMOR::PresetDocument::Read(p.Text);
    EXPECT_EQ(read.Author, "Velmor");
    EXPECT_EQ(read.Tags, row.tags);
    EXPECT_EQ(read.Date, row.date);

    // The State is itself a text of elements, so it is parsed a second time; only its direct
    // children are compared.
    const VELMOR::StorageItem state = VELMOR::StorageProcessor::Process(read.State);
    std::vector<std::string> order;
    for (const auto& child : state.children) order.emplace_back(child->BareName());
    std::vector<std::string> expected = kStateOrder;
    // This one preset has no note envelope, so 11 of the 12 names are expected; expected is a copy
    // so that kStateOrder stays whole for the other presets.
    if (p.Name == "bloom chord") std::erase(expected, "NoteEnvelope");
    EXPECT_EQ(order, expected) << "the plug-in state and samples, no settings, no work preset";
    EXPECT_NE(read.State.find("<SLMOD>"), std::string::npos);
    // Including the closing tag ties the unit to the end of an SLMOD element rather than to text
    // elsewhere in the state.
    EXPECT_NE(read.State.find(" ms|2</SLMOD>"), std::string::npos) << "a length in milliseconds";
  }
  // The set drops duplicates, so a repeated name makes it smaller than the list.
  EXPECT_EQ(names.size(), presets.size()) << "names are unique";
  EXPECT_EQ(presets.front().Name, "808");
  EXPECT_EQ(presets.back().Name, "up up");
}

TEST(FactoryPresetsTest, EveryCallGivesTheSameTexts) {
  const auto a = VELMOR::FactoryPresets();
  const auto b = VELMOR::FactoryPresets();
  // Stops here on different sizes, since b is indexed with a's range.
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].Name, b[i].Name);
    EXPECT_EQ(a[i].Text, b[i].Text);
  }
}

}  // namespace
