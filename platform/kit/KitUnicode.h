// Unicode support of the kit's paragraphs on ICU: code points of UTF-8 text
// and the places where a line may (or must) break.
// Thread: any (each thread breaks lines with an ICU iterator of its own).
// Owns nothing shared.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

namespace kit {

struct CodePoint {
  char32_t value;   // U+FFFD for malformed bytes
  size_t offset;    // byte offset in the UTF-8 text
  size_t length;    // byte count
};

// Decodes UTF-8; every malformed byte becomes one U+FFFD.
std::vector<CodePoint> DecodeUtf8(std::string_view text);

class Unicode {
 public:
  static std::shared_ptr<Unicode> MakeIcu();

  struct LineBreak {
    size_t offset;  // byte offset where a new line may start (the text's size for the end)
    bool hard;      // the line must end here (after a line feed or paragraph separator)
  };
  // Break opportunities in increasing order, ending with the text's size.
  std::vector<LineBreak> LineBreaks(std::string_view text) const;
};
using UnicodePtr = std::shared_ptr<Unicode>;

}  // namespace kit
