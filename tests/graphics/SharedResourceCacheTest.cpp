// Tests of the shared resource caches: keys, lookup by name and exact scale,
// insertion order, retain/release with the last user emptying the cache.
#include <gtest/gtest.h>

#include <string>

#include "graphics/SharedResourceCache.h"

namespace ikit::igfx {
namespace {

// Counts live objects so tests can see deletions.
struct Counted {
  static inline int live = 0;
  // Only this constructor counts up, while destruction counts down for copies too, so copying a
  // Counted would skew the count. The count is shared by the tests here, so each of them has to
  // leave its cache empty.
  explicit Counted(int v) : value(v) { ++live; }
  ~Counted() { --live; }
  int value;
};

// The scale is written with one decimal, so 2.0 and 2.04 produce the same key text.
TEST(SharedResourceCache, KeyTextAndHash) {
  struct Case {
    const char* name;
    double scale;
    const char* key;
  } cases[] = {
      {"knob.png", 2.0, "knob.png-2.0x"},    {"knob.png", 2.04, "knob.png-2.0x"},
      {"Roboto-Regular", 1.0, "Roboto-Regular-1.0x"}, {"Comfortaa", 1.0, "Comfortaa-1.0x"},
      {"", 1.5, "-1.5x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(CacheKeyText(c.name, c.scale), c.key);
  }
  // Empty input returns the FNV-1a offset basis unchanged.
  EXPECT_EQ(Fnv1a64(""), 14695981039346656037ull);
  EXPECT_EQ(Fnv1a64("a"), 0xaf63dc4c8601ec8cull);
  EXPECT_EQ(Fnv1a64("foobar"), 0x85944171f73967e8ull);
}

// Names are compared by case, and 2.04 is not found although its key text equals that of 2.0, so a
// matching key alone is not enough.
TEST(SharedResourceCache, FindsByNameAndExactScale) {
  SharedResourceCache<Counted> cache;
  cache.Add(std::make_unique<Counted>(1), "knob.png", 2.0);
  cache.Add(std::make_unique<Counted>(2), "Knob.png", 2.0);
  cache.Add(std::make_unique<Counted>(3), "knob.png", 1.0);
  struct Case {
    const char* name;
    double scale;
    int expected;  // 0: not found
  } cases[] = {{"knob.png", 2.0, 1}, {"Knob.png", 2.0, 2}, {"knob.png", 1.0, 3},
               {"knob.png", 2.04, 0}, {"KNOB.PNG", 2.0, 0}, {"knob", 2.0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.scale));
    Counted* found = cache.Find(c.name, c.scale);
    EXPECT_EQ(found ? found->value : 0, c.expected);
  }
  // The first of two equal keys wins.
  cache.Add(std::make_unique<Counted>(4), "knob.png", 2.0);
  // The fourth entry is stored, not rejected or swapped in; the search simply meets the older one
  // first.
  EXPECT_EQ(cache.Find("knob.png", 2.0)->value, 1);
  EXPECT_EQ(cache.At(3)->name.Get(), std::string("knob.png"));
  EXPECT_EQ(cache.At(3)->keyHash, Fnv1a64("knob.png-2.0x"));
  cache.Clear();
  EXPECT_EQ(cache.Size(), 0);
  EXPECT_EQ(Counted::live, 0);
}

TEST(SharedResourceCache, RemoveDeletesTheOwningEntry) {
  SharedResourceCache<Counted> cache;
  Counted* a = cache.Add(std::make_unique<Counted>(1), "a", 1.0);
  cache.Add(std::make_unique<Counted>(2), "b", 1.0);
  EXPECT_TRUE(cache.Remove(a));
  // The object is already deleted, so the pointer serves only as an address to compare and Remove
  // must not read through it.
  EXPECT_FALSE(cache.Remove(a));
  EXPECT_EQ(cache.Size(), 1);
  EXPECT_EQ(Counted::live, 1);
  cache.Clear();
}

TEST(SharedResourceCache, LastReleaseEmptiesTheCache) {
  SharedResourceCache<Counted> cache;
  cache.Retain();
  cache.Retain();
  cache.Add(std::make_unique<Counted>(1), "a", 1.0);
  // One user remains, so the entry has to stay.
  cache.Release();
  EXPECT_EQ(cache.Users(), 1);
  EXPECT_EQ(cache.Size(), 1);
  cache.Release();
  EXPECT_EQ(cache.Users(), 0);
  EXPECT_EQ(cache.Size(), 0);
  EXPECT_EQ(Counted::live, 0);
  cache.Release();  // an extra release does not go negative
  EXPECT_EQ(cache.Users(), 0);
}

TEST(SharedResourceCache, LockIsReentrant) {
  SharedResourceCache<Counted> cache;
  auto outer = cache.Lock();
  // The same thread takes the lock again while still holding it; a lock that is not recursive
  // could block here for good.
  auto inner = cache.Lock();
  cache.Add(std::make_unique<Counted>(1), "a", 1.0);
  EXPECT_NE(cache.Find("a", 1.0), nullptr);
  cache.Clear();
}

}  // namespace
}  // namespace ikit::igfx
