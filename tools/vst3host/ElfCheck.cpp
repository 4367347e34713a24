// The plug-in library's check against its own program headers (ElfCheck.h).
// Thread: any.
#include "tools/vst3host/ElfCheck.h"

#include <elf.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace vst3host {
namespace {

// Decides from a library's ELF headers whether the file is long enough to be mapped. The check
// goes from cheap to detailed: file type, ELF identity, program header table, then the loadable
// segments, and it returns the text of the first failure. Later steps rely on earlier ones,
// because the table is read only after its place and entry size have been verified.
struct FileCloser {
  void operator()(FILE* f) const noexcept { std::fclose(f); }
};

// Reads `count` bytes at `offset`; false when the file ends before them.
bool ReadAt(FILE* f, uint64_t offset, void* to, size_t count) {
  if (offset > static_cast<uint64_t>(INT64_MAX)) return false;
  if (fseeko(f, static_cast<off_t>(offset), SEEK_SET) != 0) return false;
  return std::fread(to, 1, count, f) == count;
}

// a + b <= limit without overflowing.
bool FitsWithin(uint64_t a, uint64_t b, uint64_t limit) { return a <= limit && b <= limit - a; }

}  // namespace

std::string CheckLoadableLibrary(const std::string& path) {
  struct stat st {};
  // Tested before opening: a directory is turned away here, and opening a FIFO could block.
  if (stat(path.c_str(), &st) != 0) return "no plug-in library at " + path;
  if (!S_ISREG(st.st_mode)) return path + " is not a regular file";
  const auto size = static_cast<uint64_t>(st.st_size);
  std::unique_ptr<FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  if (!file) return "cannot read " + path;

  Elf64_Ehdr header{};
  if (!ReadAt(file.get(), 0, &header, sizeof header) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0) {
    return path + " is not an ELF shared library";
  }
  if (header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_ident[EI_DATA] != ELFDATA2LSB) {
    return path + " is not a 64-bit little-endian ELF library";
  }
  // The table is read straight into an array of Elf64_Phdr, so another entry size would misplace
  // each entry after the first.
  if (header.e_phnum == 0 || header.e_phentsize != sizeof(Elf64_Phdr)) {
    return path + " has no usable program headers";
  }
  const uint64_t tableBytes = uint64_t{header.e_phnum} * sizeof(Elf64_Phdr);
  if (!FitsWithin(header.e_phoff, tableBytes, size)) {
    return path + " is truncated: its program headers end past the file's " + std::to_string(size) + " bytes";
  }
  std::vector<Elf64_Phdr> segments(header.e_phnum);
  if (!ReadAt(file.get(), header.e_phoff, segments.data(), tableBytes)) return "cannot read " + path;
  for (const Elf64_Phdr& segment : segments) {
    if (segment.p_type != PT_LOAD) continue;
    // Uses the size in the file, not in memory, since the rest of a segment is zero-filled. With
    // 1000 bytes, offset 900 and size 200 fail: only 100 remain.
    if (!FitsWithin(segment.p_offset, segment.p_filesz, size)) {
      const uint64_t end = segment.p_offset + segment.p_filesz;  // may wrap: then it is only shown
      return path + " is truncated: a loaded segment needs its bytes up to " + std::to_string(end) +
             ", but the file has " + std::to_string(size);
    }
  }
  return {};
}

}  // namespace vst3host
