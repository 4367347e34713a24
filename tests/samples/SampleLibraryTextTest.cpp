// The library's state text: round trips, the reading rules for missing and
// damaged channel data, checked numbers, and the repair of older texts whose
// samples were saved without data.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "foundation/Base64.h"
#include "foundation/StringUtils.h"
#include "samples/SampleLibrary.h"

using VELMOR::SampleLibrary;
using VELMOR::StorageProcessor;
using VELMOR::Tag;

namespace {

constexpr const char* kSilentSampleId = "9f1dcbc35c350d6027f98be0f5c8b43b42ca52b7604459c0c42be3aa88913d47";
// The SHA-256 of no input, which texts carry as the id of samples saved without data.
constexpr const char* kEmptyInputId = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";

// The values are stored as the raw 8 bytes of each double, then as Base64, so one value takes 12
// characters and no digit is lost.
std::string Channel(const std::vector<double>& values) { return VELMOR::EncodeBase64(VELMOR::DoublesToBytes(values)); }

// Rate and length are strings so that tests can pass text that is no number. The id is
// deliberately wrong, which shows whether a reader trusts it.
std::string SampleText(const std::string& rate, const std::string& ms, const std::string& channels,
                       const std::string& name = "k.wav") {
  return Tag("Sample", Tag("UniqueID", "whatever") + Tag("FileName", name) + Tag("SampleRate", rate) + Tag("ms", ms) +
                           Tag("ChannelData", channels));
}

// Reads a whole text into a new library.
SampleLibrary Read(const std::string& text, int* changes = nullptr) {
  SampleLibrary library;
  // Set before reading, so every notification is counted. The lambda copies the pointer because it
  // lives on in the returned library, after this function's parameter is gone.
  if (changes) library.OnChange = [changes] { ++*changes; };
  // The parsed form and the text it came from are passed together and must belong to each other.
  library.StringToLibrary(StorageProcessor::Process(text), text);
  return library;
}

TEST(SampleLibraryText, RoundTripKeepsIdsNamesRatesLengthsAndData) {
  SampleLibrary library;
  // 1e-300 would turn into 0 if it were written with 16 decimals, so it shows that channel values
  // travel as bytes.
  library.AddSampleData("kick.wav", 48000.0, {0.5, -0.25, 1e-300}, {});
  library.AddSampleData("snare", 44100.0, {0.1, 0.2}, {0.3, 0.4});
  SampleLibrary::Sample three;
  // AddSampleData takes only a left and a right side, so a sample with three channels is put
  // together by hand and needs its own UpdateId.
  three.FileName = "three";
  three.SampleRate = 1234.5;
  three.LengthMs = 2.5;
  three.Channels = {{1.0}, {2.0}, {3.0, 4.0}};
  three.UpdateId();
  library.AddSample(three);

  const std::string text = library.LibraryToString();
  // Trailing zeros are dropped, and with them the decimal point of a whole number.
  EXPECT_NE(text.find("<SampleRate>1234.5</SampleRate>"), std::string::npos);
  EXPECT_NE(text.find("<SampleRate>48000</SampleRate>"), std::string::npos);
  EXPECT_NE(text.find("<C2>"), std::string::npos);

  const SampleLibrary back = Read(text);
  ASSERT_EQ(back.Samples.size(), library.Samples.size());
  for (size_t i = 0; i < back.Samples.size(); ++i) {
    SCOPED_TRACE(library.Samples[i]->FileName);
    EXPECT_EQ(back.Samples[i]->UniqueID, library.Samples[i]->UniqueID);
    EXPECT_EQ(back.Samples[i]->FileName, library.Samples[i]->FileName);
    EXPECT_EQ(back.Samples[i]->SampleRate, library.Samples[i]->SampleRate);
    EXPECT_NEAR(back.Samples[i]->LengthMs, library.Samples[i]->LengthMs, 1e-16);  // 16 decimals are written
    // Compared exactly, unlike the length above, because the bytes of the doubles are stored
    // rather than decimals.
    EXPECT_EQ(back.Samples[i]->Channels, library.Samples[i]->Channels);
  }
}

TEST(SampleLibraryText, TheTextIsTheStoredElementFormByteForByte) {
  // Stored states and presets hold this form: the samples in order, each
  // with its id, name (angle brackets replaced), rate, length and channels.
  SampleLibrary library;
  library.AddSampleData("a<b>.wav", 48000.0, {0.5, -0.25, 1e-300, 7.0}, {0.125});
  SampleLibrary::Sample three;
  three.FileName = "three";
  three.SampleRate = 1234.5;
  three.LengthMs = 2.5;
  three.Channels = {{1.0}, {}, {3.0, 4.0, 5.0}};
  three.UpdateId();
  library.AddSample(three);
  std::string want;
  for (const auto& sample : library.Samples) {
    std::string channels;
    // A channel without values still gets its element, so the numbers C0, C1, C2 run on without a
    // gap; the reader stops at the first missing number and would lose the channels after it.
    for (size_t i = 0; i < sample->Channels.size(); ++i)
      channels += Tag("C" + std::to_string(i), Channel(sample->Channels[i]));
    std::string name = sample->FileName;
    // Each angle bracket becomes one underscore: "a<b>.wav" is written as "a_b_.wav". The name in
    // the library keeps its brackets.
    for (char& ch : name)
      if (ch == '<' || ch == '>') ch = '_';
    want += Tag("Sample", Tag("UniqueID", sample->UniqueID) + Tag("FileName", name) +
                              Tag("SampleRate", VELMOR::ToStringFixed(sample->SampleRate, 16, true)) +
                              Tag("ms", VELMOR::ToStringFixed(sample->LengthMs, 16, true)) +
                              Tag("ChannelData", channels));
  }
  EXPECT_EQ(library.LibraryToString(), Tag("SampleLibrary", want));
  EXPECT_EQ(SampleLibrary().LibraryToString(), "<SampleLibrary></SampleLibrary>");
}

TEST(SampleLibraryText, ReadingAccumulatesAndCollapsesDuplicates) {
  SampleLibrary library;
  library.AddSampleData("a", 48000.0, {0.5}, {});
  const std::string text = library.LibraryToString();
  int changes = 0;
  // Attached only after the first sample was added, so the count covers the reading alone.
  library.OnChange = [&] { ++changes; };
  library.StringToLibrary(StorageProcessor::Process(text), text);
  EXPECT_EQ(library.Samples.size(), 1u);
  EXPECT_EQ(changes, 1);  // once after the text, nothing added

  // Different data gives a different id, so this sample joins the existing one: reading adds to a
  // library and does not clear it first.
  const std::string other = Tag("SampleLibrary", SampleText("48000", "1", Tag("C0", Channel({0.75}))));
  library.StringToLibrary(StorageProcessor::Process(other), other);
  EXPECT_EQ(library.Samples.size(), 2u);
}

TEST(SampleLibraryText, ChannelDataRules) {
  const std::vector<double> c1{0.1, 0.2, 0.3};
  // An element that is present but invalid differs from one that is absent. A broken C0 counts as
  // an empty channel, reading goes on to C1, and channel 0 is then filled with 3 zeros to match
  // it. An absent C0 ends the reading at once, so C1 is never seen and the sample becomes silence.
  // In the remainder case 8 + 3 = 11 bytes give one value.
  const struct {
    const char* name;
    std::string channels;
    std::vector<std::vector<double>> expected;
  } cases[] = {
      {"no channel data: silence", "", {std::vector<double>(2048, 0.0)}},
      {"C1 without C0: reading stops at C0", Tag("C1", Channel(c1)), {std::vector<double>(2048, 0.0)}},
      {"invalid C0 and a C1: zeros of C1's length", Tag("C0", "not base64!") + Tag("C1", Channel(c1)),
       {std::vector<double>(3, 0.0), c1}},
      {"a remainder below 8 bytes is ignored",
       Tag("C0", VELMOR::EncodeBase64(VELMOR::DoublesToBytes({0.5}) + "abc")), {{0.5}}},
      {"non-finite values read as 0",
       Tag("C0", Channel({std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 0.5})),
       {{0.0, 0.0, 0.5}}},
      {"a gap stops reading", Tag("C0", Channel({0.5})) + Tag("C2", Channel({0.25})), {{0.5}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const SampleLibrary library = Read(Tag("SampleLibrary", SampleText("48000", "10", c.channels)));
    ASSERT_EQ(library.Samples.size(), 1u);
    EXPECT_EQ(library.Samples[0]->Channels, c.expected);
    EXPECT_EQ(library.Samples[0]->UniqueID.size(), 64u);
    EXPECT_NE(library.Samples[0]->UniqueID, "whatever");  // recomputed, never taken from the text
  }
  // Silence put in for missing data has a fixed id, the same for every such sample whatever its
  // name.
  EXPECT_EQ(Read(Tag("SampleLibrary", SampleText("48000", "10", ""))).Samples[0]->UniqueID, kSilentSampleId);
}

TEST(SampleLibraryText, DamagedNumbersDropOnlyTheirSample) {
  // Placed after the damaged sample in the text, so it is found only if reading goes on once a
  // sample has been dropped.
  const std::string good = SampleText("48000", "1", Tag("C0", Channel({0.9})), "good");
  // An empty rate is accepted as 0, but text that is no number, is not finite or is negative drops
  // the whole sample. 1e400 is beyond the largest double, about 1.8e308.
  const struct {
    const char* name;
    std::string rate, ms;
    bool kept;
    double expectedRate;
  } cases[] = {
      {"missing rate reads as 0", "", "1", true, 0.0},
      {"text as rate", "fast", "1", false, 0},
      {"infinite rate", "inf", "1", false, 0},
      {"NaN rate", "nan", "1", false, 0},
      {"negative rate", "-48000", "1", false, 0},
      {"rate out of range", "1e400", "1", false, 0},
      {"NaN length", "48000", "nan", false, 0},
      {"negative length", "48000", "-3", false, 0},
      {"plain values", "44100", "12.5", true, 44100.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string text = Tag("SampleLibrary", SampleText(c.rate, c.ms, Tag("C0", Channel({0.1, 0.2})), "probe") + good);
    int changes = 0;
    const SampleLibrary library = Read(text, &changes);
    ASSERT_EQ(library.Samples.size(), c.kept ? 2u : 1u);
    EXPECT_EQ(library.Samples.back()->FileName, "good");
    // One call for each sample added and one more after the text: 2 + 1 = 3 when both are kept, 1
    // + 1 = 2 when the first is dropped.
    EXPECT_EQ(changes, c.kept ? 3 : 2);
    if (c.kept) {
      EXPECT_EQ(library.Samples[0]->SampleRate, c.expectedRate);
    }
  }
}

TEST(SampleLibraryText, WithoutALibraryNothingIsReadButOnChangeRuns) {
  int changes = 0;
  // The Sample element here lies inside another element; samples count only within a
  // SampleLibrary.
  EXPECT_TRUE(Read("<Other><Sample>x</Sample></Other>", &changes).Samples.empty());
  EXPECT_EQ(changes, 1);
  EXPECT_TRUE(Read("", &changes).Samples.empty());
}

TEST(SampleLibraryText, FileNamesNeverOpenOrCloseElements) {
  SampleLibrary library;
  // Written unchanged, this name would end its own element early and bring in a second SampleRate
  // of 1 ahead of the real one.
  library.AddSampleData("a</FileName><SampleRate>1</SampleRate>.wav", 48000.0, {0.5}, {});
  library.AddSampleData("next", 48000.0, {0.25}, {});
  const SampleLibrary back = Read(library.LibraryToString());
  ASSERT_EQ(back.Samples.size(), 2u);
  // Only the brackets are replaced and the slashes stay. The original name cannot be recovered
  // from the text, but the id is unaffected because it depends on the data alone.
  EXPECT_EQ(back.Samples[0]->FileName, "a_/FileName__SampleRate_1_/SampleRate_.wav");
  EXPECT_EQ(back.Samples[0]->SampleRate, 48000.0);
  EXPECT_EQ(back.Samples[1]->FileName, "next");
}

TEST(EmptySampleRepair, GivesEmptySamplesTheSilentDataAndId) {
  auto& repair = SampleLibrary::EmptySampleRepair::Instance();
  EXPECT_EQ(&repair, &SampleLibrary::EmptySampleRepair::Instance());
  EXPECT_EQ(repair.EmptyInputId(), kEmptyInputId);
  EXPECT_EQ(repair.SilentId(), kSilentSampleId);

  const std::string kept = Tag("Sample", Tag("UniqueID", "abc") + Tag("ChannelData", Tag("C0", Channel({0.5}))));
  // Both marks of such a sample are here: the id of no input and a C0 element with nothing in it.
  const std::string empty = Tag("Sample", Tag("UniqueID", kEmptyInputId) + Tag("FileName", "old") +
                                              Tag("SampleRate", "48000") + Tag("ChannelData", "<C0></C0>"));
  // A reference from outside the library. It has to get the new id as well, or it would point to a
  // sample that no longer exists after reading.
  const std::string device = Tag("TH-SMPLR", Tag("Sample-ID", kEmptyInputId));
  std::string text = Tag("SampleLibrary", kept + empty) + device;
  repair.Apply(text);

  EXPECT_EQ(text.find(kEmptyInputId), std::string::npos);
  EXPECT_NE(text.find(Tag("Sample-ID", kSilentSampleId)), std::string::npos);
  EXPECT_NE(text.find(kept), std::string::npos);  // other samples are untouched

  const SampleLibrary library = Read(text);
  ASSERT_EQ(library.Samples.size(), 2u);
  // Reading computed this id from the data, so it also confirms that the id written by Apply fits
  // the sample's content.
  EXPECT_EQ(library.Samples[1]->UniqueID, kSilentSampleId);
  EXPECT_EQ(library.Samples[1]->FileName, "old");
  EXPECT_NE(library.FindSample(kSilentSampleId), nullptr);
}

TEST(EmptySampleRepair, LeavesOtherTextsAlone) {
  // The id is replaced wherever it stands, even outside a sample, but an empty C0 is filled only
  // in the sample that carries the id. In the last case that sample already has data, and the
  // search must not run on into the next sample and fill its C0 instead.
  const struct {
    const char* name;
    std::string text;
    std::string expected;
  } cases[] = {
      {"no empty-input id", "<Sample><C0></C0></Sample>", "<Sample><C0></C0></Sample>"},
      {"id outside any sample", std::string("<Ref>") + kEmptyInputId + "</Ref>", std::string("<Ref>") + kSilentSampleId + "</Ref>"},
      {"empty C0 of a later sample stays",
       std::string("<Sample>") + kEmptyInputId + "<C0>AAAAAAAAAAA=</C0></Sample><Sample><C0></C0></Sample>",
       std::string("<Sample>") + kSilentSampleId + "<C0>AAAAAAAAAAA=</C0></Sample><Sample><C0></C0></Sample>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Apply changes the string in place, and the cases are const, so it works on a copy.
    std::string text = c.text;
    SampleLibrary::EmptySampleRepair::Instance().Apply(text);
    EXPECT_EQ(text, c.expected);
  }
}

}  // namespace
