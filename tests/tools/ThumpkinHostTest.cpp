// thumpkin-host's outputs, run as a separate process as a user runs it: a
// render's files (and a snapshot's picture) appear only when every step
// succeeded (a failed write, or a signal that ends the tool, leaves no
// partial or hidden file and no state file of an earlier step), write errors
// are reported with their reason, bad output paths and two outputs on one
// file fail before the render, links are followed and never replaced, a
// device stays a device, and a long render streams to its file instead of
// holding it; an instance built with a log file present writes its
// construction steps.
// Thread: ui (the test's main thread; each run is a child process).
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "foundation/Logger.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct ToolRun {
  int exitCode = -1;    // -1: did not exit normally (a signal)
  int signal = 0;       // the signal that ended it, if one did
  std::string errors;   // what it wrote to stderr
};

// How a run ends besides by itself: a file-size limit (the tool killed by
// SIGXFSZ, or with that signal ignored, its write failing), or a signal
// sent once its output is open (Ctrl+C, a timeout's SIGTERM).
enum class Ending { Itself, FileSizeSignal, FileSizeError, Interrupt, Terminate };
constexpr rlim_t kFileSizeLimit = 1024;  // below any picture or WAV the tests write

// While the child runs: the size of the file it writes into `dir` (its
// output, open under no name or a hidden one); -1 while it has none.
long long OpenOutputSize(pid_t pid, const fs::path& dir) {
  std::error_code ec;
  const fs::path fds = "/proc/" + std::to_string(pid) + "/fd";
  for (const auto& fd : fs::directory_iterator(fds, ec)) {
    const fs::path target = fs::read_symlink(fd.path(), ec);
    if (ec || target.string().rfind(dir.string() + "/", 0) != 0) continue;
    struct stat st {};
    if (::stat(fd.path().c_str(), &st) == 0 && S_ISREG(st.st_mode)) return st.st_size;
  }
  return -1;
}

// Waits (at most 20 s) until the child has its output open in `dir`.
void AwaitOpenOutput(pid_t pid, const fs::path& dir) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (OpenOutputSize(pid, dir) < 0 && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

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
  ToolRun Render(std::vector<std::string> arguments, Ending ending = Ending::Itself) const {
    const bool waits = std::find(arguments.begin(), arguments.end(), "--wait") != arguments.end();
    arguments.insert(arguments.begin(), {THUMPKIN_HOST_TOOL, "render", THUMPKIN_VST3_BUNDLE});
    if (!waits) arguments.insert(arguments.end(), {"--wait", "0"});
    return Run(std::move(arguments), {}, ending);
  }

  // Runs the tool with these arguments (the first is the tool) and the
  // test's environment with `settings` ("NAME=value") put in front, ending
  // as asked; `whileRunning` gets the child's id before it is waited for.
  ToolRun Run(std::vector<std::string> arguments, std::vector<std::string> settings, Ending ending = Ending::Itself,
              const std::function<void(pid_t)>& whileRunning = {}) const {
    std::vector<char*> env;
    for (std::string& s : settings) env.push_back(s.data());
    for (char** e = environ; *e != nullptr; ++e) env.push_back(*e);
    env.push_back(nullptr);
    std::vector<char*> argv;
    for (std::string& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    // Beside the test folder: the folder holds only what the tool writes.
    const fs::path errors = mDir.string() + ".stderr";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    ToolRun run;
    // The child inherits the file-size limit and an ignored SIGXFSZ; this
    // process writes nothing meanwhile and takes its own back at once.
    const bool limited = ending == Ending::FileSizeSignal || ending == Ending::FileSizeError;
    rlimit oldLimit{};
    ::getrlimit(RLIMIT_FSIZE, &oldLimit);
    if (limited) {
      rlimit limit = oldLimit;
      limit.rlim_cur = kFileSizeLimit;
      ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    const auto oldXfsz = std::signal(SIGXFSZ, ending == Ending::FileSizeError ? SIG_IGN : SIG_DFL);
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), env.data());
    std::signal(SIGXFSZ, oldXfsz);
    if (limited) ::setrlimit(RLIMIT_FSIZE, &oldLimit);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
      ADD_FAILURE() << "cannot start " << argv[0] << ": " << std::strerror(spawned);
      return run;
    }
    if (ending == Ending::Interrupt || ending == Ending::Terminate) {
      AwaitOpenOutput(pid, mDir);
      ::kill(pid, ending == Ending::Interrupt ? SIGINT : SIGTERM);
    }
    if (whileRunning) whileRunning(pid);
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) ADD_FAILURE() << "lost the child";
    if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
    run.errors = ReadText(errors);
    fs::remove(errors);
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
    const char* message;  // null: ended by a signal
    Ending ending = Ending::Itself;
  } rows[] = {
      {"state onto a full device",
       {"--save-state", "/dev/full", "--seconds", "0.05"},
       "cannot write state file.*No space left on device"},
      {"WAV onto a full device after a state file",
       {"--save-state", In("left.state"), "--out", "/dev/full", "--seconds", "0.05"},
       "cannot write /dev/full: No space left on device"},
      {"WAV into a missing folder", {"--out", In("missing/kick.wav")}, "cannot write .*missing/kick.wav: No such file"},
      {"state into a missing folder beside a WAV",
       {"--out", In("kept.wav"), "--save-state", In("missing/kick.state")},
       "cannot write .*missing/kick.state"},
      {"WAV onto a folder", {"--out", mDir.string()}, "is a folder"},
      {"WAV and state on one path", {"--out", In("kick"), "--save-state", In("kick")}, "name the same file"},
      {"WAV and state on one file spelt two ways",
       {"--out", In("kick"), "--save-state", (mDir / "." / "kick").string()},
       "name the same file"},
      {"WAV over a file-size limit",
       {"--out", In("kick.wav"), "--seconds", "1"},
       "cannot write .*kick.wav: File too large",
       Ending::FileSizeError},
      {"killed by a file-size limit", {"--out", In("kick.wav"), "--seconds", "1"}, nullptr, Ending::FileSizeSignal},
      {"Ctrl+C", {"--out", In("kick.wav"), "--save-state", In("kick.state"), "--seconds", "30"}, nullptr,
       Ending::Interrupt},
      {"a timeout's SIGTERM", {"--out", In("kick.wav"), "--seconds", "30"}, nullptr, Ending::Terminate},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const ToolRun run = Render(row.arguments, row.ending);
    if (row.message != nullptr) {
      EXPECT_EQ(run.exitCode, 1);
      EXPECT_THAT(run.errors, ::testing::ContainsRegex(row.message));
    } else {
      EXPECT_NE(run.signal, 0) << "ended by its signal; exit " << run.exitCode << ": " << run.errors;
    }
    EXPECT_EQ(Names(), std::vector<std::string>{}) << "no output, partial, hidden or temporary, is left";
  }
  struct stat device {};
  ASSERT_EQ(::stat("/dev/full", &device), 0);
  EXPECT_TRUE(S_ISCHR(device.st_mode)) << "the device is never replaced";
}

TEST_F(ThumpkinHostTest, AnExistingOutputIsReplacedOnlyOnSuccess) {
  // The editor paints within its first second, also on a loaded machine.
  const std::string snapshot[] = {THUMPKIN_HOST_TOOL, "snapshot", THUMPKIN_VST3_BUNDLE, "--wait", "2", "--out"};
  struct Row {
    const char* name;
    const char* file;
    std::vector<std::string> failing, succeeding;
    const char* message;
    Ending ending = Ending::Itself;
  } rows[] = {
      {"a state file, the WAV failing",
       "kick.state",
       {"render", "--save-state", In("kick.state"), "--out", "/dev/full", "--seconds", "0.05"},
       {"render", "--save-state", In("kick.state"), "--seconds", "0.05"},
       "cannot write /dev/full"},
      {"a picture over a file-size limit",
       "editor.png",
       {"snapshot", In("editor.png")},
       {"snapshot", In("editor.png")},
       "cannot write .*editor.png: File too large",
       Ending::FileSizeError},
  };
  const auto run = [&](const std::vector<std::string>& arguments, Ending ending) {
    if (arguments.front() == "render") return Render({arguments.begin() + 1, arguments.end()}, ending);
    std::vector<std::string> all(std::begin(snapshot), std::end(snapshot));
    all.push_back(arguments[1]);
    return Run(all, {}, ending);
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    fs::remove_all(mDir);
    fs::create_directories(mDir);
    std::ofstream(mDir / row.file) << "earlier";
    const ToolRun failed = run(row.failing, row.ending);
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_THAT(failed.errors, ::testing::ContainsRegex(row.message));
    EXPECT_EQ(ReadText(mDir / row.file), "earlier");
    const ToolRun done = run(row.succeeding, Ending::Itself);
    ASSERT_EQ(done.exitCode, 0) << done.errors;
    EXPECT_NE(ReadText(mDir / row.file), "earlier");
    EXPECT_EQ(Names(), std::vector<std::string>{row.file});
  }
}

TEST_F(ThumpkinHostTest, OutputsGoThroughLinksAndNeverReplaceThem) {
  struct Row {
    const char* name;
    std::vector<std::pair<const char*, const char*>> links;  // name, what it points to
    const char* written;    // the file the output ends in, in the test folder
    std::vector<std::string> names;
  } rows[] = {
      {"a link to a file", {{"out.wav", "kick.wav"}}, "kick.wav", {"kick.wav", "out.wav", "sub"}},
      {"a dangling link", {{"out.wav", "kick.wav"}}, "kick.wav", {"kick.wav", "out.wav", "sub"}},
      {"a chain of links into a folder",
       {{"out.wav", "hop.wav"}, {"hop.wav", "sub/kick.wav"}},
       "sub/kick.wav",
       {"hop.wav", "out.wav", "sub"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    fs::remove_all(mDir);
    fs::create_directories(mDir / "sub");
    if (std::string(row.name) == "a link to a file") std::ofstream(mDir / "kick.wav") << "earlier";
    for (const auto& [name, target] : row.links) fs::create_symlink(target, mDir / name);
    const ToolRun run = Render({"--out", In("out.wav"), "--seconds", "0.05"});
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_TRUE(fs::is_symlink(mDir / "out.wav")) << "the link stays a link";
    EXPECT_EQ(ReadText(mDir / row.written).substr(0, 4), "RIFF");
    EXPECT_EQ(Names(), row.names);
  }
  // A link to a device writes into the device, which stays one.
  fs::remove_all(mDir);
  fs::create_directories(mDir);
  fs::create_symlink("/dev/null", mDir / "out.wav");
  const ToolRun run = Render({"--out", In("out.wav"), "--seconds", "0.05"});
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  struct stat device {};
  ASSERT_EQ(::stat("/dev/null", &device), 0);
  EXPECT_TRUE(S_ISCHR(device.st_mode));
  EXPECT_TRUE(fs::is_symlink(mDir / "out.wav"));
}

TEST_F(ThumpkinHostTest, ALongRenderStreamsToItsFile) {
  // 30 s at 384 kHz is 92 MB of samples. Streamed, the file grows block by
  // block while the note plays: stopped once a tenth is written, the tool
  // has written far less than the whole. Held and written at the end, one
  // write would fill it at once (a stop waits for the write to finish).
  constexpr long long kBytes = 58 + 30LL * 384000 * 8;
  long long seenWhileStopped = -1;
  const ToolRun run = Run({THUMPKIN_HOST_TOOL, "render", THUMPKIN_VST3_BUNDLE, "--out", In("long.wav"), "--seconds",
                           "30", "--rate", "384000", "--wait", "20"},
                          {}, Ending::Itself, [&](pid_t pid) {
                            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
                            while (OpenOutputSize(pid, mDir) < kBytes / 10 && std::chrono::steady_clock::now() < until)
                              std::this_thread::sleep_for(std::chrono::microseconds(200));
                            ::kill(pid, SIGSTOP);
                            std::this_thread::sleep_for(std::chrono::milliseconds(50));
                            seenWhileStopped = OpenOutputSize(pid, mDir);
                            ::kill(pid, SIGCONT);
                          });
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_EQ(static_cast<long long>(fs::file_size(mDir / "long.wav")), kBytes);
  EXPECT_GE(seenWhileStopped, kBytes / 10);
  EXPECT_LT(seenWhileStopped, kBytes / 2) << "written as it was rendered, not all at the end";
}

TEST_F(ThumpkinHostTest, ConstructionLogsEachStepInOrder) {
  // The log is written only when its file exists in Documents/Velmor.
  const fs::path documents = mDir / "Documents";
  fs::create_directories(documents / "Velmor");
  std::ofstream(documents / "Velmor" / "Velmor.log").put('\n');
  const std::string key = "0123456789abcdefghij";
  // The editor side is built when the first editor opens.
  const ToolRun run = Run(
      {THUMPKIN_HOST_TOOL, "snapshot", THUMPKIN_VST3_BUNDLE, "--wait", "1", "--out", (mDir / "editor.png").string()},
      {"XDG_DOCUMENTS_DIR=" + documents.string(), std::string(Logger::KeyVariable) + "=" + key});
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  std::ifstream log(documents / "Velmor" / "Velmor.log");
  std::vector<std::string> steps;
  for (std::string line; std::getline(log, line);) {
    const std::string message = Logger::DecodeLine(line, key);
    if (message.rfind("[Thumpkin] VelmorThumpkin::", 0) == 0 || message == "[Thumpkin] Construct" ||
        message == "[Thumpkin] END OF CONSTRUCTOR")
      steps.push_back(message);
    if (message == "[Thumpkin] END OF CONSTRUCTOR") break;  // the open editor's steps follow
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
