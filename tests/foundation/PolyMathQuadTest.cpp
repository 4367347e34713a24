// The four-lane forms against the one-value forms, bit for bit, over quads
// of every kind their callers meet (all lanes in one branch, split across
// branches, at the branch edges, signed zeros, values the quad must refuse).
// Run only where the processor has AVX2, the only place the forms run.
#include "foundation/PolyMathQuad.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

#include "foundation/CpuFeatures.h"

using namespace VELMOR;
using Four = std::array<double, 4>;

namespace {

// Holds the four-lane functions to the exact bits of the one-value forms. Data goes from a plain
// array through a small AVX2 wrapper and back into an array, and the comparison then works on
// ordinary doubles. The tanh and sine wrappers also report whether the quad fits one branch, and
// results are compared only when it does. The fixture skips each test on processors without AVX2,
// so the wrappers are not called there.
constexpr double kQuadInf = std::numeric_limits<double>::infinity();
const double kQuadNaN = std::nan("");

// The forms through memory, so that only these AVX2 functions touch quads.
[[gnu::target("avx2")]] bool TanhFour(const Four& in, Four& out) {
  const PolyMath::Quad x = PolyMath::LoadQuad(in.data());
  // On refusal the output array is left untouched, so callers must look at the result before
  // reading it.
  if (!PolyMath::TanhQuadFits(x)) return false;
  PolyMath::StoreQuad(out.data(), PolyMath::TanhQuad(x));
  return true;
}
// The target attribute enables AVX2 for this function alone, so the rest of the file does not
// require it. Floor has no branch to agree on, hence no fit test and no result.
[[gnu::target("avx2")]] void FloorFour(const Four& in, Four& out) {
  PolyMath::StoreQuad(out.data(), PolyMath::FloorQuad(PolyMath::LoadQuad(in.data())));
}
[[gnu::target("avx2")]] bool SineFour(const Four& in, Four& out) {
  const PolyMath::Quad a = PolyMath::LoadQuad(in.data());
  if (!PolyMath::SinQuadFits(a)) return false;
  PolyMath::StoreQuad(out.data(), PolyMath::SinOfCycleQuad(a));
  return true;
}

// Compares bits, so a zero with the wrong sign fails. The one-value function is run here on each
// lane's input.
template <class One>
void ExpectQuadLanesAre(const Four& out, const Four& in, One one) {
  for (int lane = 0; lane < 4; ++lane) {
    SCOPED_TRACE(lane);
    EXPECT_EQ(std::bit_cast<uint64_t>(out[lane]), std::bit_cast<uint64_t>(one(in[lane]))) << "input " << in[lane];
  }
}

class PolyMathQuad : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip in SetUp also keeps the test body from running, which matters because an AVX2
    // instruction on a processor without it would end the whole test program.
    if (!CpuHasAvx2()) GTEST_SKIP() << "no AVX2: the four-lane forms never run here";
  }
};

TEST_F(PolyMathQuad, TanhLanesAreTanhWhereTheBranchesAgree) {
  // The lane that breaks the fit sits at different positions, so a check that looked at only part
  // of the quad would be caught. The third row reaches both ends of the exponential branch, 0.25
  // and just under 20.
  const struct {
    const char* name;
    Four x;
    bool fits;
  } rows[] = {
      {"all near zero", {0.1, -0.2, 0.0, 0.24}, true},
      {"signed zeros and subnormals", {-0.0, 0.0, 1e-300, -4.9e-324}, true},
      {"all exponential", {-3.0, 5.0, 0.25, -19.999999999999996}, true},
      {"one across the edge", {0.1, 0.3, 0.1, 0.1}, false},
      {"the last lane across", {3.0, 3.0, 3.0, 0.1}, false},
      {"saturated", {1.0, 1.0, 20.0, 1.0}, false},
      {"infinite", {1.0, 1.0, 1.0, kQuadInf}, false},
      {"not a number", {1.0, kQuadNaN, 1.0, 1.0}, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Four out{};
    ASSERT_EQ(TanhFour(row.x, out), row.fits);
    if (row.fits) ExpectQuadLanesAre(out, row.x, PolyMath::Tanh);
  }
  std::mt19937_64 random(11);
  std::uniform_real_distribution<double> x(-21.0, 21.0);
  int fitted = 0;
  for (int i = 0; i < 20000; ++i) {
    const double base = x(random);
    // The lanes are scaled from one base so that they mostly share a branch, with one negative to
    // vary the sign. A quad fits if the base's magnitude is below about 0.227 or between about
    // 0.278 and 18.18, some 17270 of 20000.
    const Four q{base, base * 0.9, base * 1.1, -base};
    Four out{};
    if (!TanhFour(q, out)) continue;
    ++fitted;
    ExpectQuadLanesAre(out, q, PolyMath::Tanh);
  }
  EXPECT_GT(fitted, 15000);
}

TEST_F(PolyMathQuad, FloorQuadIsTheLibraryFloor) {
  const double values[] = {0.0,
                           -0.0,
                           0.5,
                           -0.5,
                           1.5,
                           2.5,
                           -2.5,
                           0.9999999999999999,
                           -1e-20,
                           1e-300,
                           3.0,
                           -3.0,
                           123456.75,
                           -1099511627775.5,
                           1099511627775.5};
  for (double a : values)
    for (double b : values) {
      // The derived lanes give the upper half other values than the lower: a = 2.5 puts -2.5 in
      // lane 2, whose floor is -3, and a = 0.0 puts -0.0 there.
      const Four q{a, b, -a, b + 1.0};
      Four out{};
      FloorFour(q, out);
      ExpectQuadLanesAre(out, q, [](double v) { return std::floor(v); });
    }
}

TEST_F(PolyMathQuad, SineLanesAreTheCycleSineWithinOneQuarter) {
  // The third quarter row has lanes on both sides of 0.5. In the row across a quarter, 0.26 is
  // nearest to 0.25 while the others are nearest to 0.
  const struct {
    const char* name;
    Four a;
    bool fits;
  } rows[] = {
      // The reduction takes the nearest quarter: lanes within one eighth of it.
      {"first quarter", {0.0, 0.05, 0.1, 0.12}, true},
      {"third quarter", {0.55, 0.6, 0.62, 0.45}, true},
      {"the top of the cycle", {0.9, 0.95, 0.99, 0.9999999999999999}, true},
      {"negative zero", {-0.0, 0.01, 0.02, 0.03}, true},
      {"the last lane across a quarter", {0.1, 0.11, 0.12, 0.26}, false},
      {"a whole cycle", {0.5, 0.5, 1.0, 0.5}, false},
      {"below zero", {0.1, -0.1, 0.1, 0.1}, false},
      {"not a number", {0.1, 0.1, 0.1, kQuadNaN}, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Four out{};
    ASSERT_EQ(SineFour(row.a, out), row.fits);
    if (row.fits) ExpectQuadLanesAre(out, row.a, PolyMath::SinOfCycle);
  }
  std::mt19937_64 random(5);
  std::uniform_real_distribution<double> start(0.0, 1.0);
  int fitted = 0;
  for (int i = 0; i < 20000; ++i) {
    const double a = start(random);
    Four q{};
    // Lanes lie 0.001 apart, so a quad spans 0.003 and about 240 of 20000 cross a quarter's edge.
    // The cap keeps lanes below the refused 1.0.
    for (int lane = 0; lane < 4; ++lane) q[lane] = std::min(a + 1e-3 * lane, 0.9999999999999999);
    Four out{};
    if (!SineFour(q, out)) continue;
    ++fitted;
    ExpectQuadLanesAre(out, q, PolyMath::SinOfCycle);
  }
  EXPECT_GT(fitted, 18000);
}

}  // namespace
