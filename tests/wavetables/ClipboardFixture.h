// The wave-table tests' own clipboard (see tests/support/ClipboardScope.h),
// under the "wavetables/clipboard" output folder. ClipboardScope does it for
// as long as it lives; ClipboardFixture is the same as a test fixture.
// Thread: ui (test code).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/ClipboardScope.h"

namespace wavetest {

class ClipboardScope : public testsupport::ClipboardScope {
 public:
  ClipboardScope() : testsupport::ClipboardScope("wavetables/clipboard") {}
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
