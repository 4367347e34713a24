// The undo history: commits, duplicates, redo branches dropped by a commit,
// undo and redo availability, and the caps by count and by bytes.
#include "core/StateHistory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using VELMOR::StateHistory;

namespace {

// Drives the history through Push, Undo and Redo and compares the whole list, the index and the
// byte total after each kind of move. The history is one list with a current index: Push cuts what
// lies after the index, appends unless the text equals the current one, then drops the oldest
// entries while a cap is exceeded. Entries are handles to texts, null where there is nothing to
// return, so Texts copies the strings out for comparison.
std::vector<std::string> Texts(const StateHistory& h) {
  std::vector<std::string> out;
  for (const StateHistory::Entry& e : h.Entries()) out.push_back(*e);
  return out;
}

TEST(StateHistoryTest, CommitsAppendOnceAndTheNewestIsCurrent) {
  StateHistory h;
  EXPECT_EQ(h.Count(), 0);
  EXPECT_EQ(h.Current(), nullptr);
  EXPECT_FALSE(h.CanUndo());
  EXPECT_FALSE(h.CanRedo());
  h.Push("a");
  EXPECT_EQ(Texts(h), (std::vector<std::string>{"a"}));
  EXPECT_EQ(h.Index(), 0);
  EXPECT_FALSE(h.CanUndo());  // one entry: neither move
  EXPECT_FALSE(h.CanRedo());
  h.Push("a");
  EXPECT_EQ(h.Count(), 1);
  h.Push("b");
  EXPECT_EQ(Texts(h), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(h.Index(), 1);
  EXPECT_EQ(*h.Current(), "b");
  EXPECT_EQ(h.Bytes(), 2u);
}

TEST(StateHistoryTest, UndoAndRedoMoveWithinTheEntries) {
  StateHistory h;
  for (const char* t : {"a", "b", "c"}) h.Push(t);
  EXPECT_FALSE(h.CanRedo());
  EXPECT_EQ(*h.Undo(), "b");
  EXPECT_EQ(*h.Undo(), "a");
  // At the oldest entry Undo returns null and the index stays at 0, so Redo still continues from
  // there.
  EXPECT_EQ(h.Undo(), nullptr);
  EXPECT_EQ(h.Index(), 0);
  EXPECT_TRUE(h.CanRedo());
  EXPECT_EQ(*h.Redo(), "b");
  EXPECT_EQ(*h.Redo(), "c");
  EXPECT_EQ(h.Redo(), nullptr);
  EXPECT_EQ(h.Index(), 2);
}

TEST(StateHistoryTest, ACommitAfterUndoDropsTheRedoBranch) {
  struct Case {
    // Two undos bring the index from 2 to 0 before the push. Pushing a again adds nothing but
    // still drops b and c, so the redo branch goes even when the text is a duplicate.
    const char* name;
    const char* pushed;
    std::vector<std::string> after;
    int index;
  } cases[] = {
      {"equal to the current entry", "a", {"a"}, 0},
      {"a new text", "d", {"a", "d"}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StateHistory h;
    for (const char* t : {"a", "b", "c"}) h.Push(t);
    h.Undo();
    h.Undo();
    h.Push(c.pushed);
    EXPECT_EQ(Texts(h), c.after);
    EXPECT_EQ(h.Index(), c.index);
    EXPECT_FALSE(h.CanRedo());
    // Summed from the expected texts, so bytes of the dropped entries still being counted would
    // show up.
    size_t bytes = 0;
    for (const std::string& t : c.after) bytes += t.size();
    EXPECT_EQ(h.Bytes(), bytes);
  }
}

TEST(StateHistoryTest, TheOldestEntriesGoWhenACapIsExceeded) {
  StateHistory byCount;
  EXPECT_EQ(byCount.MaxEntries, 100u);
  EXPECT_EQ(byCount.MaxBytes, size_t{64} << 20);
  // Of the states 0 to 249 the last 100 remain, so the oldest is 250 - 100 = 150.
  for (int i = 0; i < 250; ++i) byCount.Push("state " + std::to_string(i));
  EXPECT_EQ(byCount.Count(), 100);
  EXPECT_EQ(*byCount.Entries().front(), "state 150");
  EXPECT_EQ(*byCount.Current(), "state 249");
  EXPECT_EQ(byCount.Index(), 99);

  StateHistory byBytes;
  byBytes.MaxBytes = 1000;
  // Three texts make 900 bytes and a fourth would make 1200, above the cap of 1000, so each push
  // from the fourth on drops one. Of a to j, the texts of h, i and j remain.
  for (int i = 0; i < 10; ++i) byBytes.Push(std::string(300, static_cast<char>('a' + i)));
  EXPECT_EQ(byBytes.Count(), 3);
  EXPECT_EQ(byBytes.Bytes(), 900u);
  EXPECT_EQ(byBytes.Entries().front()->front(), 'h');
  EXPECT_TRUE(byBytes.CanUndo());

  // A single text above the cap is still kept: the newest entry never goes.
  byBytes.Push(std::string(5000, 'z'));
  // The three older entries go, and the total of 5000 stays above the cap.
  EXPECT_EQ(byBytes.Count(), 1);
  EXPECT_EQ(byBytes.Bytes(), 5000u);
  EXPECT_FALSE(byBytes.CanUndo());
}

TEST(StateHistoryTest, EntriesHandedOutStayValidAfterTheyAreDropped) {
  StateHistory h;
  h.MaxEntries = 2;
  h.Push("a");
  // The handle shares the text with the history. The third push drops a from the list, yet the
  // text lives on as long as this handle does.
  StateHistory::Entry held = h.Current();
  h.Push("b");
  h.Push("c");
  EXPECT_EQ(*held, "a");
  EXPECT_EQ(Texts(h), (std::vector<std::string>{"b", "c"}));
}

}  // namespace
