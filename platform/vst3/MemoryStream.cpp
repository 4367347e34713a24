// The in-memory byte stream. Thread: any, one at a time.
#include "platform/vst3/MemoryStream.h"

#include <algorithm>
#include <limits>

namespace Steinberg {

// Reads and writes a byte vector through one shared position that both advance. Seeking may put
// the position past the end: reads there return zero bytes, and a write fills the gap with zeros.
// The constructor copies its input, and null data or a size of zero or less gives an empty stream.
MemoryStream::MemoryStream(const void* data, int64 size) {
  if (data && size > 0) {
    const auto* p = static_cast<const uint8*>(data);
    mBytes.assign(p, p + size);
  }
}

tresult MemoryStream::queryInterface(const TUID iid, void** obj) {
  if (obj == nullptr) return kInvalidArgument;
  if (QueryAs<IBStream>(this, iid, obj) || QueryAs<ISizeableStream>(this, iid, obj)) return kResultOk;
  if (IidEqual(iid, FUnknown::iid.data)) {
    addRef();
    *obj = static_cast<IBStream*>(this);
    return kResultOk;
  }
  *obj = nullptr;
  return kNoInterface;
}

tresult MemoryStream::read(void* buffer, int32 numBytes, int32* numBytesRead) {
  if (numBytesRead) *numBytesRead = 0;
  if (numBytes < 0 || (numBytes > 0 && buffer == nullptr)) return kInvalidArgument;
  const int64 size = static_cast<int64>(mBytes.size());
  // With 10 bytes and position 8, a request for 4 gives 2; at position 12 the difference is -2 and
  // clamps to 0. A short read still returns kResultOk, so callers must check the count.
  const int64 n = std::clamp<int64>(size - mPos, 0, numBytes);
  if (n > 0) std::memcpy(buffer, mBytes.data() + mPos, static_cast<size_t>(n));
  mPos += n;
  if (numBytesRead) *numBytesRead = static_cast<int32>(n);
  return kResultOk;
}

tresult MemoryStream::write(void* buffer, int32 numBytes, int32* numBytesWritten) {
  if (numBytesWritten) *numBytesWritten = 0;
  if (numBytes < 0 || (numBytes > 0 && buffer == nullptr)) return kInvalidArgument;
  const int64 end = mPos + numBytes;
  // Grows but never shrinks: 4 bytes, position 6 and a 3-byte write give size 9, with bytes 4 and
  // 5 zero.
  if (end > static_cast<int64>(mBytes.size())) mBytes.resize(static_cast<size_t>(end), 0);
  if (numBytes > 0) std::memcpy(mBytes.data() + mPos, buffer, static_cast<size_t>(numBytes));
  mPos = end;
  if (numBytesWritten) *numBytesWritten = numBytes;
  return kResultOk;
}

tresult MemoryStream::seek(int64 pos, int32 mode, int64* result) {
  int64 base = 0;
  switch (mode) {
    case kIBSeekSet: base = 0; break;
    case kIBSeekCur: base = mPos; break;
    case kIBSeekEnd: base = static_cast<int64>(mBytes.size()); break;
    default: return kInvalidArgument;
  }
  // The overflow test runs before the sum is formed. From the end of 10 bytes, -4 gives 6, while
  // -11 is refused and the position stays.
  if ((pos > 0 && base > std::numeric_limits<int64>::max() - pos) || base + pos < 0) return kResultFalse;
  mPos = base + pos;
  if (result) *result = mPos;
  return kResultOk;
}

tresult MemoryStream::tell(int64* pos) {
  if (pos == nullptr) return kInvalidArgument;
  *pos = mPos;
  return kResultOk;
}

tresult MemoryStream::getStreamSize(int64& size) {
  size = static_cast<int64>(mBytes.size());
  return kResultOk;
}

tresult MemoryStream::setStreamSize(int64 size) {
  if (size < 0) return kInvalidArgument;
  mBytes.resize(static_cast<size_t>(size));
  // Shrinking pulls the position back to the new end; growing leaves it in place.
  mPos = std::min(mPos, size);
  return kResultOk;
}

}  // namespace Steinberg
