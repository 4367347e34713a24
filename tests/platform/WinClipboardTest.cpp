// Clipboard, global memory, shell folders and dropped-file lists of the
// window-layer stand-in.
#include "platform/win/Windows.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/common/StandIn.h"

namespace {

class WinClipboardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    standin::ResetAll();
    standin::win::ResetClipboard();
  }
  void TearDown() override {
    standin::win::ResetClipboard();
    standin::ResetAll();
  }
};

// Copies bytes into a new global block and returns its handle. The caller owns the block until it
// frees it or the clipboard accepts it. The text must not be empty, because GlobalAlloc gives null
// for size 0.
HGLOBAL Block(const std::string& bytes) {
  HGLOBAL h = GlobalAlloc(GHND, bytes.size());
  std::memcpy(GlobalLock(h), bytes.data(), bytes.size());
  GlobalUnlock(h);
  return h;
}

// Builds a dropped-file block: a DROPFILES header, then the UTF-16 names starting at the offset in
// pFiles. No terminators are added, so the caller supplies them, or leaves them out to make a
// malformed list.
HGLOBAL DropList(const std::u16string& names) {
  std::string bytes(sizeof(DROPFILES), '\0');
  DROPFILES head{};
  head.pFiles = sizeof(DROPFILES);
  head.fWide = TRUE;
  std::memcpy(bytes.data(), &head, sizeof head);
  bytes.append(reinterpret_cast<const char*>(names.data()), names.size() * 2);
  return Block(bytes);
}

TEST_F(WinClipboardTest, GlobalMemoryLocksAndFrees) {
  // Compared with the count at the start, so the check does not depend on there being no other
  // blocks.
  const size_t live = standin::win::LiveGlobalBlocks();
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 16);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(GlobalSize(h), 16u);
  auto* p = static_cast<uint8_t*>(GlobalLock(h));
  ASSERT_NE(p, nullptr);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(p[i], 0);
  // FALSE is the good result here: it says that no locks remain.
  EXPECT_EQ(GlobalUnlock(h), FALSE);
  // GlobalFree returns null on success and the handle itself on failure, so the second free below
  // gives back h.
  EXPECT_EQ(GlobalFree(h), nullptr);
  EXPECT_EQ(GlobalLock(h), nullptr);
  EXPECT_EQ(GlobalFree(h), h);
  EXPECT_EQ(standin::win::LiveGlobalBlocks(), live);
  EXPECT_EQ(GlobalAlloc(GHND, 0), nullptr);
  standin::Faults::Script("GlobalAlloc", 0);
  EXPECT_EQ(GlobalAlloc(GHND, 4), nullptr);
}

TEST_F(WinClipboardTest, OneThreadHoldsTheClipboardOpen) {
  ASSERT_TRUE(OpenClipboard(nullptr));
  bool otherOpened = true;
  // The thread is joined within the statement, so otherOpened is settled before it is read.
  std::thread([&] { otherOpened = OpenClipboard(nullptr) != FALSE; }).join();
  EXPECT_FALSE(otherOpened);
  EXPECT_TRUE(CloseClipboard());
  EXPECT_FALSE(CloseClipboard());
  EXPECT_EQ(GetClipboardData(CF_TEXT), nullptr);  // not open
  EXPECT_FALSE(EmptyClipboard());
  standin::Faults::Script("OpenClipboard", 0);
  EXPECT_FALSE(OpenClipboard(nullptr));
}

TEST_F(WinClipboardTest, TheClipboardOwnsAndFreesItsBlocks) {
  const size_t live = standin::win::LiveGlobalBlocks();
  HGLOBAL first = Block("one");
  HGLOBAL second = Block("two");
  // A refused block stays with the caller, which is why the same handle can be offered again
  // below.
  EXPECT_EQ(SetClipboardData(CF_TEXT, first), nullptr);  // not open: the caller keeps it
  ASSERT_TRUE(OpenClipboard(nullptr));
  ASSERT_TRUE(EmptyClipboard());
  EXPECT_EQ(SetClipboardData(CF_TEXT, first), first);
  EXPECT_EQ(SetClipboardData(CF_TEXT, second), second);  // replaces and frees the first
  EXPECT_FALSE(standin::win::IsGlobalBlock(first));
  EXPECT_EQ(GetClipboardData(CF_TEXT), second);
  // 0 starts the enumeration, and passing the last format found ends it with 0.
  EXPECT_EQ(EnumClipboardFormats(0), CF_TEXT);
  EXPECT_EQ(EnumClipboardFormats(CF_TEXT), 0u);
  CloseClipboard();
  // Asking which formats are there works while the clipboard is closed, unlike reading the data.
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
  EXPECT_EQ(CountClipboardFormats(), 1);
  const DWORD sequence = GetClipboardSequenceNumber();
  ASSERT_TRUE(OpenClipboard(nullptr));
  // Emptying frees the second block, which brings the live count back to its start, and raises the
  // sequence number.
  EmptyClipboard();
  CloseClipboard();
  EXPECT_GT(GetClipboardSequenceNumber(), sequence);
  EXPECT_EQ(standin::win::LiveGlobalBlocks(), live);
  // Registering the same name twice gives the same number, and registered formats start at 0xC000.
  EXPECT_EQ(RegisterClipboardFormatW(u"Velmor Device"), RegisterClipboardFormatW(u"Velmor Device"));
  EXPECT_GE(RegisterClipboardFormatW(u"Other"), 0xC000u);
}

TEST_F(WinClipboardTest, DragQueryFileReadsWithinTheBlock) {
  // The length is given because the names contain zeros: 7 units for the first with its zero, 8
  // for the second and 1 to end the list make 16.
  HGLOBAL drop = DropList(std::u16string(u"/a.wav\0/bb.wav\0\0", 16));
  // The index 0xFFFFFFFF asks for the number of files; a null buffer with a real index asks for
  // the name's length without its terminator.
  EXPECT_EQ(DragQueryFileW(drop, 0xFFFFFFFFu, nullptr, 0), 2u);
  EXPECT_EQ(DragQueryFileW(drop, 1, nullptr, 0), 7u);
  char16_t name[8];
  EXPECT_EQ(DragQueryFileW(drop, 0, name, 8), 6u);
  EXPECT_EQ(std::u16string(name), u"/a.wav");
  // Room for 4 units holds 3 characters and the terminator, and the result counts the 3 copied.
  EXPECT_EQ(DragQueryFileW(drop, 1, name, 4), 3u);  // cut and terminated
  EXPECT_EQ(std::u16string(name), u"/bb");
  EXPECT_EQ(DragQueryFileW(drop, 2, name, 8), 0u);
  GlobalFree(drop);

  // Malformed blocks: no list end, a bad offset, too short.
  HGLOBAL unterminated = DropList(u"/abc");
  // Without a terminator the name ends where the block ends, after 4 units.
  EXPECT_EQ(DragQueryFileW(unterminated, 0, nullptr, 0), 4u);
  GlobalFree(unterminated);
  HGLOBAL tiny = Block("xy");
  // Two bytes cannot hold the header, so the list counts as empty.
  EXPECT_EQ(DragQueryFileW(tiny, 0xFFFFFFFFu, nullptr, 0), 0u);
  GlobalFree(tiny);
  std::string bad(sizeof(DROPFILES) + 4, '\0');
  DROPFILES head{};
  // The offset points far past the end of the block, so no names are read.
  head.pFiles = 999;
  head.fWide = TRUE;
  std::memcpy(bad.data(), &head, sizeof head);
  HGLOBAL offset = Block(bad);
  EXPECT_EQ(DragQueryFileW(offset, 0xFFFFFFFFu, nullptr, 0), 0u);
  // DragFinish frees the block, so it must not be freed again.
  DragFinish(offset);
  EXPECT_FALSE(standin::win::IsGlobalBlock(offset));
}

TEST_F(WinClipboardTest, ShellFoldersFollowTheEnvironment) {
  const char* oldDocs = std::getenv("XDG_DOCUMENTS_DIR");
  // Copied at once, because a later setenv may invalidate the pointer that getenv returned.
  const std::string savedDocs = oldDocs ? oldDocs : "";
  const char* oldTmp = std::getenv("TMPDIR");
  const std::string savedTmp = oldTmp ? oldTmp : "";

  ::setenv("XDG_DOCUMENTS_DIR", "/srv/docs/", 1);
  char16_t path[MAX_PATH];
  EXPECT_EQ(SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, path), S_OK);
  // The trailing slash of the variable is removed.
  EXPECT_EQ(std::u16string(path), u"/srv/docs");
  EXPECT_EQ(SHGetFolderPathW(nullptr, 0x1A, nullptr, 0, path), E_INVALIDARG);
  ::setenv("XDG_DOCUMENTS_DIR", ("/" + std::string(300, 'd')).c_str(), 1);
  // The path has 301 characters, more than the MAX_PATH buffer can hold, so the call fails instead
  // of cutting it.
  EXPECT_EQ(SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, 0, path), E_FAIL);

  ::setenv("TMPDIR", "/scratch", 1);
  char16_t temp[MAX_PATH];
  // The temp path always ends in a slash, added here: 8 characters become 9, not counting the
  // terminator.
  EXPECT_EQ(GetTempPathW(MAX_PATH, temp), 9u);
  EXPECT_EQ(std::u16string(temp), u"/scratch/");
  // With too little room the result is the size needed including the terminator, 9 + 1.
  EXPECT_EQ(GetTempPathW(4, temp), 10u);  // the size needed
  ::unsetenv("TMPDIR");
  EXPECT_EQ(GetTempPathW(MAX_PATH, temp), 5u);
  EXPECT_EQ(std::u16string(temp), u"/tmp/");

  // An empty saved value stands for an unset variable. TMPDIR is already unset at this point, so
  // it only needs setting again if it had a value.
  if (savedDocs.empty()) ::unsetenv("XDG_DOCUMENTS_DIR");
  else ::setenv("XDG_DOCUMENTS_DIR", savedDocs.c_str(), 1);
  if (!savedTmp.empty()) ::setenv("TMPDIR", savedTmp.c_str(), 1);
}

TEST_F(WinClipboardTest, ShellDeleteRemovesOrReports) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::path(THUMPKIN_TEST_OUTPUT_DIR) / "shell-delete";
  // Clears what an earlier run may have left behind.
  fs::remove_all(dir);
  fs::create_directories(dir / "sub");
  std::ofstream(dir / "sub" / "f.txt") << "x";
  // The shell expects a list of names ended by two zeros: one is added here and c_str supplies the
  // other. The string must live as long as op uses its pointer.
  std::u16string from = dir.u16string() + u'\0';
  SHFILEOPSTRUCTW op{};
  op.wFunc = FO_DELETE;
  op.pFrom = from.c_str();
  op.fFlags = FOF_SILENT | FOF_NOCONFIRMATION | FOF_NOERRORUI;
  EXPECT_EQ(SHFileOperationW(&op), 0);
  EXPECT_FALSE(fs::exists(dir));
  EXPECT_EQ(SHFileOperationW(&op), 2);  // missing now
  op.wFunc = FO_COPY;
  EXPECT_NE(SHFileOperationW(&op), 0);
  // The folder is already gone, which would give 2, so getting 0x4C7 shows that the script comes
  // first.
  standin::Faults::Script("SHFileOperationW", 0x4C7);
  op.wFunc = FO_DELETE;
  EXPECT_EQ(SHFileOperationW(&op), 0x4C7);
}

}  // namespace
