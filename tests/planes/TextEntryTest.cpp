// The text-entry helper: one entry at a time, one completion per entry, the
// facilitator removed on the next idle tick, clicks and wheel turns ending
// the entry, and the reset when the editor closes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/IGfx.h"
#include "planes/Hub.h"
#include "planes/TextEntryHelper.h"
#include "tests/planes/PlanesTestSupport.h"

namespace {

using namespace planestest;
using VELMOR::TextEntryHelper;

class TextEntryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    hub.API = &api;
    hub.TextEntry = new TextEntryHelper(&hub);
    hub.ShareManagers();
    g = api.OpenEditor();
    requester = g->AddControl(new FunctionControl(IRECT(10, 10, 60, 30)));
  }
  void Idle() {
    for (auto& callback : hub.IdleCallbacks) callback();
  }
  // Opens an entry that records what it completes with.
  void Open(const std::string& text, const std::string& tag = "") {
    hub.TextEntry->OpenTextEntry(requester, IRECT(10, 10, 110, 40), text, IText(),
                                 [this, tag](const char* typed) { completed.push_back(tag + typed); }, 0.2f, 0.05f,
                                 IPattern(IColor(255, 255, 0, 0)));
  }
  int Facilitators() const {
    int n = 0;
    for (int i = 0; i < g->NControls(); ++i)
      n += std::string(g->GetControl(i)->GetGroup()) == "TextEntry facilitator";
    return n;
  }

  TestApi api;
  VELMOR::Hub hub;
  TestGfx* g = nullptr;
  IControl* requester = nullptr;
  std::vector<std::string> completed;
};

TEST_F(TextEntryTest, OpensOnceCompletesOnceAndGoesAtTheNextIdleTick) {
  Open("1.5", "first:");
  Open("9", "second:");  // ignored while the first is open
  EXPECT_EQ(Facilitators(), 1);
  EXPECT_EQ(g->GetControl(g->NControls() - 1)->GetGroup(), std::string("TextEntry facilitator"));
  Frame(*g);  // the first draw opens the context's entry
  EXPECT_EQ(g->GetControlInTextEntry(), hub.TextEntry->FacilitatorControl);
  // Box (10, 10, 110, 40): corner 6, so the entry is inset by 2 * 6 / pi.
  const IRECT entry = hub.TextEntry->EntryRect;
  EXPECT_NEAR(entry.L, 10.f + 12.f / 3.14159265f, 1e-4f);
  EXPECT_NEAR(hub.TextEntry->FacilitatorControl->Style.mSize, entry.H() * 1.08f, 1e-4f);
  EXPECT_EQ(hub.TextEntry->FacilitatorControl->GetTextEntryLength(), 200);

  g->ApplyTextEntryResult("2.25");  // the user commits
  hub.TextEntry->FacilitatorControl->OnMouseDown(500, 300, IMouseMod());  // then clicks outside
  EXPECT_EQ(completed, (std::vector<std::string>{"first:2.25"}));
  EXPECT_EQ(Facilitators(), 1);  // still there until the idle tick
  Idle();
  EXPECT_EQ(Facilitators(), 0);
  EXPECT_EQ(hub.TextEntry->FacilitatorControl, nullptr);
  Open("7", "next:");  // free again
  EXPECT_EQ(Facilitators(), 1);
}

TEST_F(TextEntryTest, ACompletionAskingForTheNextEntryWaitsForTheIdleTick) {
  hub.TextEntry->OpenTextEntry(requester, IRECT(10, 10, 110, 40), "1", IText(),
                               [this](const char* typed) {
                                 completed.push_back(typed);
                                 Open("2", "next:");  // still ending: ignored
                               },
                               0.2f, 0.05f, IPattern());
  Frame(*g);
  g->ApplyTextEntryResult("8");
  EXPECT_EQ(completed, (std::vector<std::string>{"8"}));
  EXPECT_FALSE(hub.TextEntry->IsOpen());
  Idle();
  EXPECT_EQ(Facilitators(), 0);  // no facilitator is left behind
  Open("3");
  EXPECT_EQ(Facilitators(), 1);
}

TEST_F(TextEntryTest, OutsideClicksAndWheelTurnsEndWithTheInitialText) {
  struct Case {
    const char* name;
    void (*act)(IControl*);
    bool ends;
  } cases[] = {{"click inside the box", [](IControl* f) { f->OnMouseDown(50, 20, IMouseMod()); }, false},
               {"click on the right edge", [](IControl* f) { f->OnMouseDown(110, 20, IMouseMod()); }, true},
               {"click outside", [](IControl* f) { f->OnMouseDown(300, 200, IMouseMod()); }, true},
               {"wheel", [](IControl* f) { f->OnMouseWheel(50, 20, IMouseMod(), 1.f); }, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    completed.clear();
    Open("0.5");
    c.act(hub.TextEntry->FacilitatorControl);
    EXPECT_EQ(completed.size(), c.ends ? 1u : 0u);
    if (c.ends) EXPECT_EQ(completed[0], "0.5");
    else hub.TextEntry->FacilitatorControl->OnMouseDown(300, 200, IMouseMod());
    Idle();
  }
}

TEST_F(TextEntryTest, ARequestWithoutAnEditorDoesNothingAndBlocksNothing) {
  api.CloseEditor();
  Open("1");
  EXPECT_FALSE(hub.TextEntry->IsOpen());
  g = api.OpenEditor();
  requester = g->AddControl(new FunctionControl(IRECT(10, 10, 60, 30)));
  Open("2");
  EXPECT_TRUE(hub.TextEntry->IsOpen());
}

TEST_F(TextEntryTest, ClosingTheEditorResetsTheHelperWithoutCallingBack) {
  Open("3");
  Frame(*g);
  api.CloseEditor();  // the facilitator goes with the context
  EXPECT_FALSE(hub.TextEntry->IsOpen());
  EXPECT_EQ(hub.TextEntry->FacilitatorControl, nullptr);
  EXPECT_FALSE(hub.TextEntry->Completion);
  Idle();
  EXPECT_TRUE(completed.empty());

  g = api.OpenEditor();
  requester = g->AddControl(new FunctionControl(IRECT(10, 10, 60, 30)));
  Open("4");  // the next editor can open an entry
  ASSERT_TRUE(hub.TextEntry->IsOpen());
  Frame(*g);
  g->ApplyTextEntryResult("5");
  EXPECT_EQ(completed, (std::vector<std::string>{"5"}));
  Idle();
  EXPECT_EQ(Facilitators(), 0);
}

TEST_F(TextEntryTest, AnExplicitResetDropsTheEntryAndItsFacilitatorWaitsForNothing) {
  Open("6");
  hub.TextEntry->Reset();
  EXPECT_FALSE(hub.TextEntry->IsOpen());
  EXPECT_EQ(Facilitators(), 1);  // left to its context, inert
  IControl* stale = g->GetControl(g->NControls() - 1);
  stale->OnMouseDown(300, 200, IMouseMod());
  EXPECT_TRUE(completed.empty());
  Open("7");
  EXPECT_TRUE(hub.TextEntry->IsOpen());
}

}  // namespace
