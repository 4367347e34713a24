// The export button's drag hands out the WAV file its own press wrote, and
// nothing when that press could not write one, whatever file the clipboard
// holds meanwhile.
// Thread: ui (the test's main thread).
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <fstream>

#include "foundation/Files.h"
#include "tests/app/TestPlugin.h"

namespace {

namespace fs = std::filesystem;
using ikit::igfx::IMouseMod;
using ikit::igfx::IRECT;

class ExportDragTest : public ::testing::Test {
 protected:
  void SetUp() override {
    standin::ResetAll();
    standin::Clock::UseManual(true, 1'000'000'000ull);
    ASSERT_NE(p.OpenEditor(), nullptr);
    other = fs::temp_directory_path() / ("thumpkin-other-" + std::to_string(::getpid()) + ".wav");
    std::ofstream(other) << "someone else's file";
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove(other, ec);
    standin::ResetAll();
  }
  // Press, the clipboard changes hands, then a drag far beyond the button.
  void PressAndDrag() {
    VELMOR::Button& b = p.main.Buttons.Export;
    const IRECT r = b.Rect();
    const IMouseMod left(true, false);
    b.MouseDown(nullptr, r, r.MW(), r.MH(), left);
    VELMOR::SetClipboardFile(other);
    for (int i = 1; i <= 4; ++i) b.MouseDrag(nullptr, r, r.MW() + r.H() * i, r.MH(), r.H(), 0.f, left);
    b.MouseUp(nullptr, r, r.MW() + 4.f * r.H(), r.MH(), left);
  }
  apptest::Plugin p;
  fs::path other;
};

TEST_F(ExportDragTest, TheDragHandsOutTheFileItsPressWrote) {
  PressAndDrag();
  ASSERT_FALSE(p.main.Buttons.ExportFile.empty());
  EXPECT_TRUE(fs::exists(p.main.Buttons.ExportFile));
  EXPECT_EQ(p.main.Buttons.LastExportDrag, p.main.Buttons.ExportFile);
  EXPECT_NE(p.main.Buttons.LastExportDrag, other);
  EXPECT_EQ(p.main.Buttons.ExportDragsStarted, 1);
}

TEST_F(ExportDragTest, APressThatWroteNothingDragsNothing) {
  // Files may grow to 64 bytes only: the kick's WAV cannot be written.
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit small = saved;
  small.rlim_cur = 64;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  PressAndDrag();
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, SIG_DFL);
  EXPECT_TRUE(p.main.Buttons.ExportFile.empty());
  EXPECT_EQ(p.main.Buttons.ExportDragsStarted, 0) << "no drag of someone else's file";
  EXPECT_TRUE(p.main.Buttons.LastExportDrag.empty());
}

}  // namespace
