// The plug-in core alone, with no editor side and no user-interface library
// linked: a state text the whole plug-in saved is taken as a host's setState
// gives it, a note is played from it, and the state saved back is the same
// text byte for byte (the views and the wave switch's edit state included);
// the core's own start sound and a factory preset save and render what the
// whole plug-in saves and renders from them (their wave tables included).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/HostProcessor.h"
#include "core/MidiEngine.h"
#include "core/SyncEngine.h"
#include "core/ThumpkinCore.h"

namespace {

namespace fs = std::filesystem;

class Processor : public VELMOR::HostProcessor {
 public:
  double HostSampleRate() const noexcept override { return 48000.0; }
  const ikit::ITimeInfo& HostTimeInfo() const noexcept override { return info; }
  bool SendMidiMsg(const ikit::IMidiMsg&) noexcept override { return true; }
  ikit::ITimeInfo info;  // 120 beats per minute, transport stopped
};

std::string DataFile(const std::string& name) {
  std::ifstream in(THUMPKIN_CORE_DATA_DIR "/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string SavedStartSound() { return DataFile("start-sound.state"); }

// A Documents folder of the test's own while it lives: the core makes its
// preset folder there, and the folders of the bundle's texts
// ("\root\Documents\...", which need not exist here) are moved into it.
class OwnDocuments {
 public:
  OwnDocuments()
      : dir(fs::path(THUMPKIN_TEST_OUTPUT_DIR) / "core" /
            ::testing::UnitTest::GetInstance()->current_test_info()->name() / "Documents") {
    fs::remove_all(dir);
    fs::create_directories(dir);
    if (const char* old = std::getenv("XDG_DOCUMENTS_DIR")) mOld = old;
    ::setenv("XDG_DOCUMENTS_DIR", dir.c_str(), 1);
  }
  ~OwnDocuments() {
    if (mOld)
      ::setenv("XDG_DOCUMENTS_DIR", mOld->c_str(), 1);
    else
      ::unsetenv("XDG_DOCUMENTS_DIR");
  }
  OwnDocuments(const OwnDocuments&) = delete;
  OwnDocuments& operator=(const OwnDocuments&) = delete;

  // A path as a state text holds it.
  static std::string Text(const fs::path& path) {
    std::string text = path.string();
    std::replace(text.begin(), text.end(), '/', '\\');
    return text;
  }
  // The text with the bundle's Documents folder replaced by this one.
  std::string Moved(std::string text) const {
    const std::string from = "\\root\\Documents", to = Text(dir);
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
      text.replace(at, from.size(), to);
    return text;
  }

  const fs::path dir;

 private:
  std::optional<std::string> mOld;
};

// The text with the contents of every `element` left out.
std::string Without(std::string text, const std::string& element) {
  const std::string open = "<" + element + ">", close = "</" + element + ">";
  for (size_t at = text.find(open); at != std::string::npos; at = text.find(open, at + open.size())) {
    const size_t end = text.find(close, at);
    if (end == std::string::npos) break;
    text.erase(at + open.size(), end - at - open.size());
  }
  return text;
}

// What the core alone saves as the plug-in does: without the device ids (a
// fresh sound's are drawn at random).
std::string Comparable(std::string text) { return Without(std::move(text), "DeviceID"); }

// FNV-1a over the bytes of both channels of the published kick, which
// becomes the playing one.
uint64_t PublishedKickHash(VELMOR::ThumpkinCore& core) {
  const int slot = core.MainModel.processor.ClaimResult();
  if (slot < 0) return 0;
  uint64_t hash = 1469598103934665603ull;
  for (const auto* channel : {core.MainModel.processor.LeftSlot(slot), core.MainModel.processor.RightSlot(slot)}) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(channel->Samples.data());
    for (size_t i = 0; i < channel->Samples.size() * sizeof(double); ++i) hash = (hash ^ bytes[i]) * 1099511628211ull;
  }
  // Taken over as the audio side takes it, so that the next render publishes.
  core.MainModel.processor.FinishTakeOver();
  return hash;
}

// Plays blocks as the plug-in's process call does; the peak of both channels.
double PlayBlocks(VELMOR::ThumpkinCore& core, const Processor& host, int blocks, int frames) {
  std::vector<double> left(static_cast<size_t>(frames)), right(left.size());
  double* outputs[2] = {left.data(), right.data()};
  double peak = 0.0;
  for (int b = 0; b < blocks; ++b) {
    for (int j = 0; j < frames;) {
      core.Host.Sync->Update(host.info, j);
      const int n = std::max(1, core.RenderSpan(j, frames - j, outputs, 2));
      for (int k = j + 1; k < j + n; ++k) core.Host.Sync->Update(host.info, k);
      j += n;
    }
    for (size_t i = 0; i < left.size(); ++i) peak = std::max({peak, std::abs(left[i]), std::abs(right[i])});
  }
  return peak;
}

TEST(ThumpkinCoreTest, AStateTextLoadsPlaysANoteAndIsSavedBackByteForByte) {
  const OwnDocuments documents;
  const std::string text = documents.Moved(SavedStartSound());
  ASSERT_GT(text.size(), 1000u);
  Processor host;
  VELMOR::ThumpkinCore core;
  core.Construct(nullptr, &host);
  ASSERT_TRUE(core.IsConstructed());

  // As a host drives it: initialize (the start sound), then setState.
  EXPECT_TRUE(core.RunRequestedReset());
  core.HostState.QueueText(text);
  ASSERT_TRUE(core.ApplyReceivedHostStates());
  ASSERT_TRUE(core.PublishSoundNow());

  EXPECT_EQ(PlayBlocks(core, host, 2, 256), 0.0) << "silence before the note";
  ASSERT_TRUE(core.Host.Midi->QueueMidiMsg(ikit::IMidiMsg(0, 0x90, 36, 127)));
  EXPECT_GT(PlayBlocks(core, host, 20, 256), 0.5) << "the kick";

  // Compared by hand: the texts run to 20 KB.
  const std::string saved = core.HostStateToSave();
  const auto differ = std::mismatch(saved.begin(), saved.end(), text.begin(), text.end());
  EXPECT_TRUE(saved == text) << "the first difference at byte " << (differ.first - saved.begin()) << ": \""
                             << saved.substr(static_cast<size_t>(differ.first - saved.begin()), 80) << "\"";
}

// With no editor side, the oscillators keep their loaded wave tables: the
// core saves the text and renders the kick that the whole plug-in (the
// bundle, editor side built) saved and rendered from the same start.
TEST(ThumpkinCoreTest, AloneItSavesAndRendersWhatThePlugInDoesWithItsEditorSide) {
  struct Case {
    const char* what;
    const char* loaded;  // none: the start sound
    const char* saved;
    uint64_t kick;  // PublishedKickHash of the whole plug-in
  } cases[] = {
      {"the start sound", nullptr, "start-sound.state", 8937283966486625539ull},
      {"a factory preset with a noise table", "up-up.state", "up-up.saved.state", 18026482946640925595ull},
      {"a designed wave whose sample is missing", "designer-wave.state", "designer-wave.saved.state",
       2222549767086730063ull},
  };
  const OwnDocuments documents;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Processor host;
    VELMOR::ThumpkinCore core;
    core.Construct(nullptr, &host);
    ASSERT_TRUE(core.RunRequestedReset());
    if (c.loaded != nullptr) {
      core.HostState.QueueText(documents.Moved(DataFile(c.loaded)));
      ASSERT_TRUE(core.ApplyReceivedHostStates());
    }
    const std::string saved = Comparable(core.HostStateToSave());
    const std::string expected = Comparable(documents.Moved(DataFile(c.saved)));
    const auto differ = std::mismatch(saved.begin(), saved.end(), expected.begin(), expected.end());
    EXPECT_TRUE(saved == expected) << "the first difference at byte " << (differ.first - saved.begin()) << ": \""
                                   << saved.substr(static_cast<size_t>(differ.first - saved.begin()), 80) << "\"";
    ASSERT_TRUE(core.PublishSoundNow());
    EXPECT_EQ(PublishedKickHash(core), c.kick);
  }
}

// Idle steps until `done` (at most ten seconds; the renders run on workers).
template <class Done>
bool IdleUntil(VELMOR::ThumpkinCore& core, Done done) {
  for (int i = 0; i < 10000 && !done(); ++i) {
    core.OnIdle();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return done();
}

// The idle step with no editor side: the start sound is loaded, rendered
// and published as the whole plug-in renders it; what a tree read reports
// is no edit, and a device the user changed afterwards commits the sound
// and renders it again.
TEST(ThumpkinCoreTest, ItsOwnIdleStepRendersTheSoundAndCommitsTheUsersChanges) {
  Processor host;
  VELMOR::ThumpkinCore core;
  core.Construct(nullptr, &host);
  ASSERT_TRUE(IdleUntil(core, [&] { return core.MainResultPublished; }));
  EXPECT_EQ(PublishedKickHash(core), 8937283966486625539ull) << "the whole plug-in's start sound";
  core.OnIdle();  // the load's echoes
  const int entries = core.State.Histories[0].Count();
  core.OnIdle();
  EXPECT_EQ(core.State.Histories[0].Count(), entries) << "nothing changed";
  EXPECT_FALSE(core.State.Work.IsAltered);

  core.MainModel.GetListedDevices().front()->interacted = true;
  core.MainResultPublished = false;
  core.OnIdle();
  EXPECT_EQ(core.State.Histories[0].Count(), entries + 1);
  EXPECT_TRUE(core.State.Work.IsAltered);
  EXPECT_TRUE(IdleUntil(core, [&] { return core.MainResultPublished; })) << "rendered again";
}

// The preset manager's settings are the core's record: a loaded settings
// record fills it, and the record is what the state saves.
TEST(ThumpkinCoreTest, ThePresetSettingsAreLoadedIntoAndSavedFromTheCoresRecord) {
  const OwnDocuments documents;
  const fs::path presets = documents.dir / "presets";
  fs::create_directories(presets / "kicks");
  Processor host;
  VELMOR::ThumpkinCore core;
  core.Construct(nullptr, &host);
  std::string text = documents.Moved(SavedStartSound());
  const auto set = [&](const std::string& element, const std::string& value) {
    const size_t from = text.find("<" + element + ">") + element.size() + 2;
    text.replace(from, text.find("</" + element + ">", from) - from, value);
  };
  set("PresetsRootFolder", OwnDocuments::Text(presets));
  set("PresetsCurrentFolder", OwnDocuments::Text(presets / "kicks"));
  set("PlayPresetOnClick", "0");
  set("LoadFactoryPresets", "1|1");
  core.HostState.QueueText(text);
  ASSERT_TRUE(core.ApplyReceivedHostStates());
  EXPECT_EQ(core.PresetRecord.RootFolder, presets.string());
  EXPECT_EQ(core.PresetRecord.CurrentFolder, (presets / "kicks").string());
  EXPECT_FALSE(core.PresetRecord.PlayOnClick);
  EXPECT_EQ(core.PresetRecord.FactoryMode, 2);

  core.PresetRecord = {"/mine", "/mine/808", true, 0};
  core.CommitState();
  const std::string saved = core.HostStateText();
  for (const char* element :
       {"<PresetsRootFolder>\\mine</PresetsRootFolder>", "<PresetsCurrentFolder>\\mine\\808</PresetsCurrentFolder>",
        "<PlayPresetOnClick>1</PlayPresetOnClick>", "<LoadFactoryPresets>0|0</LoadFactoryPresets>"})
    EXPECT_NE(saved.find(element), std::string::npos) << element;
}

// The core makes the user preset folder as it is built and starts with it
// as both folders; a loaded folder is taken when it exists, else the one
// kept stays when it exists, else the Documents folder comes.
TEST(ThumpkinCoreTest, ItMakesThePresetFolderAndTakesLoadedFoldersThatExist) {
  const OwnDocuments documents;
  const fs::path user = documents.dir / "Velmor" / "ThumpkinPresets";
  const fs::path mine = documents.dir / "mine", gone = documents.dir / "gone";
  fs::create_directories(mine);
  Processor host;
  VELMOR::ThumpkinCore core;
  core.Construct(nullptr, &host);
  EXPECT_TRUE(fs::is_directory(user));
  EXPECT_EQ(core.PresetRecord.RootFolder, user.string());
  EXPECT_EQ(core.PresetRecord.CurrentFolder, user.string());

  struct Case {
    const char* what;
    fs::path kept, loaded, taken;
  } cases[] = {
      {"a folder that exists, in the text's form", user, OwnDocuments::Text(mine), mine},
      {"a missing folder: the kept one stays", user, gone, user},
      {"neither exists: the Documents folder", gone, gone / "deeper", documents.dir},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    VELMOR::PresetSettings record;
    record.RootFolder = record.CurrentFolder = c.kept.string();
    VELMOR::GlobalSettings read;
    read.PresetsRootFolder = read.PresetsCurrentFolder = c.loaded.string();
    record.TakeFolders(read);
    EXPECT_EQ(record.RootFolder, c.taken.string());
    EXPECT_EQ(record.CurrentFolder, c.taken.string());
  }
}

// The wave switch's edit state without a switch: the core keeps what the
// switch on screen would take (a target among the main chain's listed
// devices of its type, a wave in that device's table) and writes it back in
// the switch's form.
TEST(ThumpkinCoreTest, TheWaveSwitchsEditStateIsKeptAsTheSwitchWouldTakeIt) {
  const std::string element = "<WaveDesignerEditState><WaveTableEditState>";
  const std::string cleared = "<CEWT>-1</CEWT><CEW>-1</CEW><WaveDesignerIsOpen>0</WaveDesignerIsOpen>";
  struct Case {
    const char* what;
    std::string read, written;
  } cases[] = {
      {"the oscillator's second wave, the designer open",
       "<DeviceType>1</DeviceType><CEWT>0</CEWT><CEW>1</CEW><WaveDesignerIsOpen>1</WaveDesignerIsOpen>",
       "<DeviceType>1</DeviceType><CEWT>0</CEWT><CEW>1</CEW><WaveDesignerIsOpen>1</WaveDesignerIsOpen>"},
      {"a device beyond the list: no target, the rest not taken",
       "<DeviceType>1</DeviceType><CEWT>3</CEWT><CEW>0</CEW><WaveDesignerIsOpen>1</WaveDesignerIsOpen>", cleared},
      {"a wave beyond the device's table: no target, the designer's switch taken",
       "<DeviceType>1</DeviceType><CEWT>0</CEWT><CEW>7</CEW><WaveDesignerIsOpen>1</WaveDesignerIsOpen>",
       "<CEWT>-1</CEWT><CEW>-1</CEW><WaveDesignerIsOpen>1</WaveDesignerIsOpen>"},
      {"a type without wave tables: no target", "<DeviceType>4</DeviceType><CEWT>0</CEWT><CEW>0</CEW>", cleared},
      {"a number that does not read: the element is left out",
       "<DeviceType>1</DeviceType><CEWT>zero</CEWT><CEW>1</CEW><WaveDesignerIsOpen>1</WaveDesignerIsOpen>", cleared},
  };
  const std::string start = SavedStartSound();
  const size_t from = start.find(element);
  ASSERT_NE(from, std::string::npos);
  const size_t to = start.find("</WaveTableEditState>", from);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string text = start;
    text.replace(from + element.size(), to - from - element.size(), c.read);
    Processor host;
    VELMOR::ThumpkinCore core;
    core.Construct(nullptr, &host);
    core.HostState.QueueText(text);
    ASSERT_TRUE(core.ApplyReceivedHostStates());
    const std::string saved = core.HostStateToSave();
    const size_t at = saved.find(element);
    ASSERT_NE(at, std::string::npos);
    const size_t end = saved.find("</WaveTableEditState>", at);
    EXPECT_EQ(saved.substr(at + element.size(), end - at - element.size()), c.written);
  }
}

// A tempo the audio thread has seen but the idle loop has not yet taken may
// still ask for a new kick length: until it is taken, no host may take the
// published kick for the current sound.
TEST(ThumpkinCoreTest, ATempoNotYetTakenByTheIdleLoopLeavesTheTimingOpen) {
  Processor host;
  VELMOR::ThumpkinCore core;
  core.Construct(nullptr, &host);
  EXPECT_TRUE(core.RunRequestedReset());
  ASSERT_TRUE(core.PublishSoundNow());
  PlayBlocks(core, host, 1, 256);
  EXPECT_TRUE(core.TimingTaken()) << "the tempo the kick was rendered at";

  host.info.mTempo = 60.0;
  PlayBlocks(core, host, 1, 256);
  EXPECT_FALSE(core.TimingTaken()) << "seen by the audio thread only";

  // The render asked for may already be published by the time the step
  // returns (on two cores it mostly is): then it is the new length's.
  const VELMOR::RenderProcessor& processor = core.MainModel.processor;
  const uint64_t asked = processor.EditGeneration;
  const int published = processor.PublishCount;
  core.RenderStepForNote();
  EXPECT_TRUE(core.TimingTaken());
  EXPECT_GT(processor.EditGeneration, asked) << "the new length is asked for";
  EXPECT_TRUE(processor.CurrentResultSampleRate() == 0.0 || processor.PublishCount > published)
      << "the kick of the old length is no longer current";
}

}  // namespace
