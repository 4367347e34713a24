// Desktop choosers as child processes (see DesktopChooser.h).
// Thread: ui.
#include "platform/win/DesktopChooser.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "platform/common/StandIn.h"
#include "platform/win/WinMessageThread.h"
#include "platform/win/WinScreen.h"
#include "platform/win/WinScreenPopups.h"
#include "platform/win/WinUser.h"

// Runs a desktop file chooser as a child process and turns its output into a path.
// RunDesktopChooser looks up the owner's mirrored window, picks an installed program, has
// ChooserArguments build the command line and gives RunChild two callbacks. RunChild loops in
// steps of about 10 ms: it reads the pipe, checks whether the child has exited, pumps messages,
// then checks for abandonment and the deadline. Each way out of that loop leaves the child reaped,
// either by the loop's own waitpid or by EndChild.
extern char** environ;

namespace standin::win {
namespace {

std::atomic<int> gTimeLimitMs{10 * 60 * 1000};
constexpr size_t kMaxOutput = 64 * 1024;

// Returns the first executable regular file in PATH order; stat follows symbolic links, so a
// linked program counts. Empty if PATH is unset or nothing matches.
std::string InPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  if (!path) return {};
  const std::string all = path;
  for (size_t start = 0; start <= all.size();) {
    size_t end = all.find(':', start);
    if (end == std::string::npos) end = all.size();
    const std::string dir = all.substr(start, end - start);
    if (!dir.empty()) {
      const std::string candidate = dir + "/" + program;
      struct stat info {};
      if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(candidate.c_str(), X_OK) == 0)
        return candidate;
    }
    start = end + 1;
  }
  return {};
}

// Ends the child and reaps it.
void EndChild(pid_t pid) {
  // SIGTERM gives the child about 200 ms (20 polls of 10 ms) to exit by itself. SIGKILL cannot be
  // caught, so the last waitpid may block.
  kill(pid, SIGTERM);
  for (int i = 0; i < 20; ++i) {
    if (waitpid(pid, nullptr, WNOHANG) == pid) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

}  // namespace

std::vector<std::string> ChooserArguments(const std::string& program, const ChooserRequest& r) {
  std::string start = r.folder;
  if (!start.empty() && start.back() != '/') start += '/';
  std::string patterns;
  for (const std::string& p : r.patterns) patterns += (patterns.empty() ? "" : " ") + p;
  if (program == "kdialog") {
    std::vector<std::string> a = {"kdialog"};
    a.push_back(r.kind == ChooserRequest::Folder ? "--getexistingdirectory"
                : r.kind == ChooserRequest::Save ? "--getsavefilename"
                                                 : "--getopenfilename");
    // Pushed even when empty, because kdialog takes the start path and the filter by position.
    // Folder "/home/a" and name "x.wav" give "/home/a/x.wav".
    a.push_back(start + (r.kind == ChooserRequest::Folder ? "" : r.fileName));
    if (r.kind != ChooserRequest::Folder && !patterns.empty()) a.push_back(patterns);
    if (!r.title.empty()) a.insert(a.end(), {"--title", r.title});
    return a;
  }
  std::vector<std::string> a = {"zenity", "--file-selection"};
  if (r.kind == ChooserRequest::Save) a.insert(a.end(), {"--save", "--confirm-overwrite"});
  if (r.kind == ChooserRequest::Folder) a.push_back("--directory");
  if (!r.title.empty()) a.push_back("--title=" + r.title);
  if (!start.empty() || !r.fileName.empty()) a.push_back("--filename=" + start + r.fileName);
  if (r.kind != ChooserRequest::Folder && !patterns.empty()) a.push_back("--file-filter=" + patterns);
  return a;
}

ChildRun RunChild(const std::vector<std::string>& arguments, const std::function<void()>& pump,
                  const std::function<bool()>& abandon, int timeoutMs) {
  ChildRun run;
  if (arguments.empty()) return run;
  int out[2];
  // Close-on-exec keeps the pipe's own descriptors out of the child; the copy dup2 makes as
  // descriptor 1 does not inherit the flag.
  if (pipe2(out, O_CLOEXEC) != 0) return run;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const int spawned = posix_spawnp(&run.pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent's write end must go, or read would never report end of file after the child closes
  // its side.
  close(out[1]);
  if (spawned != 0) {
    close(out[0]);
    run.pid = -1;
    return run;
  }
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  bool open = true;
  for (;;) {
    if (open) {
      pollfd pfd{out[0], POLLIN, 0};
      if (poll(&pfd, 1, 10) > 0) {
        char buffer[4096];
        const ssize_t n = read(out[0], buffer, sizeof buffer);
        // Past the limit the data is still read but dropped, so a talkative child does not block
        // on a full pipe.
        if (n > 0 && run.output.size() < kMaxOutput) run.output.append(buffer, size_t(n));
        if (n <= 0) open = false;
      }
    } else {
      // With the pipe closed, poll no longer paces the loop; the sleep keeps it from spinning.
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    int status = 0;
    // Exit is tested before abandonment and the deadline, so a child seen to have finished keeps
    // its result. One killed by a signal counts as Failed with exit code -1.
    if (waitpid(run.pid, &status, WNOHANG) == run.pid) {
      run.outcome = WIFEXITED(status) ? ChildRun::Finished : ChildRun::Failed;
      run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      break;
    }
    if (pump) pump();
    if (abandon && abandon()) {
      EndChild(run.pid);
      run.outcome = ChildRun::Abandoned;
      break;
    }
    if (std::chrono::steady_clock::now() > end) {
      EndChild(run.pid);
      run.outcome = ChildRun::TimedOut;
      break;
    }
  }
  close(out[0]);
  return run;
}

void SetChooserTimeLimit(int milliseconds) { gTimeLimitMs = milliseconds; }

std::optional<std::string> RunDesktopChooser(const ChooserRequest& request, HWND owner) {
  HWND shown = nullptr;
  {
    std::lock_guard<std::mutex> guard(ScreenTableLock());
    shown = MirroredWindowForLocked(owner);
  }
  if (!shown) return std::nullopt;
  std::string program;
  for (const char* name : {"zenity", "kdialog"})
    if (program.empty() && !InPath(name).empty()) program = name;
  if (program.empty()) return std::nullopt;
  standin::CallLog::Record("x11", "chooser " + program);
  const ChildRun run = RunChild(
      ChooserArguments(program, request),
      [] {
        // The editor keeps running while the chooser is open.
        ProcessScreenEvents();
        MSG msg;
        // At most 50 messages per pass, so a busy queue cannot hold off the exit, abandonment and
        // deadline checks.
        for (int n = 0; n < 50 && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); ++n) {
          if (msg.message == WM_QUIT) {
            // Puts WM_QUIT back for the caller's own message loop, which would otherwise not see
            // it.
            PostQuitMessage(int(msg.wParam));
            break;
          }
          DispatchMessageW(&msg);
        }
      },
      [shown] { return !IsWindow(shown); }, gTimeLimitMs.load());
  // An empty string means cancelled or failed, unlike nullopt above, which means no desktop
  // chooser could be used.
  if (run.outcome != ChildRun::Finished || run.exitCode != 0) return std::string();
  std::string path = run.output.substr(0, run.output.find('\n'));
  // Only an absolute path is an answer.
  if (path.empty() || path[0] != '/' || path.find('\0') != std::string::npos) return std::string();
  return path;
}

}  // namespace standin::win
