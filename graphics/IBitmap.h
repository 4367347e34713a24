// IBitmap: the handle to a loaded bitmap that controls hold. The backend bitmap belongs to
// the shared bitmap cache, never to the handle; the handle owns only its copy of the name.
// Thread: ui.
#pragma once

#include "foundation/HeapBuffer.h"

namespace ikit::igfx {

class APIBitmap;

class IBitmap
{
public:
  IBitmap() = default;
  IBitmap(APIBitmap* apiBitmap, int w, int h, int frames, bool framesAreHorizontal, const char* name)
    : mAPIBitmap(apiBitmap), mW(w), mH(h), mN(frames), mFramesAreHorizontal(framesAreHorizontal)
  {
    if (name) mResourceName.Set(name);
  }

  // Copies the handle members and the name's text; an empty name stays empty.
  IBitmap(const IBitmap& other) { CopyFrom(other); }
  IBitmap& operator=(const IBitmap& other)
  {
    if (this != &other) CopyFrom(other);
    return *this;
  }

  APIBitmap* GetAPIBitmap() const { return mAPIBitmap; }
  int W() const { return mW; }
  int H() const { return mH; }
  int N() const { return mN; }
  bool GetFramesAreHorizontal() const { return mFramesAreHorizontal; }
  const char* GetResourceName() const { return mResourceName.Get(); }
  bool IsValid() const { return mAPIBitmap != nullptr; }

  APIBitmap* mAPIBitmap = nullptr; // owned by the shared bitmap cache
  int mW = 0;                      // design units: pixel width / bitmap scale
  int mH = 0;
  int mN = 1;                      // frame count
  bool mFramesAreHorizontal = false;
  HeapString mResourceName;

private:
  void CopyFrom(const IBitmap& other)
  {
    mAPIBitmap = other.mAPIBitmap;
    mW = other.mW;
    mH = other.mH;
    mN = other.mN;
    mFramesAreHorizontal = other.mFramesAreHorizontal;
    if (other.mResourceName.UsedSize() > 0) mResourceName.Set(other.mResourceName.Get());
    else mResourceName = HeapString();
  }
};

} // namespace ikit::igfx
