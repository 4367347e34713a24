// The VST 3 layer's own pieces that the host side shares: id byte order, the
// memory stream, the attribute list and the UTF-8/UTF-16 conversion.
// Thread: ui (the test's main thread).
#include <cstring>

#include "platform/vst3/AttributeList.h"
#include "platform/vst3/MemoryStream.h"
#include "tests/vst3/Vst3TestSupport.h"

namespace {

using namespace vst3test;

TEST(Vst3Layer, InterfaceIdsAreStoredMostSignificantByteFirst) {
  const unsigned char unknown[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46};
  const unsigned char component[16] = {0xE8, 0x31, 0xFF, 0x31, 0xF2, 0xD5, 0x43, 0x01,
                                       0x92, 0x8E, 0xBB, 0xEE, 0x25, 0x69, 0x78, 0x02};
  EXPECT_EQ(std::memcmp(FUnknown::iid.data, unknown, 16), 0);
  EXPECT_EQ(std::memcmp(IComponent::iid.data, component, 16), 0);
  char text[33];
  // The text form runs in the same order as the stored bytes, so E8 31 FF 31 begins it as
  // "E831FF31". Sixteen bytes make 32 digits, and the 33rd place holds the terminator.
  IComponent::iid.toString(text);
  EXPECT_STREQ(text, "E831FF31F2D54301928EBBEE25697802");
}

TEST(Vst3Layer, MemoryStreamReadsWritesAndSeeks) {
  auto* s = new MemoryStream();
  int32 n = 0;
  char data[] = "abcdef";
  ASSERT_EQ(s->write(data, 6, &n), kResultOk);
  EXPECT_EQ(n, 6);
  int64 pos = -1;
  // Each row starts where the row before it ended: 0, then 0 + 2 = 2, then 6 - 1 = 5. The last two
  // rows are refused, one for a target before the start and one for an unknown mode, and must
  // leave the position at 5. The rows therefore cannot be reordered.
  const struct {
    int64 offset;
    int32 mode;
    tresult result;
    int64 pos;
  } seeks[] = {{0, IBStream::kIBSeekSet, kResultOk, 0}, {2, IBStream::kIBSeekCur, kResultOk, 2},
               {-1, IBStream::kIBSeekEnd, kResultOk, 5}, {-10, IBStream::kIBSeekSet, kResultFalse, 5},
               {0, 7, kInvalidArgument, 5}};
  for (const auto& c : seeks) {
    EXPECT_EQ(s->seek(c.offset, c.mode, nullptr), c.result);
    ASSERT_EQ(s->tell(&pos), kResultOk);
    EXPECT_EQ(pos, c.pos);
  }
  // One byte is left at position 5 of 6, so a read of 8 delivers only 'f' and still succeeds. The
  // next read succeeds with 0 bytes: the end of the stream shows in the count, not in the result.
  char out[8] = {};
  ASSERT_EQ(s->read(out, 8, &n), kResultOk);
  EXPECT_EQ(n, 1);
  EXPECT_EQ(out[0], 'f');
  ASSERT_EQ(s->read(out, 8, &n), kResultOk);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(s->read(out, -1, &n), kInvalidArgument);
  s->release();
}

TEST(Vst3Layer, AttributeListStringsHonourTheBufferSizeInBytes) {
  auto* list = new HostAttributeList();
  ASSERT_EQ(list->setString("k", u"Kick drum"), kResultTrue);
  // Five char16 are 10 bytes, room for four characters and the terminator. Taken as a count of
  // characters, that 10 would let the whole text run past the array.
  char16 small[5];
  ASSERT_EQ(list->getString("k", small, sizeof small), kResultTrue);
  EXPECT_EQ(std::u16string(small), u"Kick");
  char16 big[64];
  ASSERT_EQ(list->getString("k", big, sizeof big), kResultTrue);
  EXPECT_EQ(std::u16string(big), u"Kick drum");
  EXPECT_EQ(list->getString("missing", big, sizeof big), kResultFalse);
  int64 v = 0;
  EXPECT_EQ(list->getInt("k", v), kResultFalse);  // a string is not an integer
  list->release();
}

TEST(Vst3Layer, Utf8AndUtf16Conversion) {
  // The last two cases are malformed: a stray byte becomes one U+FFFD and the "b" after it
  // survives, and a sequence cut short becomes a single U+FFFD. The split literal keeps the "b"
  // out of the hex escape.
  const struct {
    const char* utf8;
    std::u16string utf16;
  } cases[] = {{"Gain", u"Gain"}, {"H\xC3\xB6he", u"Höhe"}, {"\xE2\x86\x92", u"→"},
               {"\xF0\x9F\x8E\xB5", u"\U0001F3B5"}, {"a\xFF" "b", u"a\uFFFDb"}, {"\xE2\x86", u"\uFFFD"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.utf8);
    EXPECT_EQ(Utf8ToUtf16(c.utf8), c.utf16);
  }
  EXPECT_EQ(Utf16ToUtf8(u"H\u00f6he \U0001F3B5"), "H\xC3\xB6he \xF0\x9F\x8E\xB5");
  char16 field[4];
  CopyUtf8ToUtf16(field, 4, "ab\xF0\x9F\x8E\xB5");  // the pair does not fit: not split
  EXPECT_EQ(std::u16string(field), u"ab");
}

}  // namespace
