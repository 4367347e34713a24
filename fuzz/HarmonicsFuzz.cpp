// Harmonics texts and harmonics files from outside: reading never fails or
// leaves the list empty, and a written list reads back to the same text
// (values below the last written decimal become 0 on the first write).
// Thread: any (the fuzzer's one thread).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "devices/generators/HarmonicList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  VELMOR::HarmonicList list;
  list.StringToHarmonics(text);
  if (list.Entries().empty()) std::abort();

  const std::string written = list.HarmonicsToString();
  VELMOR::HarmonicList again;
  again.StringToHarmonics(written);
  if (again.HarmonicsToString() != written) std::abort();

  VELMOR::HarmonicList pasted;
  const std::vector<VELMOR::Harmonic> before = pasted.Entries();
  if (!pasted.ReadHarmonicsFile(text) && pasted.Entries() != before) std::abort();
  if (pasted.Entries().empty()) std::abort();
  return 0;
}
