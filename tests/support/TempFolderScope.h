// A temporary folder of the test's own for as long as the scope lives: the
// stand-ins reset, the temporary folder inside the test's output folder
// (<output>/<area>/<test name>/tmp), a manual clock (the clipboard-file cache
// reads it) with the cache emptied, and helpers to write and read files
// there. The previous TMPDIR comes back when the scope ends. Below the window
// layer, pair it with a FakeClipboard; above it, ClipboardScope adds the
// system clipboard.
// Thread: ui (test code). Owns its output folder's path.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "foundation/Files.h"
#include "platform/common/StandIn.h"

namespace testsupport {

class TempFolderScope {
 public:
  // `area` is the folder below the test output folder, e.g. "wavetables/clipboard".
  explicit TempFolderScope(const std::filesystem::path& area) {
    standin::ResetAll();
    mDir = std::filesystem::path(THUMPKIN_TEST_OUTPUT_DIR) / area /
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::remove_all(mDir);
    std::filesystem::create_directories(mDir / "tmp");
    const char* old = std::getenv("TMPDIR");
    mOldTmp = old ? old : "";
    ::setenv("TMPDIR", (mDir / "tmp").c_str(), 1);
    standin::Clock::UseManual(true, 2000000000000ull);
    VELMOR::ClipboardFile(VELMOR::Path());
    standin::Clock::AdvanceMs(1000);
  }
  ~TempFolderScope() {
    if (mOldTmp.empty())
      ::unsetenv("TMPDIR");
    else
      ::setenv("TMPDIR", mOldTmp.c_str(), 1);
  }
  TempFolderScope(const TempFolderScope&) = delete;
  TempFolderScope& operator=(const TempFolderScope&) = delete;

  static std::string Contents(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::filesystem::path Write(const std::string& name, const std::string& bytes) const {
    const std::filesystem::path p = mDir / name;
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
  }

  std::filesystem::path mDir;

 private:
  std::string mOldTmp;
};

}  // namespace testsupport
