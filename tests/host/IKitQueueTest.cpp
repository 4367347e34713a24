// The ring queues between editor and audio thread and the system-exclusive record.
#include <gtest/gtest.h>

#include <vector>

#include "host/IKitQueue.h"

namespace {

TEST(IKitQueueTest, ThirtyThreeSlotsHoldThirtyTwoAndAFullQueueDropsTheNewOne) {
  ikit::IKitQueue<ikit::IMidiMsg> q(33);
  for (int i = 0; i < 32; ++i) EXPECT_TRUE(q.Push(ikit::IMidiMsg(i, 0x90, 60, 100)));
  EXPECT_EQ(q.ElementsAvailable(), 32u);
  EXPECT_FALSE(q.Push(ikit::IMidiMsg(99, 0x90, 61, 100)));  // the 33rd is dropped
  ikit::IMidiMsg m;
  ASSERT_TRUE(q.Pop(m));
  EXPECT_EQ(m.mOffset, 0);
  EXPECT_TRUE(q.Push(ikit::IMidiMsg(100, 0x90, 62, 100)));  // one pop makes room for one
  EXPECT_FALSE(q.Push(ikit::IMidiMsg(101, 0x90, 62, 100)));
  std::vector<int> offsets;
  while (q.Pop(m)) offsets.push_back(m.mOffset);
  ASSERT_EQ(offsets.size(), 32u);
  // Offsets 1 to 31 and then 100 make 32 entries. That 99 and 101 are absent shows a full queue
  // refuses the newcomer and does not overwrite older entries.
  EXPECT_EQ(offsets.front(), 1);
  EXPECT_EQ(offsets.back(), 100);
  EXPECT_EQ(q.ElementsAvailable(), 0u);
}

TEST(IKitQueueTest, AvailableCountsAcrossTheWrap) {
  // Five slots hold four elements. Each round moves two through, so 14 elements pass in all, and
  // the second push of the third round already wraps to the start of the ring.
  ikit::IKitQueue<int> q(5);
  int v;
  for (int round = 0; round < 7; ++round) {
    SCOPED_TRACE(round);
    EXPECT_TRUE(q.Push(round));
    EXPECT_TRUE(q.Push(round + 100));
    EXPECT_EQ(q.ElementsAvailable(), 2u);
    EXPECT_TRUE(q.Pop(v));
    EXPECT_EQ(v, round);
    EXPECT_TRUE(q.Pop(v));
    EXPECT_FALSE(q.Pop(v));
  }
}

TEST(IKitQueueTest, SysExRecordsAreCappedAtFiveHundredTwelveBytes) {
  // Longer than the largest size except for being equal to 2000, so no case asks for bytes beyond
  // the source.
  std::vector<uint8_t> big(2000, 0xAB);
  struct Case {
    int size;
    const uint8_t* data;
    // Sizes above 512 are cut and a negative size becomes 0. With null data the size 10 is kept,
    // but the first byte reads as 0.
    int storedSize;
    uint8_t firstByte;
  } cases[] = {{3, big.data(), 3, 0xAB}, {512, big.data(), 512, 0xAB}, {513, big.data(), 512, 0xAB},
               {2000, big.data(), 512, 0xAB}, {-4, big.data(), 0, 0}, {10, nullptr, 10, 0}};
  for (auto c : cases) {
    SCOPED_TRACE(c.size);
    ikit::SysExData record(ikit::ISysEx(7, c.data, c.size));
    EXPECT_EQ(record.mOffset, 7);
    EXPECT_EQ(record.mSize, c.storedSize);
    EXPECT_EQ(record.mData[0], c.firstByte);
    EXPECT_EQ(record.View().mSize, c.storedSize);
  }
  ikit::IKitQueue<ikit::SysExData> q(5);
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(q.Push(ikit::SysExData(i, 1, big.data())));
  EXPECT_FALSE(q.Push(ikit::SysExData(4, 1, big.data())));
}

}  // namespace
