// Clipboard, drag and drop, dialogs and links of the editor window.
#include <cstring>

#include "graphics/win/DragAndDropHelpers.h"
#include "tests/graphics/win/WinEditorFixture.h"

namespace {

using namespace wintest;
using namespace ikit::igfx::DragAndDropHelpers;

class IGfxWinExchange : public EditorFixture {};

// Returns the text as clipboard bytes, including the terminating zero that c_str() guarantees. A
// text of 6 characters gives 7 units of two bytes, so 14 bytes.
std::vector<BYTE> Wide(const std::u16string& text)
{
  const BYTE* p = reinterpret_cast<const BYTE*>(text.c_str());
  return std::vector<BYTE>(p, p + sizeof(char16_t) * (text.size() + 1));
}

// Copies the whole block, header included, into a vector, so the global memory can be unlocked and
// freed here and the caller has nothing to release.
std::vector<BYTE> DropList(const std::vector<std::u16string>& paths)
{
  HGLOBAL block = standin::win::MakeDropFiles(paths, {0, 0});
  const BYTE* p = static_cast<const BYTE*>(GlobalLock(block));
  std::vector<BYTE> bytes(p, p + GlobalSize(block));
  GlobalUnlock(block);
  GlobalFree(block);
  return bytes;
}

TEST_F(IGfxWinExchange, DragOutOffersTheDropFilesBlock)
{
  IGfxWin* g = Open();
  EXPECT_TRUE(g->StartFileDragOut("C:\\a.wav"));
  const standin::win::DragRecord drag = standin::win::LastDrag();
  EXPECT_EQ(drag.result, DRAGDROP_S_DROP);
  // The path takes 18 bytes because its 8 characters and their terminator are two bytes each. It
  // therefore ends at offset 38, where the check of the zero bytes starts.
  ASSERT_EQ(drag.hdropBlock.size(), 42u) << "header 20 + path 18 + 4 zero bytes";
  DROPFILES head;
  std::memcpy(&head, drag.hdropBlock.data(), sizeof head);
  // pFiles is the offset from the start of the block to the first path, so it equals the size of
  // the header. fWide says that the paths are 16-bit characters.
  EXPECT_EQ(head.pFiles, 20u);
  EXPECT_EQ(head.fNC, 0);
  EXPECT_EQ(head.fWide, 1);
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(drag.hdropBlock.data() + 20)), u"C:\\a.wav");
  for (size_t i = 38; i < 42; ++i) EXPECT_EQ(drag.hdropBlock[i], 0);
}

// Several files arrive as one list in a single call, while one file arrives through the control's
// single-drop path as a plain string.
TEST_F(IGfxWinExchange, DroppingFilesReachesTheControlInListOrder)
{
  Open();
  RECT r;
  GetWindowRect(Wnd(), &r);
  // Drops are given in screen coordinates, so the window's corner is added to a point that lies on
  // the first recorder.
  const POINTL at{r.left + 150, r.top + 150};
  IDataObject* three = standin::win::MakeTestDataObject({{CF_HDROP, DropList({u"/a.wav", u"/b.wav", u"/c.wav"})}});
  DWORD effect = DROPEFFECT_COPY;
  EXPECT_EQ(standin::win::DropOnWindow(Wnd(), three, at, &effect), S_OK);
  EXPECT_EQ(effect, DROPEFFECT_COPY);
  // The test gives up its own reference once the drop has returned.
  three->Release();
  ASSERT_EQ(recorders[0]->dropLists.size(), 1u);
  EXPECT_EQ(recorders[0]->dropLists[0], (std::vector<std::string>{"/a.wav", "/b.wav", "/c.wav"}));
  IDataObject* one = standin::win::MakeTestDataObject({{CF_HDROP, DropList({u"/only.wav"})}});
  standin::win::DropOnWindow(Wnd(), one, at, &effect);
  one->Release();
  ASSERT_EQ(recorders[0]->drops.size(), 1u);
  EXPECT_EQ(recorders[0]->drops[0], "/only.wav");
}

TEST_F(IGfxWinExchange, LongAndNonAsciiDroppedPathsArriveWhole)
{
  Open();
  // The path has 1,505 characters, far more than MAX_PATH, and 3,005 bytes as UTF-8: 1 for the
  // slash, 3,000 for the accented letters and 4 for the extension. A buffer sized by the character
  // count would cut it short.
  std::u16string longPath = u"/";
  for (int i = 0; i < 1500; ++i) longPath += u"\u00e9";  // 1,500 two-byte characters
  longPath += u".wav";
  RECT r;
  GetWindowRect(Wnd(), &r);
  IDataObject* data = standin::win::MakeTestDataObject({{CF_HDROP, DropList({longPath})}});
  DWORD effect = DROPEFFECT_COPY;
  standin::win::DropOnWindow(Wnd(), data, {r.left + 150, r.top + 150}, &effect);
  data->Release();
  ASSERT_EQ(recorders[0]->drops.size(), 1u);
  EXPECT_EQ(recorders[0]->drops[0].size(), 1u + 3000u + 4u);

  // The window message path as well.
  HGLOBAL block = standin::win::MakeDropFiles({longPath}, {150, 150});
  // The message carries the block in its wParam, and the drop point travels inside the block. The
  // block isn't freed here, because under the message's contract the receiver releases it.
  SendMessageW(Wnd(), WM_DROPFILES, reinterpret_cast<WPARAM>(block), 0);
  ASSERT_EQ(recorders[0]->drops.size(), 2u);
  EXPECT_EQ(recorders[0]->drops[1].size(), 1u + 3000u + 4u);
}

// The text goes in as 16-bit characters and comes out as UTF-8, so the one accented letter becomes
// the two bytes C3 A9.
TEST_F(IGfxWinExchange, DroppedTextArrivesAsUtf8)
{
  Open();
  RECT r;
  GetWindowRect(Wnd(), &r);
  IDataObject* data = standin::win::MakeTestDataObject({{CF_UNICODETEXT, Wide(u"Kick \u00e9")}});
  DWORD effect = DROPEFFECT_COPY;
  EXPECT_EQ(standin::win::DropOnWindow(Wnd(), data, {r.left + 150, r.top + 150}, &effect), S_OK);
  data->Release();
  ASSERT_EQ(recorders[0]->drops.size(), 1u);
  EXPECT_EQ(recorders[0]->drops[0], "Kick \xc3\xa9");
}

// The point lies inside the window but off the recorder. The source is still told that the files
// were copied, while the recorder gets nothing.
TEST_F(IGfxWinExchange, DropBesideEveryControlStillReportsCopyForFiles)
{
  Open();
  RECT r;
  GetWindowRect(Wnd(), &r);
  IDataObject* data = standin::win::MakeTestDataObject({{CF_HDROP, DropList({u"/a.wav"})}});
  DWORD effect = DROPEFFECT_COPY;
  EXPECT_EQ(standin::win::DropOnWindow(Wnd(), data, {r.left + 1000, r.top + 400}, &effect), S_OK);
  EXPECT_EQ(effect, DROPEFFECT_COPY);
  data->Release();
  EXPECT_TRUE(recorders[0]->drops.empty());
}

// The effect starts as copy and has to be changed to none, so that the drag source doesn't take
// the refused drop for a completed one.
TEST_F(IGfxWinExchange, OtherFormatsAreRefused)
{
  Open();
  IDataObject* data = standin::win::MakeTestDataObject({{CLIPFORMAT(49999), {1, 2, 3}}});
  DWORD effect = DROPEFFECT_COPY;
  EXPECT_EQ(standin::win::DropOnWindow(Wnd(), data, {0, 0}, &effect), DRAGDROP_S_CANCEL);
  EXPECT_EQ(effect, DROPEFFECT_NONE);
  data->Release();
}

TEST_F(IGfxWinExchange, EnumeratorSkipsOnlyWithinItsOneFormat)
{
  FORMATETC format{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  struct Case
  {
    ULONG first, second;
    HRESULT r1, r2;
    int position;
  };
  // The position stops at 1, the end of the single format. Skipping 2 from the start gives S_FALSE
  // and leaves the position at 1, and skipping 0 from there succeeds because it asks for nothing.
  const Case cases[] = {{0, 0, S_OK, S_OK, 0}, {1, 0, S_OK, S_OK, 1}, {1, 1, S_OK, S_FALSE, 1},
                        {2, 0, S_FALSE, S_OK, 1}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(std::to_string(c.first) + "," + std::to_string(c.second));
    auto* e = new EnumFORMATETC(&format);
    EXPECT_EQ(e->Skip(c.first), c.r1);
    EXPECT_EQ(e->Skip(c.second), c.r2);
    EXPECT_EQ(e->Position(), c.position);
    e->Release();
  }
  auto* e = new EnumFORMATETC(&format);
  FORMATETC out{};
  ULONG fetched = 0;
  EXPECT_EQ(e->Next(1, &out, &fetched), S_OK);
  EXPECT_EQ(fetched, 1u);
  EXPECT_EQ(e->Next(1, &out, &fetched), S_FALSE);
  e->Reset();
  IEnumFORMATETC* clone = nullptr;
  EXPECT_EQ(e->Clone(&clone), S_OK);
  // The clone is taken after Reset, so it still has the format to give. A null count is accepted
  // when just one element is asked for.
  EXPECT_EQ(clone->Next(1, &out, nullptr), S_OK);
  clone->Release();
  e->Release();
}

// Only the CF_HDROP format is accepted, a null format is an invalid argument, and formats can be
// listed only in the get direction. When a call fails, the out pointer has to be null so that a
// caller doesn't use or release a stray interface.
TEST_F(IGfxWinExchange, DataObjectAnswersOnlyTheFileList)
{
  FORMATETC format{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  auto* data = new DataObject(&format, "C:\\a.wav");
  FORMATETC text{CF_UNICODETEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  EXPECT_EQ(data->QueryGetData(&format), S_OK);
  EXPECT_EQ(data->QueryGetData(&text), DV_E_FORMATETC);
  EXPECT_EQ(data->QueryGetData(nullptr), E_INVALIDARG);
  IEnumFORMATETC* e = nullptr;
  EXPECT_EQ(data->EnumFormatEtc(DATADIR_SET, &e), E_NOTIMPL);
  EXPECT_EQ(e, nullptr);
  EXPECT_EQ(data->EnumFormatEtc(DATADIR_GET, &e), S_OK);
  e->Release();
  IUnknown* unknown = nullptr;
  EXPECT_EQ(data->QueryInterface(IID_IDropTarget, reinterpret_cast<void**>(&unknown)), E_NOINTERFACE);
  EXPECT_EQ(unknown, nullptr);
  data->Release();
}

// The first argument says whether Escape was pressed, and it wins even while the button is held.
// Otherwise a released button drops, and a held one lets the drag go on.
TEST_F(IGfxWinExchange, DropSourceAnswers)
{
  DropSource source;
  EXPECT_EQ(source.QueryContinueDrag(TRUE, MK_LBUTTON), DRAGDROP_S_CANCEL);
  EXPECT_EQ(source.QueryContinueDrag(FALSE, 0), DRAGDROP_S_DROP);
  EXPECT_EQ(source.QueryContinueDrag(FALSE, MK_LBUTTON), S_OK);
  EXPECT_EQ(source.GiveFeedback(DROPEFFECT_COPY), DRAGDROP_S_USEDEFAULTCURSORS);
}

TEST_F(IGfxWinExchange, ClipboardTextRoundTripAndEmptyTextEmptiesIt)
{
  IGfxWin* g = Open();
  ASSERT_TRUE(g->SetTextInClipboard("Kick \xc3\xa9"));
  HeapString text;
  ASSERT_TRUE(g->GetTextFromClipboard(text));
  EXPECT_STREQ(text.Get(), "Kick \xc3\xa9");
  // Setting empty text succeeds, but it leaves no text to read back. The read that follows fails
  // and also clears the caller's string, which still held the earlier text.
  EXPECT_TRUE(g->SetTextInClipboard(""));
  EXPECT_FALSE(g->GetTextFromClipboard(text));
  EXPECT_STREQ(text.Get(), "");
  standin::Faults::Script("OpenClipboard", 0);
  EXPECT_FALSE(g->SetTextInClipboard("x"));
}

TEST_F(IGfxWinExchange, FilePathGoesOnTheClipboardAsADropList)
{
  IGfxWin* g = Open();
  ASSERT_TRUE(g->SetFilePathInClipboard("C:\\a.wav"));
  // The test opens the clipboard itself to look at the block. The handle stays the clipboard's
  // property, so it is unlocked but not freed, and the clipboard has to be closed again for others
  // to open it.
  ASSERT_TRUE(OpenClipboard(nullptr));
  HGLOBAL block = GetClipboardData(CF_HDROP);
  ASSERT_NE(block, nullptr);
  // Here the list ends with one zero character after the path's own terminator, so 2 bytes where
  // the dragged block has 4.
  EXPECT_EQ(GlobalSize(block), 20u + 18u + 2u);
  // The index 0xFFFFFFFF asks for the number of files instead of a file's name.
  EXPECT_EQ(DragQueryFileW(block, 0xFFFFFFFF, nullptr, 0), 1u);
  DROPFILES head;
  std::memcpy(&head, GlobalLock(block), sizeof head);
  GlobalUnlock(block);
  EXPECT_EQ(head.fNC, 1);
  CloseClipboard();
}

// The scheme decides, without regard to letter case: http and https links are opened, while file
// paths, other schemes and an empty string are refused.
TEST_F(IGfxWinExchange, OpenUrlHandsOnlyWebLinksToTheShell)
{
  IGfxWin* g = Open();
  struct Case
  {
    const char* url;
    bool opened;
  };
  const Case cases[] = {{"https://velmor.example/thumpkin", true}, {"HTTP://velmor.example", true},
                        {"file:///etc/passwd", false}, {"C:\\Windows\\notepad.exe", false},
                        {"javascript:alert(1)", false}, {"", false}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.url);
    // The count of shell calls is compared before and after, so a refused link is shown never to
    // have reached the shell.
    const int before = standin::win::LastShellExecute().calls;
    EXPECT_EQ(g->OpenURL(c.url), c.opened);
    EXPECT_EQ(standin::win::LastShellExecute().calls - before, c.opened ? 1 : 0);
  }
}

TEST_F(IGfxWinExchange, OpenUrlWithoutConnectionShowsTheErrorMessage)
{
  IGfxWin* g = Open();
  standin::Faults::Script("InternetGetConnectedState", 0);
  EXPECT_FALSE(g->OpenURL("https://velmor.example", "Thumpkin", nullptr, "No connection"));
  EXPECT_EQ(standin::win::LastMessageBox().text, u"No connection");
  // The third argument is a question asked before the link is opened, and answering No makes the
  // call return false.
  standin::Faults::Script("MessageBoxW", IDNO);
  EXPECT_FALSE(g->OpenURL("https://velmor.example", "Thumpkin", "Open the site?", nullptr));
}

TEST_F(IGfxWinExchange, FileDialogFilterDefaultExtensionAndResult)
{
  IGfxWin* g = Open();
  standin::win::ScriptFileChoice(u"C:\\kits\\deep.wav");
  HeapString file("start.wav"), path("C:\\kits\\");
  g->PromptForFile(file, path, 1, "wav aif");
  const standin::win::DialogRecord r = standin::win::LastFileDialog();
  // The length is given because the filter contains zeros. Each half is 11 characters and a zero,
  // 24 in all, and without the length the expected string would end at the first zero.
  EXPECT_EQ(r.filter, std::u16string(u"*.wav;*.aif\0*.wav;*.aif\0", 24));
  EXPECT_EQ(r.defaultExtension, u"wav");
  EXPECT_TRUE(r.save);
  EXPECT_EQ(r.typeOrFlags, OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST);
  // The file receives the full path of the choice, and the path receives its folder with the
  // closing backslash.
  EXPECT_STREQ(file.Get(), "C:\\kits\\deep.wav");
  EXPECT_STREQ(path.Get(), "C:\\kits\\");
  // No second choice was scripted, so the dialog counts as cancelled and the previous file name is
  // cleared.
  g->PromptForFile(file, path, 0, "wav");
  EXPECT_STREQ(file.Get(), "") << "cancelled";
}

TEST_F(IGfxWinExchange, FolderDialogResultEndsWithABackslash)
{
  IGfxWin* g = Open();
  standin::win::ScriptFolderChoice(u"C:\\samples");
  // The literal ends in two backslashes. Both are trimmed before the folder reaches the dialog,
  // while the chosen folder comes back with one added.
  HeapString dir("C:\\start\\\\");
  g->PromptForDirectory(dir);
  EXPECT_STREQ(dir.Get(), "C:\\samples\\");
  EXPECT_EQ(standin::win::LastFolderDialog().folder, u"C:\\start");
  EXPECT_EQ(standin::win::LastFolderDialog().caption, u"Choose a Directory");
  // Masking checks that these three options are set and leaves room for others.
  EXPECT_EQ(standin::win::LastFolderDialog().typeOrFlags & (FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_NOCHANGEDIR),
            FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_NOCHANGEDIR);
}

TEST_F(IGfxWinExchange, ColourPickerKeepsAlphaAndShowsThePrompt)
{
  IGfxWin* g = Open();
  standin::win::ScriptColorChoice(RGB(10, 20, 30));
  // Alpha comes first. The dialog works on red, green and blue only, so 77 has to survive the
  // choice, and 1, 2, 3 is the colour that the dialog starts from.
  IColor color(77, 1, 2, 3);
  ASSERT_TRUE(g->PromptForColor(color, "Pick a colour"));
  EXPECT_EQ(color, IColor(77, 10, 20, 30));
  EXPECT_EQ(standin::win::LastColorDialog().caption, u"Pick a colour");
  EXPECT_TRUE(standin::win::LastColorDialog().colorMessageSeen);
  EXPECT_EQ(standin::win::LastColorDialog().color, RGB(1, 2, 3));
  EXPECT_FALSE(g->PromptForColor(color, ""));
}

TEST_F(IGfxWinExchange, MessageBoxIsOwnedByTheHostsMainWindow)
{
  IGfxWin* g = Open();
  standin::Faults::Script("MessageBoxW", IDCANCEL);
  EXPECT_EQ(g->ShowMessageBox("Really?", "Thumpkin", MB_OKCANCEL), IDCANCEL);
  // The owner is the host's top window, not the editor's own child window.
  EXPECT_EQ(standin::win::LastMessageBox().owner, top);
  EXPECT_EQ(g->GetMainWindow(), top);
}

TEST_F(IGfxWinExchange, RevealBuildsExplorerParameters)
{
  IGfxWin* g = Open();
  EXPECT_FALSE(g->RevealPathInShell(""));
  EXPECT_TRUE(g->RevealPathInShell("C:\\kits"));
  const standin::win::ShellRecord r = standin::win::LastShellExecute();
  EXPECT_EQ(r.file, u"explorer.exe");
  // The folder was passed without a closing backslash, so one is added inside the quotation marks.
  EXPECT_EQ(r.parameters, u"/select,\"C:\\kits\\\"");
  EXPECT_EQ(r.directory, u"C:\\Windows\\system32\\");
}

} // namespace
