// Desktop choosers as child processes, without a display: the argument
// lists of zenity and kdialog for each kind of dialog (passed as a list:
// nothing in them is read by a shell), and the child runs: an answer, a
// cancel, an abnormal exit, a hang past the time limit and an abandoned
// chooser all end with the child reaped and the caller's pump running;
// typed paths of the layer's own chooser are made plain and checked.
// Thread: ui (the test thread).
#include <sys/wait.h>

#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/win/DesktopChooser.h"
#include "platform/win/X11Chooser.h"

namespace {

using standin::win::ChildRun;
using standin::win::ChooserArguments;
using standin::win::ChooserRequest;
using standin::win::RunChild;

TEST(DesktopChooser, ArgumentListsOfBothChoosers) {
  ChooserRequest open{ChooserRequest::Open, "Load", "/home/u/Kicks", "", {"*.wav", "*.aif"}};
  ChooserRequest save{ChooserRequest::Save, "Save", "/tmp/", "my $(kick).txt", {"*.txt"}};
  ChooserRequest folder{ChooserRequest::Folder, "Choose a Directory", "/home/u", "", {}};
  struct Case {
    const char* program;
    ChooserRequest request;
    std::vector<std::string> expected;
  } cases[] = {
      {"zenity", open, {"zenity", "--file-selection", "--title=Load", "--filename=/home/u/Kicks/", "--file-filter=*.wav *.aif"}},
      {"zenity", save, {"zenity", "--file-selection", "--save", "--confirm-overwrite", "--title=Save",
                        "--filename=/tmp/my $(kick).txt", "--file-filter=*.txt"}},
      {"zenity", folder, {"zenity", "--file-selection", "--directory", "--title=Choose a Directory", "--filename=/home/u/"}},
      {"kdialog", open, {"kdialog", "--getopenfilename", "/home/u/Kicks/", "*.wav *.aif", "--title", "Load"}},
      {"kdialog", save, {"kdialog", "--getsavefilename", "/tmp/my $(kick).txt", "*.txt", "--title", "Save"}},
      {"kdialog", folder, {"kdialog", "--getexistingdirectory", "/home/u/", "--title", "Choose a Directory"}},
  };
  for (const Case& c : cases) EXPECT_EQ(ChooserArguments(c.program, c.request), c.expected) << c.program;
}

bool Reaped(pid_t pid) { return pid > 0 && waitpid(pid, nullptr, WNOHANG) == -1 && errno == ECHILD; }

TEST(DesktopChooser, ChildrenAnswerOrAreEndedAndAlwaysReaped) {
  int pumps = 0;
  const auto pump = [&] { ++pumps; };
  const auto never = [] { return false; };
  // An argument reaches the child as it is, with no shell reading it.
  ChildRun echo = RunChild({"printf", "%s", "a b; $(id) `x` *"}, pump, never, 5000);
  EXPECT_EQ(echo.outcome, ChildRun::Finished);
  EXPECT_EQ(echo.exitCode, 0);
  EXPECT_EQ(echo.output, "a b; $(id) `x` *");
  EXPECT_TRUE(Reaped(echo.pid));

  ChildRun cancelled = RunChild({"false"}, pump, never, 5000);
  EXPECT_EQ(cancelled.outcome, ChildRun::Finished);
  EXPECT_EQ(cancelled.exitCode, 1);

  ChildRun crashed = RunChild({"sh", "-c", "kill -9 $$"}, pump, never, 5000);
  EXPECT_EQ(crashed.outcome, ChildRun::Failed) << "killed by a signal";
  EXPECT_TRUE(Reaped(crashed.pid));

  pumps = 0;
  ChildRun hung = RunChild({"sleep", "30"}, pump, never, 300);
  EXPECT_EQ(hung.outcome, ChildRun::TimedOut);
  EXPECT_TRUE(Reaped(hung.pid)) << "no child is left behind";
  EXPECT_GT(pumps, 5) << "the caller's queue ran while the chooser was open";

  int asked = 0;
  ChildRun left = RunChild({"sleep", "30"}, pump, [&] { return ++asked > 3; }, 30000);
  EXPECT_EQ(left.outcome, ChildRun::Abandoned) << "its editor closed";
  EXPECT_TRUE(Reaped(left.pid));

  ChildRun missing = RunChild({"no-such-chooser-program"}, pump, never, 1000);
  EXPECT_EQ(missing.outcome, ChildRun::Failed);
}

}  // namespace

// What a typed path becomes in the layer's own chooser (shown in /home/u).
TEST(DesktopChooser, TypedPathsOfTheOwnChooserAreMadePlainAndChecked) {
  const struct {
    const char* typed;
    std::optional<std::string> path;
  } cases[] = {
      {"Kick.wav", "/home/u/Kick.wav"},
      {"/tmp/a b.wav", "/tmp/a b.wav"},
      {"../v/./Snare.wav", "/home/v/Snare.wav"},
      {"Sub/", "/home/u/Sub"},
      {"/../../etc", "/etc"},
      {"/", "/"},
      {"", std::nullopt},
      {"bad\x01name", std::nullopt},
      {"bad\xFFname", std::nullopt},
      {"caf\xC3\xA9.wav", "/home/u/caf\xC3\xA9.wav"},
  };
  for (const auto& c : cases) EXPECT_EQ(standin::win::ChooserPathOf("/home/u", c.typed), c.path) << c.typed;
  EXPECT_EQ(standin::win::ChooserPathOf("/home/u", "/" + std::string(4095, 'a')), std::nullopt) << "too long";
}
