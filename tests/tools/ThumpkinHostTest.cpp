// thumpkin-host's outputs, run as a separate process as a user runs it: a
// render's files appear only when every step succeeded (a failed write
// leaves no partial WAV and no state file of an earlier step), write errors
// that show only at closing are reported, bad output paths fail before the
// render, and a long render streams to its file instead of holding it; an
// instance built with a log file present writes its construction steps.
// Thread: ui (the test's main thread; each run is a child process).
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "foundation/Logger.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct ToolRun {
  int exitCode = -1;    // -1: did not exit normally (a signal)
  std::string errors;   // what it wrote to stderr
  long peakKiB = 0;     // its largest resident size
};

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ThumpkinHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mDir = fs::temp_directory_path() / ("thumpkin-host-test-" + std::to_string(::getpid()));
    fs::remove_all(mDir);
    fs::create_directories(mDir);
  }
  void TearDown() override { fs::remove_all(mDir); }

  // Runs `thumpkin-host render BUNDLE <arguments>`, with `--wait 0` unless
  // the arguments give a wait.
  ToolRun Render(std::vector<std::string> arguments) const {
    const bool waits = std::find(arguments.begin(), arguments.end(), "--wait") != arguments.end();
    arguments.insert(arguments.begin(), {THUMPKIN_HOST_TOOL, "render", THUMPKIN_VST3_BUNDLE});
    if (!waits) arguments.insert(arguments.end(), {"--wait", "0"});
    return Run(std::move(arguments), {});
  }

  // Runs the tool with these arguments (the first is the tool) and the
  // test's environment with `settings` ("NAME=value") put in front.
  ToolRun Run(std::vector<std::string> arguments, std::vector<std::string> settings) const {
    std::vector<char*> env;
    for (std::string& s : settings) env.push_back(s.data());
    for (char** e = environ; *e != nullptr; ++e) env.push_back(*e);
    env.push_back(nullptr);
    std::vector<char*> argv;
    for (std::string& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    const fs::path errors = mDir / "stderr.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    ToolRun run;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
      ADD_FAILURE() << "cannot start " << argv[0] << ": " << std::strerror(spawned);
      return run;
    }
    int status = 0;
    rusage usage{};
    if (::wait4(pid, &status, 0, &usage) != pid) ADD_FAILURE() << "lost the child";
    if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
    run.errors = ReadText(errors);
    fs::remove(errors);
    run.peakKiB = usage.ru_maxrss;
    return run;
  }

  // Every name in the test folder.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(mDir)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  std::string In(const char* name) const { return (mDir / name).string(); }

  fs::path mDir;
};

TEST_F(ThumpkinHostTest, ASuccessfulRenderLeavesExactlyItsOutputs) {
  const ToolRun run = Render({"--out", In("kick.wav"), "--save-state", In("kick.state"), "--seconds", "0.25"});
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_EQ(Names(), (std::vector<std::string>{"kick.state", "kick.wav"})) << "no temporary file stays";
  // A float WAV of 0.25 s stereo at 48 kHz: 58 header bytes and 12000 frames.
  const std::string wav = ReadText(mDir / "kick.wav");
  ASSERT_EQ(wav.size(), 58u + 12000u * 8u);
  EXPECT_EQ(wav.substr(0, 4), "RIFF");
  uint32_t riff = 0, data = 0;
  std::memcpy(&riff, wav.data() + 4, 4);
  std::memcpy(&data, wav.data() + 54, 4);
  EXPECT_EQ(riff, wav.size() - 8);
  EXPECT_EQ(data, 12000u * 8u);
  EXPECT_FALSE(ReadText(mDir / "kick.state").empty());
}

TEST_F(ThumpkinHostTest, FailedWritesAreReportedAndLeaveNothingBehind) {
  struct Row {
    const char* name;
    std::vector<std::string> arguments;
    const char* message;
  } rows[] = {
      {"state onto a full device", {"--save-state", "/dev/full", "--seconds", "0.05"}, "cannot write state file"},
      {"WAV onto a full device after a state file",
       {"--save-state", In("left.state"), "--out", "/dev/full", "--seconds", "0.05"},
       "cannot write /dev/full"},
      {"WAV into a missing folder", {"--out", In("missing/kick.wav")}, "cannot write .*missing/kick.wav"},
      {"state into a missing folder beside a WAV",
       {"--out", In("kept.wav"), "--save-state", In("missing/kick.state")},
       "cannot write .*missing/kick.state"},
      {"WAV onto a folder", {"--out", mDir.string()}, "is a folder"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const ToolRun run = Render(row.arguments);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_THAT(run.errors, ::testing::ContainsRegex(row.message));
    EXPECT_EQ(Names(), std::vector<std::string>{}) << "no output, partial or temporary, is left";
  }
}

TEST_F(ThumpkinHostTest, AnExistingOutputIsReplacedOnlyOnSuccess) {
  std::ofstream(mDir / "kick.state") << "earlier";
  const ToolRun failed = Render({"--save-state", In("kick.state"), "--out", "/dev/full", "--seconds", "0.05"});
  EXPECT_EQ(failed.exitCode, 1);
  EXPECT_EQ(ReadText(mDir / "kick.state"), "earlier");
  const ToolRun done = Render({"--save-state", In("kick.state"), "--seconds", "0.05"});
  ASSERT_EQ(done.exitCode, 0) << done.errors;
  EXPECT_NE(ReadText(mDir / "kick.state"), "earlier");
  EXPECT_EQ(Names(), std::vector<std::string>{"kick.state"});
}

TEST_F(ThumpkinHostTest, ALongRenderStreamsToItsFile) {
  // 30 s at 384 kHz is 92 MB of samples: held in memory, the peak would grow
  // by that at least (twice, counting the file's bytes). Both runs wait for
  // the kick, so both hold its render.
  const ToolRun shortRun = Render({"--out", In("short.wav"), "--seconds", "1", "--rate", "384000", "--wait", "20"});
  const ToolRun longRun = Render({"--out", In("long.wav"), "--seconds", "30", "--rate", "384000", "--wait", "20"});
  ASSERT_EQ(shortRun.exitCode, 0) << shortRun.errors;
  ASSERT_EQ(longRun.exitCode, 0) << longRun.errors;
  EXPECT_EQ(fs::file_size(mDir / "long.wav"), 58u + 30u * 384000u * 8u);
  EXPECT_LT(longRun.peakKiB - shortRun.peakKiB, 16 * 1024) << "peak " << longRun.peakKiB << " KiB against "
                                                           << shortRun.peakKiB << " KiB";
}

TEST_F(ThumpkinHostTest, ConstructionLogsEachStepInOrder) {
  // The log is written only when its file exists in Documents/Velmor.
  const fs::path documents = mDir / "Documents";
  fs::create_directories(documents / "Velmor");
  std::ofstream(documents / "Velmor" / "Velmor.log").put('\n');
  const std::string key = "0123456789abcdefghij";
  const ToolRun run = Run({THUMPKIN_HOST_TOOL, "info", THUMPKIN_VST3_BUNDLE},
                          {"XDG_DOCUMENTS_DIR=" + documents.string(), std::string(Logger::KeyVariable) + "=" + key});
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  std::ifstream log(documents / "Velmor" / "Velmor.log");
  std::vector<std::string> steps;
  for (std::string line; std::getline(log, line);) {
    const std::string message = Logger::DecodeLine(line, key);
    if (message.rfind("[Thumpkin] VelmorThumpkin::", 0) == 0 || message == "[Thumpkin] Construct" ||
        message == "[Thumpkin] END OF CONSTRUCTOR")
      steps.push_back(message);
  }
  const std::string c = "[Thumpkin] VelmorThumpkin::Construct";
  EXPECT_EQ(steps, (std::vector<std::string>{
                       c + " CALLED. CONSTRUCTED: 0",
                       c + " Start (Proceeding)",
                       c + " -> Allocating HUB",
                       c + " -> Allocating PlugMaster",
                       "[Thumpkin] Construct",
                       c + " -> LoadByName",
                       "[Thumpkin] VelmorThumpkin::PreConstruct -> InitParams",
                       c + " -> ZI.Construct",
                       c + " -> ZI.Construct Done",
                       c + " -> Layout Definitions Done",
                       c + " -> Watch_IsResizeing.Attach",
                       c + " -> SetupColors",
                       c + " -> STATE.Construct",
                       c + " -> SAVE.Construct Done",
                       c + " -> VT_DBGMENU.Construct",
                       c + " -> CDCVP/WTDVP.Construct",
                       c + " -> CDC->Construct",
                       c + " -> WTD.Construct",
                       c + " -> WTSwitch.Construct",
                       c + " -> STD.Construct",
                       c + " -> KPB.Construct",
                       "[Thumpkin] END OF CONSTRUCTOR",
                   }));
}

}  // namespace
