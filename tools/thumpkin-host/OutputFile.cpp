// Outputs written unnamed in their folder and named at the end
// (OutputFile.h). Thread: setup.
#include "tools/thumpkin-host/OutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace thumpkinhost {
namespace {

std::string Reason(const std::string& path, int error) { return "cannot write " + path + ": " + std::strerror(error); }

// The part of a path up to its last "/" ("./" without one), and the rest.
std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}
std::string NameOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file `path` names, its links followed (also to a file that does not
// exist yet); false with the error when a link cannot be read or they loop.
bool FollowLinks(std::string path, std::string& out, int& error) {
  for (int hop = 0; hop < 40; ++hop) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
      out = path;
      return true;
    }
    std::vector<char> text(PATH_MAX);
    const ssize_t n = ::readlink(path.c_str(), text.data(), text.size());
    if (n < 0 || static_cast<size_t>(n) >= text.size()) {
      error = n < 0 ? errno : ENAMETOOLONG;
      return false;
    }
    std::string link(text.data(), static_cast<size_t>(n));
    path = !link.empty() && link[0] == '/' ? link : FolderOf(path) + link;
  }
  error = ELOOP;
  return false;
}

// The permissions a plain new file gets under the process's umask.
mode_t NewFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// The signals that end the tool (Ctrl+C, a timeout's, a full file-size
// limit's and the like): blocked while an output is named, and, while a
// hidden temporary file exists, caught to remove it before the tool ends.
constexpr std::array<int, 6> kEndingSignals = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGXFSZ, SIGPIPE};

// The hidden temporary files that exist now (fixed storage: read by the
// signal handler).
constexpr int kTemporarySlots = 4;
char gTemporaryNames[kTemporarySlots][PATH_MAX];
volatile sig_atomic_t gTemporaryUsed[kTemporarySlots];

extern "C" void RemoveTemporariesAndEnd(int signal) {
  for (int i = 0; i < kTemporarySlots; ++i)
    if (gTemporaryUsed[i] != 0) ::unlink(gTemporaryNames[i]);
  std::signal(signal, SIG_DFL);
  ::raise(signal);
}

bool RegisterTemporary(const std::string& name) {
  if (name.size() >= PATH_MAX) return false;
  static bool handlersInstalled = false;
  if (!handlersInstalled) {
    struct sigaction action {};
    action.sa_handler = &RemoveTemporariesAndEnd;
    sigemptyset(&action.sa_mask);
    for (int signal : kEndingSignals) sigaddset(&action.sa_mask, signal);
    for (int signal : kEndingSignals) {
      struct sigaction old {};
      // A signal the caller ignores (nohup, a file-size limit answered by
      // errors) stays ignored.
      if (::sigaction(signal, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
      ::sigaction(signal, &action, nullptr);
    }
    handlersInstalled = true;
  }
  for (int i = 0; i < kTemporarySlots; ++i) {
    if (gTemporaryUsed[i] != 0) continue;
    std::memcpy(gTemporaryNames[i], name.c_str(), name.size() + 1);
    gTemporaryUsed[i] = 1;
    return true;
  }
  return false;
}

void ForgetTemporary(const std::string& name) {
  for (int i = 0; i < kTemporarySlots; ++i)
    if (gTemporaryUsed[i] != 0 && name == gTemporaryNames[i]) gTemporaryUsed[i] = 0;
}

// Blocks the ending signals while it lives: naming an output is one step.
class EndingSignalsHeld {
 public:
  EndingSignalsHeld() {
    sigset_t set;
    sigemptyset(&set);
    for (int signal : kEndingSignals) sigaddset(&set, signal);
    ::sigprocmask(SIG_BLOCK, &set, &mOld);
  }
  ~EndingSignalsHeld() { ::sigprocmask(SIG_SETMASK, &mOld, nullptr); }
  EndingSignalsHeld(const EndingSignalsHeld&) = delete;
  EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

 private:
  sigset_t mOld;
};

// Gives the unnamed file `fd` the name `name` (which must not exist); 0 or
// the error.
int LinkUnnamed(int fd, const std::string& name) {
  if (::linkat(fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0) return 0;
  if (errno == EEXIST) return errno;
  // Without the capability that AT_EMPTY_PATH asks for: through /proc.
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
}

}  // namespace

OutputFile::~OutputFile() {
  if (mStream != nullptr) std::fclose(mStream);
  if (mUnnamed >= 0) ::close(mUnnamed);
  if (!mTemporary.empty()) {
    ::unlink(mTemporary.c_str());
    ForgetTemporary(mTemporary);
  }
}

std::string OutputFile::Open(const std::string& path) {
  mPath = mTarget = path;
  if (path.empty()) return "cannot write an output without a name";
  if (int error = 0; !FollowLinks(path, mTarget, error)) return Reason(path, error);
  const std::string folder = FolderOf(mTarget);
  const std::string name = NameOf(mTarget);
  struct stat st {};
  if (::stat(mTarget.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return "cannot write " + path + ": it is a folder";
    mFile = {true, st.st_dev, st.st_ino};
    if (!S_ISREG(st.st_mode)) {
      // A device or pipe: written in place, never created or replaced.
      const int fd = ::open(mTarget.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
      if (fd < 0) return Reason(path, errno);
      mStream = ::fdopen(fd, "wb");
      if (mStream == nullptr) {
        const int error = errno;
        ::close(fd);
        return Reason(path, error);
      }
      mDirect = true;
      return {};
    }
  }
  if (name.empty()) return "cannot write " + path + ": it is a folder";
  if (::stat(folder.c_str(), &st) == 0) mFolder = {true, st.st_dev, st.st_ino};

  int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  if (fd >= 0) {
    mUnnamed = fd;
    fd = ::dup(mUnnamed);
    if (fd < 0) return Reason(path, errno);
  } else if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL) {
    // No unnamed files here: a hidden one beside the path.
    std::string pattern = folder + "." + name + ".XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    {
      // Created and registered as one step: a signal between them would
      // leave it behind.
      EndingSignalsHeld held;
      fd = ::mkstemp(buffer.data());
      if (fd < 0) return Reason(path, errno);
      mTemporary = buffer.data();
      if (!RegisterTemporary(mTemporary)) {
        ::close(fd);
        return "cannot write " + path + ": too many outputs";
      }
    }
    ::fchmod(fd, NewFileMode());
  } else {
    return Reason(path, errno);
  }
  mStream = ::fdopen(fd, "wb");
  if (mStream == nullptr) {
    const int error = errno;
    ::close(fd);
    return Reason(path, error);
  }
  return {};
}

bool OutputFile::SameFileAs(const OutputFile& other) const noexcept {
  if (mFile.known && other.mFile.known) return mFile.device == other.mFile.device && mFile.inode == other.mFile.inode;
  if (mFile.known || other.mFile.known || !mFolder.known || !other.mFolder.known) return false;
  return mFolder.device == other.mFolder.device && mFolder.inode == other.mFolder.inode &&
         NameOf(mTarget) == NameOf(other.mTarget);
}

std::string OutputFile::Close() {
  if (mStream == nullptr) return Reason(mPath, EBADF);
  // The first failure counts: an earlier write, the flush, or the close.
  int error = std::ferror(mStream) != 0 ? EIO : 0;
  if (std::fflush(mStream) != 0 && error == 0) error = errno;
  if (std::fclose(mStream) != 0 && error == 0) error = errno;
  mStream = nullptr;
  return error == 0 ? std::string() : Reason(mPath, error);
}

std::string OutputFile::Commit() {
  if (mStream != nullptr) return "cannot commit " + mPath + " before closing it";
  if (mDirect) return {};
  if (mUnnamed < 0 && mTemporary.empty()) return {};  // never opened, or committed
  EndingSignalsHeld held;
  // Only a regular file is replaced (whatever the path names now).
  if (struct stat st {}; ::lstat(mTarget.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    return "cannot write " + mPath + ": it is no longer a regular file";
  }
  if (mUnnamed >= 0) {
    // Named beside the path first, then moved onto it in one step.
    const std::string folder = FolderOf(mTarget);
    const std::string stem = folder + "." + NameOf(mTarget) + "." + std::to_string(::getpid()) + ".";
    int error = EEXIST;
    for (int attempt = 0; attempt < 100 && error == EEXIST; ++attempt) {
      mTemporary = stem + std::to_string(attempt);
      error = LinkUnnamed(mUnnamed, mTemporary);
    }
    if (error != 0) {
      mTemporary.clear();
      return Reason(mPath, error);
    }
    ::close(mUnnamed);
    mUnnamed = -1;
  }
  if (::rename(mTemporary.c_str(), mTarget.c_str()) != 0) {
    const int error = errno;
    ::unlink(mTemporary.c_str());
    ForgetTemporary(mTemporary);
    mTemporary.clear();
    return Reason(mPath, error);
  }
  ForgetTemporary(mTemporary);
  mTemporary.clear();
  return {};
}

}  // namespace thumpkinhost
