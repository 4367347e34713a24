// The sequenced copy: nothing before the first publish, the last value after
// it, and no torn value while one thread publishes and another reads.
#include "foundation/SequencedCopy.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// Larger than one word and not a multiple of it: every field must come from one publish.
struct Record {
  double a = 0.0;
  int64_t b = 0;
  int32_t c = 0;
  bool odd = false;
};

Record Make(int64_t k) { return Record{static_cast<double>(k) * 0.5, k * 3, static_cast<int32_t>(k), (k & 1) != 0}; }

bool Consistent(const Record& r) {
  const int64_t k = r.c;
  return r.a == static_cast<double>(k) * 0.5 && r.b == k * 3 && r.odd == ((k & 1) != 0);
}

TEST(SequencedCopy, NothingBeforeTheFirstPublishThenTheLastValue) {
  VELMOR::SequencedCopy<Record> copy;
  Record out = Make(7);
  EXPECT_FALSE(copy.Published());
  EXPECT_FALSE(copy.Read(out));
  EXPECT_EQ(out.c, 7) << "untouched";
  copy.Publish(Make(1));
  copy.Publish(Make(2));
  ASSERT_TRUE(copy.Read(out));
  EXPECT_TRUE(copy.Published());
  EXPECT_EQ(out.c, 2);
  EXPECT_TRUE(Consistent(out));
}

TEST(SequencedCopy, AReaderNeverSeesATornValue) {
  VELMOR::SequencedCopy<Record> copy;
  constexpr int64_t kPublishes = 200000;
  std::atomic<bool> done{false};
  std::thread writer([&] {
    for (int64_t k = 1; k <= kPublishes; ++k) copy.Publish(Make(k));
    done = true;
  });
  int64_t last = 0, torn = 0, backwards = 0;
  while (!done) {
    Record r;
    if (!copy.Read(r)) continue;
    if (!Consistent(r)) ++torn;
    if (r.c < last) ++backwards;
    last = r.c;
  }
  writer.join();
  Record r;
  ASSERT_TRUE(copy.Read(r));
  EXPECT_EQ(r.c, kPublishes);
  EXPECT_EQ(torn, 0);
  EXPECT_EQ(backwards, 0);
}

}  // namespace
