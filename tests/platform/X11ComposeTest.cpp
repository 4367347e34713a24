// Compose sequences without a display: the locale's table turns dead keys and
// Multi_key sequences into text, keys outside a sequence pass, a broken
// sequence types nothing, and modifiers inside a sequence are ignored.
// Thread: ui (the test thread).
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/win/X11Compose.h"

namespace {

using standin::win::X11Compose;
using Step = X11Compose::Step;

struct ComposeCase {
  const char* what;
  std::vector<uint32_t> keysyms;
  Step last;
  std::u32string text;
};

TEST(X11Compose, SequencesOfTheLocalesTable) {
  std::unique_ptr<X11Compose> compose = X11Compose::ForLocale("C");
  if (!compose) GTEST_SKIP() << "no compose table installed (libx11-data)";
  constexpr uint32_t kDeadAcute = 0xFE51, kDeadGrave = 0xFE50, kMulti = 0xFF20, kShiftL = 0xFFE1;
  const std::vector<ComposeCase> cases = {
      {"plain letter", {'a'}, Step::PassThrough, U""},
      {"dead acute e", {kDeadAcute, 'e'}, Step::Composed, U"\u00E9"},
      {"dead acute, shift, E", {kDeadAcute, kShiftL, 'E'}, Step::Composed, U"\u00C9"},
      {"dead grave a", {kDeadGrave, 'a'}, Step::Composed, U"\u00E0"},
      {"dead acute space", {kDeadAcute, ' '}, Step::Composed, U"'"},
      {"dead acute alone", {kDeadAcute}, Step::Composing, U""},
      {"multi o c", {kMulti, 'o', 'c'}, Step::Composed, U"\u00A9"},
      {"multi e =", {kMulti, 'e', '='}, Step::Composed, U"\u20AC"},
      {"dead acute then q", {kDeadAcute, 'q'}, Step::Cancelled, U""},
  };
  for (const ComposeCase& c : cases) {
    compose->Reset();
    X11Compose::Result r;
    for (uint32_t keysym : c.keysyms) r = compose->Feed(keysym);
    EXPECT_EQ(int(r.step), int(c.last)) << c.what;
    EXPECT_EQ(r.text, c.text) << c.what;
  }
  // After a broken sequence the next key types again.
  compose->Reset();
  compose->Feed(kDeadAcute);
  compose->Feed('q');
  EXPECT_EQ(int(compose->Feed('a').step), int(Step::PassThrough));
}

TEST(X11Compose, AnUnknownLocaleFallsBackToTheDefaultTable) {
  std::unique_ptr<X11Compose> compose = X11Compose::ForLocale("xx_NOWHERE.UTF-8");
  if (!compose) GTEST_SKIP() << "no compose table installed (libx11-data)";
  compose->Feed(0xFE51);
  EXPECT_EQ(compose->Feed('e').text, U"\u00E9");
}

}  // namespace
