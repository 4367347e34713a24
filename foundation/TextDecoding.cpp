// Byte-order marks, UTF-16 and UTF-8 decoding, stream-safe NFC through ICU.
// Thread: any.
#include "foundation/TextDecoding.h"

#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/ustring.h>

#include <cstdint>
#include <vector>

#include "platform/common/Utf.h"

namespace VELMOR {
namespace {

constexpr UChar32 kReplacement = 0xFFFD;
constexpr UChar32 kGraphemeJoiner = 0x034F;
// The limit of Unicode's stream-safe text format. It bounds how many combining marks a normaliser
// has to reorder at once.
constexpr int kMaxNonStarters = 30;

// One code point per well-formed sequence, U+FFFD per maximal subpart.
void DecodeUtf8(std::string_view bytes, std::vector<UChar32>& out) {
  for (size_t i = 0; i < bytes.size();) {
    size_t length = 1;
    const int32_t cp = utf::DecodeUtf8At(bytes, i, length);
    out.push_back(cp < 0 ? kReplacement : cp);
    i += length;  // resumes at the first byte that did not fit
  }
}

// Leading and trailing non-starters of the code point's full compatibility
// decomposition, and whether it consists of non-starters only.
struct NonStarters {
  int leading;
  int trailing;
  bool all;
};

// Works on the decomposition because a precomposed letter can end in marks: U+00E9 becomes "e" and
// U+0301, giving leading 0, trailing 1 and all false.
NonStarters Count(const UNormalizer2* nfkd, UChar32 c) {
  // Room for the longest compatibility decomposition, the 18 units of U+FDFA.
  UChar buffer[32];
  UErrorCode status = U_ZERO_ERROR;
  const int32_t length = unorm2_getDecomposition(nfkd, c, buffer, 32, &status);
  // A negative length means that the code point has no decomposition and stands for itself. Its
  // own combining class then decides: U+0301 gives 1, 1 and true.
  if (U_FAILURE(status) || length < 0) {
    const bool non = u_getCombiningClass(c) != 0;
    return {non ? 1 : 0, non ? 1 : 0, non};
  }
  std::vector<UChar32> points;
  for (int32_t i = 0; i < length;) {
    UChar32 p;
    // Joins a surrogate pair into one code point and advances i itself, which is why the loop
    // header has no step.
    U16_NEXT(buffer, i, length, p);
    points.push_back(p);
  }
  int leading = 0;
  while (leading < static_cast<int>(points.size()) && u_getCombiningClass(points[static_cast<size_t>(leading)]) != 0)
    ++leading;
  int trailing = 0;
  while (trailing < static_cast<int>(points.size()) &&
         u_getCombiningClass(points[points.size() - 1 - static_cast<size_t>(trailing)]) != 0)
    ++trailing;
  return {leading, trailing, leading == static_cast<int>(points.size())};
}

void AppendUtf8(std::string& out, UChar32 cp) { utf::AppendUtf8(out, static_cast<char32_t>(cp)); }

std::string Utf16ToUtf8(const std::u16string& units) { return utf::Utf16ToUtf8(units); }

}  // namespace

std::string ComposeUtf8(std::string_view bytes) {
  bool ascii = true;
  for (char c : bytes)
    if (static_cast<unsigned char>(c) >= 0x80) {
      ascii = false;
      break;
    }
  // ASCII is already in NFC, so such text is returned unchanged without calling ICU.
  if (ascii) return std::string(bytes);

  std::string out;
  out.reserve(3 * bytes.size());  // the largest NFC can reach from UTF-8 input

  std::vector<UChar32> points;
  points.reserve(bytes.size());
  DecodeUtf8(bytes, points);

  UErrorCode status = U_ZERO_ERROR;
  // ICU calls return at once when the status already holds a failure, so one test after both is
  // enough. The instances belong to ICU and must not be closed.
  const UNormalizer2* nfkd = unorm2_getNFKDInstance(&status);
  const UNormalizer2* nfc = unorm2_getNFCInstance(&status);
  if (U_FAILURE(status)) {
    // Without the normalisers the decoded points are still written, uncomposed, with malformed
    // bytes already replaced by U+FFFD.
    for (UChar32 p : points) AppendUtf8(out, p);
    out.shrink_to_fit();
    return out;
  }

  // Stream-safe text: a grapheme joiner before the 31st non-starter in a run.
  std::u16string safe;
  safe.reserve(points.size() + points.size() / 16 + 2);
  int run = 0;
  for (UChar32 p : points) {
    // No code point below U+00A0 is a combining mark or has a decomposition, so the lookup is
    // skipped for them.
    const NonStarters ns = p < 0xA0 ? NonStarters{0, 0, false} : Count(nfkd, p);
    // With 30 marks already in the run, a further U+0301 makes 31. The joiner, itself a starter,
    // goes in before it, and the count begins again at 1.
    if (run + ns.leading > kMaxNonStarters) {
      safe.push_back(static_cast<char16_t>(kGraphemeJoiner));
      run = 0;
    }
    if (p >= 0x10000) {
      safe.push_back(static_cast<char16_t>(U16_LEAD(p)));
      safe.push_back(static_cast<char16_t>(U16_TRAIL(p)));
    } else {
      safe.push_back(static_cast<char16_t>(p));
    }
    // A code point made only of marks extends the run; any other ends it and leaves just its own
    // trailing marks. After U+00E9 the run is 1, and a following U+0301 makes it 2.
    run = ns.all ? run + ns.leading : ns.trailing;
  }

  // NFC lengthens UTF-16 text at most threefold, so the result fits in a single call.
  const int32_t capacity = static_cast<int32_t>(safe.size() * 3 + 16);
  std::u16string composed(static_cast<size_t>(capacity), u'\0');
  status = U_ZERO_ERROR;
  const int32_t length = unorm2_normalize(nfc, reinterpret_cast<const UChar*>(safe.data()),
                                          static_cast<int32_t>(safe.size()),
                                          reinterpret_cast<UChar*>(composed.data()), capacity, &status);
  if (U_FAILURE(status)) {
    // If composing fails, the decoded text is kept, with any joiners already inserted.
    composed = safe;
  } else {
    // The string was created at full capacity; uncut, its unused tail would be written out as NUL
    // characters.
    composed.resize(static_cast<size_t>(length));
  }
  for (size_t i = 0; i < composed.size();) {
    UChar32 p;
    U16_NEXT(composed.data(), i, composed.size(), p);
    AppendUtf8(out, p);
  }
  out.shrink_to_fit();
  return out;
}

std::string DecodeText(std::string_view bytes) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const size_t n = bytes.size();
  if (n >= 3 && byte(0) == 0xEF && byte(1) == 0xBB && byte(2) == 0xBF) {
    // A text that is nothing but the mark is passed on whole and yields U+FEFF, not an empty text.
    return ComposeUtf8(n > 3 ? bytes.substr(3) : bytes);
  }
  const bool little = n >= 2 && byte(0) == 0xFF && byte(1) == 0xFE;
  const bool big = n >= 2 && byte(0) == 0xFE && byte(1) == 0xFF;
  // Without a UTF-16 mark the bytes are taken as UTF-8; nothing is guessed from their content.
  if (!little && !big) return ComposeUtf8(bytes);
  if (big && n <= 2) return {};
  // A lone little-endian mark is decoded as a unit itself and gives U+FEFF, while a lone
  // big-endian one has already returned empty.
  const std::string_view body = n > 2 ? bytes.substr(2) : bytes;
  std::u16string units(body.size() / 2, u'\0');  // an odd last byte is ignored
  for (size_t i = 0; i < units.size(); ++i) {
    const auto a = static_cast<unsigned char>(body[2 * i]);
    const auto b = static_cast<unsigned char>(body[2 * i + 1]);
    // The mark decides which byte is the high one: 41 00 in little-endian and 00 41 in big-endian
    // both give U+0041.
    units[i] = static_cast<char16_t>(little ? (a | (b << 8)) : ((a << 8) | b));
  }
  // Going through UTF-8 gives both encodings the same composition and the same limit on marks.
  return ComposeUtf8(Utf16ToUtf8(units));
}

}  // namespace VELMOR
