// Popup menus, message boxes, file/folder/colour dialogs and shell calls of
// the window-layer stand-in, answered from scripts.
#include <tuple>

#include <gtest/gtest.h>

#include "platform/win/WinDialogs.h"
#include "platform/win/WinMenus.h"
#include "platform/win/X11ColorDialog.h"
#include "tests/platform/WinTestWindows.h"

namespace {

using wintest::CountSeen;

// Runs menus, dialogs and shell calls without a user: a test scripts the answer, makes the Win32
// call, then checks both the result and the record of what would have been shown. An unscripted
// popup menu, file, folder or colour dialog counts as dismissed, while an unscripted message box
// takes its first button. Menu and dialog state is reset before each fixture test, so scripts and
// records do not carry over. The conversions behind the colour dialog are tested separately with
// plain numbers.
class WinMenusDialogs : public wintest::WinFixture {
 protected:
  void SetUp() override {
    WinFixture::SetUp();
    standin::win::ResetMenus();
    standin::win::ResetDialogs();
  }
};

TEST_F(WinMenusDialogs, ScriptedChoicePostsTheCommandToTheOwner) {
  HWND owner = Make(0, 0, 100, 100);
  HMENU sub = CreatePopupMenu();
  AppendMenuW(sub, MF_STRING, 7, u"inner");
  HMENU menu = CreatePopupMenu();
  AppendMenuW(menu, MF_STRING | MF_CHECKED, 0, u"first");
  AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  // With MF_POPUP the id argument carries the submenu handle. The submenu then belongs to this
  // menu, so the test destroys the outer one alone.
  AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), u"more");
  // The answer is a command id, not a position: 7 is the item inside the submenu.
  standin::Faults::Script("TrackPopupMenu", 7);
  EXPECT_TRUE(TrackPopupMenu(menu, TPM_LEFTBUTTON, 10, 20, 0, owner, nullptr));
  MSG msg;
  // The choice arrives as a posted WM_COMMAND, so it has to be taken from the queue.
  ASSERT_TRUE(PeekMessageW(&msg, owner, WM_COMMAND, WM_COMMAND, PM_REMOVE));
  EXPECT_EQ(LOWORD(msg.wParam), 7);
  const standin::win::TrackedMenu shown = standin::win::LastTrackedMenu();
  ASSERT_EQ(shown.items.size(), 3u);
  EXPECT_EQ(shown.items[0].flags, MF_STRING | MF_CHECKED);
  EXPECT_EQ(shown.items[2].submenu.at(0).text, u"inner");
  EXPECT_EQ(shown.at.y, 20);
  EXPECT_FALSE(TrackPopupMenu(menu, TPM_LEFTBUTTON, 0, 0, 0, owner, nullptr)) << "unscripted: dismissed";
  EXPECT_TRUE(DestroyMenu(menu));
  EXPECT_EQ(standin::win::LiveMenuCount(), 0) << "the submenu goes with its menu";
}

TEST_F(WinMenusDialogs, MessageBoxAnswersScriptOrFirstButton) {
  EXPECT_EQ(MessageBoxW(nullptr, u"text", u"title", MB_YESNO), IDYES);
  standin::Faults::Script("MessageBoxW", IDNO);
  EXPECT_EQ(MessageBoxW(nullptr, u"again", u"title", MB_YESNO), IDNO);
  EXPECT_EQ(standin::win::LastMessageBox().text, u"again");
  // The count covers both boxes, the scripted and the unscripted one.
  EXPECT_EQ(standin::win::LastMessageBox().shown, 2);
}

TEST_F(WinMenusDialogs, FileDialogCopiesTheChoiceWhenItFits) {
  WCHAR file[8] = u"a.wav";
  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.lpstrFile = file;
  ofn.nMaxFile = 8;
  ofn.lpstrFilter = u"*.wav\0*.wav\0";
  EXPECT_FALSE(GetOpenFileNameW(&ofn)) << "no script: cancelled";
  // The filter contains NULs, so its length is given: 5 + 1 + 5 + 1 = 12 characters. A plain
  // conversion would stop after the first pattern.
  EXPECT_EQ(standin::win::LastFileDialog().filter, std::u16string(u"*.wav\0*.wav\0", 12));
  // Eight characters plus the terminator need 9 places and the buffer has 8. The shorter path
  // below needs 5.
  standin::win::ScriptFileChoice(u"C:\\b.wav");
  EXPECT_FALSE(GetSaveFileNameW(&ofn)) << "too long for 8 characters";
  standin::win::ScriptFileChoice(u"C:\\b");
  EXPECT_TRUE(GetSaveFileNameW(&ofn));
  EXPECT_EQ(std::u16string(file), u"C:\\b");
  EXPECT_TRUE(standin::win::LastFileDialog().save);
}

TEST_F(WinMenusDialogs, FolderDialogObjectGivesTheScriptedPath) {
  IFileDialog* dialog = nullptr;
  ASSERT_EQ(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_ALL, IID_IFileDialog,
                             reinterpret_cast<void**>(&dialog)), S_OK);
  IShellItem* folder = nullptr;
  ASSERT_EQ(SHCreateItemFromParsingName(u"C:\\start", nullptr, IID_IShellItem, reinterpret_cast<void**>(&folder)),
            S_OK);
  dialog->SetFolder(folder);
  // The dialog must keep what it needs from the folder, as the caller gives up its reference
  // before Show.
  folder->Release();
  dialog->SetOptions(FOS_PICKFOLDERS);
  EXPECT_EQ(dialog->Show(nullptr), HRESULT_ERROR_CANCELLED);
  standin::win::ScriptFolderChoice(u"C:\\chosen");
  ASSERT_EQ(dialog->Show(nullptr), S_OK);
  IShellItem* result = nullptr;
  ASSERT_EQ(dialog->GetResult(&result), S_OK);
  LPWSTR name = nullptr;
  ASSERT_EQ(result->GetDisplayName(SIGDN_FILESYSPATH, &name), S_OK);
  EXPECT_EQ(std::u16string(name), u"C:\\chosen");
  // GetDisplayName allocates the string and the caller frees it with the COM allocator.
  CoTaskMemFree(name);
  result->Release();
  dialog->Release();
  // The record is read after the dialog's release, so it must not depend on the object.
  EXPECT_EQ(standin::win::LastFolderDialog().folder, u"C:\\start");
}

// On WM_INITDIALOG lParam points to the caller's CHOOSECOLORW. The hook sets the caption and sends
// the initial colour back through the registered message, which is how the test sees that the
// message arrived. Returning 0 leaves the default handling in place.
UINT_PTR TitleHook(HWND dialog, UINT message, WPARAM, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    SetWindowTextW(dialog, u"Pick");
    const auto* cc = reinterpret_cast<const CHOOSECOLORW*>(lParam);
    SendMessageW(dialog, RegisterWindowMessageW(u"commdlg_SetRGBColor"), 0, cc->rgbResult);
  }
  return 0;
}

TEST_F(WinMenusDialogs, ColourDialogRunsTheHookAndAnswersTheScript) {
  COLORREF custom[16] = {};
  CHOOSECOLORW cc{};
  cc.lStructSize = sizeof cc;
  cc.rgbResult = RGB(1, 2, 3);
  // ChooseColorW needs an array of 16 custom colours from its caller.
  cc.lpCustColors = custom;
  cc.Flags = CC_RGBINIT | CC_ENABLEHOOK;
  cc.lpfnHook = &TitleHook;
  standin::win::ScriptColorChoice(RGB(9, 8, 7));
  ASSERT_TRUE(ChooseColorW(&cc));
  EXPECT_EQ(cc.rgbResult, RGB(9, 8, 7));
  const standin::win::DialogRecord r = standin::win::LastColorDialog();
  EXPECT_EQ(r.caption, u"Pick");
  EXPECT_TRUE(r.colorMessageSeen);
  // The record holds the colour sent by the hook, while cc.rgbResult already holds the scripted
  // answer.
  EXPECT_EQ(r.color, RGB(1, 2, 3));
  EXPECT_FALSE(ChooseColorW(&cc)) << "no script: cancelled";
}

TEST_F(WinMenusDialogs, ShellExecuteIsRecordedAndScriptable) {
  // ShellExecuteW returns a number in the form of a handle, and values above 32 mean success.
  EXPECT_GT(reinterpret_cast<intptr_t>(ShellExecuteW(nullptr, u"open", u"https://x", nullptr, nullptr, 1)), 32);
  EXPECT_EQ(standin::win::LastShellExecute().file, u"https://x");
  standin::Faults::Script("ShellExecuteW", 2);
  EXPECT_EQ(reinterpret_cast<intptr_t>(ShellExecuteW(nullptr, u"open", u"x", nullptr, nullptr, 1)), 2);
  WCHAR folder[260];
  // The result leaves out the terminator: C:\Windows\System32 has 19 characters.
  EXPECT_EQ(GetSystemDirectoryW(folder, 260), 19u);
}

// The colour dialog's conversions between RGB and hue/saturation/value.
TEST(ColourDialogValues, HueSaturationAndValueOfRgbAndBack) {
  // Hue is in degrees, saturation and value run from 0 to 1. For 200, 40, 40 the saturation is
  // (200 - 40) / 200 = 0.8. Greys have no hue and expect 0, and black also expects saturation 0,
  // where the formula would divide by zero.
  const struct {
    int r, g, b;
    double h, s, v;
  } cases[] = {
      {255, 0, 0, 0, 1, 1},       {0, 255, 0, 120, 1, 1},         {0, 0, 255, 240, 1, 1},
      {255, 255, 0, 60, 1, 1},    {255, 0, 255, 300, 1, 1},       {0, 0, 0, 0, 0, 0},
      {255, 255, 255, 0, 0, 1},   {128, 128, 128, 0, 0, 128 / 255.0}, {200, 40, 40, 0, 0.8, 200 / 255.0},
  };
  for (const auto& c : cases) {
    const standin::win::HsvColor hsv = standin::win::HsvOfRgb(c.r, c.g, c.b);
    EXPECT_NEAR(hsv.h, c.h, 1e-9) << c.r << " " << c.g << " " << c.b;
    EXPECT_NEAR(hsv.s, c.s, 1e-9);
    EXPECT_NEAR(hsv.v, c.v, 1e-9);
  }
  // Every colour of a coarse grid comes back unchanged.
  for (int r = 0; r < 256; r += 15)
    for (int g = 0; g < 256; g += 15)
      for (int b = 0; b < 256; b += 15) {
        // Starting at -1, outside the colour range, exposes a component that was not written.
        int r2 = -1, g2 = -1, b2 = -1;
        standin::win::RgbOfHsv(standin::win::HsvOfRgb(r, g, b), r2, g2, b2);
        ASSERT_EQ(std::make_tuple(r2, g2, b2), std::make_tuple(r, g, b));
      }
}

}  // namespace
