// A growable in-memory byte stream answering IBStream and ISizeableStream.
// Thread: any, one at a time (no lock). Owns its bytes.
#pragma once

#include <vector>

#include "platform/vst3/FObject.h"

namespace Steinberg {

// Combines the FObject reference count with two stream interfaces over one owned byte vector. The
// stream calls share the vector and the position, so interleaved readers and writers move each
// other.
class MemoryStream : public FObject, public IBStream, public ISizeableStream {
 public:
  MemoryStream() = default;
  MemoryStream(const void* data, int64 size);

  const char* isA() const override { return "MemoryStream"; }
  bool isTypeOf(const char* name, bool askBaseClass = true) const override {
    return NameIs(name, "MemoryStream") || (askBaseClass && FObject::isTypeOf(name, true));
  }

  tresult queryInterface(const TUID iid, void** obj) override;
  // Both interfaces and FObject declare addRef and release; these overrides send them all to the
  // single count.
  uint32 addRef() override { return FObject::addRef(); }
  uint32 release() override { return FObject::release(); }

  tresult read(void* buffer, int32 numBytes, int32* numBytesRead) override;
  tresult write(void* buffer, int32 numBytes, int32* numBytesWritten) override;
  tresult seek(int64 pos, int32 mode, int64* result) override;
  tresult tell(int64* pos) override;
  tresult getStreamSize(int64& size) override;
  tresult setStreamSize(int64 size) override;

  // A live reference, not a snapshot: later writes or resizes change it and can invalidate
  // pointers into it.
  const std::vector<uint8>& bytes() const { return mBytes; }
  int64 position() const { return mPos; }

 private:
  std::vector<uint8> mBytes;
  // Never negative, but may exceed the size after a seek.
  int64 mPos = 0;
};

}  // namespace Steinberg
