// ICU line breaking and UTF-8 decoding for the kit's paragraphs.
// Thread: any. Owns one ICU line iterator per thread that breaks lines.
#include "platform/kit/KitUnicode.h"

#include <unicode/ubrk.h>
#include <unicode/utypes.h>

#include "platform/common/ThreadObjects.h"

namespace kit {
namespace {

// Opening a line iterator builds its rule tables, which costs far more than
// breaking a label; each thread opens one and sets new text on it per call
// (a module's per-thread object: see ThreadObjects.h).
struct LineIterator {
  UBreakIterator* it = nullptr;
  LineIterator() {
    UErrorCode status = U_ZERO_ERROR;
    it = ubrk_open(UBRK_LINE, "en_US", nullptr, 0, &status);
    if (U_FAILURE(status) && it) {
      ubrk_close(it);
      it = nullptr;
    }
  }
  ~LineIterator() {
    if (it) ubrk_close(it);
  }
  LineIterator(const LineIterator&) = delete;
  LineIterator& operator=(const LineIterator&) = delete;
};
constinit standin::ThreadObject<LineIterator> gLineIterator;
UBreakIterator* ThreadLineIterator() { return gLineIterator.Get().it; }

}  // namespace

std::vector<CodePoint> DecodeUtf8(std::string_view text) {
  std::vector<CodePoint> out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    const auto b = static_cast<unsigned char>(text[i]);
    size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    char32_t c = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
    bool ok = n != 0 && i + n <= text.size();
    for (size_t k = 1; ok && k < n; ++k) {
      const auto cb = static_cast<unsigned char>(text[i + k]);
      if ((cb & 0xC0) != 0x80) ok = false;
      c = (c << 6) | (cb & 0x3F);
    }
    if (ok && ((n == 2 && c < 0x80) || (n == 3 && c < 0x800) || (n == 4 && (c < 0x10000 || c > 0x10FFFF)) ||
               (c >= 0xD800 && c < 0xE000)))
      ok = false;
    if (!ok) {
      out.push_back({U'\uFFFD', i, 1});
      ++i;
      continue;
    }
    out.push_back({c, i, n});
    i += n;
  }
  return out;
}

std::shared_ptr<Unicode> Unicode::MakeIcu() { return std::make_shared<Unicode>(); }

std::vector<Unicode::LineBreak> Unicode::LineBreaks(std::string_view text) const {
  std::vector<LineBreak> breaks;
  const std::vector<CodePoint> cps = DecodeUtf8(text);
  std::u16string u16;
  std::vector<size_t> byteOfUnit;  // UTF-16 index -> byte offset
  for (const CodePoint& cp : cps) {
    if (cp.value >= 0x10000) {
      const char32_t v = cp.value - 0x10000;
      u16 += static_cast<char16_t>(0xD800 + (v >> 10));
      u16 += static_cast<char16_t>(0xDC00 + (v & 0x3FF));
      byteOfUnit.push_back(cp.offset);
      byteOfUnit.push_back(cp.offset);
    } else {
      u16 += static_cast<char16_t>(cp.value);
      byteOfUnit.push_back(cp.offset);
    }
  }
  byteOfUnit.push_back(text.size());
  UBreakIterator* it = ThreadLineIterator();
  UErrorCode status = U_ZERO_ERROR;
  if (it) ubrk_setText(it, reinterpret_cast<const UChar*>(u16.data()), static_cast<int32_t>(u16.size()), &status);
  if (!it || U_FAILURE(status)) {
    // Without ICU data the text is one unbreakable run.
    breaks.push_back({text.size(), false});
    return breaks;
  }
  for (int32_t pos = ubrk_following(it, 0); pos != UBRK_DONE; pos = ubrk_next(it)) {
    const int32_t rule = ubrk_getRuleStatus(it);
    const bool hard = rule >= UBRK_LINE_HARD && rule < UBRK_LINE_HARD_LIMIT;
    breaks.push_back({byteOfUnit[static_cast<size_t>(pos)], hard});
  }
  // Let go of the text, which dies with this call.
  ubrk_setText(it, nullptr, 0, &status);
  if (breaks.empty() || breaks.back().offset != text.size()) breaks.push_back({text.size(), false});
  // The text's end is never a hard break of its own unless it ends with a line feed.
  return breaks;
}

}  // namespace kit
