// The editor delegate's parameter list, size limits and notifications.
#include <gtest/gtest.h>

#include <vector>

#include "foundation/IEditorDelegate.h"

namespace {

// Records the notifications the base class sends, so that the tests can check their number, order
// and source. Kind 0 marks a call to OnParamChange and kind 1 a call to OnParamChangeUI. Both go
// into one list, which keeps the order between the two. A test that triggers a second round clears
// the list first.
class Delegate : public ikit::IEditorDelegate {
 public:
  using IEditorDelegate::IEditorDelegate;
  void BeginInformHostOfParamChangeFromUI(int) override {}
  void EndInformHostOfParamChangeFromUI(int) override {}
  void OnParamChange(int idx, ikit::ParamChangeSource src, int offset) override {
    calls.push_back({0, idx, src, offset});
  }
  void OnParamChangeUI(int idx, ikit::ParamChangeSource src) override { calls.push_back({1, idx, src, 0}); }
  struct Call {
    int kind, idx, src, offset;
  };
  std::vector<Call> calls;
};

TEST(IEditorDelegateTest, ParamAtAnswersNullOutsideTheList) {
  Delegate d(3);
  EXPECT_EQ(d.NParams(), 3);
  EXPECT_NE(d.ParamAt(0), nullptr);
  EXPECT_NE(d.ParamAt(2), nullptr);
  EXPECT_EQ(d.ParamAt(3), nullptr);
  EXPECT_EQ(d.ParamAt(-1), nullptr);
}

TEST(IEditorDelegateTest, ConstrainEditorResizeTable) {
  Delegate d(0);
  // Sorting gives a width of 340 to 8092 and a height of 170 to 8092.
  d.SetEditorSizeLimits(8092, 340, 170, 8092);  // pairs are sorted
  struct Case {
    int w, h, outW, outH;
    bool fits;
  } cases[] = {{1200, 500, 1200, 500, true}, {100, 9000, 340, 8092, false}, {340, 170, 340, 170, true},
               {9000, 100, 8092, 170, false}};
  for (auto c : cases) {
    SCOPED_TRACE(c.w);
    // The call changes its arguments in place, so it works on copies. It answers true only when
    // nothing had to be clamped: 100 by 9000 becomes 340 by 8092 and gives false.
    int w = c.w, h = c.h;
    EXPECT_EQ(d.ConstrainEditorResize(w, h), c.fits);
    EXPECT_EQ(w, c.outW);
    EXPECT_EQ(h, c.outH);
  }
}

TEST(IEditorDelegateTest, ParamResetAnnouncesEveryParameterBothWays) {
  Delegate d(2);
  d.OnParamReset(ikit::kPresetRecall);
  ASSERT_EQ(d.calls.size(), 4u);
  // Both calls for one parameter come before those for the next, OnParamChange first.
  const int expected[][3] = {{0, 0, -1}, {1, 0, 0}, {0, 1, -1}, {1, 1, 0}};
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(d.calls[i].kind, expected[i][0]);
    EXPECT_EQ(d.calls[i].idx, expected[i][1]);
    EXPECT_EQ(d.calls[i].src, ikit::kPresetRecall);
  }
}

TEST(IEditorDelegateTest, SendingValuesWithoutEditorStillNotifiesTheUi) {
  Delegate d(2);
  d.SendParameterValueFromDelegate(1, 0.5, true);
  ASSERT_EQ(d.calls.size(), 1u);
  EXPECT_EQ(d.calls[0].src, ikit::kDelegate);
  d.calls.clear();
  // Restoring state announces both parameters, one call each.
  d.OnRestoreState();
  EXPECT_EQ(d.calls.size(), 2u);
}

TEST(IEditorDelegateTest, ParamChangeSourceNames) {
  const char* names[] = {"Reset", "Host", "Preset", "UI", "Editor Delegate", "Recompile", "Unknown"};
  // The index is the numeric value of the source; numbers outside the list, such as 42, also read
  // as Unknown.
  for (int i = 0; i < 7; ++i) EXPECT_STREQ(ikit::ParamChangeSourceName(i), names[i]);
  EXPECT_STREQ(ikit::ParamChangeSourceName(42), "Unknown");
}

}  // namespace
