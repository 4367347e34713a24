// Exchange with other programs while the editor is on an X11 display (a
// private Xvfb): text and a file list the plug-in puts on its clipboard
// reach another program through the CLIPBOARD selection (UTF8_STRING,
// text/uri-list), another program's text and file list reach the plug-in's
// clipboard with only the existing local files kept, and a WAV file dragged
// from another program (XDND) reaches the drop handler of the control under
// the pointer; the kick export dragged out of the editor offers its WAV to
// another program's window (XDND source), and a long list goes in pieces.
// Contents larger than one piece travel in pieces (INCR) both ways.
// Thread: ui (the test thread pumps the layer); another program's owner
// serves from a thread of its own.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <functional>
#include <optional>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/common/StandIn.h"
#include "platform/common/Utf.h"
#include "graphics/win/DragAndDropHelpers.h"
#include "platform/win/WinClipboard.h"
#include "platform/win/WinMemory.h"
#include "platform/win/WinOle.h"
#include "platform/win/WinScreen.h"
#include "platform/win/WinShell.h"
#include "platform/win/X11DragSource.h"
#include "tests/graphics/win/WinEditorFixture.h"
#include "tests/support/X11Selection.h"
#include "tests/support/X11TestClient.h"
#include "tests/support/XvfbServer.h"

namespace {

using namespace wintest;
using testsupport::X11TestClient;

// Gives each test an editor on the X11 display and an empty clipboard, and lets the test play the
// other program through its own connections. The plug-in's side runs on the test thread, so it
// answers only while Pump or a drag's own loop is running. For that reason a test either passes
// Pump to the call that waits for an answer, or moves the other program to a second thread.
class X11Exchange : public EditorFixture
{
protected:
  void SetUp() override
  {
    // The clipboard is reset after the base fixture is set up and again before it is torn down, so
    // contents or ownership of the selection do not carry over into the next test.
    EditorFixture::SetUp();
    standin::win::ResetClipboard();
  }
  void TearDown() override
  {
    standin::win::ResetClipboard();
    EditorFixture::TearDown();
  }
  IGfxWin* OpenIn(xcb_window_t hostWindow) { return Open({}, reinterpret_cast<HWND>(uintptr_t(hostWindow))); }
  // One control at (100, 100, 300, 200) in a new window of the host.
  IGfxWin* OpenControlIn(X11TestClient& host)
  {
    return Open({IRECT(100, 100, 300, 200)}, reinterpret_cast<HWND>(uintptr_t(host.MakeWindow(1300, 600))));
  }
  // Made to be called over and over while somebody waits, so what one call leaves behind is taken
  // by the next.
  void Pump()
  {
    standin::win::SyncScreen();
    standin::win::PumpMessages();
  }
};

// Makes a movable block holding the text and its terminator: six characters take (6 + 1) * 2 = 14
// bytes. The tests hand the block to SetClipboardData, which owns it once it succeeds, so they do
// not free it.
HANDLE WideBlock(const std::u16string& text)
{
  HANDLE block = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(char16_t));
  auto* p = static_cast<char16_t*>(GlobalLock(block));
  std::copy(text.begin(), text.end(), p);
  p[text.size()] = 0;
  GlobalUnlock(block);
  return block;
}

TEST_F(X11Exchange, TextAndAFileListOnTheClipboardReachAnotherProgram)
{
  THUMPKIN_REQUIRE_XVFB(server);
  X11TestClient other;
  ASSERT_TRUE(other.Connected());
  const xcb_window_t hostWindow = other.MakeWindow(1300, 600);
  ASSERT_NE(OpenIn(hostWindow), nullptr);
  // A window of the other program's own, to which the answers to its selection requests are
  // delivered.
  const xcb_window_t mine = other.MakeWindow(10, 10, 1400, 10);

  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  ASSERT_NE(SetClipboardData(CF_UNICODETEXT, WideBlock(u"Kick \u00E9")), nullptr);
  ASSERT_NE(SetClipboardData(CF_HDROP, standin::win::MakeDropFiles({u"/tmp/My Kick.wav"}, POINT{0, 0})), nullptr);
  ASSERT_TRUE(CloseClipboard());
  EXPECT_NE(testsupport::SelectionOwner(other.Raw()), XCB_WINDOW_NONE) << "the plug-in owns CLIPBOARD";

  // Asking for a selection waits for the owner, and the owner here is the plug-in on this same
  // thread. Without pumping during the wait the request would go unanswered.
  const auto pump = [this] { Pump(); };
  const std::optional<std::string> targets = testsupport::AskSelection(other.Raw(), mine, "TARGETS", pump);
  ASSERT_TRUE(targets.has_value());
  std::vector<std::string> names;
  // TARGETS arrives as raw bytes holding 32-bit atoms. They are copied out with memcpy because a
  // string's data need not be aligned for an atom, and the bound skips an incomplete last one.
  for (size_t i = 0; i + 4 <= targets->size(); i += 4)
  {
    xcb_atom_t atom = 0;
    std::memcpy(&atom, targets->data() + i, 4);
    names.push_back(testsupport::AtomName(other.Raw(), atom));
  }
  for (const char* wanted : {"UTF8_STRING", "text/uri-list", "x-special/gnome-copied-files"})
    EXPECT_NE(std::find(names.begin(), names.end(), wanted), names.end()) << wanted;
  EXPECT_EQ(testsupport::AskSelection(other.Raw(), mine, "UTF8_STRING", pump), std::string("Kick \xC3\xA9"));
  // The two list formats differ: text/uri-list ends each line with CR LF, while the other starts
  // with the word copy and has no line end after the last file. The space is escaped as %20 in
  // both.
  EXPECT_EQ(testsupport::AskSelection(other.Raw(), mine, "text/uri-list", pump),
            std::string("file:///tmp/My%20Kick.wav\r\n"));
  EXPECT_EQ(testsupport::AskSelection(other.Raw(), mine, "x-special/gnome-copied-files", pump),
            std::string("copy\nfile:///tmp/My%20Kick.wav"));
  // No value means the request was refused, which is different from an empty string.
  EXPECT_EQ(testsupport::AskSelection(other.Raw(), mine, "image/png", pump), std::nullopt) << "not offered";
}

TEST_F(X11Exchange, AnotherProgramsTextAndFileListReachTheClipboardChecked)
{
  THUMPKIN_REQUIRE_XVFB(server);
  X11TestClient host;
  ASSERT_TRUE(host.Connected());
  ASSERT_NE(OpenIn(host.MakeWindow(1300, 600)), nullptr);
  char folder[] = "/tmp/x11clipXXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string file = std::string(folder) + "/Snare \xC3\xA9.wav";
  // The file stays empty, because the checks need only its existence and its name. O_EXCL makes
  // the creation fail if the name is already taken.
  close(open(file.c_str(), O_CREAT | O_EXCL | O_WRONLY, 0600));
  std::string uri = "file://";
  // Only the space is escaped; the two bytes of the accented letter go into the address as they
  // are.
  for (char c : file) uri += c == ' ' ? std::string("%20") : std::string(1, c);
  {
    // The text ends in the byte 0xFF, which can never occur in UTF-8. The list holds the existing
    // file, a missing one, a path that goes through "..", and a web address. The owner answers
    // from its own thread, so the clipboard calls below can wait on this one without pumping.
    testsupport::X11SelectionOwner other({
      {"UTF8_STRING", "From elsewhere \xC3\xA9\xFF"},
      {"text/uri-list", uri + "\r\nfile:///tmp/missing-file.wav\r\nfile:///etc/../etc/passwd\r\nhttp://example.com/a.wav\r\n"},
    });
    ASSERT_TRUE(other.Owns());
    ASSERT_TRUE(OpenClipboard(nullptr));
    HANDLE text = GetClipboardData(CF_UNICODETEXT);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::u16string(static_cast<const char16_t*>(GlobalLock(text))), u"From elsewhere \u00E9\uFFFD")
      << "UTF-8 decoded, a stray byte replaced";
    GlobalUnlock(text);
    HANDLE files = GetClipboardData(CF_HDROP);
    ASSERT_NE(files, nullptr);
    // The index 0xFFFFFFFF asks for the number of files instead of a name.
    ASSERT_EQ(DragQueryFileW(files, 0xFFFFFFFF, nullptr, 0), 1u) << "only the existing local file is kept";
    char16_t name[512] = {};
    DragQueryFileW(files, 0, name, 512);
    // The folder's name is plain ASCII, so widening it byte by byte gives the right UTF-16.
    EXPECT_EQ(std::u16string(name), std::u16string(folder, folder + std::strlen(folder)) + u"/Snare \u00E9.wav");
    ASSERT_TRUE(CloseClipboard());
    EXPECT_GE(other.Requests(), 3) << "TARGETS, the text and the list";
  }
  unlink(file.c_str());
  rmdir(folder);
}

TEST_F(X11Exchange, ContentsLargerThanOnePieceTravelBothWays)
{
  THUMPKIN_REQUIRE_XVFB(server);
  X11TestClient other;
  ASSERT_TRUE(other.Connected());
  ASSERT_NE(OpenIn(other.MakeWindow(1300, 600)), nullptr);
  const xcb_window_t mine = other.MakeWindow(10, 10, 1400, 10);
  const auto pump = [this] { Pump(); };

  // Out: a megabyte of text and a list of long paths, each above one piece.
  std::u16string text;
  // Each round adds 8 UTF-16 units but 9 bytes of UTF-8, because the accented letter takes two.
  // The loop ends after 131,072 rounds with 1,048,576 units, or 1,179,648 bytes. The changing
  // letter helps to show pieces that are lost or out of order.
  for (int i = 0; text.size() < (1u << 20); ++i) text += u"Kick " + std::u16string(1, char16_t(u'a' + i % 26)) + u"é ";
  std::vector<std::u16string> paths;
  std::string list;
  // Eighty names of about 4,000 characters make a list of 321,590 bytes. The files need not exist,
  // since the outgoing list is expected back in full.
  for (int i = 0; i < 80; ++i)
  {
    const std::string name = "/tmp/" + std::string(4000, char('a' + i % 26)) + std::to_string(i) + ".wav";
    paths.emplace_back(name.begin(), name.end());
    list += "file://" + name + "\r\n";
  }
  // Cleared here so that the count below covers only the two transfers of this test.
  standin::CallLog::Clear();
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  ASSERT_NE(SetClipboardData(CF_UNICODETEXT, WideBlock(text)), nullptr);
  ASSERT_NE(SetClipboardData(CF_HDROP, standin::win::MakeDropFiles(paths, POINT{0, 0})), nullptr);
  ASSERT_TRUE(CloseClipboard());
  const std::optional<std::string> got = testsupport::AskSelection(other.Raw(), mine, "UTF8_STRING", pump);
  ASSERT_TRUE(got.has_value());
  // Compared inside EXPECT_TRUE so that a failure prints the size and not a megabyte of text.
  EXPECT_TRUE(*got == utf::Utf16ToUtf8(text)) << got->size() << " bytes";
  EXPECT_EQ(testsupport::AskSelection(other.Raw(), mine, "text/uri-list", pump), list);
  // One for the text and one for the list; the long contents must not have gone out in a single
  // answer.
  EXPECT_EQ(standin::CallLog::Count("selection sent in pieces"), 2u);

  // In: another program's text and list in pieces of 64 KiB.
  char folder[] = "/tmp/x11incrXXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string file = std::string(folder) + "/Kick.wav";
  close(open(file.c_str(), O_CREAT | O_EXCL | O_WRONLY, 0600));
  const std::string theirs(600 * 1024, 'k');
  {
    // The one existing file stands last, behind the eighty missing ones, so it is found only if
    // the list was put together to its end.
    testsupport::X11SelectionOwner owner({{"UTF8_STRING", theirs}, {"text/uri-list", list + "file://" + file + "\r\n"}},
                                         "CLIPBOARD", 64 * 1024);
    ASSERT_TRUE(owner.Owns());
    ASSERT_TRUE(OpenClipboard(nullptr));
    HANDLE block = GetClipboardData(CF_UNICODETEXT);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(std::u16string(static_cast<const char16_t*>(GlobalLock(block))), std::u16string(theirs.size(), u'k'));
    GlobalUnlock(block);
    HANDLE files = GetClipboardData(CF_HDROP);
    ASSERT_NE(files, nullptr);
    ASSERT_EQ(DragQueryFileW(files, 0xFFFFFFFF, nullptr, 0), 1u) << "the one existing file of the long list";
    ASSERT_TRUE(CloseClipboard());
    // The 614,400 bytes of text alone fill ten pieces of 65,536; the rest of the bound is the
    // list's share.
    EXPECT_GE(owner.Pieces(), 10 + 6) << "both came in pieces";
  }
  unlink(file.c_str());
  rmdir(folder);
}

TEST_F(X11Exchange, AWavDroppedFromAnotherProgramReachesTheControlUnderThePointer)
{
  THUMPKIN_REQUIRE_XVFB(server);
  X11TestClient host;
  ASSERT_TRUE(host.Connected());
  ASSERT_NE(OpenControlIn(host), nullptr);
  const xcb_window_t editor = standin::win::ScreenWindowId(Wnd());
  ASSERT_NE(editor, 0u);
  char folder[] = "/tmp/x11dropXXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string file = std::string(folder) + "/Kick 1.wav";
  close(open(file.c_str(), O_CREAT | O_EXCL | O_WRONLY, 0600));
  std::string uri = "file://";
  for (char c : file) uri += c == ' ' ? std::string("%20") : std::string(1, c);

  // The source: a file manager offering the file; then a web address that
  // must be refused, its types named in a list; then a list without a file
  // list (the drop itself is refused).
  for (const int round : {0, 1, 2})
  {
    const bool wav = round == 0;
    // The same recorder serves the three rounds, so the files dropped in the round before have to
    // go first.
    recorders[0]->drops.clear();
    // The file's list comes in pieces of 16 bytes.
    testsupport::X11SelectionOwner source({{"text/uri-list", wav ? uri + "\r\n" : "http://example.com/k.wav\r\n"}},
                                          "XdndSelection", wav ? 16 : 0);
    ASSERT_TRUE(source.Owns());
    const xcb_atom_t uriList = testsupport::InternAtom(source.Raw(), "text/uri-list");
    const xcb_atom_t copy = testsupport::InternAtom(source.Raw(), "XdndActionCopy");
    // XDND packs root coordinates as x in the upper 16 bits and y in the lower. The point (150,
    // 150) in the editor is added to the host window's place at (20, 30), which gives (170, 180).
    const uint32_t where = (uint32_t(20 + 150) << 16) | uint32_t(30 + 150);  // root pixels over the control
    std::optional<testsupport::X11SelectionOwner::Message> status, finished;  // read after the join
    // The later sources name their five types in a list instead of the
    // message (a source with more than three types does so).
    uint32_t enterFlags = 5u << 24;
    if (!wav)
    {
      xcb_connection_t* c = source.Raw();
      // In round 1 the file list's type stands last of five, so a target that looked at only the
      // first three would miss it. In round 2 it is absent.
      const xcb_atom_t types[] = {testsupport::InternAtom(c, "text/plain"), testsupport::InternAtom(c, "UTF8_STRING"),
                                  testsupport::InternAtom(c, "text/html"), testsupport::InternAtom(c, "text/x-moz-url"),
                                  round == 1 ? uriList : testsupport::InternAtom(c, "text/x-other")};
      // The property goes out on the connection that later sends XdndEnter, so it is in place when
      // the target reads it.
      xcb_change_property(c, XCB_PROP_MODE_REPLACE, source.Window(), testsupport::InternAtom(c, "XdndTypeList"),
                          XCB_ATOM_ATOM, 32, 5, types);
      xcb_flush(c);
      // Bit 0 tells the target to take the types from XdndTypeList instead of the message. The top
      // byte holds the protocol version, 5.
      enterFlags |= 1;
    }
    std::atomic<bool> dragDone{false};
    // Plays the source in the protocol's order: enter, position, wait for the status, drop, wait
    // for the end. It needs its own thread because the answers come from the test thread, which
    // pumps meanwhile. The two results are plain variables, written here and read only after the
    // join.
    std::thread drag([&] {
      source.Send(editor, "XdndEnter", {source.Window(), enterFlags, wav ? uriList : 0u, 0, 0});
      source.Send(editor, "XdndPosition", {source.Window(), 0, where, 0, copy});
      status = source.WaitForMessage("XdndStatus", 3000);
      source.Send(editor, "XdndDrop", {source.Window(), 0, 0, 0, 0});
      finished = source.WaitForMessage("XdndFinished", 3000);
      dragDone = true;
    });
    // Four seconds outlast one full wait of three seconds in the thread, as when no XdndFinished
    // comes. The join then waits for whatever is left.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(4);
    while (!dragDone && std::chrono::steady_clock::now() < end)
    {
      Pump();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    drag.join();
    Pump();
    ASSERT_TRUE(status.has_value());
    // The first word of the answer names the window it comes from.
    EXPECT_EQ(status->data[0], editor);
    if (round == 2)
    {
      // Bit 0 of the second word says whether the target would take the drop.
      EXPECT_EQ(status->data[1] & 1, 0u) << "no file list offered";
      EXPECT_TRUE(recorders[0]->drops.empty());
      // The round ends here without looking at XdndFinished, since the target had already
      // declined.
      continue;
    }
    EXPECT_EQ(status->data[1] & 1, 1u) << "a file list is accepted";
    ASSERT_TRUE(finished.has_value());
    if (wav)
    {
      EXPECT_EQ(finished->data[1], 1u) << "the drop was taken";
      // The path reaches the control with %20 turned back into a space.
      EXPECT_EQ(recorders[0]->drops, std::vector<std::string>{file});
      // The address is 38 bytes and 40 with its line end, which takes three pieces of 16.
      EXPECT_GE(source.Pieces(), 3);
    }
    else
    {
      EXPECT_EQ(finished->data[1], 0u) << "nothing usable in the list";
      EXPECT_TRUE(recorders[0]->drops.empty());
    }
  }
  unlink(file.c_str());
  rmdir(folder);
}

// Reads the connection until an event passes `wanted` (returned, to be
// freed) or `ms` ran out.
xcb_generic_event_t* NextEventWhere(xcb_connection_t* c, const std::function<bool(const xcb_generic_event_t&)>& wanted,
                                    int ms)
{
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end)
  {
    // Events that do not match are freed and lost, so a caller has to wait for messages in the
    // order they arrive. The time limit is looked at only between two emptyings of the queue.
    while (xcb_generic_event_t* e = xcb_poll_for_event(c))
    {
      if (wanted(*e)) return e;
      std::free(e);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return nullptr;
}

// A drop source that drops on release and gives up after a few seconds, so a
// drag that never learns of its release fails instead of running for good.
class PatientDropSource final : public IDropSource
{
public:
  HRESULT QueryInterface(REFIID, void** object) override
  {
    *object = this;
    return S_OK;
  }
  // The references are not counted: the object lives on the test's stack and ends with its scope,
  // not with a Release.
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  // The time limit comes first, so it also ends a drag that still reports the button as held.
  // After that Escape cancels, a held left button continues, and a released one drops.
  HRESULT QueryContinueDrag(BOOL escapePressed, DWORD keyState) override
  {
    if (std::chrono::steady_clock::now() > mEnd)
    {
      gaveUp = true;
      return DRAGDROP_S_CANCEL;
    }
    if (escapePressed) return DRAGDROP_S_CANCEL;
    return (keyState & MK_LBUTTON) ? S_OK : DRAGDROP_S_DROP;
  }
  HRESULT GiveFeedback(DWORD) override { return DRAGDROP_S_USEDEFAULTCURSORS; }
  bool gaveUp = false;

private:
  // The ten seconds start when the object is made, not when the drag starts, so it should be made
  // right before DoDragDrop.
  std::chrono::steady_clock::time_point mEnd = std::chrono::steady_clock::now() + std::chrono::seconds(10);
};

TEST_F(X11Exchange, ADragWhoseWindowLostTheGrabEndsWhenTheButtonGoesUp)
{
  THUMPKIN_REQUIRE_XVFB(server);
  X11TestClient host;
  ASSERT_TRUE(host.Connected());
  ASSERT_NE(OpenControlIn(host), nullptr);
  const xcb_window_t editor = standin::win::ScreenWindowId(Wnd());
  standin::CallLog::Clear();
  // A real press through the server comes first, so that the button is held when the drag starts
  // and its release can end it.
  host.MovePointer(editor, 150, 150);
  host.Button(1, true);
  Pump();
  // DoDragDrop keeps the test thread until the drag is over, so the user's part runs beside it on
  // a connection of its own. It waits until the layer reports a running drag, since the drag's
  // window is looked up only then.
  std::thread user([&] {
    X11TestClient driver;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!standin::win::ScreenDragRunning() && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // The drag's own window goes away (its grab with it): the release lands elsewhere.
    for (const xcb_window_t w : driver.Children(driver.Root()))
      if (driver.Geometry(w).x == -10 && driver.Geometry(w).width == 1) xcb_unmap_window(driver.Raw(), w);
    // X11 ends a pointer grab when the grabbing window is no longer viewable. The sync makes sure
    // the server has unmapped it before the button goes up, so the release is not delivered
    // through the grab.
    driver.Sync();
    driver.Button(1, false);
  });
  // The lambda runs at once and returns a copy of the drop block's bytes, so the global block can
  // be freed before the drag begins.
  auto* data = standin::win::MakeTestDataObject({{CF_HDROP, [] {
    HGLOBAL files = standin::win::MakeDropFiles({u"/tmp/Kick 1.wav"}, POINT{0, 0});
    const auto* bytes = static_cast<const BYTE*>(GlobalLock(files));
    std::vector<BYTE> block(bytes, bytes + GlobalSize(files));
    GlobalUnlock(files);
    GlobalFree(files);
    return block;
  }()}});
  PatientDropSource source;
  DWORD effect = DROPEFFECT_NONE;
  DoDragDrop(data, &source, DROPEFFECT_COPY, &effect);
  data->Release();
  user.join();
  EXPECT_FALSE(source.gaveUp) << "the drag ended on the button, not on the source's patience";
  // Shows which way the drag ended: the layer asked for the button's state and did not get a
  // release event.
  EXPECT_EQ(standin::CallLog::Count("drag release seen by asking"), 1u);
  EXPECT_FALSE(standin::win::ScreenDragRunning());
}

TEST_F(X11Exchange, TheExportDragOffersTheWavToAnotherProgramsWindow)
{
  THUMPKIN_REQUIRE_XVFB(server);
  X11TestClient host;
  ASSERT_TRUE(host.Connected());
  IGfxWin* g = OpenControlIn(host);
  ASSERT_NE(g, nullptr);
  const xcb_window_t editor = standin::win::ScreenWindowId(Wnd());
  ASSERT_NE(editor, 0u);

  // Another program's window that takes drops, right of the host's.
  X11TestClient other;
  xcb_connection_t* c = other.Raw();
  // At x = 1350 it starts to the right of the host's window, which reaches from 20 to 1320, so the
  // pointer is over one or the other and never over both.
  const xcb_window_t target = other.MakeWindow(200, 200, 1350, 100);
  const uint32_t version = 5;
  // A window announces that it takes drops by this property, whose value is the protocol version
  // it speaks. The sync below puts it in place before a drag looks for it.
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, target, testsupport::InternAtom(c, "XdndAware"), XCB_ATOM_ATOM, 32, 1,
                      &version);
  other.Sync();
  const auto atom = [c](const char* name) { return testsupport::InternAtom(c, name); };
  const xcb_atom_t uriList = atom("text/uri-list"), copy = atom("XdndActionCopy");
  // Sends one XDND message of five 32-bit words. With an empty event mask the server delivers it
  // to the client that created the window.
  const auto send = [&](xcb_window_t to, const char* type, std::array<uint32_t, 5> data) {
    xcb_client_message_event_t m{};
    m.response_type = XCB_CLIENT_MESSAGE;
    m.format = 32;
    m.window = to;
    m.type = atom(type);
    std::memcpy(m.data.data32, data.data(), sizeof m.data.data32);
    xcb_send_event(c, 0, to, 0, reinterpret_cast<const char*>(&m));
    xcb_flush(c);
  };
  // Waits up to three seconds for a message of the given type and returns a copy, so the event can
  // be freed here. Other events that arrive in the meantime are dropped.
  const auto message = [&](const char* type) {
    const xcb_atom_t wanted = atom(type);
    std::optional<xcb_client_message_event_t> out;
    if (xcb_generic_event_t* e = NextEventWhere(c, [&](const xcb_generic_event_t& e) {
          return (e.response_type & 0x7F) == XCB_CLIENT_MESSAGE &&
                 reinterpret_cast<const xcb_client_message_event_t&>(e).type == wanted;
        }, 3000))
    {
      out = reinterpret_cast<const xcb_client_message_event_t&>(*e);
      std::free(e);
    }
    return out;
  };

  // The kick's WAV, then a list of long paths that goes in pieces.
  std::vector<std::u16string> longPaths;
  std::string longList;
  for (int i = 0; i < 80; ++i)
  {
    const std::string name = "/tmp/" + std::string(4000, char('a' + i % 26)) + std::to_string(i) + ".wav";
    longPaths.emplace_back(name.begin(), name.end());
    longList += "file://" + name + "\r\n";
  }
  for (const bool longOne : {false, true})
  {
    // Filled by the user thread and read by the test only after the join.
    struct Seen
    {
      std::optional<xcb_client_message_event_t> enter, position, drop;
      std::string list;
    } seen;
    standin::CallLog::Clear();
    host.MovePointer(editor, 150, 150);
    host.Button(1, true);
    Pump();
    // Plays both the user's hand and the receiving program while the test thread is inside the
    // drag. The pointer goes through the driver's connection and the XDND messages through the
    // target's.
    std::thread user([&] {
      X11TestClient driver;
      // Generous: a loaded sanitizer build can take seconds to start the drag.
      const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
      while (!standin::win::ScreenDragRunning())
      {
        // If no drag starts, the button is let go and the thread ends with nothing recorded, so
        // the check on the enter message fails instead of the test hanging.
        if (std::chrono::steady_clock::now() > end) return driver.Button(1, false);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      driver.MovePointer(target, 100, 100);
      seen.enter = message("XdndEnter");
      seen.position = message("XdndPosition");
      // The enter message's first word names the source's window, to which the answers have to go.
      const xcb_window_t source = seen.enter ? seen.enter->data.data32[0] : 0;
      // The 1 accepts the drop, and the two zeros leave the rectangle empty. It is sent ahead of
      // the release because a source drops only on a target that has accepted.
      send(source, "XdndStatus", {target, 1, 0, 0, copy});
      driver.Button(1, false);
      seen.drop = message("XdndDrop");
      // The pump is empty because the drag's loop on the test thread answers the request.
      seen.list = testsupport::AskSelection(c, target, "text/uri-list", [] {}, "XdndSelection").value_or("");
      // Reports success only if a list arrived, and ends the source's wait for the outcome.
      send(source, "XdndFinished", {target, seen.list.empty() ? 0u : 1u, copy, 0, 0});
    });
    bool dragged = false;
    if (longOne)
    {
      // The bytes are copied into the data object while the block is locked; only then is it
      // unlocked and freed.
      HGLOBAL files = standin::win::MakeDropFiles(longPaths, POINT{0, 0});
      const auto* bytes = static_cast<const BYTE*>(GlobalLock(files));
      IDataObject* data = standin::win::MakeTestDataObject({{CF_HDROP, std::vector<BYTE>(bytes, bytes + GlobalSize(files))}});
      GlobalUnlock(files);
      GlobalFree(files);
      auto* source = new DragAndDropHelpers::DropSource();
      DWORD effect = DROPEFFECT_NONE;
      // A cancelled drag counts as a success code too, so this alone does not prove a drop. The
      // recorded messages and the drag record below do.
      dragged = SUCCEEDED(DoDragDrop(data, source, DROPEFFECT_COPY, &effect));
      data->Release();
      source->Release();
    }
    else
    {
      dragged = g->StartFileDragOut("/tmp/Kick 1.wav");
    }
    // The join comes before the checks, because until then the thread may still be writing what it
    // saw.
    user.join();

    EXPECT_TRUE(dragged);
    ASSERT_TRUE(seen.enter.has_value()) << "the drag entered the other program's window";
    EXPECT_EQ(seen.enter->data.data32[1] >> 24, 5u) << "at the version both speak";
    EXPECT_EQ(seen.enter->data.data32[2], uriList) << "offering a file list";
    ASSERT_TRUE(seen.position.has_value());
    // The target's place (1350, 100) plus the point (100, 100) in it gives (1450, 200).
    EXPECT_EQ(seen.position->data.data32[2], (uint32_t(1350 + 100) << 16) | uint32_t(100 + 100)) << "root pixels";
    EXPECT_EQ(seen.position->data.data32[4], copy);
    ASSERT_TRUE(seen.drop.has_value()) << "released over a window that accepted";
    EXPECT_TRUE(seen.list == (longOne ? longList : std::string("file:///tmp/Kick%201.wav\r\n")))
      << seen.list.size() << " bytes";
    // The single address fits into one answer, while the list of 321,590 bytes has to be split.
    EXPECT_EQ(standin::CallLog::Count("selection sent in pieces"), longOne ? 1u : 0u);
    const standin::win::ScreenDragRecord record = standin::win::LastScreenDrag();
    EXPECT_EQ(record.target, target);
    EXPECT_TRUE(record.finished);
    EXPECT_FALSE(standin::win::ScreenDragRunning());
  }
}

} // namespace
