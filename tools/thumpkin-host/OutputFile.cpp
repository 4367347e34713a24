// Outputs written beside their path and renamed into place (OutputFile.h).
// Thread: setup.
#include "tools/thumpkin-host/OutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace thumpkinhost {
namespace {

std::string Reason(const std::string& path, int error) { return "cannot write " + path + ": " + std::strerror(error); }

// The permissions a plain new file gets under the process's umask.
mode_t NewFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

OutputFile::~OutputFile() {
  if (mStream != nullptr) std::fclose(mStream);
  if (!mTemporary.empty()) ::unlink(mTemporary.c_str());
}

std::string OutputFile::Open(const std::string& path) {
  mPath = mTarget = path;
  if (path.empty()) return "cannot write an output without a name";
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    if (S_ISDIR(st.st_mode)) return "cannot write " + path + ": it is a folder";
    mStream = std::fopen(path.c_str(), "wb");
    return mStream != nullptr ? std::string() : Reason(path, errno);
  }
  // A link to a file is followed, so that the link stays and its file changes.
  std::string target = path;
  if (char resolved[PATH_MAX]; ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode) &&
                               ::realpath(path.c_str(), resolved) != nullptr) {
    target = resolved;
  }
  const size_t slash = target.find_last_of('/');
  const std::string folder = slash == std::string::npos ? std::string(".") : target.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  std::string pattern = folder + (folder.back() == '/' ? "" : "/") + "." + name + ".XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  const int fd = ::mkstemp(buffer.data());
  if (fd < 0) return Reason(path, errno);
  mTemporary = buffer.data();
  ::fchmod(fd, NewFileMode());
  mStream = ::fdopen(fd, "wb");
  if (mStream == nullptr) {
    const int error = errno;
    ::close(fd);
    return Reason(path, error);
  }
  mTarget = target;
  return {};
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
  if (mTemporary.empty()) return {};
  if (::rename(mTemporary.c_str(), mTarget.c_str()) != 0) return Reason(mPath, errno);
  mTemporary.clear();
  return {};
}

}  // namespace thumpkinhost
