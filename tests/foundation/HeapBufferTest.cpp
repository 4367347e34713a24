// Growth, shrink and failure rules of HeapBuffer, the cut rules of HeapString,
// PtrList indexing and Utf8ToWide.
#include "foundation/HeapBuffer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// Pins how much memory HeapBuffer reserves, when it gives memory back and what stays intact when
// an allocation fails. The expected sizes follow from the requested size plus a growth step,
// rounded to pages when the step is large. HeapString and PtrList get their memory through the
// same allocator hook, so the failure tests cover them too. The remaining tests fix how limits,
// positions and bad input are treated.
struct GrowthCase {
  int granularity;
  int size;
  int allocated;
};

TEST(HeapBufferGrowth, AllocationFollowsTheGrowthPolicy) {
  // The step is the larger of half the size and the granularity: 10 + 128 = 138 and 1000 + 500 =
  // 1500. With granularity 4096 the total is cut to whole pages less 96 bytes: 10000 + 96 + 5000 =
  // 15096 holds three pages, and 12288 - 96 = 12192.
  const GrowthCase cases[] = {
      {128, 10, 138},   {128, 1000, 1500},  {4096, 8, 4000},        {4096, 4000, 8096},
      {4096, 10000, 12192}, {4096, 20000000, 24096672 - 96 + 96}, {128, 1, 129},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "granularity " << c.granularity << " size " << c.size);
    HeapBuffer b(c.granularity);
    ASSERT_NE(b.Resize(c.size), nullptr);
    EXPECT_EQ(b.Size(), c.size);
    if (c.size == 20000000) {
      // Step clamped to 4 MiB; page aligned including 96 bytes of bookkeeping.
      EXPECT_EQ((b.AllocatedSize() + 96) % 4096, 0);
      EXPECT_EQ(b.AllocatedSize(), (20000000 + 96 + 4194304) / 4096 * 4096 - 96);
    } else {
      EXPECT_EQ(b.AllocatedSize(), c.allocated);
    }
  }
}

TEST(HeapBufferGrowth, NegativeSizeActsAsZeroAndZeroFreesOnlyWhenAsked) {
  HeapBuffer a(128);
  a.Resize(50);
  EXPECT_EQ(a.Resize(-5, false), nullptr);
  EXPECT_EQ(a.Size(), 0);
  // 50 bytes plus a step of 128, since half the size is smaller than the granularity.
  EXPECT_EQ(a.AllocatedSize(), 178);  // kept
  EXPECT_EQ(a.Get(), nullptr);        // null although memory is allocated

  HeapBuffer b(128);
  b.Resize(50);
  EXPECT_EQ(b.Resize(0, true), nullptr);
  EXPECT_EQ(b.AllocatedSize(), 0);
}

TEST(HeapBufferGrowth, ShrinkThresholdKeepsPagesOfSmallLists) {
  HeapBuffer b(4096);
  b.Resize(10000);
  const int allocated = b.AllocatedSize();
  b.Resize(10, true);  // threshold is 1 below 16 KiB: memory stays
  EXPECT_EQ(b.AllocatedSize(), allocated);
  EXPECT_EQ(b.Size(), 10);

  HeapBuffer t(128);
  t.Resize(1000);  // allocated 1500, threshold max(min(750, 988), 1) = 750
  // 800 is not below the threshold of 750, so the block stays.
  t.Resize(800, true);
  EXPECT_EQ(t.AllocatedSize(), 1500);
  // 700 is below 750, so the block is sized anew with a step of half the size, 350.
  t.Resize(700, true);
  EXPECT_EQ(t.AllocatedSize(), 700 + 350);
  t.Resize(100, false);  // no shrink unless asked
  EXPECT_EQ(t.AllocatedSize(), 1050);
}

TEST(HeapBufferGrowth, ResizeKeepsContentAndSameSizeDoesNothing) {
  HeapBuffer b(128);
  auto* p = static_cast<char*>(b.Resize(5));
  std::memcpy(p, "abcde", 5);
  // Growing may move the block, so the bytes are read through the new pointer and p must not be
  // used after this.
  auto* q = static_cast<char*>(b.Resize(5000));
  EXPECT_EQ(std::string(q, 5), "abcde");
  const int allocated = b.AllocatedSize();
  // Even with the shrink flag set, asking for the current size leaves the allocation alone.
  b.Resize(5000, true);
  EXPECT_EQ(b.AllocatedSize(), allocated);
}

TEST(HeapBufferCopy, CopyKeepsAllocationAndBytes) {
  HeapBuffer a(4096);
  std::memcpy(a.Resize(3), "xyz", 3);
  // The copy takes over the granularity and the reserved size, not just the three used bytes.
  HeapBuffer b(a);
  EXPECT_EQ(b.Granularity(), 4096);
  EXPECT_EQ(b.AllocatedSize(), a.AllocatedSize());
  EXPECT_EQ(std::string(static_cast<char*>(b.Get()), 3), "xyz");

  HeapBuffer c(128);
  c.Resize(900);
  // The target held 900 bytes before, so its size has to drop to that of the source.
  c.CopyFrom(a);
  EXPECT_EQ(c.Size(), 3);
  EXPECT_EQ(std::string(static_cast<char*>(c.Get()), 3), "xyz");

  HeapBuffer empty(128);
  HeapBuffer d(empty);
  EXPECT_EQ(d.Get(), nullptr);
  EXPECT_EQ(d.AllocatedSize(), 0);
}

// Allocation failure: the buffer is left as it was.
void* FailRealloc(void*, size_t) { return nullptr; }
void* FailMalloc(size_t) { return nullptr; }

class HeapBufferFailure : public ::testing::Test {
 protected:
  // The allocator hook is static and shared by all buffers. Passing nulls here puts the normal
  // functions back even after a failed assertion; otherwise later tests could not allocate.
  void TearDown() override { HeapBuffer::SetAllocatorForTesting(nullptr, nullptr); }
};

TEST_F(HeapBufferFailure, FailedGrowthLeavesTheBufferUnchanged) {
  HeapBuffer b(128);
  std::memcpy(b.Resize(4), "abcd", 4);
  void* old = b.Get();
  HeapBuffer::SetAllocatorForTesting(FailRealloc, FailMalloc);
  // A failed growth returns the old pointer, not null, so a caller has to compare Size() to notice
  // it. Only a buffer without memory, as below, answers null.
  EXPECT_EQ(b.Resize(10000), old);
  EXPECT_EQ(b.Size(), 4);
  EXPECT_EQ(std::string(static_cast<char*>(b.Get()), 4), "abcd");

  HeapBuffer fresh(128);
  EXPECT_EQ(fresh.Resize(10), nullptr);
  EXPECT_EQ(fresh.Size(), 0);
}

TEST_F(HeapBufferFailure, StringsAndListsStayUnchanged) {
  HeapString s("abc");
  PtrList<int> list;
  int x = 1;
  // The text is set before the hook is swapped, so it has a block; the longer texts below need a
  // larger one and fail to get it.
  HeapBuffer::SetAllocatorForTesting(FailRealloc, FailMalloc);
  s.Set(std::string(500, 'z').c_str());
  EXPECT_STREQ(s.Get(), "abc");
  s.Splice(3, "defghijklmnopqrstuvwxyz0123456789abcdefghijklmnopqrstuvwxyz0123456789abcdefghijklmnopqrstuvwxyz0123456789abcdefghijklmnopqrstuvwxyz0123456789", 140, 0);
  EXPECT_STREQ(s.Get(), "abc");
  // Add reports the failure with null, while Insert returns its argument although nothing was
  // stored. After Insert only the list size tells the difference.
  EXPECT_EQ(list.Add(&x), nullptr);
  EXPECT_EQ(list.Insert(0, &x), &x);  // still returns its pointer
  EXPECT_EQ(list.GetSize(), 0);
}

TEST(HeapStringCut, SetReadsAtMostMaxLength) {
  // The used size counts the terminator, so "abc" uses 4. A maximum of 0 means no limit, and a
  // null text is stored as the empty text.
  struct Case {
    const char* text;
    int maxLength;
    const char* expected;
    int used;
  } cases[] = {
      {"abcdef", 3, "abc", 4}, {"ab", 10, "ab", 3}, {"", 0, "", 1}, {nullptr, 0, "", 1}, {"abc", 0, "abc", 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    HeapString s;
    s.Set(c.text, c.maxLength);
    EXPECT_STREQ(s.Get(), c.expected);
    EXPECT_EQ(s.UsedSize(), c.used);
  }
}

TEST(HeapStringCut, NeverSetReadsAsEmpty) {
  HeapString s;
  EXPECT_STREQ(s.Get(), "");
  // A string that was never set uses 0 bytes, whereas one set to the empty text uses 1 for its
  // terminator.
  EXPECT_EQ(s.UsedSize(), 0);
}

TEST(HeapStringCut, SetFromOwnTextSurvivesAMove) {
  HeapString s("0123456789");
  // The source overlaps the destination, so the bytes must survive being moved over themselves;
  // seven characters and the terminator make 8.
  s.Set(s.Get() + 3);
  EXPECT_STREQ(s.Get(), "3456789");
  EXPECT_EQ(s.UsedSize(), 8);

  // Growing from a pointer into the own block: Splice copies it aside.
  HeapString t("abcdefgh");
  t.Append(t.Get());
  EXPECT_STREQ(t.Get(), "abcdefghabcdefgh");
  // Six more doublings of 16 characters give 16 * 64 = 1024.
  for (int i = 0; i < 6; ++i) t.Append(t.Get());
  EXPECT_EQ(t.GetLength(), 16 * 64);
}

TEST(HeapStringCut, FormattingCutsAtMaxLength) {
  HeapString s("x");
  // The limit applies to the appended part alone: one old character, four new ones and the
  // terminator make 6.
  s.AppendFormatted(4, "%d", 123456);
  EXPECT_STREQ(s.Get(), "x1234");
  EXPECT_EQ(s.UsedSize(), 6);

  HeapString t;
  t.SetFormatted(8, "%s", "abc");
  EXPECT_STREQ(t.Get(), "abc");
  EXPECT_EQ(t.UsedSize(), 4);

  HeapString key("knob.svg");
  key.AppendFormatted(16, "-%.1fx", 1.5);
  EXPECT_STREQ(key.Get(), "knob.svg-1.5x");

  HeapString exact;
  // A limit equal to the text length cuts nothing, so the terminator is not counted in it.
  exact.SetFormatted(3, "%s", "abc");
  EXPECT_STREQ(exact.Get(), "abc");
  HeapString none;
  // Here 0 really allows no characters, unlike in Set, where it means no limit.
  none.SetFormatted(0, "%s", "abc");
  EXPECT_STREQ(none.Get(), "");

  // Formatting from the string's own text, while its block grows.
  HeapString self("name");
  // The arguments point into the block that is being written, so the result must be formed before
  // the old text is overwritten or freed.
  self.SetFormatted(4000, "%s (copy) %s", self.Get(), self.Get());
  EXPECT_STREQ(self.Get(), "name (copy) name");
  self.AppendFormatted(4000, "+%s", self.Get());
  EXPECT_STREQ(self.Get(), "name (copy) name+name (copy) name");
}

TEST(HeapStringCut, SpliceInsertsAndRejectsBadRanges) {
  HeapString s("held");
  // The last argument is the number of bytes kept after the inserted ones: "he", then "XY", then
  // the last two bytes "ld".
  s.Splice(2, "XY", 2, 2);
  EXPECT_STREQ(s.Get(), "heXYld");
  s.Insert("<", -5);
  EXPECT_STREQ(s.Get(), "<heXYld");
  // Nothing stands before the position, nothing is inserted and no tail is kept, so the text
  // becomes empty.
  s.Splice(0, "", 0, 0);
  EXPECT_STREQ(s.Get(), "");
  HeapString t("ab");
  t.Splice(1, "", 0, 1);  // nothing
  EXPECT_STREQ(t.Get(), "ab");
  t.Splice(-1, "z", 1, 0);
  t.Splice(1, "z", -1, 0);
  t.Splice(1, "z", 1, 50);  // kept bytes beyond the text: refused
  EXPECT_STREQ(t.Get(), "ab");
}

TEST(PtrListIndex, InsertClampsAndGetChecksBounds) {
  PtrList<int> list;
  int a = 1, b = 2, c = 3, d = 4;
  EXPECT_EQ(list.Get(0), nullptr);
  list.Add(&a);
  list.Add(&b);
  // Positions are clamped to the list: -3 becomes the front and 99 the end, giving c, a, b, d.
  EXPECT_EQ(list.Insert(-3, &c), &c);
  EXPECT_EQ(list.Get(0), &c);
  EXPECT_EQ(list.Insert(99, &d), &d);
  EXPECT_EQ(list.Get(3), &d);
  EXPECT_EQ(list.GetSize(), 4);
  EXPECT_EQ(list.Get(-1), nullptr);
  EXPECT_EQ(list.Get(list.GetSize()), nullptr);
  list.Remove(0);
  EXPECT_EQ(list.Get(0), &a);
  // Removing the first item moves the others down by one, so d goes from 3 to 2.
  EXPECT_EQ(list.Find(&d), 2);
}

// Counts living objects and notes the order of destruction in static members, so a test must clear
// the order before it reads it.
struct Counted {
  static inline int alive = 0;
  static inline std::string order;
  explicit Counted(char n) : name(n) { ++alive; }
  virtual ~Counted() {
    --alive;
    order.push_back(name);
  }
  char name;
};

TEST(PtrListIndex, EmptyingDeletesLastToFirstAndKeepsMemory) {
  PtrList<Counted> list;
  list.Add(new Counted('a'));
  list.Add(new Counted('b'));
  list.Add(new Counted('c'));
  Counted::order.clear();
  list.DeleteAllControls(true);
  EXPECT_EQ(Counted::alive, 0);
  EXPECT_EQ(Counted::order, "cba");
  EXPECT_EQ(list.GetSize(), 0);

  PtrList<HeapString> strings;
  strings.Add(new HeapString("one"));
  strings.Add(new HeapString("two"));
  strings.DeleteAllStrings();
  EXPECT_EQ(strings.GetSize(), 0);

  Counted kept('k');
  // This object lives on the stack, so the list must drop the pointer without deleting it; the
  // count of 1 shows it is still alive.
  list.Add(&kept);
  list.DeleteAllControls(false);
  EXPECT_EQ(Counted::alive, 1);
}

TEST(Utf8ToWideText, ConvertsOrGivesTheEmptyWideText) {
  HeapBuffer e = Utf8ToWide("\xC3\xA9");
  // Two 16-bit units, the character and the terminator, make 4 bytes.
  ASSERT_EQ(e.Size(), 4);
  EXPECT_EQ(e.Granularity(), 4096);
  auto* w = static_cast<const char16_t*>(e.Get());
  EXPECT_EQ(w[0], u'\u00E9');
  EXPECT_EQ(w[1], 0);

  // An overlong NUL, a stray byte after a valid letter, and null. One bad byte discards the whole
  // text, so the leading a is lost too and just the 2-byte terminator remains.
  const char* bad[] = {"\xC0\x80", "a\xFF", nullptr};
  for (const char* text : bad) {
    HeapBuffer b = Utf8ToWide(text);
    ASSERT_EQ(b.Size(), 2);
    EXPECT_EQ(static_cast<const char16_t*>(b.Get())[0], 0);
  }
  HeapBuffer empty = Utf8ToWide("");
  ASSERT_EQ(empty.Size(), 2);
}

}  // namespace
