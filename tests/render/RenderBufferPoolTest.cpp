// The render's lent buffers and its stop test: a buffer comes back and
// serves the next loan without new memory, a longer loan grows the largest,
// a scope's loan returns by itself; a stop test behind a flag asks its test
// only while the flag is up.
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "render/RenderBufferPool.h"
#include "render/RenderStop.h"

namespace {

using VELMOR::LentBuffer;
using VELMOR::RenderBufferPool;
using VELMOR::RenderStop;

TEST(RenderBufferPool, AReturnedBufferServesTheNextLoanWithoutNewMemory) {
  RenderBufferPool pool;
  std::vector<double> a;
  pool.Lend(a, 1000);  // nothing held yet: the vector itself is sized
  ASSERT_EQ(a.size(), 1000u);
  const double* memory = a.data();
  pool.Return(a);
  EXPECT_TRUE(a.empty());
  EXPECT_EQ(pool.Held(), 1u);
  std::vector<double> b;
  pool.Lend(b, 800);
  EXPECT_EQ(b.data(), memory) << "the held buffer, not a new one";
  EXPECT_EQ(b.size(), 800u);
  EXPECT_EQ(pool.Held(), 0u);
  pool.Return(b);
  pool.Lend(b, 1000);
  EXPECT_EQ(b.data(), memory) << "its room holds a loan of its first size again";
}

TEST(RenderBufferPool, ALongerLoanTakesTheLargestAndAnEmptyReturnIsIgnored) {
  RenderBufferPool pool;
  std::vector<double> small(100), large(500), none;
  pool.Return(small);
  pool.Return(large);
  pool.Return(none);
  EXPECT_EQ(pool.Held(), 2u);
  EXPECT_EQ(pool.HeldSamples(), 600u);
  std::vector<double> loan;
  pool.Lend(loan, 2000);
  EXPECT_EQ(loan.size(), 2000u);
  EXPECT_EQ(pool.Held(), 1u) << "one buffer grew; the other stays";
  // A buffer that already has the room keeps its own memory.
  std::vector<double> roomy(3000);
  const double* own = roomy.data();
  pool.Lend(roomy, 2500);
  EXPECT_EQ(roomy.data(), own);
  EXPECT_EQ(pool.Held(), 1u);
}

TEST(RenderBufferPool, AScopesLoanReturnsByItselfAndWorksWithoutAPool) {
  RenderBufferPool pool;
  {
    LentBuffer lent(&pool, 64);
    EXPECT_EQ((*lent).size(), 64u);
    EXPECT_EQ(pool.Held(), 0u);
  }
  EXPECT_EQ(pool.Held(), 1u);
  LentBuffer own(nullptr, 32);
  EXPECT_EQ((*own).size(), 32u);
}

TEST(RenderStop, AFlaggedTestIsAskedOnlyWhileItsFlagIsUp) {
  std::atomic<bool> raised{false};
  int asked = 0;
  bool answer = true;
  const RenderStop flagged(&raised, [&] {
    ++asked;
    return answer;
  });
  EXPECT_FALSE(flagged());
  EXPECT_EQ(asked, 0);
  raised = true;
  EXPECT_TRUE(flagged());
  answer = false;
  EXPECT_FALSE(flagged()) << "the test decides while the flag is up";
  EXPECT_EQ(asked, 2);

  int plainAsked = 0;
  const RenderStop plain = [&] { return ++plainAsked == 3; };
  EXPECT_FALSE(plain());
  EXPECT_FALSE(plain());
  EXPECT_TRUE(plain());
  EXPECT_TRUE(static_cast<bool>(plain));
  const RenderStop empty;
  EXPECT_FALSE(empty());
  EXPECT_FALSE(static_cast<bool>(empty));
}

}  // namespace
