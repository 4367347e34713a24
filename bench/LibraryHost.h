// The instance a benchmark's samplers find their sample library in.
// Thread: ui (the benchmark's thread). Owns nothing; the library is observed.
#pragma once

#include "render/DeviceHost.h"
#include "samples/SampleLibrary.h"

namespace benchhost {

class LibraryHost : public VELMOR::DeviceHost {
 public:
  explicit LibraryHost(VELMOR::SampleLibrary& library) : mLibrary(library) {}
  VELMOR::SampleLibrary* Library() override { return &mLibrary; }

 private:
  VELMOR::SampleLibrary& mLibrary;
};

}  // namespace benchhost
