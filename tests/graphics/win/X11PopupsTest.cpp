// The editor's popup menus on an X11 display (a private Xvfb): a right click
// opens the menu as a window of its own over the host's, inside the screen,
// drawn (a picture goes to test-output/x11/); a click on a row runs its
// command; the keys walk into a submenu and choose there; Escape and a
// click outside close the menu without a choice. A second client drives the
// pointer and keys (XTest) while the editor's thread runs the menu.
// Thread: ui (the test thread, which pumps the window layer and runs the
// menu) and one driver thread with its own display connection.
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/win/WinScreen.h"
#include "platform/win/DesktopChooser.h"
#include "platform/win/X11Dialog.h"
#include "platform/win/X11Menu.h"
#include "platform/win/X11MessageBox.h"
#include "platform/win/X11Tooltip.h"
#include "tests/graphics/win/WinEditorFixture.h"
#include "tests/support/X11Screenshots.h"
#include "tests/support/X11TestClient.h"
#include "tests/support/XvfbServer.h"

namespace {

using namespace wintest;
using testsupport::X11TestClient;

// X11 keysyms, as TypeKeysym takes them. Printable Latin-1 characters are their own keysym, so the
// later tests cast a plain char to uint32_t and type it the same way.
constexpr uint32_t kKeyDown = 0xFF54, kKeyRight = 0xFF53, kKeyReturn = 0xFF0D, kKeyEscape = 0xFF1B;

// The rows of a menu at scale 1 without separators: centre of row i.
int RowCentreY(int row) { return 1 + 22 * row + 11; }

// Tries `done` at once and then about every 5 ms, so it runs at least one time even with a limit
// of 0. Callers let the predicate fill captured variables and read them afterwards, also when the
// wait ran out.
bool WaitUntil(const std::function<bool()>& done, int ms = 60000)
{
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!done())
  {
    // The limit is looked at only after a failed try, so a condition that comes true on the last
    // try still counts.
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// Waits until `levels` menu windows are open and mapped; their ids (top first).
std::vector<uint32_t> WaitForMenuLevels(X11TestClient& client, size_t levels)
{
  // Keeps the last list read, and that is returned even when the time ran out. A caller has to
  // check its size before it uses an id.
  std::vector<uint32_t> open;
  WaitUntil([&] {
    open = standin::win::OpenScreenMenuWindows();
    // The count must match exactly: an extra open level keeps the wait going just as a missing one
    // does.
    if (open.size() != levels) return false;
    for (uint32_t id : open)
      if (!client.Viewable(id)) return false;
    return true;
  });
  return open;
}

// A control whose right click opens its menu and that keeps what was chosen.
class MenuControl : public RecordingControl
{
public:
  // Three rows with indices 0 to 2, which at 22 pixels each plus 2 give the height of 68 that the
  // test measures.
  explicit MenuControl(const IRECT& r) : RecordingControl(r)
  {
    menu.AddItem("One");
    menu.AddItem("Two");
    menu.AddItem("Three", -1, IPopupMenu::Item::kChecked);
  }
  void OnMouseDown(float x, float y, const IMouseMod& mod) override
  {
    RecordingControl::OnMouseDown(x, y, mod);
    // The menu is a member, not a local, so it is still there when the answer comes back through
    // OnPopupMenuSelection.
    if (mod.R) GetUI()->OpenPopupMenu(this, menu, GetRECT());
  }
  void OnPopupMenuSelection(IPopupMenu* chosen, int) override
  {
    // Counts each answer, with or without a choice, so a menu that answers twice would show.
    ++answers;
    // Null means closed without a choice and becomes -1. The starting value -2 stays apart from
    // that: it says that no answer came at all.
    chosenIndex = chosen ? chosen->GetChosenItemIdx() : -1;
  }
  IPopupMenu menu;
  int answers = 0;
  int chosenIndex = -2;
};

class X11Popups : public EditorFixture
{
protected:
  // Opens the editor without any recording controls inside the given X11 window. The 32-bit window
  // id travels as an HWND, widened through uintptr_t because a handle has the size of a pointer.
  IGfxWin* OpenIn(xcb_window_t hostWindow)
  {
    return Open({}, reinterpret_cast<HWND>(uintptr_t(hostWindow)));
  }
  // Lets waiting input reach the editor. It blocks as long as a message handler does: a menu
  // opened by a click runs inside the pump, so the call returns only after that menu has closed.
  void Deliver()
  {
    standin::win::SyncScreen();
    standin::win::PumpMessages();
    standin::win::SyncScreen();
  }
};

TEST_F(X11Popups, ARightClickOpensTheMenuOnScreenAndAClickOnARowRunsIt)
{
  THUMPKIN_REQUIRE_XVFB(server);
  X11TestClient host;
  ASSERT_TRUE(host.Connected());
  const xcb_window_t hostWindow = host.MakeWindow(1300, 600);
  IGfxWin* g = OpenIn(hostWindow);
  ASSERT_NE(g, nullptr);
  auto* control = new MenuControl(IRECT(100, 100, 300, 200));
  g->AddControl(control);
  const xcb_window_t editor = standin::win::ScreenWindowId(Wnd());
  ASSERT_NE(editor, 0u);

  // Filled by the driver thread and read by the test thread only after the join, which orders the
  // two; no lock is needed.
  struct Seen
  {
    std::vector<uint32_t> levels;
    testsupport::X11Geometry geometry;
    bool viewable = false;
    size_t colours = 0;
    bool saved = false;
  } seen;
  // Started before the click, because the test thread is stuck in the menu from then on and could
  // not send anything itself. The driver makes its own client for the same reason: one connection
  // stays with one thread.
  std::thread user([&] {
    X11TestClient driver;
    seen.levels = WaitForMenuLevels(driver, 1);
    if (seen.levels.size() != 1) return (void)driver.TypeKeysym(kKeyEscape);  // never leave the menu open
    const xcb_window_t menu = seen.levels[0];
    seen.viewable = driver.Viewable(menu);
    seen.geometry = driver.Geometry(menu);
    // The picture follows the mapping; wait for it rather than race it.
    std::vector<uint32_t> shown;
    // `shown` holds the last pixels read, so a picture is saved even if the third colour never
    // appears, which helps to see what went wrong.
    WaitUntil([&] {
      shown = driver.ReadPixels(menu, seen.geometry.width, seen.geometry.height);
      seen.colours = testsupport::DistinctColours(shown);
      return seen.colours >= 3;
    }, 10000);
    seen.saved = testsupport::SaveX11Picture(shown, seen.geometry.width, seen.geometry.height, "x11", "menu.png");
    // The host pressed this button over another connection. The pointer belongs to the display and
    // not to a client, so the driver can let it go.
    driver.Button(3, false);  // the release of the opening click chooses nothing
    // Row 1 has its centre at 1 + 22 + 11 = 34, in the middle of "Two"; the answer must therefore
    // be index 1.
    driver.MovePointer(menu, 40, RowCentreY(1));
    driver.Click(1);
  });
  // The point (150, 150) counts from the editor's window and lies inside the control's rectangle
  // of 100..300 by 100..200.
  host.MovePointer(editor, 150, 150);
  // Only the press is sent here. The release has to come while the menu is open, so it is left to
  // the driver.
  host.Button(3, true);
  Deliver();  // runs the menu until the user thread chose
  user.join();

  // The checks wait until after the join. A failing ASSERT returns from the test, and destroying a
  // thread that is still joinable would end the whole process.
  ASSERT_EQ(seen.levels.size(), 1u) << "the menu opened on screen";
  EXPECT_TRUE(seen.viewable);
  const testsupport::X11Geometry& m = seen.geometry;
  // The editor sits at (20, 30) on the screen and the control's bottom-left corner at (100, 200)
  // in it, so the menu must start at (120, 230).
  EXPECT_EQ(m.x, 20 + 100) << "at the control's bottom-left corner";
  EXPECT_EQ(m.y, 30 + 200);
  EXPECT_GE(m.x, 0);
  EXPECT_GE(m.y, 0);
  EXPECT_LE(m.x + m.width, 1600);
  EXPECT_LE(m.y + m.height, 1000);
  // Three rows of 22 and one pixel of border above and below make 68. RowCentreY starts its count
  // behind the same top pixel.
  EXPECT_EQ(m.height, 3 * 22 + 2);
  EXPECT_GE(seen.colours, 3u) << "the menu's picture is drawn (background, border, text)";
  EXPECT_TRUE(seen.saved);
  EXPECT_EQ(control->answers, 1);
  EXPECT_EQ(control->chosenIndex, 1) << "the click on the second row chose it";
  EXPECT_TRUE(standin::win::OpenScreenMenuWindows().empty()) << "the menu closed";
}

TEST_F(X11Popups, KeysWalkIntoASubmenuAndChooseThere)
{
  THUMPKIN_REQUIRE_XVFB(server);
  X11TestClient host;
  ASSERT_TRUE(host.Connected());
  const xcb_window_t hostWindow = host.MakeWindow(1300, 600);
  IGfxWin* g = OpenIn(hostWindow);
  ASSERT_NE(g, nullptr);

  IPopupMenu menu;
  menu.AddItem("Alpha");
  menu.AddSeparator();
  menu.AddItem("Beta", -1, IPopupMenu::Item::kDisabled);
  // The plain pointer is kept to compare it with the result and to read the chosen row; the test
  // itself never deletes it.
  auto* sub = new IPopupMenu();
  sub->AddItem("Sub one");
  sub->AddItem("Sub two");
  menu.AddItem(new IPopupMenu::Item("More", sub));
  int ran = 0;
  // Set on the submenu and not on its parent, so the count shows that the menu holding the chosen
  // row runs its function.
  sub->SetFunction([&](IPopupMenu*) { ++ran; });

  std::atomic<size_t> deepest{0};
  std::thread user([&] {
    X11TestClient driver;
    // With no menu to drive, Escape is the way to let go of the test thread, which would otherwise
    // sit in the menu for good.
    if (WaitForMenuLevels(driver, 1).size() != 1) return (void)driver.TypeKeysym(kKeyEscape);
    // Down: Alpha; Down: the separator and the disabled row are skipped.
    for (uint32_t key : {kKeyDown, kKeyDown, kKeyRight}) driver.TypeKeysym(key);
    // The next keys must not be typed before the second level is on screen, or they could still
    // act on the first one.
    deepest = WaitForMenuLevels(driver, 2).size();
    // The submenu opens with its first row hot; Down goes to the second.
    for (uint32_t key : {kKeyDown, kKeyReturn}) driver.TypeKeysym(key);
  });
  IPopupMenu* result = nullptr;
  // Starts as true so that the false checked below can only have been written by the call.
  bool isAsync = true;
  // Runs the menu on this thread and returns only when it has closed, so the driver has to be
  // started first.
  result = g->CreatePlatformPopupMenu(menu, IRECT(50, 50, 150, 80), isAsync);
  user.join();
  EXPECT_EQ(deepest.load(), 2u) << "Right opened the submenu as a second window";
  EXPECT_FALSE(isAsync);
  // The answer is the menu that holds the chosen row, not the one that was opened. The index below
  // therefore counts inside the submenu, where "Sub two" is 1.
  ASSERT_EQ(result, sub);
  EXPECT_EQ(sub->GetChosenItemIdx(), 1);
  EXPECT_EQ(ran, 1);
}

TEST_F(X11Popups, EscapeAndAClickOutsideCloseWithoutAChoice)
{
  THUMPKIN_REQUIRE_XVFB(server);
  X11TestClient host;
  ASSERT_TRUE(host.Connected());
  const xcb_window_t hostWindow = host.MakeWindow(1300, 600);
  IGfxWin* g = OpenIn(hostWindow);
  ASSERT_NE(g, nullptr);
  IPopupMenu menu;
  menu.AddItem("One");
  menu.AddItem("Two");
  // Both rounds open the same menu object, so the second one also shows that a menu closed without
  // a choice can be opened again.
  for (bool escape : {true, false})
  {
    std::thread user([&] {
      X11TestClient driver;
      const std::vector<uint32_t> open = WaitForMenuLevels(driver, 1);
      if (open.empty()) return (void)driver.TypeKeysym(kKeyEscape);
      if (escape)
      {
        driver.TypeKeysym(kKeyEscape);
      }
      else
      {
        // The editor covers 20..1220 by 30..530 of the screen, so (1500, 900) is outside it as
        // well as outside the menu.
        driver.MovePointer(driver.Root(), 1500, 900);
        driver.Click(1);
      }
    });
    bool isAsync = false;
    // Null is the answer for both ways of closing. The check after it makes sure that no menu
    // window is left for the next round to find.
    IPopupMenu* result = g->CreatePlatformPopupMenu(menu, IRECT(50, 50, 150, 80), isAsync);
    user.join();
    EXPECT_EQ(result, nullptr) << (escape ? "Escape" : "click outside");
    EXPECT_TRUE(standin::win::OpenScreenMenuWindows().empty());
  }
}

TEST_F(X11Popups, AMessageBoxShowsOverTheEditorAndAnswersTheClickedButton)
{
  THUMPKIN_REQUIRE_XVFB(server);
  X11TestClient host;
  ASSERT_TRUE(host.Connected());
  IGfxWin* g = OpenIn(host.MakeWindow(1300, 600));
  ASSERT_NE(g, nullptr);
  struct Seen
  {
    testsupport::X11Geometry geometry;
    size_t colours = 0;
  } seen;
  for (const bool escape : {false, true})
  {
    std::thread user([&] {
      X11TestClient driver;
      uint32_t box = 0;
      // The id is stored and tested first, and only a box that exists is asked whether it is
      // viewable. The box opens on the other thread, so the id is read anew on each try.
      if (!WaitUntil([&] { return (box = standin::win::OpenScreenMessageBoxWindow()) != 0 && driver.Viewable(box); }))
        return;
      seen.geometry = driver.Geometry(box);
      std::vector<uint32_t> shown;
      // Being mapped does not mean being drawn, so the pixels are read again until enough colours
      // are there or ten seconds have passed.
      WaitUntil([&] {
        shown = driver.ReadPixels(box, seen.geometry.width, seen.geometry.height);
        seen.colours = testsupport::DistinctColours(shown);
        return seen.colours >= 4;
      }, 10000);
      // Saved in the first round only, as the second one shows the same box.
      if (!escape) testsupport::SaveX11Picture(shown, seen.geometry.width, seen.geometry.height, "x11", "message-box.png");
      if (escape)
      {
        driver.TypeKeysym(kKeyEscape);
        return;
      }
      // Yes | No at the bottom right: 84 wide, 8 apart, 16 from the edges, 26 high.
      driver.MovePointer(box, seen.geometry.width - 16 - 42, seen.geometry.height - 16 - 13);
      // The pointer rests 16 + 84 / 2 = 58 from the right edge and 16 + 26 / 2 = 29 above the
      // bottom, the centre of No. The centre of Yes lies 84 + 8 = 92 further left.
      driver.Click(1);
    });
    const int answer = g->ShowMessageBox("Replace the kick?\nThe old one is lost.", "Thumpkin", MB_YESNO);
    user.join();
    EXPECT_EQ(answer, escape ? IDNO : IDNO) << (escape ? "Escape answers No" : "the click on No");
    EXPECT_GE(seen.colours, 4u) << "caption, text, buttons";
    EXPECT_GE(seen.geometry.x, 0);
    EXPECT_LE(seen.geometry.x + seen.geometry.width, 1600);
    // Centred over the editor (1200 x 500 at (20, 30)).
    EXPECT_NEAR(seen.geometry.x + seen.geometry.width / 2, 20 + 600, 1);
    // The centre must be at (620, 280). The tolerance of 1 takes up the pixel that halving an odd
    // size in integers loses.
    EXPECT_NEAR(seen.geometry.y + seen.geometry.height / 2, 30 + 250, 1);
    EXPECT_EQ(standin::win::OpenScreenMessageBoxWindow(), 0u);
  }
  // Enter answers the default (first) button.
  std::thread user([&] {
    X11TestClient driver;
    if (WaitUntil([&] { return standin::win::OpenScreenMessageBoxWindow() != 0; })) driver.TypeKeysym(kKeyReturn);
  });
  // The box has a Cancel button too, so a wrong default would come back as a different answer.
  EXPECT_EQ(g->ShowMessageBox("Saved.", "Thumpkin", MB_OKCANCEL), IDOK);
  user.join();
}

// A stand-in for the desktop's zenity: a script in a private folder put
// first on PATH for the test.
class FakeZenity
{
public:
  // Builds the script and puts its folder on PATH. It must live until the dialog call has
  // returned, since the destructor takes both away again.
  explicit FakeZenity(const std::string& body)
  {
    // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char folder[] = "/tmp/x11zenityXXXXXX";
    if (!mkdtemp(folder)) return;
    mFolder = folder;
    const std::string script = mFolder + "/zenity";
    if (FILE* f = std::fopen(script.c_str(), "w"))
    {
      // The body goes through %s, so a percent sign in a script is written as it stands.
      std::fprintf(f, "#!/bin/sh\n%s\n", body.c_str());
      std::fclose(f);
    }
    // fopen creates the file without execute permission, and a PATH search needs it to start the
    // script.
    chmod(script.c_str(), 0700);
    // Copied into a string before setenv runs, because the pointer from getenv may no longer be
    // valid after the variable changes.
    mOldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    // The private folder goes in front of the old PATH, so the fake wins over an installed zenity
    // while the script can still find commands such as sleep.
    setenv("PATH", (mFolder + ":" + mOldPath).c_str(), 1);
  }
  ~FakeZenity()
  {
    setenv("PATH", mOldPath.c_str(), 1);
    // rmdir removes only an empty folder, so the script has to go first.
    unlink((mFolder + "/zenity").c_str());
    rmdir(mFolder.c_str());
  }

private:
  std::string mFolder, mOldPath;
};

TEST_F(X11Popups, AHoverShowsTheTooltipBelowThePointerAndLeavingHidesIt)
{
  THUMPKIN_REQUIRE_XVFB(server);
  X11TestClient host;
  ASSERT_TRUE(host.Connected());
  tooltips = true;
  // The first control is the background, which the hover search skips.
  IGfxWin* g = Open({IRECT(0, 0, 1200, 500), IRECT(100, 100, 300, 200)},
                    reinterpret_cast<HWND>(uintptr_t(host.MakeWindow(1300, 600))));
  ASSERT_NE(g, nullptr);
  ASSERT_EQ(recorders.size(), 2u);
  recorders[1]->SetTooltip("Decay of the body, in milliseconds");
  const xcb_window_t editor = standin::win::ScreenWindowId(Wnd());
  ASSERT_NE(editor, 0u);
  // The counter is compared as a difference, so tips shown before this point do not matter.
  const int shownBefore = standin::win::ScreenTooltipsShown();
  host.MovePointer(editor, 150, 150);
  uint32_t tip = 0;
  // A tooltip does not block its thread the way a menu does, so no driver thread is needed. Each
  // try pumps the window layer itself; without that the hover would never be handled.
  ASSERT_TRUE(WaitUntil([&] {
    Deliver();
    tip = standin::win::ShownScreenTooltipWindow();
    return tip != 0 && host.Viewable(tip);
  }, 10000)) << "resting over the control shows its tip";
  const testsupport::X11Geometry at = host.Geometry(tip);
  // The editor's origin (20, 30) plus the pointer at (150, 150) gives x = 170, and with the 20
  // below the pointer y = 200.
  EXPECT_EQ(at.x, 20 + 150) << "at the pointer";
  EXPECT_EQ(at.y, 30 + 150 + 20) << "a cursor's height below it";
  EXPECT_GT(at.width, 60);
  EXPECT_LE(at.width, 250) << "wrapped at the tooltip's maximum width";
  std::vector<uint32_t> shown;
  size_t colours = 0;
  WaitUntil([&] {
    shown = host.ReadPixels(tip, at.width, at.height);
    colours = testsupport::DistinctColours(shown);
    return colours >= 3;
  }, 10000);
  EXPECT_GE(colours, 3u) << "background, border and text";
  EXPECT_TRUE(testsupport::SaveX11Picture(shown, at.width, at.height, "x11", "tooltip.png"));

  // Far outside the editor's 1200 x 500 area, so the pointer really leaves it instead of moving to
  // another control.
  host.MovePointer(host.Root(), 1500, 900);
  EXPECT_TRUE(WaitUntil([&] {
    Deliver();
    return standin::win::ShownScreenTooltipWindow() == 0;
  }, 5000)) << "leaving the editor hides the tip";
  EXPECT_FALSE(host.Viewable(tip));
  // The waits above pumped many times while the pointer rested, and still only one tip may have
  // been counted.
  EXPECT_EQ(standin::win::ScreenTooltipsShown(), shownBefore + 1) << "one tip for one rest";
}

TEST_F(X11Popups, FileDialogsRunTheDesktopsChooserAndAHungOneIsCancelled)
{
  THUMPKIN_REQUIRE_XVFB(server);
  X11TestClient host;
  ASSERT_TRUE(host.Connected());
  IGfxWin* g = OpenIn(host.MakeWindow(1300, 600));
  ASSERT_NE(g, nullptr);
  {
    // The script looks at each argument: a file filter other than exactly "*.wav *.aif" makes it
    // exit with 3 and print nothing. So the path comes back only if "wav aif" was turned into
    // these patterns. The backslash before the space is for the shell; the printed path has a
    // plain space.
    FakeZenity zenity("for a in \"$@\"; do case \"$a\" in --file-filter=*) [ \"$a\" = '--file-filter=*.wav *.aif' ] || exit 3;; esac; done; echo /tmp/Chosen\\ Kick.wav");
    HeapString file(""), folder("/tmp/");
    g->PromptForFile(file, folder, 0, "wav aif");
    EXPECT_STREQ(file.Get(), "/tmp/Chosen Kick.wav");
  }
  {
    // With exec, sleep takes the place of the shell, so the process that was started is itself the
    // one that hangs and no child is left when it is ended.
    FakeZenity zenity("exec sleep 30");
    // 300 ms is far below the 30 seconds of the sleep, so only the limit can end this chooser
    // early.
    standin::win::SetChooserTimeLimit(300);
    HeapString file(""), folder("/tmp/");
    g->PromptForFile(file, folder, 1, "txt");
    // The limit applies beyond this call, so it goes back to ten minutes for the choosers that
    // follow.
    standin::win::SetChooserTimeLimit(10 * 60 * 1000);
    EXPECT_STREQ(file.Get(), "") << "a chooser that hangs ends as cancelled";
  }
  {
    // The shell kills itself with a signal, so it leaves neither a path nor a normal exit code.
    FakeZenity zenity("kill -9 $$");
    // The folder starts out filled, so the empty string below shows that a cancelled prompt clears
    // it.
    HeapString dir("/tmp/");
    g->PromptForDirectory(dir);
    EXPECT_STREQ(dir.Get(), "") << "a chooser that crashes ends as cancelled";
  }
}

} // namespace

namespace {

// PATH without zenity or kdialog for the test's length.
class NoDesktopChooser
{
public:
  NoDesktopChooser()
  {
    char folder[] = "/tmp/x11nochooserXXXXXX";
    if (mkdtemp(folder)) mFolder = folder;
    mOldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    // Replaces PATH as a whole instead of adding to it, so no program is found by its bare name
    // while this object lives.
    setenv("PATH", mFolder.c_str(), 1);
  }
  ~NoDesktopChooser()
  {
    setenv("PATH", mOldPath.c_str(), 1);
    rmdir(mFolder.c_str());
  }

private:
  std::string mFolder, mOldPath;
};

// The texts of the open dialog's parts of a kind.
std::vector<std::u16string> DialogTexts(standin::win::DialogItem::Kind kind)
{
  // The texts keep the order of the picture's items, which the tests rely on when they compare
  // rows and pick fields by index. Without a matching part the list is empty.
  std::vector<std::u16string> out;
  for (const auto& item : standin::win::OpenScreenDialogPicture().items)
    if (item.kind == kind) out.push_back(item.text);
  return out;
}

// True when one part of that kind contains the text anywhere, so a test can look for one word of a
// longer label.
bool DialogShows(standin::win::DialogItem::Kind kind, const std::u16string& text)
{
  for (const std::u16string& t : DialogTexts(kind))
    if (t.find(text) != std::u16string::npos) return true;
  return false;
}

// Escape when the dialog stayed open (a failed step must not hang the test).
void EnsureClosed(X11TestClient& driver)
{
  // The test thread is blocked inside the dialog and joins this one only afterwards, so a dialog
  // that stays open for ten seconds is closed here.
  if (!WaitUntil([] { return standin::win::OpenScreenDialogWindow() == 0; }, 10000)) driver.TypeKeysym(kKeyEscape);
}

void Touch(const std::string& path) { std::fclose(std::fopen(path.c_str(), "w")); }

} // namespace

TEST_F(X11Popups, TheLayersOwnChooserListsOpensAndTakesFilesWhereTheDesktopHasNone)
{
  THUMPKIN_REQUIRE_XVFB(server);
  X11TestClient host;
  ASSERT_TRUE(host.Connected());
  IGfxWin* g = OpenIn(host.MakeWindow(1300, 600));
  ASSERT_NE(g, nullptr);
  // Must stand before the first prompt. It lives to the end of the test, so the open, save and
  // folder dialogs all use the layer's own chooser.
  NoDesktopChooser noDesktop;
  char made[] = "/tmp/x11ownchooserXXXXXX";
  ASSERT_NE(mkdtemp(made), nullptr);
  const std::string folder = made;
  // Has to exist before the loop below creates Sub/Deep.wav in it.
  mkdir((folder + "/Sub").c_str(), 0700);
  for (const char* name : {"/Kick 1.wav", "/snare.wav", "/notes.txt", "/Sub/Deep.wav"}) Touch(folder + name);
  using Kind = standin::win::DialogItem::Kind;
  const auto open = [] { return standin::win::OpenScreenDialogWindow() != 0; };

  // Open: the listing, a double click into the folder, Down Down Enter.
  std::vector<std::u16string> rows;
  size_t colours = 0;
  testsupport::X11Geometry geometry;
  std::thread user([&] {
    X11TestClient driver;
    if (!WaitUntil(open, 5000)) return;
    const uint32_t window = standin::win::OpenScreenDialogWindow();
    WaitUntil([&] { return driver.Viewable(window); }, 10000);
    // Taken before the driver goes into a folder, so these are the rows of the starting folder.
    rows = DialogTexts(Kind::Row);
    geometry = driver.Geometry(window);
    std::vector<uint32_t> shown;
    WaitUntil([&] {
      shown = driver.ReadPixels(window, geometry.width, geometry.height);
      return (colours = testsupport::DistinctColours(shown)) >= 4;
    }, 10000);
    testsupport::SaveX11Picture(shown, geometry.width, geometry.height, "x11", "chooser.png");
    for (const auto& item : standin::win::OpenScreenDialogPicture().items)
      if (item.kind == Kind::Row && item.text == u"Sub/")
      {
        // The item rectangles count from the dialog's window, as MovePointer does with that
        // window, so their centre can be used directly.
        driver.MovePointer(window, int((item.rect.left + item.rect.right) / 2), int((item.rect.top + item.rect.bottom) / 2));
        driver.Click(1);
        driver.Click(1);
      }
    // The listing changes on the other thread. Keys typed before the new rows are there would move
    // through the old ones.
    if (!WaitUntil([&] { return DialogShows(Kind::Row, u"Deep.wav"); }, 10000)) return (void)driver.TypeKeysym(kKeyEscape);
    // In Sub the rows are ".." and "Deep.wav", so the first Down lands on the parent entry and the
    // second on the file that Enter takes.
    driver.TypeKeysym(kKeyDown);
    driver.TypeKeysym(kKeyDown);
    driver.TypeKeysym(kKeyReturn);
    EnsureClosed(driver);
  });
  HeapString file(""), start((folder + "/").c_str());
  g->PromptForFile(file, start, 0, "wav");
  user.join();
  EXPECT_EQ(rows, (std::vector<std::u16string>{u"..", u"Sub/", u"Kick 1.wav", u"snare.wav"}))
    << "folders first, then the files of the filter";
  EXPECT_GE(colours, 4u) << "drawn: caption, list, field, buttons";
  EXPECT_GE(geometry.x, 0);
  EXPECT_LE(geometry.x + geometry.width, 1600);
  EXPECT_STREQ(file.Get(), (folder + "/Sub/Deep.wav").c_str());
  EXPECT_EQ(standin::win::OpenScreenDialogWindow(), 0u);

  // Save: a typed name; an existing one only after a second OK.
  for (const bool existing : {false, true})
  {
    std::thread typist([&] {
      X11TestClient driver;
      if (!WaitUntil(open, 5000)) return;
      for (char c : std::string(existing ? "snare.wav" : "new.wav")) driver.TypeKeysym(uint32_t(c));
      driver.TypeKeysym(kKeyReturn);
      if (existing)
      {
        // The second Enter may only follow once the label warns about the existing file, since it
        // is meant to confirm exactly that.
        if (!WaitUntil([&] { return DialogShows(Kind::Label, u"exists"); }, 10000)) return (void)driver.TypeKeysym(kKeyEscape);
        driver.TypeKeysym(kKeyReturn);
      }
      EnsureClosed(driver);
    });
    HeapString name(""), where((folder + "/").c_str());
    g->PromptForFile(name, where, 1, "wav");
    typist.join();
    EXPECT_STREQ(name.Get(), (folder + (existing ? "/snare.wav" : "/new.wav")).c_str());
  }

  // Folder: a typed relative path is taken (the parent); Escape cancels.
  for (const bool escape : {false, true})
  {
    std::thread typist([&] {
      X11TestClient driver;
      if (!WaitUntil(open, 5000)) return;
      // From Sub, the typed "/.." has to lead back to its parent. The answer thus differs from the
      // starting folder and shows that the typed text counted.
      if (!escape)
        for (char c : std::string("/..")) driver.TypeKeysym(uint32_t(c));
      driver.TypeKeysym(escape ? kKeyEscape : kKeyReturn);
      EnsureClosed(driver);
    });
    HeapString dir((folder + "/Sub").c_str());
    g->PromptForDirectory(dir);
    typist.join();
    EXPECT_STREQ(dir.Get(), escape ? "" : (folder + "\\").c_str()) << "with the separator the dialog adds";
  }
  // Names that are not there, such as new.wav if the prompt only returned its path, do no harm:
  // unlink just fails. The files go before Sub, and Sub before its parent, as rmdir needs empty
  // folders.
  for (const char* name : {"/Kick 1.wav", "/snare.wav", "/notes.txt", "/Sub/Deep.wav", "/new.wav"})
    unlink((folder + name).c_str());
  rmdir((folder + "/Sub").c_str());
  rmdir(folder.c_str());
}

TEST_F(X11Popups, TheColourDialogShowsOnScreenAndAnswersTheChosenColour)
{
  THUMPKIN_REQUIRE_XVFB(server);
  X11TestClient host;
  ASSERT_TRUE(host.Connected());
  IGfxWin* g = OpenIn(host.MakeWindow(1300, 600));
  ASSERT_NE(g, nullptr);
  using Kind = standin::win::DialogItem::Kind;
  const auto open = [] { return standin::win::OpenScreenDialogWindow() != 0; };
  // The centre of the open dialog's part of a kind (the n-th of it).
  const auto centre = [](Kind kind, size_t n, int dx = 0, int dy = 0) {
    std::vector<RECT> rects;
    for (const auto& item : standin::win::OpenScreenDialogPicture().items)
      if (item.kind == kind) rects.push_back(item.rect);
    // An index past the last part gives an empty rectangle instead of a read beyond the list, so
    // the result is then just (dx, dy).
    const RECT r = n < rects.size() ? rects[n] : RECT{};
    return std::pair<int, int>{int(r.left + r.right) / 2 + dx, int(r.top + r.bottom) / 2 + dy};
  };

  // Keys: Tab into red, type 10; Tab to green, type 200; Enter.
  std::vector<std::u16string> fields;
  size_t colours = 0;
  std::thread typist([&] {
    X11TestClient driver;
    if (!WaitUntil(open, 5000)) return;
    const uint32_t window = standin::win::OpenScreenDialogWindow();
    WaitUntil([&] { return driver.Viewable(window); }, 10000);
    // Read before any key is typed, so these are the values the dialog opened with.
    fields = DialogTexts(Kind::Field);
    const testsupport::X11Geometry geometry = driver.Geometry(window);
    std::vector<uint32_t> shown;
    WaitUntil([&] {
      shown = driver.ReadPixels(window, geometry.width, geometry.height);
      // The count stops at 65, so "more than 64" is the highest demand that can be met; only
      // smooth colour areas reach it.
      return (colours = testsupport::DistinctColours(shown)) > 64;
    }, 10000);
    testsupport::SaveX11Picture(shown, geometry.width, geometry.height, "x11", "colour-dialog.png");
    // 0xFF09 is the Tab keysym. The digits typed next replace the 200 in the red field, so the
    // result is 10.
    driver.TypeKeysym(0xFF09);
    for (uint32_t key : {uint32_t('1'), uint32_t('0'), 0xFF09u, uint32_t('2'), uint32_t('0'), uint32_t('0')})
      driver.TypeKeysym(key);
    driver.TypeKeysym(kKeyReturn);
    EnsureClosed(driver);
  });
  // The first number is the alpha, which none of the steps touch; it has to come back as 77 each
  // time.
  IColor color(77, 200, 40, 40);
  EXPECT_TRUE(g->PromptForColor(color, "Kick colour"));
  typist.join();
  // Guards the fixed indices below. The hex field follows from the same colour: 200 is C8 and 40
  // is 28.
  ASSERT_GE(fields.size(), 7u);
  EXPECT_EQ(std::vector<std::u16string>(fields.begin(), fields.begin() + 3),
            (std::vector<std::u16string>{u"200", u"40", u"40"}));
  EXPECT_EQ(fields[6], u"C82828") << "the hex code";
  EXPECT_GT(colours, 64u) << "the square and the hue bar are drawn (the count stops at 65)";
  // Blue was never entered and keeps its 40; only red and green have changed.
  EXPECT_EQ(color, IColor(77, 10, 200, 40));

  // Pointer: the top of the hue bar (red), the square's top right corner
  // (full saturation and value), OK.
  std::thread pointer([&] {
    X11TestClient driver;
    if (!WaitUntil(open, 5000)) return;
    const uint32_t window = standin::win::OpenScreenDialogWindow();
    const auto click = [&](std::pair<int, int> at) {
      driver.MovePointer(window, at.first, at.second);
      driver.Click(1);
    };
    const auto image = [&](size_t n) {
      // The index counts down only on image parts, because && skips the decrement for the other
      // kinds. image(1) is therefore the second image, wherever it stands among the items.
      for (const auto& item : standin::win::OpenScreenDialogPicture().items)
        if (item.kind == Kind::Image && n-- == 0) return item.rect;
      return RECT{};
    };
    const RECT hue = image(1), square = image(0);
    // The colour comes in as a green (10, 200, 40). This click turns the hue to red, and the
    // corner of the square then gives full red, 255, 0, 0.
    click({int(hue.left + hue.right) / 2, int(hue.top)});
    // A RECT's right edge is exclusive, so the last column is one to its left; the top edge
    // belongs to the square.
    click({int(square.right) - 1, int(square.top)});
    click(centre(Kind::Button, 0));
    EnsureClosed(driver);
  });
  EXPECT_TRUE(g->PromptForColor(color, "Kick colour"));
  pointer.join();
  EXPECT_EQ(color, IColor(77, 255, 0, 0));

  // Escape cancels and leaves the colour.
  std::thread escape([&] {
    X11TestClient driver;
    if (WaitUntil(open, 5000)) driver.TypeKeysym(kKeyEscape);
  });
  // The same variable has been passed through all three prompts, so it must still hold the red of
  // the second one.
  EXPECT_FALSE(g->PromptForColor(color, "Kick colour"));
  escape.join();
  EXPECT_EQ(color, IColor(77, 255, 0, 0));
}
