// SaveStateFile: the folder under Documents and the replacing write of the
// default configuration file.
// Thread: ui. Owns nothing beyond its members; temporary files it makes are
// renamed or removed before it returns.
#include "app/SaveStateFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <system_error>

#include "foundation/Files.h"
#include "foundation/Logger.h"

namespace VELMOR {

namespace fs = std::filesystem;

namespace {

bool WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

// Writes the bytes to a new file beside `target` (made exclusively, never an
// existing one) and renames it over `target`.
bool ReplaceFile(const fs::path& target, const std::string& bytes) {
  uint64_t number = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  for (int attempt = 0; attempt < 64; ++attempt, ++number) {
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, ".%llx.tmp", static_cast<unsigned long long>(number));
    fs::path temp = target;
    temp += suffix;
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return false;
    }
    const bool written = WriteAll(fd, bytes) && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    std::error_code ec;
    if (written && closed) {
      fs::rename(temp, target, ec);
      if (!ec) return true;
    }
    fs::remove(temp, ec);
    return false;
  }
  return false;
}

}  // namespace

bool SaveStateFile::SetPath(const std::string& folderName, const std::string& fileName) {
  FolderName = folderName;
  FileName = fileName;
  Path.clear();
  const fs::path documents = DocumentsFolder();
  if (documents.empty()) {
    Logger::Log("[SaveStateFile] SetPath: no Documents folder; saving is skipped");
    return false;
  }
  const fs::path folder = documents / FolderName;
  try {
    CreateFolders(folder);
  } catch (const std::exception& e) {
    Logger::Log(std::string("[SaveStateFile] SetPath: the folder can't be made (") + e.what() +
                "); saving is skipped");
    return false;
  }
  Path = folder / FileName;
  return true;
}

bool SaveStateFile::SaveToFile() {
  Text.clear();
  if (SaveFunc) SaveFunc();
  if (Path.empty()) return false;
  if (!ReplaceFile(Path, Text + "\n")) {
    Logger::Log("[SaveStateFile] SaveToFile: the file could not be written; the old one is kept");
    return false;
  }
  return true;
}

}  // namespace VELMOR
