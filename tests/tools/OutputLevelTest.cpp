// The command-line host's check of what a render put out: a sample that is
// not a finite number fails the render, however loud the rest.
// Thread: ui (the test's main thread).
#include "tools/thumpkin-host/OutputLevel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

using thumpkinhost::OutputLevel;

TEST(OutputLevel, ASampleThatIsNotFiniteIsAFaultThePeakWouldHide) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const struct {
    const char* name;
    std::vector<std::vector<float>> block;
    size_t frames;
    float peak;
    int64_t nonFinite;
  } rows[] = {
      {"finite", {{0.25f, -0.5f}, {0.125f, 0.f}}, 2, 0.5f, 0},
      {"all NaN", {{nan, nan}, {nan, nan}}, 2, 0.f, 4},
      {"one infinity among loud samples", {{0.9f, -inf}, {0.5f, 0.75f}}, 2, 0.9f, 1},
      {"a bad sample behind the frames played", {{0.5f, nan}, {0.5f, nan}}, 1, 0.5f, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    OutputLevel level;
    level.Add(row.block, row.frames);
    EXPECT_EQ(level.Peak(), row.peak);
    EXPECT_EQ(level.NonFinite(), row.nonFinite);
    EXPECT_EQ(level.Fault().empty(), row.nonFinite == 0) << level.Fault();
  }
  OutputLevel twice;
  twice.Add({{nan}}, 1);
  twice.Add({{0.5f}}, 1);
  EXPECT_EQ(twice.NonFinite(), 1) << "a later finite block does not clear the fault";
  EXPECT_EQ(twice.Fault(), "the plug-in's output holds 1 sample that is not a finite number");
}

}  // namespace
