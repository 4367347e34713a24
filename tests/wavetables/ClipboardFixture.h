// A clipboard of the test's own: the clipboard stand-in reset, the
// temporary folder inside the test's output folder, a manual clock (the
// clipboard-file cache reads it), and helpers to write and read files.
// ClipboardScope does it for as long as it lives; ClipboardFixture is the
// same as a test fixture.
// Thread: ui (test code).
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "foundation/Files.h"
#include "platform/common/StandIn.h"
#include "platform/win/Windows.h"

namespace wavetest {

class ClipboardScope {
 public:
  ClipboardScope() {
    standin::ResetAll();
    standin::win::ResetClipboard();
    mDir = std::filesystem::path(THUMPKIN_TEST_OUTPUT_DIR) / "wavetables" / "clipboard" /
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
  ~ClipboardScope() {
    if (mOldTmp.empty()) ::unsetenv("TMPDIR");
    else ::setenv("TMPDIR", mOldTmp.c_str(), 1);
    standin::win::ResetClipboard();
  }
  ClipboardScope(const ClipboardScope&) = delete;
  ClipboardScope& operator=(const ClipboardScope&) = delete;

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

class ClipboardFixture : public ::testing::Test {
 protected:
  void TearDown() override { standin::ResetAll(); }
  static std::string Contents(const std::filesystem::path& p) { return ClipboardScope::Contents(p); }
  std::filesystem::path Write(const std::string& name, const std::string& bytes) { return scope.Write(name, bytes); }

  ClipboardScope scope;
  const std::filesystem::path& mDir = scope.mDir;
};

}  // namespace wavetest
