// The folder prompt keeps only folders that exist.
#include "foundation/FolderPrompt.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Stands in for a real directory dialog: PromptForFolder fills its text through
// PromptForDirectory, and the test compares the returned path and checks that the dialog was shown
// once.
struct ScriptedDialog {
  std::string answer;
  int shown = 0;
  void PromptForDirectory(HeapString& dir) {
    ++shown;
    dir.Set(answer.c_str());
  }
};

TEST(PromptForFolder, KeepsOnlyExistingFolders) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::path(THUMPKIN_TEST_OUTPUT_DIR) / "prompt";
  fs::create_directories(dir);
  // An empty answer and a missing subfolder must both give the empty path.
  const std::pair<std::string, fs::path> cases[] = {
      {dir.string(), dir}, {"", fs::path()}, {(dir / "gone").string(), fs::path()}};
  for (const auto& [answer, expected] : cases) {
    SCOPED_TRACE(answer);
    ScriptedDialog dialog{answer};
    EXPECT_EQ(VELMOR::PromptForFolder(dialog), expected);
    EXPECT_EQ(dialog.shown, 1);
  }
}

}  // namespace
