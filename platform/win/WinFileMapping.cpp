// Read-only files and mappings of the Win32 stand-in over POSIX files and mmap.
// Thread: any.
#include "platform/win/WinFileMapping.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/common/StandIn.h"
#include "platform/common/Utf.h"

namespace {

// Serves read-only file access under the Win32 names using POSIX descriptors and mmap. A path is
// opened to a file handle, the handle yields a mapping, and the mapping yields views of the bytes.
// One mutex-guarded state holds a table for each of the three, and a handle is looked up there
// before it is used, so an unknown value is refused without being dereferenced. Each stage can
// outlive the one before it: a mapping has its own descriptor, and a view stays valid after its
// mapping is closed. Handles found in neither table go to closers registered by other code.
struct FileHandle {
  int fd = -1;
  uint64_t size = 0;
};
struct MappingHandle {
  int fd = -1;  // duplicated: the mapping outlives its file handle
  uint64_t size = 0;
};

struct FileState {
  std::mutex lock;
  std::map<HANDLE, FileHandle*> files;
  std::map<HANDLE, MappingHandle*> mappings;
  // Maps a view's base address to its length, which munmap needs but UnmapViewOfFile is not given.
  std::map<const void*, size_t> views;
  std::vector<standin::win::HandleCloser> closers;
};

FileState& State() {
  static FileState state;
  return state;
}

std::string PathText(LPCWSTR wide) {
  std::string out = utf::Utf16ZToUtf8(wide);
  // Windows-style separators become '/', the one conversion at this boundary.
  for (char& ch : out)
    if (ch == '\\') ch = '/';
  return out;
}

// Only CreateFileW fails with this value; the mapping calls fail with null, so callers must test
// for the right one.
HANDLE InvalidHandle() { return reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1)); }

}  // namespace

HANDLE CreateFileW(LPCWSTR path, DWORD access, DWORD, void*, DWORD creation, DWORD, HANDLE) {
  const std::string p = PathText(path);
  standin::CallLog::Record("win", "CreateFileW " + p);
  if (auto scripted = standin::Faults::Take("CreateFileW"); scripted && *scripted == 0) return InvalidHandle();
  // The mask lets access 0 pass as well as GENERIC_READ; a request with another access bit, such
  // as writing, is refused.
  if (p.empty() || creation != OPEN_EXISTING || (access & ~GENERIC_READ) != 0) return InvalidHandle();
  const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return InvalidHandle();
  struct stat st{};
  // Opening a directory for reading succeeds on POSIX, so the file type is checked before a handle
  // is made. The size is taken here once and later calls use it.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return InvalidHandle();
  }
  auto* f = new FileHandle{fd, static_cast<uint64_t>(st.st_size)};
  FileState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  s.files[f] = f;
  return f;
}

DWORD GetFileSize(HANDLE file, DWORD* high) {
  FileState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  auto it = s.files.find(file);
  if (it == s.files.end()) return INVALID_FILE_SIZE;
  // A size of 0x100000005 gives 1 here and 5 as the result. For an unknown handle *high is left
  // untouched.
  if (high) *high = static_cast<DWORD>(it->second->size >> 32);
  return static_cast<DWORD>(it->second->size & 0xFFFFFFFFu);
}

HANDLE CreateFileMappingW(HANDLE file, void*, DWORD protect, DWORD, DWORD, LPCWSTR) {
  standin::CallLog::Record("win", "CreateFileMappingW");
  if (auto scripted = standin::Faults::Take("CreateFileMappingW"); scripted && *scripted == 0) return nullptr;
  if (protect != PAGE_READONLY) return nullptr;
  FileState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  auto it = s.files.find(file);
  if (it == s.files.end() || it->second->size == 0) return nullptr;  // an empty file cannot be mapped
  // The duplicate lets the caller close the file handle straight after creating the mapping.
  const int fd = ::dup(it->second->fd);
  if (fd < 0) return nullptr;
  auto* m = new MappingHandle{fd, it->second->size};
  s.mappings[m] = m;
  return m;
}

LPVOID MapViewOfFile(HANDLE mapping, DWORD access, DWORD offsetHigh, DWORD offsetLow, SIZE_T bytes) {
  standin::CallLog::Record("win", "MapViewOfFile");
  if (auto scripted = standin::Faults::Take("MapViewOfFile"); scripted && *scripted == 0) return nullptr;
  if (access != FILE_MAP_READ || offsetHigh != 0 || offsetLow != 0) return nullptr;
  FileState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  auto it = s.mappings.find(mapping);
  if (it == s.mappings.end()) return nullptr;
  const size_t length = bytes == 0 ? static_cast<size_t>(it->second->size) : bytes;
  // A view may not reach past the size recorded at opening: pages beyond the end of a file can be
  // mapped, but reading them raises SIGBUS.
  if (length > it->second->size) return nullptr;
  void* view = ::mmap(nullptr, length, PROT_READ, MAP_PRIVATE, it->second->fd, 0);
  if (view == MAP_FAILED) return nullptr;
  s.views[view] = length;
  return view;
}

BOOL UnmapViewOfFile(LPCVOID view) {
  FileState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  // Only the exact base address returned by MapViewOfFile is found; a pointer into the middle of a
  // view answers FALSE.
  auto it = s.views.find(view);
  if (it == s.views.end()) return FALSE;
  ::munmap(const_cast<void*>(view), it->second);
  s.views.erase(it);
  return TRUE;
}

BOOL CloseHandle(HANDLE handle) {
  std::vector<standin::win::HandleCloser> closers;
  {
    FileState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    if (auto f = s.files.find(handle); f != s.files.end()) {
      ::close(f->second->fd);
      delete f->second;
      s.files.erase(f);
      return TRUE;
    }
    if (auto m = s.mappings.find(handle); m != s.mappings.end()) {
      ::close(m->second->fd);
      delete m->second;
      s.mappings.erase(m);
      return TRUE;
    }
    // The list is copied and the closers run after the lock is released. The mutex is not
    // recursive, so a closer that called back into these functions would otherwise deadlock.
    closers = s.closers;
  }
  for (auto closer : closers)
    if (closer(handle)) return TRUE;
  return FALSE;
}

BOOL PathFileExistsW(LPCWSTR path) {
  const std::string p = PathText(path);
  if (p.empty()) return FALSE;
  // Tests for existence only, so a directory answers TRUE here although CreateFileW refuses it.
  return ::access(p.c_str(), F_OK) == 0 ? TRUE : FALSE;
}

namespace standin::win {

void RegisterHandleCloser(HandleCloser closer) {
  FileState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  // Registering the same function again has no effect, so a handle is not offered to it twice.
  for (auto c : s.closers)
    if (c == closer) return;
  s.closers.push_back(closer);
}

int OpenFileHandleCount() {
  FileState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  // Views count too: open, map and view make 3, and closing both handles leaves 1 until the view
  // is unmapped.
  return static_cast<int>(s.files.size() + s.mappings.size() + s.views.size());
}

}  // namespace standin::win
