// The main object's presets: a new instance starts with the saved default
// configuration (the built-in sound when there is none or it is no state
// text), "load default config" applies it, and a chosen factory preset is
// loaded by the idle step and played once its render is ready.
// Thread: ui (the test's main thread).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "core/PresetDocument.h"
#include "tests/app/TestPlugin.h"
#include "tests/support/EmbeddedFonts.h"

namespace {

namespace fs = std::filesystem;

// The Documents folder in a folder of its own for one test.
class OwnDocuments {
 public:
  OwnDocuments() : mOld(std::getenv("XDG_DOCUMENTS_DIR") ? std::getenv("XDG_DOCUMENTS_DIR") : "") {
    static int counter = 0;
    dir = fs::temp_directory_path() / ("thumpkin-main-presets-" + std::to_string(::getpid()) + "-" +
                                       std::to_string(++counter));
    fs::remove_all(dir);
    fs::create_directories(dir);
    ::setenv("XDG_DOCUMENTS_DIR", dir.c_str(), 1);
  }
  ~OwnDocuments() {
    ::setenv("XDG_DOCUMENTS_DIR", mOld.c_str(), 1);
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  fs::path Config() const { return dir / "Velmor" / "Thumpkin.Velmor"; }
  fs::path dir;

 private:
  std::string mOld;
};

// Idle ticks until the preset browser lists rows.
VELMOR::FileBrowser::FileItem* FactoryRow(apptest::Plugin& p, const std::string& name) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < until) {
    p.main.OnIdle();
    for (auto* item : p.main.Presets.PresetBrowser.GetItems())
      if (item->Name == name) return item;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return nullptr;
}

std::string DevicesOf(apptest::Plugin& p) { return p.main.MainChain->DevicesToString(); }

// Device ids are made anew where they clash; texts are compared without them.
std::string WithoutIds(std::string text) {
  for (size_t at = text.find("<DeviceID>"); at != std::string::npos; at = text.find("<DeviceID>", at + 1))
    text.erase(at, text.find("</DeviceID>", at) - at);
  return text;
}

TEST(MainPresetsTest, ANewInstanceStartsWithTheSavedDefaultConfiguration) {
  OwnDocuments docs;
  std::string saved;
  {
    apptest::Plugin a;
    a.main.OnIdle();
    auto* row = FactoryRow(a, "nine-0");
    ASSERT_NE(row, nullptr);
    a.main.Presets.SelectFunc(row);
    a.main.OnIdle();
    saved = DevicesOf(a);
    ASSERT_NE(saved.find("TH-FILT"), std::string::npos) << "the preset's sound is loaded";
    ASSERT_TRUE(a.main.Core.DefaultConfigFile.SaveToFile());
  }
  apptest::Plugin b;
  b.main.OnIdle();
  EXPECT_EQ(WithoutIds(DevicesOf(b)), WithoutIds(saved)) << "the default configuration, not the built-in sound";

  // "Load default config" applies the file again after a change.
  b.main.Core.ResetToInit();
  EXPECT_EQ(DevicesOf(b).find("TH-FILT"), std::string::npos);
  b.main.Core.ResetToInitRequested = true;
  b.main.OnIdle();
  EXPECT_NE(DevicesOf(b).find("TH-FILT"), std::string::npos);
}

TEST(MainPresetsTest, WithoutAUsableDefaultConfigurationTheBuiltInSoundLoads) {
  OwnDocuments docs;
  std::string builtIn;
  {
    apptest::Plugin a;
    a.main.OnIdle();
    builtIn = WithoutIds(DevicesOf(a));
  }
  for (const char* text : {"", "not a state", "<VelmorPreset><PresetHeader></PresetHeader>"}) {
    fs::create_directories(docs.Config().parent_path());
    std::ofstream(docs.Config(), std::ios::binary) << text;
    apptest::Plugin b;
    b.main.OnIdle();
    EXPECT_EQ(WithoutIds(DevicesOf(b)), builtIn) << "file: " << text;
  }
}

TEST(MainPresetsTest, AChosenFactoryPresetIsLoadedByTheIdleStepAndPlayed) {
  OwnDocuments docs;
  apptest::Plugin p;
  p.main.OnIdle();
  auto* row = FactoryRow(p, "808");
  ASSERT_NE(row, nullptr);
  p.main.Presets.SelectFunc(row);
  EXPECT_TRUE(p.main.Presets.LoadRequest);
  const VELMOR::RenderProcessor& render = p.main.MainChain->Chain.processor;
  const int published = render.PublishCount;
  p.main.OnIdle();
  EXPECT_FALSE(p.main.Presets.LoadRequest);
  EXPECT_EQ(p.main.Core.State.Work.Path, "808.VelmorThumpkinPreset");
  EXPECT_EQ(p.main.Core.State.Work.GetDisplayName(), "808");
  EXPECT_FALSE(p.main.Core.State.Work.IsAltered);
  EXPECT_NE(p.main.Core.State.SlotTexts[0].find("1800.00 ms"), std::string::npos) << "committed to the slot";
  EXPECT_FALSE(p.main.Presets.PlayRequest);
  // The load stopped any render under way, so the next result published is
  // the preset's; on a busy machine it may be out within the load's tick.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (render.PublishCount == published && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    p.main.OnIdle();
  }
  ASSERT_GT(render.PublishCount, published) << "the preset is rendered";
  EXPECT_TRUE(p.main.Core.Playback.RestartPlayback.load()) << "played once its render is ready";
  EXPECT_FALSE(p.main.Core.PlayWhenRendered.load());
  for (int i = 0; i < 5; ++i) p.main.OnIdle();
  EXPECT_FALSE(p.main.Core.State.Work.IsAltered) << "reading the preset is no edit of the user's";
  EXPECT_EQ(p.main.Presets.PresetBar.NameText(), "808");
  // The sound, not the settings: the preset folder stays the user's.
  EXPECT_EQ(p.main.Presets.PresetBrowser.RootFolder, docs.dir / "Velmor" / "ThumpkinPresets");
}

}  // namespace

namespace {

TEST(MainPresetsTest, APictureOfTheEditorWithThePresetPage) {
  OwnDocuments docs;
  standin::ResetAll();
  standin::Clock::UseManual(true, 1'000'000'000ull);
  apptest::Plugin p;
  ikit::igfx::IGfx* g = p.OpenEditor();
  ASSERT_NE(g, nullptr);
  testfonts::RegisterEmbeddedFonts(*g);
  ASSERT_NE(FactoryRow(p, "808"), nullptr);
  p.main.Presets.SelectFunc(FactoryRow(p, "rumb 04"));
  p.main.SetPresetPanelOpen(true);
  p.main.SetSidePanelButtons(true);
  for (int i = 0; i < 3; ++i) p.main.OnIdle();
  p.main.OnEditorResize();
  p.main.OnIdle();
  g->SetAllControlsDirty();
  ikit::igfx::IRECTList rects;
  rects.Add(ikit::igfx::IRECT(0.f, 0.f, static_cast<float>(g->Width()), static_cast<float>(g->Height())));
  g->SetAllControlsClean();
  g->Draw(rects);
  const fs::path dir = fs::path(THUMPKIN_TEST_OUTPUT_DIR) / "app";
  fs::create_directories(dir);
  auto* skia = dynamic_cast<ikit::igfx::IGfxSkia*>(g);
  ASSERT_NE(skia, nullptr);
  auto image = skia->GetDrawingSurface()->MakeImageSnapshot();
  ASSERT_TRUE(image);
  EXPECT_TRUE(image->EncodePNG((dir / "editor-presets-page.png").string()));
  EXPECT_FALSE(p.main.Presets.OwnPlane.Hidden);
  p.main.SetSidePanelButtons(false);
  EXPECT_TRUE(p.main.Presets.B_AddPreset.Hidden) << "the config page shows none of the preset buttons";
  EXPECT_TRUE(p.main.Presets.B_FactoryPresets.Hidden);
  EXPECT_GT(p.main.Presets.PresetBrowser.FileTable.Plane.Rect().W(), 100.f) << "placed by the main window's layout";
  standin::ResetAll();
}

}  // namespace

namespace {

TEST(MainPresetsTest, ThePresetSwitchesAndFoldersTravelWithTheGlobalSettings) {
  OwnDocuments docs;
  apptest::Plugin p;
  p.main.OnIdle();
  const fs::path sub = docs.dir / "Velmor" / "ThumpkinPresets" / "mine";
  fs::create_directories(sub);
  struct Case {
    const char* factory;
    int mode;
    bool ram, disk;
  };
  for (const Case& c : {Case{"1|1", 2, true, false}, Case{"0|0", 0, false, true}, Case{"1|0", 1, true, true}}) {
    p.main.Core.State.LoadState(VELMOR::Tag("LoadFactoryPresets", c.factory) + VELMOR::Tag("PlayPresetOnClick", "0") +
                                    VELMOR::Tag("PresetsCurrentFolder", VELMOR::WorkPreset::PathToText(sub.string())),
                                true);
    EXPECT_EQ(p.main.Presets.FactoryMode, c.mode) << c.factory;
    EXPECT_EQ(p.main.Presets.PresetBrowser.IncludeRamFiles, c.ram) << c.factory;
    EXPECT_EQ(p.main.Presets.PresetBrowser.IncludeDiskFiles, c.disk) << c.factory;
    EXPECT_FALSE(p.main.Presets.PlayOnClick);
    EXPECT_EQ(p.main.Presets.PresetBrowser.CurrentFolder, sub);
    const std::string saved = p.main.Core.State.SaveState(true, false, false, false);
    EXPECT_NE(saved.find(VELMOR::Tag("LoadFactoryPresets", c.factory)), std::string::npos) << saved.substr(0, 300);
    EXPECT_NE(saved.find("<PlayPresetOnClick>0</PlayPresetOnClick>"), std::string::npos);
    EXPECT_NE(saved.find(VELMOR::WorkPreset::PathToText(sub.string())), std::string::npos);
  }
}

}  // namespace

namespace {

// The start-up scan still runs with the default folder when a host state
// names the user's own: the user's folders stay, tick after tick, and go
// back into the next state.
TEST(MainPresetsTest, APresetFolderFromAHostStateOutlivesTheStartUpScan) {
  OwnDocuments docs;
  const fs::path root = docs.dir / "my kicks";
  const fs::path current = root / "hard";
  fs::create_directories(current);
  apptest::Plugin p;
  p.main.OnIdle();  // the initial sound and the start-up scan of the default folder
  const std::string settings =
      VELMOR::Tag("PresetsRootFolder", VELMOR::WorkPreset::PathToText(root.string())) +
      VELMOR::Tag("PresetsCurrentFolder", VELMOR::WorkPreset::PathToText(current.string()));
  p.main.Core.HostState.QueueText("<CompareSlot>0</CompareSlot><PlugInterface>" + settings + "</PlugInterface>");
  for (int tick = 0; tick < 20; ++tick) {
    p.main.OnIdle();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // a scan ends between ticks
  }
  EXPECT_EQ(p.main.Presets.PresetBrowser.RootFolder, root);
  EXPECT_EQ(p.main.Presets.PresetBrowser.CurrentFolder, current);
  const std::string saved = p.main.Core.State.SaveState(true, false, false, false);
  EXPECT_NE(saved.find(settings), std::string::npos) << saved.substr(0, 400);
}

// A state naming folders that do not exist leaves the browser where it is,
// where the user went since the last save included, and the next state
// holds that.
TEST(MainPresetsTest, MissingFoldersFromAStateLeaveTheBrowsersOwn) {
  OwnDocuments docs;
  const fs::path went = docs.dir / "Velmor" / "ThumpkinPresets" / "went";
  fs::create_directories(went);
  apptest::Plugin p;
  p.main.OnIdle();
  const fs::path root = p.main.Presets.PresetBrowser.RootFolder;
  p.main.Presets.PresetBrowser.CurrentFolder = went;
  const fs::path gone = docs.dir / "gone";
  p.main.Core.State.LoadState(VELMOR::Tag("PresetsRootFolder", VELMOR::WorkPreset::PathToText(gone.string())) +
                                  VELMOR::Tag("PresetsCurrentFolder", VELMOR::WorkPreset::PathToText(gone.string())),
                              true);
  EXPECT_EQ(p.main.Presets.PresetBrowser.RootFolder, root);
  EXPECT_EQ(p.main.Presets.PresetBrowser.CurrentFolder, went);
  const std::string saved = p.main.Core.State.SaveState(true, false, false, false);
  EXPECT_NE(saved.find(VELMOR::Tag("PresetsCurrentFolder", VELMOR::WorkPreset::PathToText(went.string()))),
            std::string::npos);
}

}  // namespace
