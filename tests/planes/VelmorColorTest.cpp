// Tests of linked colours: chain resolution, re-pointing, bounded walks and copies; and the
// tuning's defaults.
#include "core/Tuning.h"
#include "foundation/IGraphicsConstants.h"
#include "foundation/VelmorColor.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace ikit::igfx;
using VELMOR::VelmorColor;

namespace {

TEST(VelmorColor, ConstructorDefaults)
{
  const struct { const char* name; VelmorColor c; IColor first; } cases[] = {
    {"default", VelmorColor(), kColorBlack},
    {"from colour", VelmorColor(kColorRed), kColorRed},
    {"from pattern", VelmorColor(IPattern(kColorBlue)), kColorBlue},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.c.Link, nullptr);
    EXPECT_TRUE(c.c.Name.empty());
    EXPECT_EQ(c.c.ToolkitInt, 0);
    EXPECT_EQ(c.c.ToolkitFloat, 1.f);
    EXPECT_EQ(c.c.Angle, 45.f);
    EXPECT_EQ(c.c.Pattern.mType, kPatternSolid);
    EXPECT_EQ(c.c.Pattern.NStops(), 1);
    EXPECT_EQ(c.c.Pattern.GetStop(0).mColor, c.first);
  }
  VelmorColor d;
  EXPECT_EQ(d.GetColor(), IColor(255, 0, 0, 0));
}

TEST(VelmorColor, SetPatternThroughTwoLinksWritesTheEnd)
{
  VelmorColor a, b, c;
  a.SetLink(&b);
  b.SetLink(&c);
  a.SetPattern(IPattern(kColorRed));
  EXPECT_EQ(c.Pattern.GetStop(0).mColor, kColorRed);
  EXPECT_EQ(a.Link, &c);
  EXPECT_EQ(b.Link, &c); // only the starting colour is re-pointed; b already ended at c
  for (VelmorColor* x : {&a, &b, &c}) EXPECT_EQ(x->GetColor(), kColorRed);
}

TEST(VelmorColor, LongChainResolvesInBoundedSteps)
{
  std::vector<VelmorColor> chain(151);
  for (int i = 0; i < 150; ++i) chain[i].SetLink(&chain[i + 1]);
  chain[150].Pattern = IPattern(kColorGreen);
  chain[101].Pattern = IPattern(kColorBlue);
  EXPECT_EQ(chain[0].GetColor(), kColorBlue);
  EXPECT_EQ(chain[0].Link, &chain[101]);
  EXPECT_EQ(chain[0].GetColor(), kColorGreen);
  EXPECT_EQ(chain[0].Link, &chain[150]);
}

TEST(VelmorColor, CyclesTerminate)
{
  VelmorColor a(kColorRed), b(kColorBlue);
  a.SetLink(&b);
  b.SetLink(&a);
  EXPECT_EQ(a.GetColor(), kColorBlue); // 101 steps from a end at b
  EXPECT_EQ(b.GetColor(), kColorRed);

  VelmorColor self(kColorYellow);
  self.SetLink(&self);
  EXPECT_EQ(self.GetColor(), kColorYellow);
}

TEST(VelmorColor, ReadingAnUnlinkedColourLinksItToItself)
{
  VelmorColor first(kColorRed);
  first.Registered = true;  // a registry colour: copies may follow it
  const VelmorColor copiedBefore = first;
  EXPECT_EQ(first.GetColor(), kColorRed);
  EXPECT_EQ(first.Link, &first);
  VelmorColor copiedAfter = first;
  first.SetPattern(IPattern(kColorGreen));
  EXPECT_EQ(copiedAfter.GetColor(), kColorGreen);
  VelmorColor before = copiedBefore;
  EXPECT_EQ(before.GetColor(), kColorRed);
}

TEST(VelmorColor, CopiesNeverLinkToAResolvedTemporary)
{
  // Copy construction, move construction, copy and move assignment of a
  // widget colour that was read once: the copy keeps the pattern, not a link
  // to a source about to go.
  VelmorColor copied, moved, assigned, moveAssigned;
  {
    VelmorColor temp(kColorRed);
    temp.GetColor();
    ASSERT_EQ(temp.Link, &temp);
    copied = VelmorColor(temp);
    assigned = temp;
    VelmorColor other(temp);
    moved = VelmorColor(std::move(other));
    VelmorColor third(temp);
    moveAssigned = std::move(third);
  }
  for (VelmorColor* c : {&copied, &moved, &assigned, &moveAssigned})
  {
    EXPECT_EQ(c->GetColor(), kColorRed);
    EXPECT_EQ(c->Link, c);
    EXPECT_FALSE(c->Registered);
  }
  VelmorColor member(kColorBlue);
  member.Registered = true;
  member = copied;
  EXPECT_TRUE(member.Registered);  // assignment keeps the target's own flag
  VelmorColor self(kColorYellow);
  self.GetColor();
  VelmorColor& alias = self;  // through a reference: the self-assignment is the point
  self = alias;
  EXPECT_EQ(self.Link, &self);
}

TEST(VelmorColor, CopyOfLinkedColourResolvesToSameEnd)
{
  VelmorColor end(kColorOrange), mid, start;
  mid.SetLink(&end);
  start.SetLink(&mid);
  VelmorColor copy = start;
  EXPECT_EQ(copy.GetColor(), kColorOrange);
  EXPECT_EQ(copy.Link, &end);
}

TEST(Tuning, DefaultsToA440WithoutTasks)
{
  VELMOR::Tuning tuning;
  EXPECT_EQ(tuning.A4, 440.0);
  EXPECT_TRUE(tuning.Tasks.empty());
  EXPECT_EQ(tuning.mHub, nullptr);
}

} // namespace
