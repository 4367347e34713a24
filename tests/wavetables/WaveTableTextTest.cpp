// The wave and wave-table texts: element order, numbers, reading waves back
// with or without their samples, and damaged texts that change nothing.
#include <gtest/gtest.h>

#include <string>

#include "WaveFixtures.h"
#include "foundation/Storage.h"
#include "render/WaveTable.h"

namespace {

using VELMOR::SampleLibrary;
using VELMOR::StorageProcessor;
using VELMOR::WaveTable;
using VELMOR::WaveTableWave;

// The option elements in the order WaveToString writes them, with every flag at its default.
// Position and shape are passed as text, not numbers, so that a test can put in damaged ones such
// as "half" or "1e400". Tests append a seed at the end, or insert source elements before
// NormalizeWave, where the writer puts them.
std::string Options(const std::string& pos, const std::string& wft) {
  return "<VelmorWave>1</VelmorWave><Pos>" + pos +
         "</Pos><NormalizeWave>0</NormalizeWave><Invert>0</Invert><ZeroOffset>0</ZeroOffset>"
         "<WaveBlend>0</WaveBlend><Symmetric>0</Symmetric><SymmetryUseLeft>1</SymmetryUseLeft><WFT>" +
         wft + "</WFT>";
}

// ReadOptions takes the processed form together with the text it came from; going through one
// string here keeps the two from drifting apart.
bool ReadInto(WaveTableWave& wave, const std::string& text) {
  return wave.ReadOptions(StorageProcessor::Process(text), text);
}

TEST(WaveTableTextTest, AWaveIsWrittenInItsFixedElementOrder) {
  WaveTableWave square;
  square.WFT = 2;
  square.Pos = 0.5;
  square.NoiseSeed = 3;  // written only for seeded noise
  EXPECT_EQ(square.WaveToString(true), Options("0.5", "2"));

  SampleLibrary library;
  WaveTableWave custom;
  custom.Pos = 0.25;
  custom.NormalizeWave = custom.ZeroOffset = custom.Symmetric = true;
  custom.SymmetryUseLeft = false;
  custom.WaveBlend = 0.125;
  // Attaching the sample also fills SourceSampleId, which is what the text carries as UniqueID.
  // The shape is not set in this test: a new wave already has WFT 6, custom data.
  custom.SetSourceSample(wavetest::AddCycle(library, wavetest::SineCycle(64)));
  custom.WaveDesignerStorage = "<OSCWaveDesigner><TH-WD>1</TH-WD></OSCWaveDesigner>";
  const std::string id = custom.SourceSample->UniqueID;
  EXPECT_EQ(custom.SourceSampleId, id);
  EXPECT_EQ(custom.WaveToString(true),
            "<VelmorWave>1</VelmorWave><Pos>0.25</Pos><UniqueID>" + id +
                "</UniqueID><WaveDesignerStorage><OSCWaveDesigner><TH-WD>1</TH-WD></OSCWaveDesigner>"
                "</WaveDesignerStorage><NormalizeWave>1</NormalizeWave><Invert>0</Invert><ZeroOffset>1</ZeroOffset>"
                "<WaveBlend>0.125</WaveBlend><Symmetric>1</Symmetric><SymmetryUseLeft>0</SymmetryUseLeft>"
                "<WFT>6</WFT>");
  // The argument decides whether the designer chain is written; with false the wave is identified
  // by its sample alone.
  EXPECT_EQ(custom.WaveToString(false).find("WaveDesignerStorage"), std::string::npos);

  WaveTableWave noise;
  noise.WFT = 7;
  noise.NoiseSeed = 5;
  noise.Pos = 1.0;
  EXPECT_EQ(noise.WaveToString(true), Options("1", "7") + "<NoiseSeed>5</NoiseSeed>");
  noise.Pos = 0.0;
  // The first 38 characters are the version and position elements; the two after them show that 0
  // is written as a bare "0" and that a wave without a sample goes straight on to NormalizeWave.
  EXPECT_EQ(noise.WaveToString(true).substr(0, 40), "<VelmorWave>1</VelmorWave><Pos>0</Pos><N");
}

TEST(WaveTableTextTest, OptionsAreReadBackAsTheyStand) {
  // The expected fields also describe failed reads, because ReadOptions stores each value as it
  // goes and does not roll back. With a damaged seed, position 0.5 and shape 7 are already in the
  // wave when false is returned; with a damaged flag, the position is 0.4 but the shape is still
  // 6. Callers that need all or nothing must read into a wave they can throw away.
  struct Row {
    const char* name;
    std::string text;
    bool ok;
    double pos;
    int wft;
    uint32_t seed;
    bool normalize;
  } rows[] = {
      {"seeded noise with its seed", Options("0.75", "7") + "<NoiseSeed>5</NoiseSeed>", true, 0.75, 7, 5, false},
      {"seeded noise without a seed takes 888", Options("0.75", "7"), true, 0.75, 7, 888, false},
      {"a seed of another shape is not read", Options("0.75", "3") + "<NoiseSeed>5</NoiseSeed>", true, 0.75, 3, 42, false},
      {"WFT is truncated", Options("0.75", "2.9"), true, 0.75, 2, 42, false},
      {"a negative seed wraps", Options("0", "7") + "<NoiseSeed>-1</NoiseSeed>", true, 0, 7, 4294967295u, false},
      {"any non-zero number is true", "<NormalizeWave>-3</NormalizeWave><WFT>1</WFT>", true, 0.1, 1, 42, true},
      {"missing elements keep the fields", "<WFT>4</WFT>", true, 0.1, 4, 42, false},
      {"without WFT the reading ends", "<Pos>0.3</Pos><NoiseSeed>5</NoiseSeed>", true, 0.3, 6, 42, false},
      {"an empty element counts as missing", "<Pos></Pos><WFT>1</WFT>", true, 0.1, 1, 42, false},
      {"a word is no number", Options("half", "2"), false, 0.1, 6, 42, false},
      {"not a number", Options("nan", "2"), false, 0.1, 6, 42, false},
      {"infinity", Options("inf", "2"), false, 0.1, 6, 42, false},
      {"beyond a double", Options("1e400", "2"), false, 0.1, 6, 42, false},
      {"a shape beyond an int", Options("0.5", "1e12"), false, 0.5, 6, 42, false},
      {"a seed beyond 32 bits", Options("0.5", "7") + "<NoiseSeed>1e10</NoiseSeed>", false, 0.5, 7, 42, false},
      {"a damaged flag stops the reading", "<Pos>0.4</Pos><NormalizeWave>x</NormalizeWave><WFT>2</WFT>", false, 0.4, 6, 42, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    WaveTableWave wave;
    // Start values that differ from what the texts and defaults would give, so a field left alone
    // can be told from one that was read: a seed of 42 means untouched, 888 means the default was
    // put in.
    wave.Pos = 0.1;
    wave.NoiseSeed = 42;
    EXPECT_EQ(ReadInto(wave, row.text), row.ok);
    EXPECT_EQ(wave.Pos, row.pos);
    EXPECT_EQ(wave.WFT, row.wft);
    EXPECT_EQ(wave.NoiseSeed, row.seed);
    EXPECT_EQ(wave.NormalizeWave, row.normalize);
  }
}

// A designer that renders a fixed cycle and records what it was asked.
struct FakeDesigner {
  // Half amplitude keeps this cycle apart from the full-scale one already in the library, so the
  // rendered sample gets content of its own.
  std::vector<double> cycle = wavetest::SineCycle(2048, 0.5);
  std::vector<std::string> loaded;
  int renders = 0;
  // The callbacks hold a pointer to this object, so it must stay alive and in place for as long as
  // the table may read waves.
  void Install(WaveTable& table) {
    table.Callbacks.LoadDesignerChain = [this](const std::string& chain, WaveTableWave* wave) {
      // While a text is read, the chain is loaded for no particular wave, so the callback must
      // cope with a null one.
      EXPECT_EQ(wave, nullptr);
      loaded.push_back(chain);
    };
    // Hands out a copy, so the cycle stays here for the test to compare with the sample made from
    // it.
    table.Callbacks.GetDesignerOutput = [this] {
      ++renders;
      return cycle;
    };
  }
};

TEST(WaveTableTextTest, ReadWaveKeepsOrDropsWavesByTheirSources) {
  SampleLibrary library;
  const std::string id = wavetest::AddCycle(library, wavetest::SineCycle(1024))->UniqueID;
  const std::string chain = "<OSCWaveDesigner><TH-WD>x</TH-WD></OSCWaveDesigner>";
  const std::string custom = Options("0.5", "6");
  // Puts a source element between the position and NormalizeWave, the place it has in a written
  // wave.
  const auto with = [&](const std::string& element, const std::string& content) {
    std::string text = custom;
    return text.insert(text.find("<NormalizeWave>"), "<" + element + ">" + content + "</" + element + ">");
  };

  struct Row {
    const char* name;
    std::string text;
    bool kept;
    bool rendered;
  } rows[] = {
      {"a built-in shape", Options("0.5", "2"), true, false},
      {"a custom wave on a sample in the library", with("UniqueID", id), true, false},
      {"a custom wave whose sample is gone", with("UniqueID", std::string(64, 'a')), false, false},
      {"a custom wave with neither sample nor chain", custom, false, false},
      {"a missing sample with a chain renders it", with("UniqueID", std::string(64, 'a')) + "", false, false},
      {"a chain alone renders", with("WaveDesignerStorage", chain), true, true},
      {"a non-finite position drops the wave", Options("nan", "2"), false, false},
      {"a damaged number drops the wave", Options("0.5", "two"), false, false},
  };
  // This row needs two source elements, which the helper cannot insert in one call. The second
  // insertion goes in front of NormalizeWave too and so lands after UniqueID, giving the written
  // order. The id of 64 letters matches no sample in the library, which leaves the chain as the
  // only source.
  rows[4].text = with("UniqueID", std::string(64, 'a'));
  rows[4].text.insert(rows[4].text.find("<NormalizeWave>"), "<WaveDesignerStorage>" + chain + "</WaveDesignerStorage>");
  rows[4].kept = rows[4].rendered = true;

  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    WaveTable table;
    table.Library = &library;
    table.CreateWave(0.0, 0, 888);
    FakeDesigner designer;
    designer.Install(table);
    // Taken anew for each row, because the library is shared by the rows and keeps the samples
    // that earlier ones rendered.
    const size_t samples = library.Samples.size();
    const std::string before = table.TableToString();
    const WaveTable::WavePtr wave = table.ReadWave(row.text);
    EXPECT_EQ(wave != nullptr, row.kept);
    EXPECT_EQ(designer.renders, row.rendered ? 1 : 0);
    // A dropped wave must leave no trace: neither a wave in the table nor a sample in the library.
    if (!row.kept) {
      EXPECT_EQ(table.TableToString(), before);
      EXPECT_EQ(library.Samples.size(), samples);
      continue;
    }
    // The wave at 0.5 sorts behind the one created at 0, so it is found at index 1.
    ASSERT_EQ(table.Waves.size(), 2u);
    EXPECT_EQ(table.Waves[1], wave);
    if (row.rendered) {
      // The designer gets the content of WaveDesignerStorage without the element itself, and the
      // wave keeps that same string for the next save.
      ASSERT_EQ(designer.loaded, std::vector<std::string>{chain});
      ASSERT_NE(wave->SourceSample, nullptr);
      EXPECT_EQ(wave->SourceSample->GetChannels()[0], designer.cycle);
      EXPECT_EQ(wave->SourceSample->SampleRate, 48000.0);
      EXPECT_EQ(wave->SourceSampleId, wave->SourceSample->UniqueID);
      EXPECT_EQ(library.FindSample(wave->SourceSampleId), wave->SourceSample);
      EXPECT_EQ(wave->WaveDesignerStorage, chain);
    }
  }
}

TEST(WaveTableTextTest, AnEmptyDesignerRenderGivesASilentCycle) {
  SampleLibrary library;
  WaveTable table;
  table.Library = &library;
  FakeDesigner designer;
  // A designer that returns no values does not cost the wave: it is kept, on a sample of 2048
  // zeros.
  designer.cycle.clear();
  designer.Install(table);
  std::string text = Options("0.5", "6");
  text.insert(text.find("<NormalizeWave>"), "<WaveDesignerStorage><OSCWaveDesigner>y</OSCWaveDesigner></WaveDesignerStorage>");
  const WaveTable::WavePtr wave = table.ReadWave(text);
  ASSERT_NE(wave, nullptr);
  ASSERT_NE(wave->SourceSample, nullptr);
  EXPECT_EQ(wave->SourceSample->GetChannels()[0], std::vector<double>(2048, 0.0));
}

TEST(WaveTableTextTest, ATableTextReadsBackIntoAnEqualTable) {
  SampleLibrary library;
  WaveTable table;
  table.Library = &library;
  table.CreateWave(0.0, 0, 888);
  table.CreateWave(0.3, 7, 1234);
  auto custom = wavetest::CustomWave(library, wavetest::SineCycle(2048, 0.5, 0.2), 0.6);
  custom->NormalizeWave = true;
  custom->WaveBlend = 0.1;
  custom->WaveDesignerStorage = "<OSCWaveDesigner><TH-WS>1</TH-WS></OSCWaveDesigner>";
  // Needed again because the flags above were set after CustomWave had applied the options; the
  // render data compared below depends on them.
  custom->ApplyOptions();
  table.AddWave(custom);
  table.SnapToFullWave = true;
  // The snap flag was set directly on the field, so the render table is brought up to date before
  // it serves as the reference.
  table.Update();
  const std::string text = table.TableToString();
  EXPECT_EQ(text.substr(0, 24), "<WaveTableStorage><Wave>");
  const std::string tail = "</Wave><SnapToFullWave>1</SnapToFullWave></WaveTableStorage>";
  EXPECT_EQ(text.substr(text.size() - tail.size()), tail);

  WaveTable other;
  // The text names the custom wave's sample only by its id, so the second table needs the same
  // library to find it. As the sample is found, the chain is not rendered, and no designer has to
  // be installed.
  other.Library = &library;
  EXPECT_TRUE(other.StringToTable(StorageProcessor::Process(text), text));
  EXPECT_EQ(other.TableToString(), text);
  // The render table passed in belongs to the first table, so being current rests on equal content
  // and not on which table made it.
  EXPECT_TRUE(other.IsRenderTableCurrent(&table.Render));
  ASSERT_EQ(other.Render.Entries.size(), 3u);
  EXPECT_EQ(other.Render.Entries[2].Data, table.Render.Entries[2].Data);
  EXPECT_TRUE(other.SnapToFullWave);
}

// Two kinds of unusable wave are kept apart here. A custom wave with no source is skipped and the
// call still succeeds; if no wave is left, the old ones stay. A wave with a damaged number makes
// the call return false, and then not even a good wave before it or the snap flag after it is
// taken over. A text without the storage element is no failure: it returns true and changes
// nothing.
TEST(WaveTableTextTest, StringToTableReplacesKeepsOrRefuses) {
  SampleLibrary library;
  const auto wave = [](const std::string& body) { return "<Wave>" + body + "</Wave>"; };
  const auto storage = [](const std::string& body) { return "<WaveTableStorage>" + body + "</WaveTableStorage>"; };
  struct Row {
    const char* name;
    std::string text;
    bool ok;
    int waves;      // waves afterwards (the table starts with three)
    bool snap;      // the flag afterwards (it starts off)
  } rows[] = {
      {"two waves replace three, sorted",
       storage(wave(Options("0.9", "1")) + wave(Options("0.1", "2")) + "<SnapToFullWave>1</SnapToFullWave>"), true, 2,
       true},
      {"only the snap flag", storage("<SnapToFullWave>1</SnapToFullWave>"), true, 3, true},
      {"a snap flag other than 1 is off", storage(wave(Options("0.1", "2")) + "<SnapToFullWave>yes</SnapToFullWave>"),
       true, 1, false},
      {"no readable wave keeps the waves", storage(wave(Options("0.1", "6"))), true, 3, false},
      {"other elements are ignored", storage("<Waves>" + Options("0.1", "2") + "</Waves>"), true, 3, false},
      {"no WaveTableStorage changes nothing", wave(Options("0.1", "2")), true, 3, false},
      {"a damaged wave keeps the whole table",
       storage(wave(Options("0.1", "2")) + wave(Options("x", "2")) + "<SnapToFullWave>1</SnapToFullWave>"), false, 3,
       false},
      {"a non-finite position keeps the whole table", storage(wave(Options("-inf", "2"))), false, 3, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    WaveTable table;
    table.Library = &library;
    table.CreateWave(0.0, 0, 888);
    table.CreateWave(0.5, 2, 888);
    table.CreateWave(1.0, 3, 888);
    const std::string before = table.TableToString();
    EXPECT_EQ(table.StringToTable(StorageProcessor::Process(row.text), row.text), row.ok);
    EXPECT_EQ(static_cast<int>(table.Waves.size()), row.waves);
    EXPECT_EQ(table.SnapToFullWave, row.snap);
    if (!row.ok) {
      EXPECT_EQ(table.TableToString(), before);
    }
    // The first row lists 0.9 before 0.1, so the order must come from sorting and not from the
    // text.
    for (size_t i = 1; i < table.Waves.size(); ++i) EXPECT_LE(table.Waves[i - 1]->Pos, table.Waves[i]->Pos);
    // One render entry per wave after refused texts too, so the render data never lags behind the
    // waves that are kept.
    EXPECT_EQ(table.Render.Entries.size(), table.Waves.size());
  }
}

}  // namespace
