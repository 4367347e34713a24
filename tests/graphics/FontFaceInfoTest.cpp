// Tests of reading font faces in place: the embedded Roboto and Comfortaa
// files, a synthetic collection, and truncated or corrupt bytes (an invalid
// face, never a read outside the bytes).
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "graphics/PlatformFont.h"

namespace ikit::igfx {
namespace {

// Runs FontFaceInfo over real font files and over bytes that are built or damaged in memory.
// ReadFont supplies the real files; MakeCollection writes a small collection through Put16 and
// Put32, with known names and metrics to compare against. The later tests copy those bytes, cut
// them short or overwrite one field, then parse again. Since the parser keeps a pointer into the
// caller's bytes, each buffer has to outlive the face made from it.
std::vector<uint8_t> ReadFont(const char* file) {
  // Binary mode matters on Windows, where text mode would alter line-end bytes and so shift the
  // table offsets. A file that can't be opened gives an empty vector rather than an error.
  std::ifstream in(std::string(THUMPKIN_IMG_BUILD_DIR) + "/" + file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Font files are big-endian, so the high byte goes first: 1000 (0x03E8) is stored as 03 E8. The
// vector isn't grown here; the caller must already have resized it past at + 1.
void Put16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
  b[at] = static_cast<uint8_t>(v >> 8);
  b[at + 1] = static_cast<uint8_t>(v);
}
// The upper half is written first, which keeps all four bytes in big-endian order.
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  Put16(b, at, static_cast<uint16_t>(v >> 16));
  Put16(b, at + 2, static_cast<uint16_t>(v));
}

struct FaceSpec {
  std::string family, style;
  uint16_t macStyle;
};

// A font collection of faces that carry only "head", "hhea" and "name".
std::vector<uint8_t> MakeCollection(const std::vector<FaceSpec>& faces) {
  // The header takes 12 bytes, followed by one 4-byte directory offset per face. With one face the
  // first directory therefore starts at 16, with two faces at 20.
  std::vector<uint8_t> b(12 + 4 * faces.size(), 0);
  std::memcpy(b.data(), "ttcf", 4);
  Put32(b, 4, 0x00010000u);
  Put32(b, 8, static_cast<uint32_t>(faces.size()));
  for (size_t f = 0; f < faces.size(); ++f) {
    // Positions are kept as indexes, not pointers, because each later resize may move the vector's
    // storage.
    const size_t dir = b.size();
    Put32(b, 12 + 4 * f, static_cast<uint32_t>(dir));
    // The directory has a 12-byte head and three 16-byte records. It is reserved now and its
    // records are filled in last, once the table positions and the length of the name table are
    // known.
    b.resize(dir + 12 + 3 * 16, 0);
    Put32(b, dir, 0x00010000u);
    Put16(b, dir + 4, 3);
    // head
    const size_t head = b.size();
    b.resize(head + 54, 0);
    Put16(b, head + 18, 1000);
    Put16(b, head + 44, faces[f].macStyle);
    // hhea
    const size_t hhea = b.size();
    b.resize(hhea + 36, 0);
    Put16(b, hhea + 4, 800);
    // Stored as two's complement, 0xFF38, which the parser has to read back as a signed value to
    // get -200.
    Put16(b, hhea + 6, static_cast<uint16_t>(-200));
    Put16(b, hhea + 8, 90);
    // name: two Microsoft records (ids 1 and 2), UTF-16BE strings
    std::vector<uint8_t> strings;
    // Appends the text as two-byte units with a zero high byte, which is right for ASCII only. It
    // returns offset and byte length within strings: "Synth" gives (0, 10), and "Regular" after it
    // gives (10, 14).
    auto utf16 = [&](const std::string& s) {
      const size_t at = strings.size();
      for (char c : s) {
        strings.push_back(0);
        strings.push_back(static_cast<uint8_t>(c));
      }
      return std::make_pair(at, s.size() * 2);
    };
    const auto fam = utf16(faces[f].family);
    const auto sty = utf16(faces[f].style);
    const size_t name = b.size();
    b.resize(name + 6 + 24, 0);
    Put16(b, name + 2, 2);
    // String storage begins right after the 6-byte header and two 12-byte records, at byte 30 of
    // the table. The string offsets in the records count from there.
    Put16(b, name + 4, 6 + 24);
    const std::pair<size_t, size_t> recs[2] = {fam, sty};
    for (int r = 0; r < 2; ++r) {
      const size_t rec = name + 6 + 12 * r;
      // Platform 3 with encoding 1 is Windows Unicode, and language 1033 is US English.
      Put16(b, rec, 3);
      Put16(b, rec + 2, 1);
      Put16(b, rec + 4, 1033);
      Put16(b, rec + 6, static_cast<uint16_t>(r + 1));
      Put16(b, rec + 8, static_cast<uint16_t>(recs[r].second));
      Put16(b, rec + 10, static_cast<uint16_t>(recs[r].first));
    }
    b.insert(b.end(), strings.begin(), strings.end());
    // Taken after the strings are appended, so it covers them: 30 + 10 + 14 = 54 bytes for "Synth"
    // and "Regular".
    const size_t nameLength = b.size() - name;
    const std::pair<const char*, std::pair<size_t, size_t>> tables[3] = {
        {"head", {head, 54}}, {"hhea", {hhea, 36}}, {"name", {name, nameLength}}};
    for (int t = 0; t < 3; ++t) {
      const size_t rec = dir + 12 + 16 * t;
      // Copies the four tag letters without the literal's terminator. The checksum in the next
      // four bytes stays zero, and the tests still expect such faces to be valid.
      std::memcpy(&b[rec], tables[t].first, 4);
      // Table offsets count from the start of the whole collection, not from this face's
      // directory.
      Put32(b, rec + 8, static_cast<uint32_t>(tables[t].second.first));
      Put32(b, rec + 12, static_cast<uint32_t>(tables[t].second.second));
    }
  }
  return b;
}

TEST(FontFaceInfo, EmbeddedFontsReadTheirNamesAndMetrics) {
  struct Case {
    const char* file;
    const char* family;
    const char* style;
  } cases[] = {{"Roboto-Regular.ttf", "Roboto", "Regular"}, {"Comfortaa-Regular.ttf", "Comfortaa", "Regular"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const auto bytes = ReadFont(c.file);
    ASSERT_FALSE(bytes.empty());
    FontFaceInfo info(bytes.data(), bytes.size(), 0);
    ASSERT_TRUE(info.IsValid());
    EXPECT_STREQ(info.mFamily.Get(), c.family);
    EXPECT_STREQ(info.mStyle.Get(), c.style);
    // Bits 0 and 1 of this field mean bold and italic; a regular face has neither.
    EXPECT_EQ(info.mMacStyle & 3, 0);
    EXPECT_GT(info.mUnitsPerEm, 0);
    EXPECT_GT(info.mAscender, 0);
    EXPECT_LT(info.mDescender, 0);
    // In a plain font file the table directory is at the very start, and the parser points at it
    // instead of copying it.
    EXPECT_EQ(info.mDirectory, bytes.data());
    // A plain font file holds a single face, so index 1 is refused.
    EXPECT_FALSE(FontFaceInfo(bytes.data(), bytes.size(), 1).IsValid());
  }
}

TEST(FontFaceInfo, CollectionFacesByIndex) {
  const auto ttc = MakeCollection({{"Synth", "Regular", 0}, {"Synth", "Bold", 1}});
  struct Case {
    int index;
    bool valid;
    const char* style;
    uint16_t macStyle;
  } cases[] = {{0, true, "Regular", 0}, {1, true, "Bold", 1}, {2, false, "", 0}, {-1, false, "", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    FontFaceInfo info(ttc.data(), ttc.size(), c.index);
    EXPECT_EQ(info.IsValid(), c.valid);
    EXPECT_STREQ(info.mStyle.Get(), c.style);
    EXPECT_EQ(info.mMacStyle, c.macStyle);
    if (c.valid) {
      EXPECT_STREQ(info.mFamily.Get(), "Synth");
      EXPECT_EQ(info.mUnitsPerEm, 1000);
      EXPECT_EQ(info.mAscender, 800);
      EXPECT_EQ(info.mDescender, -200);
      EXPECT_EQ(info.mLineGap, 90);
    }
  }
  // Unknown collection versions are refused.
  auto badVersion = ttc;
  Put32(badVersion, 4, 0x00030000u);
  EXPECT_FALSE(FontFaceInfo(badVersion.data(), badVersion.size(), 0).IsValid());
}

TEST(FontFaceInfo, TruncatedBytesGiveAnInvalidFaceOrStayInside) {
  const auto roboto = ReadFont("Roboto-Regular.ttf");
  const auto ttc = MakeCollection({{"Synth", "Regular", 0}, {"Synth", "Bold", 1}});
  const std::vector<uint8_t>* sources[] = {&roboto, &ttc};
  for (const auto* source : sources) {
    // The two-face collection is 422 bytes long and its first directory starts at 20. A cut at 12
    // keeps the header without offsets, one at 20 ends just before the directory, and one at 300
    // keeps all of face 0 but not all of face 1.
    for (size_t length : {size_t(0), size_t(3), size_t(4), size_t(11), size_t(12), size_t(20), size_t(100),
                          size_t(300), source->size() / 2, source->size() - 1}) {
      SCOPED_TRACE(length);
      // An exact-size heap copy, so reading past it would be caught by sanitizers.
      std::vector<uint8_t> cut(source->begin(), source->begin() + static_cast<long>(length));
      FontFaceInfo info(cut.data(), cut.size(), 0);
      if (length < 100) {
        EXPECT_FALSE(info.IsValid());
      }
      if (info.IsValid()) {
        // A face that claims to be valid must have the whole 54-byte head table and the first ten
        // bytes of hhea, up to and including the line gap, inside the cut.
        EXPECT_LE(info.mHeadOffset + 54u, length);
        EXPECT_LE(info.mHheaOffset + 10u, length);
      }
    }
  }
}

TEST(FontFaceInfo, CorruptOffsetsAndCountsAreCaught) {
  const auto ttc = MakeCollection({{"Synth", "Regular", 0}});
  const size_t dir = 16;
  // Skips the directory's 12-byte head and two records to reach the third one, for "name", at byte
  // 60. Its offset field is at +8 and its length at +12.
  const size_t nameRec = dir + 12 + 32;
  struct Case {
    const char* what;
    size_t at;
    uint32_t value;
    bool is16;
    // Face 0 survives a huge face count because its own offset is still present and right. A table
    // count of 65535 would need over a million bytes of records, so that face is refused even
    // though its three real records are intact.
    bool valid;
  } cases[] = {
      {"face count huge, offset missing", 8, 0xFFFFFFFFu, false, true},
      {"directory offset past end", 12, 0x7FFFFFF0u, false, false},
      {"table count huge", dir + 4, 0xFFFF, true, false},
      {"name table offset past end", nameRec + 8, 0xFFFFFF00u, false, false},
      {"name table length past end", nameRec + 12, 0x00FFFFFFu, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto bad = ttc;
    if (c.is16)
      Put16(bad, c.at, static_cast<uint16_t>(c.value));
    else
      Put32(bad, c.at, c.value);
    EXPECT_EQ(FontFaceInfo(bad.data(), bad.size(), 0).IsValid(), c.valid);
    // With the huge face count, index 5 passes a check against the count. Its offset slot at 12 +
    // 4 * 5 = 32 is really the zero checksum of the head record, so it leads back to the
    // collection header and must still be refused.
    EXPECT_FALSE(FontFaceInfo(bad.data(), bad.size(), 5).IsValid());
  }
  // Name records and strings that point outside the name table give empty names.
  size_t nameOffset = 0;
  // Joins the four big-endian bytes, high byte first; for this one-face collection the result is
  // 166.
  for (int i = 0; i < 4; ++i) nameOffset = (nameOffset << 8) | ttc[nameRec + 8 + i];
  auto badCount = ttc;
  Put16(badCount, nameOffset + 2, 5000);
  FontFaceInfo a(badCount.data(), badCount.size(), 0);
  EXPECT_TRUE(a.IsValid());
  auto badString = ttc;
  // Overwrites the string offset of the first record, the family. The second record is untouched,
  // so the style must still be read: one bad record doesn't spoil the others.
  Put16(badString, nameOffset + 6 + 10, 0xFFF0);
  FontFaceInfo b(badString.data(), badString.size(), 0);
  EXPECT_STREQ(b.mFamily.Get(), "");
  EXPECT_STREQ(b.mStyle.Get(), "Regular");
  EXPECT_FALSE(FontFaceInfo(nullptr, 100, 0).IsValid());
  EXPECT_FALSE(FontFaceInfo("garbage!garbage!", 16, 0).IsValid());
}

}  // namespace
}  // namespace ikit::igfx
