// libFuzzer target: the sample library's state text (with the repair of
// older texts) on arbitrary text. Whatever is read must write out and read
// back to the same samples, and every stored rate and length is finite.
// Thread: any (the fuzzer's one thread).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "foundation/Storage.h"
#include "samples/SampleLibrary.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using VELMOR::SampleLibrary;
  std::string text(reinterpret_cast<const char*>(data), size);
  SampleLibrary::EmptySampleRepair::Instance().Apply(text);

  SampleLibrary library;
  library.StringToLibrary(VELMOR::StorageProcessor::Process(text), text);
  for (const auto& sample : library.Samples) {
    if (!std::isfinite(sample->SampleRate) || !std::isfinite(sample->LengthMs) || sample->UniqueID.size() != 64) std::abort();
    // The cache at a render rate, kept small enough for the fuzzer's memory limit.
    if (sample->SampleRate >= 1000.0) sample->GetChannel(1, 48000.0);
  }

  const std::string written = library.LibraryToString();
  SampleLibrary again;
  again.StringToLibrary(VELMOR::StorageProcessor::Process(written), written);
  if (again.Samples.size() != library.Samples.size()) std::abort();
  for (size_t i = 0; i < again.Samples.size(); ++i) {
    if (again.Samples[i]->UniqueID != library.Samples[i]->UniqueID) std::abort();
  }
  return 0;
}
