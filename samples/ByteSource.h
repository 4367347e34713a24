// Random-access bytes for the audio file readers: a file or a block of memory
// behind one small interface, and a cursor that reads numbers of either byte
// order from it. Reads never go past the end: a short read returns what was
// there, a skip stops at the end, and a number that cannot be read whole
// counts as 0. Nothing here throws.
// Thread: any (one source and its cursors are used by one thread at a time).
// Owns: FileBytes owns its open file; MemoryBytes only views the caller's bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string_view>

#include "foundation/Files.h"

namespace VELMOR {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual uint64_t Size() const = 0;
  // Copies up to `count` bytes found at `offset` into `out`; returns how many
  // were copied (fewer at the end of the source or after a read error).
  virtual size_t ReadAt(uint64_t offset, unsigned char* out, size_t count) = 0;
};

class MemoryBytes final : public ByteSource {
 public:
  MemoryBytes(const unsigned char* bytes, size_t count) : mBytes(bytes), mCount(count) {}
  explicit MemoryBytes(std::string_view bytes)
      : mBytes(reinterpret_cast<const unsigned char*>(bytes.data())), mCount(bytes.size()) {}
  uint64_t Size() const override { return mCount; }
  size_t ReadAt(uint64_t offset, unsigned char* out, size_t count) override;

 private:
  const unsigned char* mBytes;
  size_t mCount;
};

class FileBytes final : public ByteSource {
 public:
  // False when the path is not a regular file or cannot be opened for
  // reading; file-system errors are answers here, never exceptions.
  bool Open(const Path& path) noexcept;
  bool IsOpen() const { return mFile.is_open(); }
  uint64_t Size() const override { return mSize; }
  size_t ReadAt(uint64_t offset, unsigned char* out, size_t count) override;

 private:
  std::ifstream mFile;
  uint64_t mSize = 0;
};

// A read position in a source. Positions may be set past the end (a chunk
// that claims more than the file holds); reads there return nothing.
class ByteCursor {
 public:
  explicit ByteCursor(ByteSource& source) : mSource(source) {}

  uint64_t Position() const { return mPosition; }
  uint64_t Size() const { return mSource.Size(); }
  // Bytes between the position and the end; 0 past the end.
  uint64_t Remaining() const { return mPosition < Size() ? Size() - mPosition : 0; }
  bool AtEnd() const { return mPosition >= Size(); }

  void Seek(uint64_t position) { mPosition = position; }
  // Relative seek; saturates instead of wrapping.
  void Skip(uint64_t count) { mPosition = count > UINT64_MAX - mPosition ? UINT64_MAX : mPosition + count; }

  // Reads up to `count` bytes and moves past them; returns how many were read.
  size_t Read(unsigned char* out, size_t count);
  // Four bytes compared with a chunk id; false also when fewer than four remain.
  bool ReadId(char id[4]);
  static bool IdIs(const char id[4], std::string_view expected) { return std::string_view(id, 4) == expected; }

  uint16_t U16LE();
  uint32_t U32LE();
  uint16_t U16BE();
  uint32_t U32BE();

 private:
  // Fills `out` with `count` bytes or zeros when they are not all there.
  void Field(unsigned char* out, size_t count);

  ByteSource& mSource;
  uint64_t mPosition = 0;
};

}  // namespace VELMOR
