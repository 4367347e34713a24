// Tests of the host state holder: record reading edge cases and the queue.
// Thread: ui (the test's main thread only).
#include "core/SaveState.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Feeds hand-built byte records to SaveState and checks the returned position, the Text it leaves
// and the texts it queues. Record writes a four-byte length in the machine's own byte order, then
// the text, then filler bytes of 0xAB. The length is passed apart from the text so that the two
// can disagree. A record that reads well sets Text and, unless empty, joins a queue that
// TakeQueued empties from the front.
std::vector<uint8_t> Record(int32_t length, const std::string& bytes, size_t trailing = 0) {
  std::vector<uint8_t> chunk(4 + bytes.size() + trailing, 0xAB);
  std::memcpy(chunk.data(), &length, 4);
  if (!bytes.empty()) std::memcpy(chunk.data() + 4, bytes.data(), bytes.size());
  return chunk;
}

struct UnserializeCase {
  const char* name;
  std::vector<uint8_t> chunk;
  int start;
  // Expected both as the return value and in the position argument; -1 marks a refused record.
  int expectedPosition;
  const char* expectedText;
  size_t expectedQueued;
};

TEST(SaveStateUnserialize, ReadsRecordsAndRejectsMalformedOnes) {
  // A good read ends at start + 4 + length: hello gives 0 + 4 + 5 = 9. A NUL shortens the text but
  // not the step, so that case also ends at 9. INT32_MAX checks that adding the length to a
  // position does not wrap round and pass the bounds test.
  const UnserializeCase cases[] = {
      {"plain text", Record(5, "hello", 48), 0, 9, "hello", 1},
      {"text ends at chunk end", Record(3, "abc"), 0, 7, "abc", 1},
      {"zero length", Record(0, "", 48), 0, 4, "", 0},
      {"NUL cuts the text", Record(5, std::string("ab\0cd", 5)), 0, 9, "ab", 1},
      {"length past the end", Record(100, "abc"), 0, -1, "", 0},
      {"negative length", Record(-4, "abcdefgh"), 0, -1, "", 0},
      {"most negative length", Record(INT32_MIN, "abcdefgh"), 0, -1, "", 0},
      {"largest length", Record(INT32_MAX, "abcdefgh"), 0, -1, "", 0},
      {"fewer than four bytes", std::vector<uint8_t>{1, 0, 0}, 0, -1, "", 0},
      {"empty chunk", std::vector<uint8_t>{}, 0, -1, "", 0},
      {"negative start", Record(3, "abc"), -1, -1, "", 0},
      {"start near the end", Record(3, "abc"), 5, -1, "", 0},
      {"start at offset",
       [] {
         auto c = Record(2, "xy");
         // Two bytes come before the record, so reading from 2 ends at 2 + 4 + 2 = 8.
         c.insert(c.begin(), {9, 9});
         return c;
       }(),
       2, 8, "xy", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    VELMOR::SaveState state;
    // Starts non-empty so that the cases expecting an empty text prove that Text was cleared,
    // refused records included.
    state.Text = "previous";
    int position = c.start;
    const int result = state.Unserialize(c.chunk.data(), static_cast<int64_t>(c.chunk.size()), position);
    EXPECT_EQ(result, c.expectedPosition);
    EXPECT_EQ(position, c.expectedPosition);
    EXPECT_EQ(state.Text, c.expectedText);
    EXPECT_EQ(state.QueuedCount(), c.expectedQueued);
  }
}

TEST(SaveStateQueue, TextsAreTakenOneAtATimeInOrder) {
  VELMOR::SaveState state;
  const auto first = Record(5, "first");
  const auto second = Record(6, "second");
  int position = 0;
  state.Unserialize(first.data(), static_cast<int64_t>(first.size()), position);
  // Each chunk is a buffer of its own, and the first read moved the position to 9.
  position = 0;
  state.Unserialize(second.data(), static_cast<int64_t>(second.size()), position);
  ASSERT_EQ(state.QueuedCount(), 2u);
  EXPECT_EQ(state.QueuedTexts().front(), "first");

  // Reading had already set Text, so it is emptied to show that TakeQueued fills it.
  state.Text.clear();
  ASSERT_TRUE(state.TakeQueued());
  EXPECT_EQ(state.Text, "first");
  ASSERT_TRUE(state.TakeQueued());
  EXPECT_EQ(state.Text, "second");
  EXPECT_FALSE(state.TakeQueued());
  // Taking from an empty queue leaves Text as it was.
  EXPECT_EQ(state.Text, "second");
}

TEST(SaveStateCallbacks, DefaultTryLoadRunsLoadFunc) {
  VELMOR::SaveState state;
  int loads = 0;
  state.LoadFunc = [&] { ++loads; };
  EXPECT_TRUE(state.TryLoadFunc());
  EXPECT_EQ(loads, 1);
  state.SaveFunc();  // the default does nothing and must be callable
}

}  // namespace
