// The editor window on an X11 display (a private Xvfb) inside a plain X11
// window standing for the host's: it opens as the host window's child at the
// editor's size, the server shows the editor's picture, a click, a drag and
// wheel notches sent through the server (XTest) reach the control under the
// pointer, keys typed into an open text entry reach it while the editor holds
// the keyboard, and the display's Xft.dpi sets the editor's scale.
// Thread: ui (the test thread, which pumps the window layer and the display).
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/win/WinClipboard.h"
#include "platform/win/WinEdit.h"
#include "platform/win/WinMemory.h"
#include "platform/win/WinScreen.h"
#include "tests/graphics/win/WinEditorFixture.h"
#include "tests/support/X11Screenshots.h"
#include "tests/support/X11TestClient.h"
#include "tests/support/XvfbServer.h"

namespace {

using namespace wintest;
using testsupport::X11TestClient;

// Opens the editor inside a plain X11 window and feeds it input through the display, the way a
// user would. A test connects an X11TestClient, makes the host window, opens the editor in it with
// OpenIn, sends input through the client and then calls Deliver. What the recording controls, the
// layer and the server report is read only after that, since input sent through the client has not
// been dispatched to the controls before Deliver pumps it.
class X11Editor : public EditorFixture
{
protected:
  // The host's window as the editor's parent.
  IGfxWin* OpenIn(xcb_window_t hostWindow, std::vector<IRECT> controls = {IRECT(100, 100, 300, 200)})
  {
    // The parent handle carries the X11 window id itself and does not point at anything. The id is
    // widened to pointer size first because xcb_window_t has 32 bits.
    return Open(std::move(controls), reinterpret_cast<HWND>(uintptr_t(hostWindow)));
  }
  // Lets the layer take what the display sent (XTest input has arrived once
  // the host's connection synced).
  void Deliver()
  {
    // The first sync takes in what the display sent, and the pump runs the handlers. Those can
    // change the display in turn, for instance by taking the keyboard, so a second sync follows
    // before a test asks the server over the host's own connection.
    standin::win::SyncScreen();
    standin::win::PumpMessages();
    standin::win::SyncScreen();
  }
};

std::vector<uint32_t> Opaque(std::vector<uint32_t> p)
{
  // Clears the top byte, so 0xFF102030 becomes 0x00102030 and only the 24 bits of colour are
  // compared with the server's pixels. The vector is taken by value, so the caller's pixels stay
  // as they were.
  for (uint32_t& v : p) v &= 0x00FFFFFFu;
  return p;
}

TEST_F(X11Editor, ShowsThePictureAndTakesClicksDragsAndWheelNotches)
{
  THUMPKIN_REQUIRE_XVFB(server);
  X11TestClient host;
  ASSERT_TRUE(host.Connected());
  // Larger than the editor's 1200 by 500, so the geometry check below shows that the editor keeps
  // its own size instead of filling the host's window.
  const xcb_window_t hostWindow = host.MakeWindow(1300, 600);
  ASSERT_NE(OpenIn(hostWindow), nullptr);
  const xcb_window_t editor = standin::win::ScreenWindowId(Wnd());
  ASSERT_NE(editor, 0u);
  // Comparing the whole list also rules out a second child window beside the editor's.
  EXPECT_EQ(host.Children(hostWindow), std::vector<xcb_window_t>{editor});
  const testsupport::X11Geometry g = host.Geometry(editor);
  EXPECT_EQ(g.width, 1200);
  EXPECT_EQ(g.height, 500);

  // The picture has to be drawn and sent before it is read back, because the host reads it over a
  // different connection.
  Tick();
  standin::win::SyncScreen();
  const standin::win::WindowPixels shown = standin::win::ReadWindowPixels(Wnd());
  // The width is asserted first, since the comparison below reads a fixed 1200 by 500 area from
  // the server.
  ASSERT_EQ(shown.width, 1200);
  EXPECT_EQ(host.ReadPixels(editor, 1200, 500), Opaque(shown.pixels)) << "the server shows the editor's picture";

  // The recorder of the default rectangle (100, 100, 300, 200) from OpenIn. The pointer positions
  // used below lie inside it.
  RecordingControl& control = *recorders[0];
  host.MovePointer(editor, 150, 150);
  host.Click(1);
  Deliver();
  ASSERT_EQ(control.downs.size(), 1u) << "the click reached the control under the pointer";
  EXPECT_FLOAT_EQ(control.downs[0].x, 150.f);
  EXPECT_FLOAT_EQ(control.downs[0].y, 150.f);
  EXPECT_EQ(control.ups, 1);

  host.MovePointer(editor, 200, 150);
  Deliver();  // not a second press at the same place: no double click
  host.Button(1, true);
  Deliver();
  host.MovePointer(editor, 220, 160);
  Deliver();
  host.MovePointer(editor, 260, 175);
  host.Button(1, false);
  Deliver();
  // The steps are summed, so the result does not depend on how many drag events the motions
  // become: 200 to 220 to 260 gives 60 across, and 150 to 160 to 175 gives 25 down.
  float dx = 0.f, dy = 0.f;
  for (const RecordingControl::Point& d : control.drags)
  {
    dx += d.x;
    dy += d.y;
  }
  EXPECT_FLOAT_EQ(dx, 60.f) << "the drag moved by the pointer's way";
  EXPECT_FLOAT_EQ(dy, 25.f);
  // The count runs on through the test: one release from the click and one from the drag.
  EXPECT_EQ(control.ups, 2);

  host.MovePointer(editor, 150, 120);
  // X11 reports a wheel notch as a click of button 4 (up) or button 5 (down). The two clicks of
  // button 5 go out without a Deliver between them and must still arrive as two steps of -1, not
  // as one of -2.
  host.Click(4);
  Deliver();
  host.Click(5);
  host.Click(5);
  Deliver();
  EXPECT_EQ(control.wheels, (std::vector<float>{1.f, -1.f, -1.f})) << "one notch per wheel click";
}

// A control that opens a text entry and keeps what was entered.
class EntryControl : public RecordingControl
{
public:
  using RecordingControl::RecordingControl;
  // Appends instead of overwriting, so an entry completed twice shows as two strings and a
  // discarded one leaves the list empty.
  void OnTextEntryCompletion(const char* str, int) override { entered.push_back(str); }
  std::vector<std::string> entered;
};

TEST_F(X11Editor, KeysTypedIntoAnOpenTextEntryReachIt)
{
  THUMPKIN_REQUIRE_XVFB(server);
  X11TestClient host;
  ASSERT_TRUE(host.Connected());
  const xcb_window_t hostWindow = host.MakeWindow(1300, 600);
  IGfxWin* g = OpenIn(hostWindow);
  ASSERT_NE(g, nullptr);
  const xcb_window_t editor = standin::win::ScreenWindowId(Wnd());
  ASSERT_NE(editor, 0u);
  EXPECT_NE(host.InputFocus(), editor) << "without a text entry the host keeps the keyboard";

  auto* control = new EntryControl(IRECT(400, 100, 500, 130));
  g->AddControl(control);
  // The entry starts as "0" with its text selected. Typing 1.5 must therefore give "1.5"; without
  // the selection the "0" would still be there.
  g->OpenTextEntry(control, IText(), control->GetRECT(), "0", -1);
  ASSERT_NE(g->GetEditBox(), nullptr);
  // The layer's view of the keyboard and the server's input focus are both checked, here and after
  // Return, so that the two cannot drift apart unnoticed.
  EXPECT_TRUE(standin::win::ScreenHoldsKeyboard(Wnd()));
  EXPECT_EQ(host.InputFocus(), editor);
  // For printable ASCII characters the keysym equals the character code, so the literals can be
  // used directly.
  for (uint32_t keysym : {uint32_t('1'), uint32_t('.'), uint32_t('5')}) ASSERT_TRUE(host.TypeKeysym(keysym));
  Deliver();
  EXPECT_EQ(standin::win::EditText(g->GetEditBox()), u"1.5") << "the typed text replaced the selected one";
  ASSERT_TRUE(host.TypeKeysym(0xFF0D));  // Return
  Deliver();
  Tick();
  EXPECT_EQ(g->GetEditBox(), nullptr);
  EXPECT_EQ(control->entered, std::vector<std::string>{"1.5"}) << "Return applied the entry";
  EXPECT_FALSE(standin::win::ScreenHoldsKeyboard(Wnd()));
  EXPECT_NE(host.InputFocus(), editor) << "the keyboard went back to the host";
}

// Key presses the host's window got from the display (sent on or its own).
std::vector<uint8_t> HostKeyPresses(X11TestClient& host)
{
  // The sync brings the events the server has already sent into the queue, because polling does
  // not wait. The loop then empties the queue, other event types included, so a later call returns
  // only the presses that came after this one. Masking with 0x7F removes the bit that marks events
  // sent by another client, which makes forwarded keys count like real ones.
  host.Sync();
  std::vector<uint8_t> keys;
  while (xcb_generic_event_t* e = xcb_poll_for_event(host.Raw()))
  {
    if ((e->response_type & 0x7F) == XCB_KEY_PRESS) keys.push_back(reinterpret_cast<xcb_key_press_event_t*>(e)->detail);
    std::free(e);
  }
  return keys;
}

TEST_F(X11Editor, AClickGivesTheEditorTheKeysUntilThePointerLeavesOrEscape)
{
  THUMPKIN_REQUIRE_XVFB(server);
  X11TestClient host;
  ASSERT_TRUE(host.Connected());
  const xcb_window_t hostWindow = host.MakeWindow(1300, 600);
  // Setting the mask replaces what this connection had selected on the window, so the structure
  // events have to be named again beside the key events.
  const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE;
  xcb_change_window_attributes(host.Raw(), hostWindow, XCB_CW_EVENT_MASK, &mask);
  IGfxWin* g = OpenIn(hostWindow);
  ASSERT_NE(g, nullptr);
  const xcb_window_t editor = standin::win::ScreenWindowId(Wnd());
  // The editor's key command: Ctrl+D; every other key is not its own.
  std::vector<int> commands;
  // The return value says whether the editor uses the key. Ctrl+D is claimed on press and release
  // alike, but only the press is recorded, so one keystroke adds one command.
  g->SetKeyHandlerFunc([&](const IKeyPress& key, bool up) {
    const bool command = key.VK == 'D' && key.C;
    if (command && !up) commands.push_back(key.VK);
    return command;
  });
  constexpr uint32_t kControl = 0xFFE3, kEscape = 0xFF1B;
  // Key events carry keycodes, not keysyms, so the letters are translated once for the
  // comparisons. X11 keycodes start at 8, which makes 0 unusable as a real key.
  const uint8_t x = host.KeycodeOf('x'), d = host.KeycodeOf('d');
  ASSERT_NE(x, 0);
  // Searches the presses instead of comparing the list, because the Ctrl press can be among them.
  // The call also empties the host's queue.
  auto hostGotD = [&] {
    const std::vector<uint8_t> keys = HostKeyPresses(host);
    return std::find(keys.begin(), keys.end(), d) != keys.end();
  };

  host.MovePointer(editor, 150, 150);
  ASSERT_TRUE(host.TypeWith(kControl, 'd'));
  Deliver();
  EXPECT_TRUE(commands.empty()) << "before a click the keys are the host's";
  EXPECT_TRUE(hostGotD());

  // Both cases run the same round of click, keys and hand-back. The point (1250, 560) lies inside
  // the 1300 by 600 host window but beyond the editor's 1200 by 500, so moving there leaves the
  // editor without leaving the host.
  struct Case
  {
    const char* name;
    std::function<void()> away;  // what gives the keyboard back
  } cases[] = {
    {"the pointer leaves", [&] { host.MovePointer(hostWindow, 1250, 560); }},
    {"Escape", [&] { ASSERT_TRUE(host.TypeKeysym(kEscape)); }},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    commands.clear();
    host.MovePointer(editor, 150, 150);
    host.Click(1);
    Deliver();
    EXPECT_TRUE(standin::win::ScreenHoldsKeyboard(Wnd()));
    EXPECT_EQ(host.InputFocus(), editor);
    ASSERT_TRUE(host.TypeWith(kControl, 'd'));
    Deliver();
    EXPECT_EQ(commands, std::vector<int>{'D'}) << "the key command reached the editor";
    EXPECT_FALSE(hostGotD()) << "and not the host (Ctrl, unused, went on)";
    ASSERT_TRUE(host.TypeKeysym('x'));
    Deliver();
    // An exact list is possible here because hostGotD has just emptied the queue, the forwarded
    // Ctrl included. The release of x is not counted.
    EXPECT_EQ(HostKeyPresses(host), std::vector<uint8_t>{x}) << "a key the editor does not use goes on to the host";

    c.away();
    Deliver();
    EXPECT_FALSE(standin::win::ScreenHoldsKeyboard(Wnd()));
    EXPECT_EQ(host.InputFocus(), hostWindow) << "the keyboard went back to the host's window";
    // Empties the queue once more, so that the D looked for below can only be the one typed after
    // the keyboard went back.
    HostKeyPresses(host);
    ASSERT_TRUE(host.TypeWith(kControl, 'd'));
    Deliver();
    // Still the one command from before the hand-back; the second Ctrl+D added none.
    EXPECT_EQ(commands.size(), 1u);
    EXPECT_TRUE(hostGotD());
  }
  // X11 reports errors asynchronously, so a failed request need not show at the call that made it.
  // The count at the end covers both rounds.
  EXPECT_EQ(standin::win::ScreenErrorCount(Wnd()), 0u);
}

TEST_F(X11Editor, TheDisplaysXftDpiScalesTheEditor)
{
  THUMPKIN_REQUIRE_XVFB(server);
  X11TestClient host;
  ASSERT_TRUE(host.Connected());
  // The resource is set before the editor opens. 144 dpi against the usual 96 gives a scale of
  // 1.5, so 1200 by 500 becomes 1800 by 750, and the host window is made large enough to hold
  // that.
  host.SetResources("Xft.dpi:\t144\n");
  const xcb_window_t hostWindow = host.MakeWindow(1900, 800);
  IGfxWin* g = OpenIn(hostWindow);
  ASSERT_NE(g, nullptr);
  EXPECT_FLOAT_EQ(g->GetScreenScale(), 1.5f);
  const testsupport::X11Geometry geometry = host.Geometry(standin::win::ScreenWindowId(Wnd()));
  EXPECT_EQ(geometry.width, 1800);
  EXPECT_EQ(geometry.height, 750);
}

TEST_F(X11Editor, ADeadKeyAndALetterTypeOneComposedCharacter)
{
  THUMPKIN_REQUIRE_XVFB(server);
  X11TestClient host;
  ASSERT_TRUE(host.Connected());
  constexpr uint32_t kDeadAcute = 0xFE51, kDeadDiaeresis = 0xFE57, kMultiKey = 0xFF20;
  // The keysyms are added to the keyboard map before the editor opens, so the map already holds
  // them when the first key is typed.
  for (uint32_t keysym : {kDeadAcute, kDeadDiaeresis, kMultiKey}) ASSERT_TRUE(host.AddKeysym(keysym));
  const xcb_window_t hostWindow = host.MakeWindow(1300, 600);
  IGfxWin* g = OpenIn(hostWindow);
  ASSERT_NE(g, nullptr);
  auto* control = new EntryControl(IRECT(400, 100, 500, 130));
  g->AddControl(control);
  g->OpenTextEntry(control, IText(), control->GetRECT(), "", -1);
  ASSERT_NE(g->GetEditBox(), nullptr);
  // A dead key types nothing; the letter after it types the composed one.
  for (uint32_t keysym : {kDeadAcute, uint32_t('e'), kDeadDiaeresis, uint32_t('u'), uint32_t(' ')})
    ASSERT_TRUE(host.TypeKeysym(keysym));
  // Compose key sequences: Multi_key o c types the copyright sign.
  for (uint32_t keysym : {kMultiKey, uint32_t('o'), uint32_t('c')}) ASSERT_TRUE(host.TypeKeysym(keysym));
  Deliver();
  // Eight keys give four characters: acute and e, diaeresis and u, the space, then the three-key
  // Compose sequence.
  EXPECT_EQ(standin::win::EditText(g->GetEditBox()), u"\u00E9\u00FC \u00A9");
}

// Reads the text through the layer's own clipboard calls. An empty result can mean no text, an
// empty text or a clipboard that would not open. The block stays the clipboard's: it is unlocked
// but not freed, and its text is copied before the clipboard closes.
std::u16string LayerClipboardText()
{
  std::u16string text;
  if (!OpenClipboard(nullptr)) return text;
  if (HANDLE block = GetClipboardData(CF_UNICODETEXT))
    if (const auto* p = static_cast<const char16_t*>(GlobalLock(block)))
    {
      text = p;
      GlobalUnlock(block);
    }
  CloseClipboard();
  return text;
}

TEST_F(X11Editor, TheTextEntryShowsOnScreenAndTakesTheKeysUsersExpect)
{
  THUMPKIN_REQUIRE_XVFB(server);
  X11TestClient host;
  ASSERT_TRUE(host.Connected());
  const xcb_window_t hostWindow = host.MakeWindow(1300, 600);
  IGfxWin* g = OpenIn(hostWindow);
  ASSERT_NE(g, nullptr);
  const xcb_window_t editor = standin::win::ScreenWindowId(Wnd());
  auto* control = new EntryControl(IRECT(400, 100, 600, 130));
  g->AddControl(control);
  g->OpenTextEntry(control, IText(), control->GetRECT(), "12.5", -1);
  HWND box = g->GetEditBox();
  ASSERT_NE(box, nullptr);
  Deliver();
  const std::vector<xcb_window_t> inside = host.Children(editor);
  ASSERT_EQ(inside.size(), 1u) << "the edit box shows as a window inside the editor's";
  const testsupport::X11Geometry at = host.Geometry(inside[0]);
  EXPECT_EQ(at.x, 400);
  EXPECT_EQ(at.y, 100);
  // The box covers one pixel more than the rectangle's 200 by 30 in both directions.
  EXPECT_EQ(at.width, 201);
  EXPECT_EQ(at.height, 31);
  EXPECT_TRUE(host.Viewable(inside[0]));
  const std::vector<uint32_t> shown = host.ReadPixels(inside[0], at.width, at.height);
  EXPECT_GE(testsupport::DistinctColours(shown), 3u) << "field, text and the selected text's background";
  EXPECT_TRUE(testsupport::SaveX11Picture(shown, at.width, at.height, "x11", "text-entry.png"));

  constexpr uint32_t kEnd = 0xFF57, kHome = 0xFF50, kLeft = 0xFF51, kRight = 0xFF53, kBack = 0xFF08,
                     kDelete = 0xFFFF, kShift = 0xFFE1, kControl = 0xFFE3;
  // The steps build on each other, starting from "12.5". End, Backspace and 7 give "12.7". Home
  // and Right put the caret after the 1, two shifted Rights select "2.", and 0 replaces them:
  // "107". Select all and copy leaves the text alone. Left then drops the selection with the caret
  // at the start, two Deletes leave "7", pasting puts "107" in front of it, and the final cut
  // empties the box.
  struct Step
  {
    std::vector<std::pair<uint32_t, uint32_t>> keys;  // (modifier or 0, key)
    std::u16string text;
    std::u16string clipboard;  // expected afterwards, empty: not checked
  } steps[] = {
    {{{0, kEnd}, {0, kBack}, {0, '7'}}, u"12.7", u""},
    {{{0, kHome}, {0, kRight}, {kShift, kRight}, {kShift, kRight}, {0, '0'}}, u"107", u""},
    {{{kControl, 'a'}, {kControl, 'c'}}, u"107", u"107"},
    {{{0, kLeft}, {0, kDelete}, {0, kDelete}}, u"7", u""},
    {{{kControl, 'v'}}, u"1077", u""},
    {{{kControl, 'a'}, {kControl, 'x'}}, u"", u"1077"},
  };
  for (const Step& step : steps)
  {
    for (const auto& [modifier, key] : step.keys)
      ASSERT_TRUE(modifier ? host.TypeWith(modifier, key) : host.TypeKeysym(key));
    Deliver();
    EXPECT_EQ(standin::win::EditText(box), step.text);
    if (!step.clipboard.empty())
    {
      EXPECT_EQ(LayerClipboardText(), step.clipboard);
    }
  }
  // The pointer in the box: a click puts the caret at the nearest boundary,
  // a drag selects.
  for (uint32_t key : {'1', '2', '3', '4'}) ASSERT_TRUE(host.TypeKeysym(key));
  const xcb_window_t field = inside[0];
  // Positions are in the box's own window, 201 pixels wide and 31 high, with y at its middle. A
  // click at 2 puts the caret before the first digit, one at 195 lies past the text and puts it at
  // the end, and the drag from 2 to 195 selects everything, so the 0 replaces the whole text.
  struct PointerStep
  {
    int from, to;  // x in the box where the button goes down and up
    uint32_t key;
    std::u16string text;
  } pointerSteps[] = {
    {2, 2, '9', u"91234"},
    {195, 195, '5', u"912345"},
    {2, 195, '0', u"0"},
  };
  for (const PointerStep& step : pointerSteps)
  {
    host.MovePointer(field, step.from, 15);
    host.Button(1, true);
    host.MovePointer(field, step.to, 15);
    host.Button(1, false);
    Deliver();
    ASSERT_TRUE(host.TypeKeysym(step.key));
    Deliver();
    EXPECT_EQ(standin::win::EditText(box), step.text) << "pointer from " << step.from << " to " << step.to;
  }
  EXPECT_NE(g->GetEditBox(), nullptr) << "a click inside the box keeps it open";

  ASSERT_TRUE(host.TypeKeysym(0xFF1B));  // Escape
  Deliver();
  Tick();
  EXPECT_EQ(g->GetEditBox(), nullptr);
  // The box held "0" when Escape was typed, so the empty list shows a discarded entry and not an
  // empty one.
  EXPECT_TRUE(control->entered.empty()) << "Escape discarded the entry";
  EXPECT_TRUE(host.Children(editor).empty()) << "the box's window went with it";
}

} // namespace
