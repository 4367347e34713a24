// The editor's key commands on the main chain (clipboard, deletion, pinned
// and table selection cycling, the preset list's arrows) and the audio-file
// drop (extension filter, the first readable file only, a new sampler or
// the one under the pointer, the range selector opened on it, FLAC as well,
// and the reason of a refused file shown in a message box).
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/EditorCommands.h"
#include "app/KickWav.h"
#include "devices/models/SamplerDevice.h"
#include "foundation/Files.h"
#include "platform/common/StandIn.h"
#include "tests/app/TestPlugin.h"
#include "tests/samples/FlacFixture.h"

namespace {

using ikit::igfx::IKeyPress;
using ikit::igfx::IRECT;
using VELMOR::ThumpkinDevice;
using VELMOR::EditorCommands::KeyCommand;
namespace fs = std::filesystem;

// Classify is checked on its own, without a plugin. Ctrl is the last constructor argument, so the
// plain c and Ctrl+A rows show that neither the letter nor the modifier is enough alone. Tab gives
// Cycle with and without Shift.
TEST(EditorCommandKeys, EachCommandHasItsKey) {
  struct Case {
    IKeyPress key;
    KeyCommand command;
  };
  const Case cases[] = {
      {IKeyPress("c", 67, false, true), KeyCommand::Copy},   {IKeyPress("x", 88, false, true), KeyCommand::Cut},
      {IKeyPress("v", 86, false, true), KeyCommand::Paste},  {IKeyPress("d", 68, false, true), KeyCommand::Duplicate},
      {IKeyPress("", 46), KeyCommand::Delete},               {IKeyPress("", 9), KeyCommand::Cycle},
      {IKeyPress("", 9, true), KeyCommand::Cycle},           {IKeyPress("c", 67), KeyCommand::None},
      {IKeyPress("a", 65, false, true), KeyCommand::None},
  };
  for (const Case& c : cases) EXPECT_EQ(VELMOR::EditorCommands::Classify(c.key), c.command) << c.key.VK;
}

// Each test gets a fresh plugin with an empty main chain and a scratch folder for the files it
// drops.
class EditorCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    standin::ResetAll();
    // Set before the plugin is built, so that the plugin only ever sees the manual clock.
    standin::Clock::UseManual(true, 1'000'000'000ull);
    p = std::make_unique<apptest::Plugin>();
    // With the request left standing, the first idle step would load the initial sound into the
    // chain emptied below.
    p->main.Core.ResetToInitRequested = false;
    chain().DeleteAllDevices();
    // The process id keeps test programs that run at the same time out of each other's folder.
    dir = fs::temp_directory_path() / ("thumpkin-drop-" + std::to_string(::getpid()));
    fs::create_directories(dir);
  }
  void TearDown() override {
    p.reset();
    // The error_code overload reports a failed removal instead of throwing out of TearDown.
    std::error_code ec;
    fs::remove_all(dir, ec);
    standin::ResetAll();
  }
  VELMOR::DeviceManager& chain() { return *p->main.MainChain; }
  // The text is left empty, so a command has to be recognised by its key code and modifiers.
  bool Key(int vk, bool shift = false, bool ctrl = false) { return p->main.OnKey(IKeyPress("", vk, shift, ctrl)); }
  std::vector<ThumpkinDevice*> Devices() { return chain().GetListedDevices(); }
  ThumpkinDevice* Add(ThumpkinDevice::Type type) { return chain().AddDeviceOfType(type, -1, nullptr, false); }
  fs::path Write(const std::string& name, const std::string& bytes) {
    const fs::path path = dir / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  // A tenth of a second of a constant level. The bytes are WAV whatever extension the name
  // carries.
  fs::path Wav(const std::string& name) {
    return Write(name, VELMOR::KickWavBytes(std::vector<double>(4800, 0.25), {}, 48000.0));
  }
  std::unique_ptr<apptest::Plugin> p;
  fs::path dir;
};

// Nothing is selected and nothing was copied, so each key must be reported as unused. Carrying out
// the requests afterwards shows that none was queued either.
TEST_F(EditorCommandsTest, WithoutASelectionTheClipboardKeysAreNotUsed) {
  EXPECT_FALSE(Key(17, false, true)) << "Ctrl alone";
  EXPECT_FALSE(Key(86, false, true));
  EXPECT_FALSE(Key(67, false, true));
  EXPECT_FALSE(Key(46));
  chain().CarryOutRequests();
  EXPECT_TRUE(Devices().empty());
}

// The keys only ask for a change; CarryOutRequests makes it, so it follows each key before the
// list is read. With E, S and C for the three devices, the chain goes E S C, duplicate E S S C,
// delete E S C, cut S C, paste S E C.
TEST_F(EditorCommandsTest, DeleteCutAndDuplicateActOnTheSelectedDeviceAlsoWithTheOptionsOpen) {
  Add(ThumpkinDevice::Envelope);
  ThumpkinDevice* saturator = Add(ThumpkinDevice::Saturator);
  Add(ThumpkinDevice::Clipper);
  p->main.Window.OptionsOpen = true;
  chain().SelectDevice(saturator, false);
  EXPECT_TRUE(Key(68, false, true));  // duplicate: right after it
  chain().CarryOutRequests();
  ASSERT_EQ(Devices().size(), 4u);
  EXPECT_EQ(Devices()[2]->type, ThumpkinDevice::Saturator);
  // Selected again by hand, so that the deletion does not depend on what duplicating left
  // selected. The pointer is not used after this, as its device is deleted.
  chain().SelectDevice(saturator, false);
  EXPECT_TRUE(Key(46));
  chain().CarryOutRequests();
  ASSERT_EQ(Devices().size(), 3u);
  chain().SelectDevice(Devices()[0], false);
  EXPECT_TRUE(Key(88, false, true));  // cut
  chain().CarryOutRequests();
  ASSERT_EQ(Devices().size(), 2u);
  EXPECT_EQ(Devices()[0]->type, ThumpkinDevice::Saturator);
  // The paste goes in after the selected device, so selecting index 0 puts the envelope at index
  // 1.
  chain().SelectDevice(Devices()[0], false);
  EXPECT_TRUE(Key(86, false, true));  // paste the cut envelope after it
  chain().CarryOutRequests();
  ASSERT_EQ(Devices().size(), 3u);
  EXPECT_EQ(Devices()[1]->type, ThumpkinDevice::Envelope);
}

TEST_F(EditorCommandsTest, TabWalksTheTableOrAlternatesBetweenPinnedDevices) {
  ThumpkinDevice* a = Add(ThumpkinDevice::Envelope);
  ThumpkinDevice* b = Add(ThumpkinDevice::Saturator);
  ThumpkinDevice* c = Add(ThumpkinDevice::Clipper);
  chain().SelectDevice(a, false);
  // Starting from a, the third step wraps from the last device to the first.
  const ThumpkinDevice* forward[] = {b, c, a};
  for (const ThumpkinDevice* expected : forward) {
    EXPECT_TRUE(Key(9));
    EXPECT_EQ(chain().GetSelectedDevice(), expected);
  }
  EXPECT_TRUE(Key(9, true));
  EXPECT_EQ(chain().GetSelectedDevice(), c) << "Shift+Tab walks back over the start";
  // With a and c pinned, Tab skips b and goes back and forth between the two. Shift+Tab then leads
  // from c to a as well, because with two devices both directions meet the same one.
  a->IsPinned = c->IsPinned = true;
  chain().SelectDevice(a, false);
  const ThumpkinDevice* pinned[] = {c, a, c};
  for (const ThumpkinDevice* expected : pinned) {
    EXPECT_TRUE(Key(9));
    EXPECT_EQ(chain().GetSelectedDevice(), expected);
  }
  EXPECT_TRUE(Key(9, true));
  EXPECT_EQ(chain().GetSelectedDevice(), a);
}

TEST_F(EditorCommandsTest, TheArrowsStepThePresetListOnlyWhileTheOptionsAreOpen) {
  // Key 40 is the down arrow and 38 the up arrow. With the options closed the key is reported as
  // unused.
  EXPECT_FALSE(Key(40));
  p->main.Window.OptionsOpen = true;
  p->main.Presets.PlayOnClick = true;
  // Cleared first, so that finding it set below can only come from the arrow keys.
  p->main.Presets.PlayRequest = false;
  EXPECT_TRUE(Key(40));
  EXPECT_TRUE(Key(38));
  EXPECT_TRUE(p->main.Presets.PlayRequest) << "the loaded preset plays";
}

TEST_F(EditorCommandsTest, OnlyTheFirstReadableAudioFileMakesANewSamplerAndOpensTheSelector) {
  Add(ThumpkinDevice::Envelope);
  // The first two names pass as audio, but their contents are only fragments of a header, so
  // loading moves on to the third. Its upper-case extension has to be accepted too.
  const std::vector<fs::path> dropped = {Write("a.flac", "fLaC"), Write("broken.wav", "RIFF....WAVE"),
                                         Wav("kick.WAV"), Wav("second.aif")};
  // The point -1, -1 lies on no device row, so the file gets a sampler of its own.
  p->main.DropFilesAt(dropped, -1.f, -1.f);
  ASSERT_EQ(p->main.Core.Samples.Samples.size(), 1u) << "the broken file is refused, the fourth never read";
  ASSERT_EQ(Devices().size(), 2u);
  auto* sampler = Devices()[1]->As<VELMOR::SamplerDevice>();
  ASSERT_NE(sampler, nullptr) << "a new sampler at the end";
  ASSERT_NE(sampler->CurrentSample, nullptr);
  EXPECT_EQ(sampler->CurrentSample->FileName, "kick.WAV");
  EXPECT_EQ(p->main.Range.Current, sampler->CurrentSample);
  EXPECT_EQ(p->main.Range.ServedSampler(), sampler);
  // The drop opened the range selector, so its tasks are stopped here, before TearDown destroys
  // the plugin.
  p->main.Range.StopTasks();
}

TEST_F(EditorCommandsTest, ADroppedFlacFileLoads) {
  std::vector<int32_t> frames(4800);
  // A sawtooth that repeats every 48 frames and runs from -14000 to 47 * 600 - 14000 = 14200,
  // which stays inside the 16-bit range the encoder is told to use.
  for (size_t i = 0; i < frames.size(); ++i) frames[i] = static_cast<int32_t>((i % 48) * 600) - 14000;
  const fs::path flac = Write("kick.FLAC", testaudio::EncodeFlac(frames, 1, 16, 48000));
  // The text file is passed over by its extension and leaves no refusal message, unlike an audio
  // file that cannot be read.
  p->main.DropFilesAt({Write("notes.txt", "not audio"), flac}, -1.f, -1.f);
  ASSERT_EQ(Devices().size(), 1u);
  auto* sampler = Devices()[0]->As<VELMOR::SamplerDevice>();
  ASSERT_NE(sampler, nullptr);
  ASSERT_NE(sampler->CurrentSample, nullptr);
  EXPECT_EQ(sampler->CurrentSample->FileName, "kick.FLAC");
  EXPECT_EQ(p->main.Range.Current, sampler->CurrentSample);
  EXPECT_EQ(p->main.RefusedFileMessage(), "") << "nothing to report";
  p->main.Range.StopTasks();
}

// The editor's graphics, recording the message boxes it is asked to show.
class BoxRecordingGfx : public ikit::igfx::IGfxSkia {
 public:
  using IGfxSkia::IGfxSkia;
  // Records the box as "caption: text" and returns at once, so that the test can compare the whole
  // string.
  int ShowMessageBox(const char* text, const char* caption, int type) override {
    shown.push_back(std::string(caption) + ": " + text);
    EXPECT_EQ(type, 0) << "one OK button";
    return 1;
  }
  std::vector<std::string> shown;
};

TEST_F(EditorCommandsTest, ARefusedFileShowsItsReasonOverTheEditor) {
  // The factory has to be in place before OpenEditor, which builds the graphics through it. The
  // cast below fails if another kind was made.
  p->SetGraphicsFactory([this] {
    auto* g = new BoxRecordingGfx(*p, 1200, 500, 60, 1.f);
    g->MakeRasterDrawingSurface();
    return g;
  });
  auto* g = dynamic_cast<BoxRecordingGfx*>(p->OpenEditor());
  ASSERT_NE(g, nullptr);
  p->main.DropFilesAt({Write("broken.flac", "fLaC")}, -1.f, -1.f);
  EXPECT_TRUE(Devices().empty()) << "nothing loaded";
  // Kept as a copy, because the text is needed for the comparison after the idle step has shown
  // it.
  const std::string message = p->main.RefusedFileMessage();
  EXPECT_NE(message.find("\"broken.flac\" was not loaded: "), std::string::npos) << message;
  EXPECT_NE(message.find("FLAC"), std::string::npos) << "the reader's reason: " << message;
  ASSERT_TRUE(g->shown.empty()) << "shown by the idle step, not inside the drop";
  p->main.OnIdle();
  EXPECT_EQ(g->shown, std::vector<std::string>{"Thumpkin: " + message});
  // A second idle step must not show the same refusal again.
  p->main.OnIdle();
  EXPECT_EQ(g->shown.size(), 1u) << "once";
}

TEST_F(EditorCommandsTest, AFileDroppedOnASamplersRowFeedsThatSampler) {
  ASSERT_NE(p->OpenEditor(), nullptr);
  ThumpkinDevice* first = Add(ThumpkinDevice::Sampler);
  Add(ThumpkinDevice::Envelope);
  // Fills the table's laid-out rows, which the search below reads to find where the sampler is on
  // screen.
  chain().UpdateBounds();
  IRECT row;
  // The row is found through its device, not by assuming that the first device has the first
  // rectangle.
  for (const VELMOR::VarTable::LaidOutRow& laid : chain().Table.LaidOut)
    if (chain().GetDevice(laid.Row) == first) row = laid.Rect;
  // If no row matched, the rectangle is still empty and the drop point would mean nothing, so the
  // test ends here.
  ASSERT_GT(row.W(), 0.f);
  // Dropped at the middle of the sampler's row. The count stays at two because the existing
  // sampler takes the sample.
  p->main.DropFilesAt({Wav("kick.wav")}, row.MW(), row.MH());
  ASSERT_EQ(Devices().size(), 2u) << "no new sampler";
  ASSERT_NE(first->As<VELMOR::SamplerDevice>()->CurrentSample, nullptr);
  EXPECT_TRUE(p->main.Range.IsAttached());
  p->main.Range.StopTasks();
}

}  // namespace
