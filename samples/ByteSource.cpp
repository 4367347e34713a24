// Bounded reads from memory and from files. Thread: any.
#include "samples/ByteSource.h"

#include <algorithm>
#include <cstring>
#include <system_error>

namespace VELMOR {

size_t MemoryBytes::ReadAt(uint64_t offset, unsigned char* out, size_t count) {
  // Returning here for an offset at or past the end also keeps mCount - offset below from
  // wrapping. With 10 bytes, offset 8 and count 4, two bytes are copied.
  if (offset >= mCount) return 0;
  const size_t n = static_cast<size_t>(std::min<uint64_t>(count, mCount - offset));
  if (n > 0) std::memcpy(out, mBytes + offset, n);
  return n;
}

bool FileBytes::Open(const Path& path) noexcept {
  try {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec) || ec) return false;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) return false;
    mFile.open(path, std::ios::binary | std::ios::in);
    if (!mFile.is_open()) return false;
    // Set once the file is open. ReadAt clamps to this size, so bytes appended to the file later
    // are not seen.
    mSize = size;
    return true;
  } catch (...) {
    mFile = std::ifstream();
    mSize = 0;
    return false;
  }
}

size_t FileBytes::ReadAt(uint64_t offset, unsigned char* out, size_t count) {
  if (!mFile.is_open() || offset >= mSize || count == 0) return 0;
  count = static_cast<size_t>(std::min<uint64_t>(count, mSize - offset));
  try {
    // A read that ran into the end leaves the stream's error bits set, and seekg would then fail;
    // clearing them makes each read independent of the one before.
    mFile.clear();
    mFile.seekg(static_cast<std::streamoff>(offset), std::ios::beg);
    if (!mFile) return 0;
    mFile.read(reinterpret_cast<char*>(out), static_cast<std::streamsize>(count));
    return static_cast<size_t>(std::max<std::streamsize>(mFile.gcount(), 0));
  } catch (...) {
    return 0;
  }
}

size_t ByteCursor::Read(unsigned char* out, size_t count) {
  const size_t n = mPosition < Size() ? mSource.ReadAt(mPosition, out, count) : 0;
  // Advances by the bytes asked for, not by n. At position 8 of a 10-byte source, Read of 4
  // returns 2 and leaves the position at 12, so the next read returns 0.
  Skip(count);
  return n;
}

void ByteCursor::Field(unsigned char* out, size_t count) {
  // The bytes of a partial read are discarded: with three bytes left, a 32-bit number is 0, not a
  // value built from those three.
  if (Read(out, count) != count) std::memset(out, 0, count);
}

bool ByteCursor::ReadId(char id[4]) {
  unsigned char bytes[4] = {};
  const size_t n = Read(bytes, 4);
  std::memcpy(id, bytes, 4);
  return n == 4;
}

uint16_t ByteCursor::U16LE() {
  unsigned char b[2];
  Field(b, 2);
  return static_cast<uint16_t>(b[0] | (b[1] << 8));
}

uint32_t ByteCursor::U32LE() {
  unsigned char b[4];
  Field(b, 4);
  // Each byte is widened before its shift, since a byte of 0x80 or more shifted by 24 would not
  // fit a signed int.
  return static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) | (static_cast<uint32_t>(b[2]) << 16) |
         (static_cast<uint32_t>(b[3]) << 24);
}

uint16_t ByteCursor::U16BE() {
  unsigned char b[2];
  Field(b, 2);
  return static_cast<uint16_t>((b[0] << 8) | b[1]);
}

uint32_t ByteCursor::U32BE() {
  unsigned char b[4];
  Field(b, 4);
  return (static_cast<uint32_t>(b[0]) << 24) | (static_cast<uint32_t>(b[1]) << 16) | (static_cast<uint32_t>(b[2]) << 8) |
         static_cast<uint32_t>(b[3]);
}

}  // namespace VELMOR
