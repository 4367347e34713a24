// Reading one face of a font file in place, with every offset and length
// checked against the bytes (hostile or truncated files give an invalid face).
// Thread: any (reads only).
#include "graphics/PlatformFont.h"

#include <cstring>
#include <string>

#include "platform/common/Utf.h"

namespace ikit::igfx {
namespace {

// Big-endian reads that fail instead of reading past the end.
bool U16(const uint8_t* b, size_t size, size_t at, uint16_t& out) {
  // Testing `at > size` first keeps the unsigned subtraction from wrapping. With size 10, at 9
  // leaves 1 byte and fails, while at 8 leaves 2 and passes.
  if (at > size || size - at < 2) return false;
  out = static_cast<uint16_t>((b[at] << 8) | b[at + 1]);
  return true;
}

bool U32(const uint8_t* b, size_t size, size_t at, uint32_t& out) {
  if (at > size || size - at < 4) return false;
  // Each byte is widened before its shift; a plain byte would promote to int, and shifting it by
  // 24 could reach the sign bit.
  out = (uint32_t(b[at]) << 24) | (uint32_t(b[at + 1]) << 16) | (uint32_t(b[at + 2]) << 8) | b[at + 3];
  return true;
}

// Minimum bytes a table must have for the fields read from it.
constexpr uint32_t kHeadNeeded = 54;
// The last field read from this table is the line gap at offset 8, two bytes long, hence 10.
constexpr uint32_t kHheaNeeded = 10;
constexpr uint32_t kNameNeeded = 6;

}  // namespace

FontFaceInfo::FontFaceInfo(const void* bytes, size_t size, int faceIndex) {
  const auto* b = static_cast<const uint8_t*>(bytes);
  if (!b || size < 4 || faceIndex < 0) return;
  uint32_t dir = 0;
  if (std::memcmp(b, "ttcf", 4) == 0) {
    uint32_t version = 0, count = 0, offset = 0;
    if (!U32(b, size, 4, version) || (version != 0x00010000u && version != 0x00020000u)) return;
    if (!U32(b, size, 8, count) || static_cast<uint32_t>(faceIndex) >= count) return;
    // The face offsets start at byte 12, four bytes each, so face 2 reads its own at byte 20.
    if (!U32(b, size, 12 + 4 * static_cast<size_t>(faceIndex), offset)) return;
    // Not yet checked against the size; the table count read at `dir + 4` fails if it points
    // outside.
    dir = offset;
  } else {
    const bool single = (b[0] == 0 && b[1] == 1 && b[2] == 0 && b[3] == 0) || std::memcmp(b, "1\0\0\0", 4) == 0 ||
                        std::memcmp(b, "OTTO", 4) == 0 || std::memcmp(b, "typ1", 4) == 0;
    if (!single || faceIndex != 0) return;
  }
  uint16_t tables = 0;
  if (!U16(b, size, size_t(dir) + 4, tables)) return;
  const size_t records = size_t(dir) + 12;
  // Dividing the remaining bytes avoids an overflowing product: 60 bytes with records at 12 leave
  // room for 48 / 16 = 3 tables. Once this holds, the record reads in the loop below cannot fail,
  // so their results are ignored.
  if (records > size || (size - records) / 16 < tables) return;  // the directory must fit
  uint32_t headLen = 0, hheaLen = 0;
  for (uint16_t i = 0; i < tables; ++i) {
    const size_t rec = records + 16 * size_t(i);
    uint32_t offset = 0, length = 0;
    // Table offsets count from the start of the file, also for a face in a collection, so they are
    // added to `b` and not to `dir`.
    U32(b, size, rec + 8, offset);
    U32(b, size, rec + 12, length);
    // A table outside the bytes counts as absent.
    if (offset == 0 || offset > size || size - offset < length) continue;
    // Offset 0 means absent, so the first usable record of a tag wins and later duplicates are
    // ignored.
    if (std::memcmp(b + rec, "head", 4) == 0 && !mHeadOffset) {
      mHeadOffset = offset;
      headLen = length;
    } else if (std::memcmp(b + rec, "name", 4) == 0 && !mNameOffset) {
      mNameOffset = offset;
      mNameLength = length;
    } else if (std::memcmp(b + rec, "hhea", 4) == 0 && !mHheaOffset) {
      mHheaOffset = offset;
      hheaLen = length;
    } else if (std::memcmp(b + rec, "fdsc", 4) == 0 && !mFdscOffset) {
      mFdscOffset = offset;
    }
  }
  // A table too short for its fields is turned back into an absent one.
  if (mHeadOffset && headLen < kHeadNeeded) mHeadOffset = 0;
  if (mHheaOffset && hheaLen < kHheaNeeded) mHheaOffset = 0;
  if (mNameOffset && mNameLength < kNameNeeded) mNameOffset = 0;
  mDirectory = b + dir;
  // Must be set before the names are read, because GetNameString works from these members and
  // returns an empty string without them.
  mBytes = b;
  mSize = size;
  if (!mHeadOffset || !mNameOffset || !mHheaOffset) return;

  U16(b, size, size_t(mHeadOffset) + 18, mUnitsPerEm);
  U16(b, size, size_t(mHeadOffset) + 44, mMacStyle);
  uint16_t v = 0;
  // The metrics are signed 16-bit values: a stored 0xFF38 becomes -200.
  if (U16(b, size, size_t(mHheaOffset) + 4, v)) mAscender = static_cast<int16_t>(v);
  if (U16(b, size, size_t(mHheaOffset) + 6, v)) mDescender = static_cast<int16_t>(v);
  if (U16(b, size, size_t(mHheaOffset) + 8, v)) mLineGap = static_cast<int16_t>(v);
  // Name 1 is the family and name 2 the style; the Microsoft record is preferred, and the
  // Macintosh one is tried when it gives nothing.
  mFamily = GetNameString(1, true);
  if (mFamily.GetLength() == 0) mFamily = GetNameString(1, false);
  mStyle = GetNameString(2, true);
  if (mStyle.GetLength() == 0) mStyle = GetNameString(2, false);
}

HeapString FontFaceInfo::GetNameString(int nameId, bool microsoft) const {
  HeapString result;
  if (!mBytes || !mNameOffset) return result;
  // Only the name table's own bytes are read.
  const uint8_t* t = mBytes + mNameOffset;
  const size_t size = mNameLength;
  uint16_t count = 0, storage = 0;
  if (!U16(t, size, 2, count) || !U16(t, size, 4, storage)) return result;
  for (uint16_t i = 0; i < count; ++i) {
    const size_t rec = 6 + 12 * size_t(i);
    uint16_t platform = 0, encoding = 0, language = 0, id = 0, length = 0, offset = 0;
    if (!U16(t, size, rec, platform) || !U16(t, size, rec + 2, encoding) || !U16(t, size, rec + 4, language) ||
        !U16(t, size, rec + 6, id) || !U16(t, size, rec + 8, length) || !U16(t, size, rec + 10, offset))
      return result;  // the record list runs past the table
    if (id != nameId) continue;
    // Windows, Unicode BMP, US English in the first case; Macintosh, Roman, English in the second.
    const bool match = microsoft ? (platform == 3 && encoding == 1 && language == 1033)
                                 : (platform == 1 && encoding == 0 && language == 0);
    if (!match) continue;
    const size_t start = size_t(storage) + offset;
    // With storage 30 and offset 12 the string starts at 42; a 50-byte table then leaves 8 bytes,
    // so a length of 10 is refused and the search ends empty.
    if (start > size || size - start < length) return result;  // string outside the table
    const uint8_t* s = t + start;
    std::string text;
    if (microsoft) {
      std::u16string units;
      // UTF-16 is stored big-endian. An odd last byte is dropped: length 5 gives two units.
      for (size_t k = 0; k + 1 < length; k += 2) units.push_back(static_cast<char16_t>((s[k] << 8) | s[k + 1]));
      text = utf::Utf16ToUtf8(units);
    } else {
      text.assign(reinterpret_cast<const char*>(s), length);
    }
    result.Set(text.c_str());
    return result;
  }
  return result;
}

}  // namespace ikit::igfx
