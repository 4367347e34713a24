// OLE drag and drop, the EDIT control and tooltips of the window-layer
// stand-in.
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "platform/win/WinClipboard.h"
#include "platform/win/WinEdit.h"
#include "platform/win/WinMemory.h"
#include "platform/win/WinOle.h"
#include "platform/win/WinTooltips.h"
#include "tests/platform/WinTestWindows.h"

namespace {

class WinOleControls : public wintest::WinFixture {
 protected:
  void SetUp() override {
    WinFixture::SetUp();
    standin::win::ResetOle();
    standin::win::EnsureSystemClasses();
  }
  void TearDown() override {
    standin::win::ResetOle();
    WinFixture::TearDown();
  }
};

// Lives on the test's stack, so Release lowers the count without deleting. The count starts at 1
// for the test's own reference, which makes a registration visible as 2.
class CountingTarget final : public IDropTarget {
 public:
  HRESULT QueryInterface(REFIID, void** out) override {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++refs; }
  ULONG Release() override { return --refs; }
  HRESULT DragEnter(IDataObject*, DWORD, POINTL, DWORD* effect) override {
    ++enters;
    *effect = DROPEFFECT_COPY;
    return S_OK;
  }
  HRESULT DragOver(DWORD, POINTL, DWORD* effect) override {
    *effect = DROPEFFECT_COPY;
    return S_OK;
  }
  HRESULT DragLeave() override { return S_OK; }
  HRESULT Drop(IDataObject* data, DWORD, POINTL p, DWORD* effect) override {
    // Asks whether text is offered as global memory, without fetching it.
    FORMATETC f{CF_UNICODETEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    gotText = data->QueryGetData(&f) == S_OK;
    at = p;
    *effect = DROPEFFECT_COPY;
    return S_OK;
  }
  ULONG refs = 1;
  int enters = 0;
  bool gotText = false;
  POINTL at{0, 0};
};

TEST_F(WinOleControls, RegistrationNeedsOleAndHoldsAReference) {
  HWND w = Make(0, 0, 10, 10);
  CountingTarget target;
  EXPECT_NE(RegisterDragDrop(w, &target), S_OK) << "OLE not initialised";
  EXPECT_EQ(OleInitialize(nullptr), S_OK);
  // S_FALSE still counts as a successful initialisation, hence the two OleUninitialize calls at
  // the end.
  EXPECT_EQ(OleInitialize(nullptr), S_FALSE);
  ASSERT_EQ(RegisterDragDrop(w, &target), S_OK);
  EXPECT_EQ(target.refs, 2u);
  EXPECT_EQ(RegisterDragDrop(w, &target), DRAGDROP_E_ALREADYREGISTERED);
  // The data is one UTF-16 letter and its terminator, two bytes for each.
  IDataObject* data = standin::win::MakeTestDataObject({{CF_UNICODETEXT, {'h', 0, 0, 0}}});
  DWORD effect = DROPEFFECT_COPY;
  EXPECT_EQ(standin::win::DropOnWindow(w, data, {5, 6}, &effect), S_OK);
  EXPECT_TRUE(target.gotText);
  EXPECT_EQ(target.at.y, 6);
  data->Release();
  // Revoking must give back the reference taken at registration.
  EXPECT_EQ(RevokeDragDrop(w), S_OK);
  EXPECT_EQ(target.refs, 1u);
  OleUninitialize();
  OleUninitialize();
}

TEST_F(WinOleControls, DropFilesBlockAnswersCountNamesAndPoint) {
  HGLOBAL block = standin::win::MakeDropFiles({u"/a.wav", u"/b.wav"}, {3, 4});
  // The index 0xFFFFFFFF asks for the number of files instead of a name.
  EXPECT_EQ(DragQueryFileW(block, 0xFFFFFFFF, nullptr, 0), 2u);
  WCHAR name[16];
  DragQueryFileW(block, 1, name, 16);
  EXPECT_EQ(std::u16string(name), u"/b.wav");
  POINT p;
  EXPECT_TRUE(DragQueryPoint(block, &p));
  EXPECT_EQ(p.x, 3);
  DragFinish(block);
}

TEST_F(WinOleControls, EditControlTypesIntoTheSelection) {
  HWND parent = Make(0, 0, 100, 100);
  HWND edit = CreateWindowExW(0, u"EDIT", u"0.5", WS_CHILD | WS_VISIBLE, 0, 0, 50, 20, parent, nullptr, nullptr,
                              nullptr);
  ASSERT_NE(edit, nullptr);
  SendMessageW(edit, EM_LIMITTEXT, 4, 0);
  // From 0 to -1 selects the whole text, so typing replaces the initial 0.5 and all four places
  // are free. The fifth digit is then refused.
  SendMessageW(edit, EM_SETSEL, 0, -1);
  standin::win::TypeText(edit, u"12345");
  EXPECT_EQ(standin::win::EditText(edit), u"1234") << "limited to 4";
  standin::win::TypeText(edit, u"\b");
  WCHAR text[16];
  // The returned length leaves out the terminator.
  EXPECT_EQ(SendMessageW(edit, WM_GETTEXT, 16, reinterpret_cast<LPARAM>(text)), 3);
  EXPECT_EQ(std::u16string(text), u"123");
}

// One key of a table row: the virtual key and whether Shift or Ctrl is held.
struct EditKeyPress {
  int key;
  bool shift = false, control = false;
};

// Sets the modifiers before the key message, because the control reads their state while handling
// it. Both are released afterwards, so they cannot affect the next key or typed text.
void PressEditKey(HWND edit, const EditKeyPress& k) {
  standin::win::SetKeyDown(VK_SHIFT, k.shift);
  standin::win::SetKeyDown(VK_CONTROL, k.control);
  SendMessageW(edit, WM_KEYDOWN, WPARAM(k.key), 1);
  standin::win::SetKeyDown(VK_SHIFT, false);
  standin::win::SetKeyDown(VK_CONTROL, false);
}

TEST_F(WinOleControls, EditControlKeysMoveSelectDeleteAndUseTheClipboard) {
  HWND parent = Make(0, 0, 100, 100);
  HWND edit = CreateWindowExW(0, u"EDIT", u"", WS_CHILD | WS_VISIBLE, 0, 0, 50, 20, parent, nullptr, nullptr,
                              nullptr);
  ASSERT_NE(edit, nullptr);
  // The limit of 6 matters to the paste rows. The cut leaves abcd on the clipboard: after ab it
  // fits exactly as ababcd, while after abcde one place is left and only the a goes in.
  SendMessageW(edit, EM_LIMITTEXT, 6, 0);
  // Rows run in order and share the clipboard: the cut of one row is what
  // the pastes after it insert.
  struct Row {
    const char16_t* start;  // text, caret at its end, no selection
    std::vector<EditKeyPress> keys;
    const char16_t* typed;
    const char16_t* text;
  } rows[] = {
      {u"abcd", {{VK_LEFT}, {VK_LEFT}}, u"x", u"abxcd"},
      {u"abcd", {{VK_HOME}, {VK_RIGHT}, {VK_RIGHT, true}}, u"x", u"axcd"},
      {u"abcd", {{VK_LEFT, true}, {VK_LEFT, true}, {VK_LEFT}}, u"x", u"abxcd"},  // Left ends a selection at its start
      {u"abcd", {{VK_HOME, true}}, u"", u"abcd"},
      {u"abcd", {{VK_HOME}, {VK_DELETE}}, u"", u"bcd"},
      {u"abcd", {{VK_HOME}, {VK_END, true}, {VK_DELETE}}, u"", u""},
      {u"abcd", {{'A', false, true}, {'X', false, true}}, u"", u""},
      {u"ab", {{'V', false, true}}, u"", u"ababcd"},
      {u"abcde", {{'V', false, true}}, u"", u"abcdea"},  // a paste is cut to the length limit
      {u"a\U0001F600", {{VK_LEFT}}, u"x", u"ax\U0001F600"},  // a surrogate pair is one step
  };
  for (size_t i = 0; i < std::size(rows); ++i) {
    const Row& row = rows[i];
    SetWindowTextW(edit, row.start);
    // A start of -1 removes the selection, so the keys of a row begin from a plain caret.
    SendMessageW(edit, EM_SETSEL, WPARAM(-1), 0);
    for (const EditKeyPress& k : row.keys) PressEditKey(edit, k);
    // The typed x lands at the caret or replaces the selection, which shows where the keys left
    // them.
    standin::win::TypeText(edit, row.typed);
    EXPECT_EQ(standin::win::EditText(edit), std::u16string(row.text)) << "row " << i;
  }
}

TEST_F(WinOleControls, TooltipKeepsToolsWidthAndText) {
  INITCOMMONCONTROLSEX icc{sizeof(INITCOMMONCONTROLSEX), ICC_TAB_CLASSES};
  ASSERT_TRUE(InitCommonControlsEx(&icc));
  HWND owner = Make(0, 0, 100, 100);
  HWND tip = CreateWindowExW(0, u"tooltips_class32", nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, 0, 0, 0, 0,
                             owner, nullptr, nullptr, nullptr);
  ASSERT_NE(tip, nullptr);
  TOOLINFOW info{};
  info.cbSize = TTTOOLINFOW_V2_SIZE;
  // TTF_IDISHWND says that uId is a window handle, so the owner itself is the tool.
  info.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  info.hwnd = owner;
  info.uId = reinterpret_cast<UINT_PTR>(owner);
  EXPECT_TRUE(SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info)));
  SendMessageW(tip, TTM_SETMAXTIPWIDTH, 0, 250);
  // An array and not a literal pointer, since lpszText points to writable characters.
  WCHAR text[] = u"Gain";
  info.lpszText = text;
  SendMessageW(tip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&info));
  const standin::win::TooltipState s = standin::win::ReadTooltip(tip);
  // Updating the text must change the existing tool and not add a second one.
  EXPECT_EQ(s.tools, 1);
  EXPECT_EQ(s.maxWidth, 250);
  EXPECT_EQ(s.text, u"Gain");
  DestroyWindow(tip);
}

}  // namespace
