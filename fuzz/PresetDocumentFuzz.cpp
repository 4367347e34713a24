// libFuzzer target: preset documents as a preset file holds them, read whole
// and as their header text: never a throw, author and tags never empty (the
// defaults stand in), and a document made of what was read reads back the
// same author and tags.
// Thread: any (the fuzzer's one thread).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/PresetDocument.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace doc = VELMOR::PresetDocument;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const doc::Contents read = doc::Read(text);
  if (read.Found != !text.empty()) std::abort();
  if (read.Author.empty() || read.Tags.empty()) std::abort();
  (void)doc::WithoutWorkPreset(read.State);
  const std::string again = doc::Make("<A>1</A>", read.Author, read.Tags, 1, read.Date);
  const doc::Contents back = doc::Read(again);
  if (back.State != "<A>1</A>") std::abort();
  if (back.Author != doc::CleanTypedText(read.Author) || back.Tags != doc::CleanTypedText(read.Tags)) std::abort();
  return 0;
}
