// The clipboard's dropped-file list behind the file helpers' clipboard file,
// and deleting and recycling through the shell, on the window stand-in.
#include "graphics/win/ShellFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/common/StandIn.h"
#include "platform/win/Windows.h"

namespace fs = std::filesystem;

namespace {

class ShellFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    standin::ResetAll();
    standin::win::ResetClipboard();
    mPrevious = VELMOR::InstallClipboardFileCalls(&VELMOR::WindowClipboardFileCalls());
    mDir = fs::path(THUMPKIN_TEST_OUTPUT_DIR) / "shell-files" /
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(mDir);
    fs::create_directories(mDir);
    const char* data = std::getenv("XDG_DATA_HOME");
    // An unset variable and an empty one are kept apart, because tear-down must unset the one and
    // restore the other.
    mOldData = data != nullptr ? std::optional<std::string>(data) : std::nullopt;
    // Let the cache forget earlier tests' files.
    standin::Clock::UseManual(true, 1000000000000ull);
    VELMOR::ClipboardFile(VELMOR::Path());
    // Longer than the 500 ms for which the cache answers.
    standin::Clock::AdvanceMs(1000);
  }
  void TearDown() override {
    if (mOldData)
      ::setenv("XDG_DATA_HOME", mOldData->c_str(), 1);
    else
      ::unsetenv("XDG_DATA_HOME");
    VELMOR::InstallClipboardFileCalls(mPrevious);
    standin::win::ResetClipboard();
    standin::ResetAll();
  }
  static void Write(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

  fs::path mDir;
  std::optional<std::string> mOldData;
  const VELMOR::ClipboardFileCalls* mPrevious = nullptr;
};

TEST_F(ShellFilesTest, ClipboardFileBlockAndCache) {
  VELMOR::SetClipboardFile("C:\\a.txt");
  ASSERT_TRUE(OpenClipboard(nullptr));
  HANDLE block = GetClipboardData(CF_HDROP);
  ASSERT_NE(block, nullptr);
  // 20 bytes of DROPFILES, 8 UTF-16 units of 2 bytes for the path, then two zero units at bytes 36
  // to 39: 20 + 16 + 4 = 40. The first zero ends the name, the second the list.
  EXPECT_EQ(GlobalSize(block), 24u + 16u);
  const auto* bytes = static_cast<const uint8_t*>(GlobalLock(block));
  const DROPFILES* head = reinterpret_cast<const DROPFILES*>(bytes);
  EXPECT_EQ(head->pFiles, 20u);
  EXPECT_EQ(head->fNC, 1);
  EXPECT_EQ(head->fWide, 1);
  for (int i = 36; i < 40; ++i) EXPECT_EQ(bytes[i], 0) << i;
  GlobalUnlock(block);
  CloseClipboard();

  // Answered from the cache without opening the clipboard.
  standin::CallLog::Clear();
  EXPECT_EQ(VELMOR::ClipboardFile(), fs::path("C:/a.txt"));
  EXPECT_EQ(standin::CallLog::Count("OpenClipboard"), 0u);

  // Another program replaces the clipboard: the cache answers for 500 ms.
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  CloseClipboard();
  standin::CallLog::Clear();
  standin::Clock::AdvanceMs(100);
  EXPECT_EQ(VELMOR::ClipboardFile(), fs::path("C:/a.txt"));
  EXPECT_EQ(standin::CallLog::Count("OpenClipboard"), 0u);
  // 100 + 400 reaches exactly 500 ms since the file was set, which already counts as expired; the
  // read at 100 ms did not extend the period.
  standin::Clock::AdvanceMs(400);
  EXPECT_TRUE(VELMOR::ClipboardFile().empty());
  EXPECT_EQ(standin::CallLog::Count("OpenClipboard"), 1u);
}

TEST_F(ShellFilesTest, ClipboardFileReadsLongPathsWhole) {
  // 1 + 300 + 4 = 305 characters, more than the 260 of MAX_PATH, so a fixed buffer of that size
  // would cut the path.
  const std::string longName = "/" + std::string(300, 'n') + ".wav";
  VELMOR::SetClipboardFile(longName);
  standin::Clock::AdvanceMs(600);
  EXPECT_EQ(VELMOR::ClipboardFile(), fs::path(longName));
  EXPECT_TRUE(VELMOR::ClipboardHasAudioFile());
}

TEST_F(ShellFilesTest, ClipboardFailuresLeaveNoBlockBehind) {
  const size_t live = standin::win::LiveGlobalBlocks();
  standin::Faults::Script("OpenClipboard", 0);
  VELMOR::SetClipboardFile("/x/one.txt");
  EXPECT_EQ(standin::win::LiveGlobalBlocks(), live);
  standin::Faults::Script("GlobalLock", 0);
  VELMOR::SetClipboardFile("/x/two.txt");
  EXPECT_EQ(standin::win::LiveGlobalBlocks(), live);
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_HDROP));
  // A block belongs to the system only once SetClipboardData succeeds; on failure the caller still
  // owns it and has to free it.
  standin::Faults::Script("SetClipboardData", 0);
  VELMOR::SetClipboardFile("/x/three.txt");
  EXPECT_EQ(standin::win::LiveGlobalBlocks(), live);
  standin::Clock::AdvanceMs(600);
  standin::Faults::Script("OpenClipboard", 0);
  EXPECT_TRUE(VELMOR::ClipboardFile().empty());
}

TEST_F(ShellFilesTest, DeleteAndRecycle) {
  standin::CallLog::Clear();
  // A missing path is turned down before the shell is called, as the zero count below shows.
  EXPECT_FALSE(VELMOR::DeletePath(mDir / "missing"));
  EXPECT_FALSE(VELMOR::RecyclePath(mDir / "missing"));
  EXPECT_EQ(standin::CallLog::Count("SHFileOperationW"), 0u);

  fs::create_directories(mDir / "gone" / "sub");
  Write(mDir / "gone" / "sub" / "f", "x");
  EXPECT_TRUE(VELMOR::DeletePath(mDir / "gone"));
  EXPECT_FALSE(fs::exists(mDir / "gone"));
  EXPECT_EQ(standin::CallLog::Count("flags=0x414"), 1u);

  ::setenv("XDG_DATA_HOME", (mDir / "data").c_str(), 1);
  Write(mDir / "old.txt", "x");
  EXPECT_TRUE(VELMOR::RecyclePath(mDir / "old.txt"));
  EXPECT_FALSE(fs::exists(mDir / "old.txt"));
  EXPECT_TRUE(fs::exists(mDir / "data" / "Trash" / "files" / "old.txt"));
  EXPECT_TRUE(fs::exists(mDir / "data" / "Trash" / "info" / "old.txt.trashinfo"));
  EXPECT_EQ(standin::CallLog::Count("flags=0x54"), 1u);

  Write(mDir / "kept.txt", "x");
  // SHFileOperationW returns 0 for success, so here a non-zero result scripts the failure, unlike
  // the clipboard calls.
  standin::Faults::Script("SHFileOperationW", 5);
  EXPECT_FALSE(VELMOR::DeletePath(mDir / "kept.txt"));
  EXPECT_TRUE(fs::exists(mDir / "kept.txt"));
}

}  // namespace
