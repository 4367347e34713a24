// A private X server for tests that need a display: starts Xvfb on a display
// number the server picks itself (-displayfd, so parallel tests never meet),
// points DISPLAY at it while it lives and stops it (its own process, by id)
// afterwards. The caller's display is never used. Tests skip when Xvfb is not
// installed.
// Thread: ui (the test thread). Owns the Xvfb process.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include <xcb/xcb.h>

extern char** environ;

namespace testsupport {

class XvfbServer {
 public:
  explicit XvfbServer(const char* screen = "1600x1000x24") {
    if (const char* old = std::getenv("DISPLAY")) mSavedDisplay = old;
    mHadDisplay = std::getenv("DISPLAY") != nullptr;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
      mError = "pipe failed";
      return;
    }
    // The write end goes to the server as fd 3 (not close-on-exec there).
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // Nothing else of the test's: a server left behind by a test that died
    // must not hold the test runner's output pipe open.
    posix_spawn_file_actions_addclosefrom_np(&actions, 4);
    std::string screenArg = screen;
    const char* argv[] = {"Xvfb", "-displayfd", "3", "-screen", "0", screenArg.c_str(), "-nolisten", "tcp", nullptr};
    const int spawned = posix_spawnp(&mPid, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (spawned != 0) {
      mPid = -1;
      close(fds[0]);
      mError = "Xvfb is not installed (tools/setup.sh installs xvfb)";
      return;
    }
    // The server writes its display number once it accepts connections.
    std::string number;
    pollfd pfd{fds[0], POLLIN, 0};
    while (number.find('\n') == std::string::npos && poll(&pfd, 1, 20000) > 0) {
      char buffer[32];
      const ssize_t n = read(fds[0], buffer, sizeof buffer);
      if (n <= 0) break;
      number.append(buffer, size_t(n));
    }
    close(fds[0]);
    if (number.empty() || number.find('\n') == std::string::npos) {
      mError = "Xvfb did not report a display";
      Stop();
      return;
    }
    mDisplay = ":" + number.substr(0, number.find('\n'));
    setenv("DISPLAY", mDisplay.c_str(), 1);
  }

  ~XvfbServer() {
    Stop();
    if (mHadDisplay)
      setenv("DISPLAY", mSavedDisplay.c_str(), 1);
    else
      unsetenv("DISPLAY");
  }

  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;

  bool Running() const { return mPid > 0 && !mDisplay.empty(); }
  const std::string& Display() const { return mDisplay; }
  const std::string& Error() const { return mError; }

 private:
  void Stop() {
    if (mPid <= 0) return;
    // A server slow to leave (a loaded machine) gets five seconds, then is
    // killed: the test never waits for it without end.
    kill(mPid, SIGTERM);
    int status = 0;
    for (int turn = 0; turn < 500 && waitpid(mPid, &status, WNOHANG) == 0; ++turn) usleep(10000);
    if (waitpid(mPid, &status, WNOHANG) == 0) {
      kill(mPid, SIGKILL);
      waitpid(mPid, &status, 0);
    }
    mPid = -1;
  }

  pid_t mPid = -1;
  std::string mDisplay;
  std::string mSavedDisplay;
  bool mHadDisplay = false;
  std::string mError;
};

}  // namespace testsupport

// Starts a private display for the test, or skips the test without one.
#define THUMPKIN_REQUIRE_XVFB(server)                                 \
  testsupport::XvfbServer server;                                     \
  if (!server.Running()) GTEST_SKIP() << server.Error()
