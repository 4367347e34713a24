// The default configuration file: its folder under Documents, a Documents
// folder that can't take it (construction goes on, saving is skipped), and
// a save that replaces the old file only once the new one is written.
// Every test program of this folder runs with its Documents folder in a
// private temporary folder, so constructing main objects never touches the
// user's own.
#include "core/SaveStateFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/VelmorThumpkin.h"
#include "host/IKitAPIBase.h"
#include "host/IKitProcessor.h"

namespace fs = std::filesystem;

namespace {

class DocumentsInTemp : public ::testing::Environment {
 public:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("thumpkin-app-docs-" + std::to_string(::getpid()));
    fs::create_directories(dir / "Documents");
    ::setenv("XDG_DOCUMENTS_DIR", (dir / "Documents").c_str(), 1);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  fs::path dir;
};

DocumentsInTemp* const gDocuments =
    static_cast<DocumentsInTemp*>(::testing::AddGlobalTestEnvironment(new DocumentsInTemp));

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Points the Documents folder somewhere else for one test.
class DocumentsAt {
 public:
  explicit DocumentsAt(const std::string& path) : mOld(std::getenv("XDG_DOCUMENTS_DIR")) {
    ::setenv("XDG_DOCUMENTS_DIR", path.c_str(), 1);
  }
  ~DocumentsAt() { ::setenv("XDG_DOCUMENTS_DIR", mOld.c_str(), 1); }

 private:
  std::string mOld;
};

fs::path Documents() { return gDocuments->dir / "Documents"; }

TEST(SaveStateFileTest, SetPathMakesTheFolderButNotTheFile) {
  VELMOR::SaveStateFile save;
  EXPECT_TRUE(save.Path.empty());
  ASSERT_TRUE(save.SetPath("Velmor", "Thumpkin.Velmor"));
  EXPECT_EQ(save.FolderName, "Velmor");
  EXPECT_EQ(save.FileName, "Thumpkin.Velmor");
  EXPECT_EQ(save.Path, Documents() / "Velmor" / "Thumpkin.Velmor");
  EXPECT_TRUE(fs::is_directory(Documents() / "Velmor"));
  EXPECT_FALSE(fs::exists(save.Path));
}

TEST(SaveStateFileTest, AnUnusableDocumentsFolderLeavesThePathEmpty) {
  const fs::path blocker = gDocuments->dir / "a-file";
  std::ofstream(blocker) << "x";
  struct Case {
    const char* name;
    std::string documents;
    const char* folder;
  } cases[] = {{"Documents below a file", (blocker / "Documents").string(), "Velmor"},
               {"the folder is a file", gDocuments->dir.string(), "a-file"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DocumentsAt at(c.documents);
    VELMOR::SaveStateFile save;
    EXPECT_NO_THROW(EXPECT_FALSE(save.SetPath(c.folder, "Thumpkin.Velmor")));
    EXPECT_TRUE(save.Path.empty());
    int built = 0;
    save.SaveFunc = [&] {
      ++built;
      save.Text = "state";
    };
    EXPECT_FALSE(save.SaveToFile());  // saving is skipped
    EXPECT_EQ(built, 1);
  }
}

TEST(SaveStateFileTest, ConstructionGoesOnWhenDocumentsCannotTakeTheFolder) {
  const fs::path blocker = gDocuments->dir / "blocker";
  std::ofstream(blocker) << "x";
  DocumentsAt at((blocker / "Documents").string());
  ikit::PluginConfig c;
  c.paramCount = 6;
  c.channelIoSpec = "1-1 2-2";
  struct Plugin : ikit::IKitAPIBase, ikit::IKitProcessor {
    explicit Plugin(const ikit::PluginConfig& c) : IKitAPIBase(c), IKitProcessor(c) {}
    bool SendMidiMsg(const ikit::IMidiMsg&) noexcept override { return true; }
  } plugin(c);
  VELMOR::ThumpkinCore core;
  VELMOR::VelmorThumpkin main{core};
  EXPECT_NO_THROW(main.Construct(nullptr, &plugin, &plugin, &plugin, false));
  EXPECT_TRUE(main.Core.IsConstructed());
  EXPECT_TRUE(main.Core.DefaultConfigFile.Path.empty());
  EXPECT_FALSE(main.Core.DefaultConfigFile.SaveToFile());
  EXPECT_EQ(main.Core.Histories.size(), 3u);
  EXPECT_EQ(main.Core.Histories[0].Count(), 0);
}

TEST(SaveStateFileTest, SavingReplacesTheOldFileWhole) {
  VELMOR::SaveStateFile save;
  ASSERT_TRUE(save.SetPath("Replace", "Thumpkin.Velmor"));
  std::ofstream(save.Path) << "old contents that are longer than the new ones";
  save.SaveFunc = [&] { save.Text = "<PlugInterface>new</PlugInterface>"; };
  save.Text = "stale";
  ASSERT_TRUE(save.SaveToFile());
  EXPECT_EQ(ReadAll(save.Path), "<PlugInterface>new</PlugInterface>\n");
  // Nothing but the file is left in the folder.
  int entries = 0;
  for (const auto& e : fs::directory_iterator(save.Path.parent_path())) {
    (void)e;
    ++entries;
  }
  EXPECT_EQ(entries, 1);
}

TEST(SaveStateFileTest, AFailedSaveKeepsWhatWasThereAndLeavesNoTemporaryFile) {
  VELMOR::SaveStateFile save;
  ASSERT_TRUE(save.SetPath("Blocked", "Thumpkin.Velmor"));
  // A folder with something in it where the file should be: the rename fails.
  fs::create_directories(save.Path);
  std::ofstream(save.Path / "keep") << "kept";
  save.SaveFunc = [&] { save.Text = "state"; };
  EXPECT_FALSE(save.SaveToFile());
  EXPECT_EQ(ReadAll(save.Path / "keep"), "kept");
  int entries = 0;
  for (const auto& e : fs::directory_iterator(save.Path.parent_path())) {
    EXPECT_EQ(e.path().filename(), "Thumpkin.Velmor");
    ++entries;
  }
  EXPECT_EQ(entries, 1);
}

}  // namespace
