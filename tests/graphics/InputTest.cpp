// Tests of input dispatch: search order, capture, host gestures, zero-delta
// drags, keys, hover, wheel, double clicks, prompts and the host context
// menu through a recording IComponentHandler3.
// Thread: ui (the test's main thread).
#include <gtest/gtest.h>

#include "tests/graphics/GfxTestSupport.h"

namespace ikit::igfx {
// Declared by hand so the tests can call it directly; the signature and namespace have to match
// the definition or the link fails. The capacity counts UTF-16 units and includes the closing
// zero, so 128 leaves room for 127 units of text.
void Utf8ToMenuName(const char* text, char16_t* out, int capacity);
}

namespace {

using namespace gfxtest;
using namespace Steinberg;

// Builds one pointer event, by default a left press with id 0 and no movement. A drag that should
// arrive has to pass a nonzero dx or dy, since drags with a zero delta are dropped.
IPointerEvent PointerAt(float x, float y, bool left = true, bool right = false, uint64_t id = 0, float dx = 0, float dy = 0)
{
  IPointerEvent e;
  e.x = x;
  e.y = y;
  e.dX = dx;
  e.dY = dy;
  e.ms = IMouseMod(left, right, false, false, false, id);
  return e;
}

// Gives each test a 200 by 100 editor whose first control fills it and acts as the background. The
// delegate is declared before the graphics object because that object is constructed from it, and
// members are built in declaration order.
struct InputFixture
{
  TestDelegate d;
  TestGfx g{d, 200, 100};
  TestControl* bg;
  InputFixture() { bg = Add(IRECT(0, 0, 200, 100)); }
  // Controls added later lie above earlier ones. The background holds index 0, so the first
  // control a test adds gets index 1.
  TestControl* Add(const IRECT& r, int paramIdx = -1)
  {
    return static_cast<TestControl*>(g.AddControl(new TestControl(r, paramIdx)));
  }
};

TEST(Input, TopmostHitControlTakesThePressAndKeepsTheCapture)
{
  InputFixture f;
  TestControl* low = f.Add(IRECT(10, 10, 60, 60));
  TestControl* high = f.Add(IRECT(30, 30, 80, 80));
  // The point (40, 40) lies in both squares, so the one added last has to win.
  f.g.HandleMouseDown({PointerAt(40, 40)});
  EXPECT_EQ(high->events, std::vector<std::string>{"down"});
  EXPECT_TRUE(low->events.empty());
  f.g.HandleMouseDrag({PointerAt(150, 90, true, false, 0, 3, 0)});  // far outside: still the captured control
  EXPECT_EQ(high->events.back(), "drag");
  f.g.HandleMouseUp({PointerAt(150, 90)});
  EXPECT_EQ(high->events.back(), "up");
  EXPECT_FALSE(f.g.ControlIsCaptured());
}

TEST(Input, ZeroDeltaDragsAreDropped)
{
  InputFixture f;
  TestControl* c = f.Add(IRECT(10, 10, 60, 60));
  f.g.HandleMouseDown({PointerAt(20, 20)});
  // The position differs from the press by one unit, yet the event is dropped: the delta it
  // carries decides, not the coordinates.
  f.g.HandleMouseDrag({PointerAt(21, 20, true, false, 0, 0, 0)});
  EXPECT_EQ(c->events, std::vector<std::string>{"down"});
  // Movement on one axis is enough to let the drag through.
  f.g.HandleMouseDrag({PointerAt(21, 21, true, false, 0, 0, 1)});
  EXPECT_EQ(c->events.back(), "drag");
}

TEST(Input, PressAndReleaseBracketTheHostGesturePerBoundSlot)
{
  InputFixture f;
  TestControl* c = f.Add(IRECT(10, 10, 60, 60), 2);
  // Two value slots bind the one control to parameters 2 and 3.
  c->SetNVals(2);
  c->SetParamIdx(3, 1);
  f.g.HandleMouseDown({PointerAt(20, 20)});
  f.g.HandleMouseUp({PointerAt(20, 20)});
  // Both gestures open on the press, in slot order, before either is closed on the release.
  const std::vector<std::string> expected{"begin 2", "begin 3", "end 2", "end 3"};
  EXPECT_EQ(f.d.log, expected);
}

TEST(Input, ReleaseWithoutEventUsesTheLastCursorPosition)
{
  InputFixture f;
  TestControl* c = f.Add(IRECT(10, 10, 60, 60), 1);
  f.g.HandleMouseDown({PointerAt(20, 20)});
  f.g.SetLastCursor(33, 44);
  // No pointer event accompanies this release, yet the control still has to see its "up" and the
  // host the end of the gesture, or parameter 1 would stay held.
  f.g.ReleaseAllCaptures();
  EXPECT_EQ(c->events.back(), "up");
  EXPECT_EQ(f.d.log.back(), "end 1");
}

TEST(Input, KeysNeverReachTheBackground)
{
  InputFixture f;
  int handled = 0;
  // The handler consumes key downs and declines key ups, so the result of each call below shows
  // whose answer was passed on.
  f.g.SetKeyHandlerFunc([&](const IKeyPress&, bool up) {
    ++handled;
    return !up;
  });
  // Only the background lies under (5, 5), so the key skips it and goes to the handler.
  EXPECT_TRUE(f.g.OnKeyDown(5, 5, IKeyPress("a", 65)));
  EXPECT_TRUE(f.bg->events.empty());
  EXPECT_EQ(handled, 1);
  TestControl* c = f.Add(IRECT(10, 10, 60, 60));
  // The control under the pointer is asked first and takes the key, so the handler count stays at
  // 1.
  EXPECT_TRUE(f.g.OnKeyDown(20, 20, IKeyPress("a", 65)));
  EXPECT_EQ(c->events, std::vector<std::string>{"key"});
  EXPECT_EQ(handled, 1);
  c->takesKeys = false;
  // The control now declines, so the handler is asked as a second step, and its false for a key up
  // becomes the result.
  EXPECT_FALSE(f.g.OnKeyUp(20, 20, IKeyPress("a", 65)));
  EXPECT_EQ(handled, 2);
}

TEST(Input, HoverSkipsTheBackgroundAndNeedsMouseOverEnabled)
{
  InputFixture f;
  TestControl* c = f.Add(IRECT(10, 10, 60, 60));
  EXPECT_FALSE(f.g.HandleMouseOver(20, 20, IMouseMod()));
  f.g.EnableMouseOver(true);
  EXPECT_FALSE(f.g.HandleMouseOver(100, 80, IMouseMod()));  // only the background there
  EXPECT_TRUE(f.bg->events.empty());
  EXPECT_TRUE(f.g.HandleMouseOver(20, 20, IMouseMod()));
  // Moving within the same control reports "over" again, not just on entry.
  EXPECT_TRUE(f.g.HandleMouseOver(21, 20, IMouseMod()));
  EXPECT_EQ(c->events, (std::vector<std::string>{"over", "over"}));
  EXPECT_EQ(f.g.GetMouseOverIdx(), 1);
  // The point is over the background alone, which counts as leaving: the control gets "out" and
  // the index returns to -1.
  f.g.HandleMouseOver(150, 80, IMouseMod());
  EXPECT_EQ(c->events.back(), "out");
  EXPECT_EQ(f.g.GetMouseOverIdx(), -1);
}

TEST(Input, FlagsSteerTheSearch)
{
  InputFixture f;
  TestControl* under = f.Add(IRECT(10, 10, 60, 60));
  TestControl* top = f.Add(IRECT(10, 10, 60, 60));
  // Both controls share one rectangle, so a press that the upper one lets pass lands on the lower
  // one. In the last two rows the upper one keeps it: one setting lets a disabled control take
  // presses, and ignoring the right button has no effect on a left press.
  struct Case { const char* name; std::function<void(TestControl*)> set; bool reachesUnder; } cases[] = {
      {"hidden", [](TestControl* c) { c->Hide(true); }, true},
      {"ignores mouse", [](TestControl* c) { c->SetIgnoreMouse(true); }, true},
      {"transparent", [](TestControl* c) { c->SetMouseTransparent(true); }, true},
      {"ignores left", [](TestControl* c) { c->SetIgnoreLeftButton(true); }, true},
      {"disabled", [](TestControl* c) { c->SetDisabled(true); }, true},
      {"disabled but takes presses", [](TestControl* c) { c->SetDisabled(true); c->SetMEWhenGrayed(true); }, false},
      {"ignores right", [](TestControl* c) { c->SetIgnoreRightButton(true); }, false},
  };
  for (const Case& k : cases)
  {
    SCOPED_TRACE(k.name);
    under->events.clear();
    top->events.clear();
    // Every flag is put back before each case, since the two controls are reused and a flag left
    // set would decide the next row as well.
    top->Hide(false);
    top->SetIgnoreMouse(false);
    top->SetMouseTransparent(false);
    top->SetIgnoreLeftButton(false);
    top->SetIgnoreRightButton(false);
    top->SetDisabled(false);
    top->SetMEWhenGrayed(false);
    k.set(top);
    f.g.HandleMouseDown({PointerAt(20, 20)});
    f.g.HandleMouseUp({PointerAt(20, 20)});
    // The two checks together require that exactly one of the controls received something.
    EXPECT_EQ(!under->events.empty(), k.reachesUnder);
    EXPECT_EQ(!top->events.empty(), !k.reachesUnder);
  }
}

TEST(Input, WheelPassesControlsThatIgnoreIt)
{
  InputFixture f;
  TestControl* under = f.Add(IRECT(10, 10, 60, 60));
  TestControl* top = f.Add(IRECT(10, 10, 60, 60));
  top->SetIgnoreWheel(true);
  f.g.HandleMouseWheel(20, 20, IMouseMod(), 1.f);
  EXPECT_EQ(under->events, std::vector<std::string>{"wheel"});
  EXPECT_TRUE(top->events.empty());
}

TEST(Input, DoubleClickAsSingleClickRunsThePressPath)
{
  InputFixture f;
  TestControl* c = f.Add(IRECT(10, 10, 60, 60), 1);
  // As a plain double click the event is delivered without a capture and without a host gesture,
  // so no release is needed before the next step.
  EXPECT_TRUE(f.g.HandleMouseDoubleClick(20, 20, nullptr));
  EXPECT_EQ(c->events.back(), "dbl");
  EXPECT_FALSE(f.g.ControlIsCaptured());
  EXPECT_TRUE(f.d.log.empty());
  c->SetDblAsSingleClick(true);
  IMouseMod left(true, false);
  // The same double click now acts as a press, so it opens the gesture for parameter 1 and has to
  // be released below.
  EXPECT_TRUE(f.g.HandleMouseDoubleClick(20, 20, &left));
  EXPECT_EQ(c->events.back(), "down");
  EXPECT_EQ(f.d.log, std::vector<std::string>{"begin 1"});
  f.g.ReleaseAllCaptures();
  // The point lies outside the 200 by 100 editor, so not even the background is hit.
  EXPECT_FALSE(f.g.HandleMouseDoubleClick(500, 500, nullptr));
}

TEST(Input, TwoTouchesNeedAControlThatWantsSeveralPointers)
{
  for (bool wants : {false, true})
  {
    SCOPED_TRACE(wants);
    // A new fixture for each pass keeps captures from the first pass out of the second.
    InputFixture f;
    f.g.EnableMultiTouch(true);
    TestControl* c = f.Add(IRECT(10, 10, 60, 60));
    c->SetWantsMultiTouch(wants);
    f.g.HandleMouseDown({PointerAt(20, 20, true, false, 1)});
    // The second touch has its own id and lands on the control that already holds the first. It is
    // delivered only if the control wants several pointers, giving two events instead of one.
    f.g.HandleMouseDown({PointerAt(30, 30, true, false, 2)});
    EXPECT_EQ(c->events.size(), wants ? 2u : 1u);
  }
}

TEST(Input, DragsAreDroppedWhileATextEntryIsOpen)
{
  InputFixture f;
  TestControl* c = f.Add(IRECT(10, 10, 60, 60), 1);
  f.g.HandleMouseDown({PointerAt(20, 20)});
  f.g.OpenTextEntry(c, c->GetText(), c->GetRECT(), "1.0", 0);
  // The delta is nonzero, so the open text entry is what stops this drag, not the zero-delta rule.
  f.g.HandleMouseDrag({PointerAt(25, 25, true, false, 0, 5, 5)});
  EXPECT_EQ(c->events, std::vector<std::string>{"down"});
  // The typed text is a plain parameter value: 50 is stored as 0.5 in the control's normalized
  // range.
  f.g.ApplyTextEntryResult("50");
  EXPECT_EQ(f.g.GetControlInTextEntry(), nullptr);
  EXPECT_NEAR(c->GetValue(), 0.5, 1e-9);
}

TEST(Input, TextEntryWithoutParameterGoesToTheControl)
{
  // Keeps the text it is handed, to show that without a parameter the string arrives as typed and
  // is not turned into a value.
  struct Catcher : TestControl
  {
    using TestControl::TestControl;
    std::string got;
    void OnTextEntryCompletion(const char* s, int) override { got = s; }
  };
  InputFixture f;
  auto* c = static_cast<Catcher*>(f.g.AddControl(new Catcher(IRECT(10, 10, 60, 60))));
  f.g.OpenTextEntry(c, c->GetText(), c->GetRECT(), "x", 0);
  f.g.ApplyTextEntryResult("hello");
  EXPECT_EQ(c->got, "hello");
  f.g.ApplyTextEntryResult("again");  // nothing open: ignored
  EXPECT_EQ(c->got, "hello");
}

// ---- host context menu ----

class RecordingMenu : public Vst::IContextMenu
{
public:
  tresult queryInterface(const TUID, void** obj) override
  {
    *obj = nullptr;
    return kNoInterface;
  }
  uint32 addRef() override { return ++refs; }
  // Only counts and never deletes, because the menu is a member of the handler. The test can then
  // read the count after the last release.
  uint32 release() override { return --refs; }
  int32 getItemCount() override { return int32(items.size()); }
  tresult getItem(int32, Item&, Vst::IContextMenuTarget**) override { return kResultFalse; }
  // Items and targets are appended together, so the same index in both vectors belongs to one
  // call.
  tresult addItem(const Item& item, Vst::IContextMenuTarget* target) override
  {
    items.push_back(item);
    targets.push_back(target);
    return kResultOk;
  }
  tresult removeItem(const Item&, Vst::IContextMenuTarget*) override { return kResultFalse; }
  // Records the position and returns at once without choosing an item; the test calls the target
  // itself.
  tresult popup(UCoord x, UCoord y) override
  {
    popups.push_back({x, y});
    return kResultOk;
  }
  std::vector<Item> items;
  std::vector<Vst::IContextMenuTarget*> targets;
  std::vector<std::pair<int, int>> popups;
  int refs = 1;
};

class RecordingHandler : public Vst::IComponentHandler3
{
public:
  tresult queryInterface(const TUID iid, void** obj) override
  {
    if (IidEqual(iid, Vst::IComponentHandler3::iid.data))
    {
      // A successful query hands out a reference, so the caller owes a release. The test checks
      // that the count is back at 1.
      addRef();
      *obj = static_cast<Vst::IComponentHandler3*>(this);
      return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
  }
  uint32 addRef() override { return ++refs; }
  uint32 release() override { return --refs; }
  // A null parameter id is recorded as -1, which keeps it apart from parameter 0. The returned
  // menu carries a reference for the caller, taking the count from 1 to 2 until it is released.
  Vst::IContextMenu* createContextMenu(IPlugView*, const Vst::ParamID* id) override
  {
    requested.push_back(id ? int(*id) : -1);
    menu.addRef();
    return &menu;
  }
  RecordingMenu menu;
  std::vector<int> requested;
  int refs = 1;
};

class MenuControl : public TestControl
{
public:
  using TestControl::TestControl;
  // Adds four entries at the top level: a text, a separator, a group and a disabled text. The host
  // sees six, because a group is sent as a start, its content and an end.
  void CreateContextMenu(IPopupMenu& menu) override
  {
    menu.AddItem("Größe €");
    menu.AddSeparator();
    auto* sub = new IPopupMenu();
    sub->AddItem("Inner", -1, IPopupMenu::Item::kChecked);
    menu.AddItem(new IPopupMenu::Item("Group", sub));
    menu.AddItem("Off", -1, IPopupMenu::Item::kDisabled);
  }
};

// Reads the host's fixed-size name field up to its closing zero.
std::u16string Name(const Vst::IContextMenuItem& item) { return std::u16string(reinterpret_cast<const char16_t*>(item.name)); }

TEST(Input, RightClickOnABoundControlOpensTheHostMenuWithWideTexts)
{
  InputFixture f;
  RecordingHandler handler;
  f.d.handler = &handler;
  int dummyView = 0;
  f.d.view = reinterpret_cast<IPlugView*>(&dummyView);  // only passed through, never called
  auto* c = static_cast<MenuControl*>(f.g.AddControl(new MenuControl(IRECT(10, 10, 60, 60), 3)));
  // A draw scale of 2 makes editor units differ from pixels, so the popup position below shows
  // whether the scale was applied.
  f.g.ResizeEditor(200, 100, 2.f, false);
  f.g.HandleMouseDown({PointerAt(20.6f, 30.2f, false, true)});
  EXPECT_TRUE(f.d.log.empty());  // no gesture begun
  EXPECT_TRUE(c->events.empty());
  // This has to be an ASSERT, like the size checks below, because the lines after it index into
  // what was recorded.
  ASSERT_EQ(handler.requested, std::vector<int>{3});
  const auto& items = handler.menu.items;
  ASSERT_EQ(items.size(), 6u);
  EXPECT_EQ(Name(items[0]), u"Größe €");
  EXPECT_EQ(items[0].flags, 0);
  EXPECT_EQ(items[1].flags, Vst::IContextMenuItem::kIsSeparator);
  EXPECT_EQ(items[2].flags, Vst::IContextMenuItem::kIsGroupStart);
  EXPECT_EQ(items[3].flags, Vst::IContextMenuItem::kIsChecked);
  EXPECT_EQ(items[4].flags, Vst::IContextMenuItem::kIsGroupEnd);
  EXPECT_EQ(items[5].flags, Vst::IContextMenuItem::kIsDisabled);
  // Tags run on through separators and group marks, so each one equals the item's position in the
  // flat list.
  for (size_t i = 0; i < items.size(); ++i) EXPECT_EQ(items[i].tag, int(i));
  EXPECT_EQ(handler.menu.targets[0], static_cast<Vst::IContextMenuTarget*>(c));
  ASSERT_EQ(handler.menu.popups.size(), 1u);
  // The press at (20.6, 30.2) doubles to (41.2, 60.4), which becomes the whole pixel (41, 60).
  EXPECT_EQ(handler.menu.popups[0], std::make_pair(41, 60));
  EXPECT_EQ(handler.menu.refs, 1);  // the menu was released
  EXPECT_EQ(handler.refs, 1);       // and the queried handler interface too
  // Stands in for the host reporting a choice; the tag has to reach the control unchanged.
  static_cast<Vst::IContextMenuTarget*>(c)->executeMenuItem(2);
  EXPECT_EQ(c->events.back(), "menu 2");
}

TEST(Input, RightClickElsewhereReachesTheControl)
{
  InputFixture f;
  TestControl* c = f.Add(IRECT(10, 10, 60, 60));
  // This control has no parameter, so the right press is delivered like any other.
  f.g.HandleMouseDown({PointerAt(20, 20, false, true)});
  EXPECT_EQ(c->events, std::vector<std::string>{"down"});
}

TEST(Input, NoHandlerMeansNoHostMenu)
{
  InputFixture f;
  auto* c = static_cast<MenuControl*>(f.g.AddControl(new MenuControl(IRECT(10, 10, 60, 60), 3)));
  f.g.HandleMouseDown({PointerAt(20, 20, false, true)});
  EXPECT_TRUE(c->events.empty());
  // The control still fills the prompt menu, where the group counts as one item and the separator
  // as another, and the press itself is not delivered.
  EXPECT_EQ(f.g.GetPromptMenu().NItems(), 4);
}

TEST(Input, MenuNamesAreProperUtf16)
{
  // The rows cover sequences of one to four bytes, the last giving a surrogate pair. An invalid
  // byte becomes U+FFFD and decoding goes on after it; a sequence cut off at the end gives a
  // single U+FFFD. The literal with the invalid byte is split so that the "b" is not read as part
  // of the hex escape.
  struct Case { const char* in; std::u16string out; } cases[] = {
      {"abc", u"abc"},
      {"\xC3\xA4", u"\u00E4"},
      {"\xE2\x82\xAC", u"\u20AC"},
      {"\xF0\x9F\x98\x80", u"\U0001F600"},
      {"a\xFF" "b", u"a\uFFFDb"},
      {"\xC3", u"\uFFFD"},
  };
  for (const Case& c : cases)
  {
    char16_t out[128];
    ikit::igfx::Utf8ToMenuName(c.in, out, 128);
    EXPECT_EQ(std::u16string(out), c.out) << c.in;
  }
  std::string longText(300, 'x');
  longText += "\xF0\x9F\x98\x80";
  char16_t out[128];
  ikit::igfx::Utf8ToMenuName(longText.c_str(), out, 128);
  // Of the 128 units, 127 hold text and the last holds the closing zero.
  EXPECT_EQ(std::u16string(out).size(), 127u);
  std::string edge(126, 'y');
  edge += "\xF0\x9F\x98\x80";  // a pair would need units 127 and 128: left out whole
  ikit::igfx::Utf8ToMenuName(edge.c_str(), out, 128);
  EXPECT_EQ(std::u16string(out).size(), 126u);
}

TEST(Input, PromptOfAContinuousParameterOpensATextEntryWithValueAndLabel)
{
  // Records the request instead of opening a field, and copies the text so it can be checked after
  // the call has returned.
  struct EntryGfx : TestGfx
  {
    using TestGfx::TestGfx;
    void CreatePlatformTextEntry(int paramIdx, const IText&, const IRECT& bounds, int length, const char* str) override
    {
      entries.push_back({paramIdx, length, str});
      rect = bounds;
    }
    struct Entry { int param; int length; std::string text; };
    std::vector<Entry> entries;
    IRECT rect;
  };
  TestDelegate d;
  d.ParamAt(1)->InitAsDouble("Gain", 3.5, -20.0, 10.0, 0.01, "dB");
  EntryGfx g(d, 100, 100);
  auto* c = static_cast<TestControl*>(g.AddControl(new TestControl(IRECT(0, 0, 60, 40), 1)));
  c->DisablePrompt(false);
  c->SetPromptShowsParamLabel(true);
  // The qualified call bypasses the override in TestControl and runs the base class's own reaction
  // to a right press.
  c->IControl::OnMouseDown(10, 10, IMouseMod(false, true));
  ASSERT_EQ(g.entries.size(), 1u);
  EXPECT_EQ(g.entries[0].param, 1);
  EXPECT_EQ(g.entries[0].length, 7);
  EXPECT_EQ(g.entries[0].text, "3.50 dB");
  EXPECT_EQ(g.rect, IRECT(10, 12, 50, 28));  // 40 x 16 around the centre
  // Moves the value away from 0 first, so the final 0 can only come from the typed text: -20 is
  // the lower end of the range.
  c->SetValue(0.8, 0);
  g.ApplyTextEntryResult("-20");
  EXPECT_NEAR(c->GetValue(), 0.0, 1e-9);
  ASSERT_FALSE(d.log.empty());
  EXPECT_EQ(d.log.back(), "send 1");
}

TEST(Input, SynchronousMenuAnswerReachesTheControlAndEndsGestures)
{
  struct MenuGfx : TestGfx
  {
    using TestGfx::TestGfx;
    // Answers on the spot: it clears the async flag, marks the second item as chosen and returns
    // the same menu, so the selection is handled before OpenPopupMenu returns.
    IPopupMenu* CreatePlatformPopupMenu(IPopupMenu& menu, const IRECT&, bool& isAsync) override
    {
      isAsync = false;
      menu.SetChosenItemIdx(1);
      return &menu;
    }
  };
  struct Picker : TestControl
  {
    using TestControl::TestControl;
    // The start value -2 means the callback did not run; -1 means it ran with a null menu.
    int picked = -2;
    void OnPopupMenuSelection(IPopupMenu* menu, int) override { picked = menu ? menu->GetChosenItemIdx() : -1; }
  };
  TestDelegate d;
  MenuGfx g(d, 100, 100);
  auto* c = static_cast<Picker*>(g.AddControl(new Picker(IRECT(0, 0, 50, 50), 2)));
  IPopupMenu menu;
  menu.AddItem("one");
  menu.AddItem("two");
  g.OpenPopupMenu(c, menu, c->GetRECT(), 0);
  EXPECT_EQ(c->picked, 1);
  // No press came first, so there is no "begin" in the log, yet a finished menu still closes the
  // gesture.
  EXPECT_EQ(d.log, std::vector<std::string>{"end 2"});
  EXPECT_EQ(g.GetControlInPopupMenu(), nullptr);
}

} // namespace
