// Window classes, message-only windows, window procedures and the message
// queue of the Win32 stand-in, pumped by the test on its own thread.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/common/StandIn.h"
#include "platform/win/Windows.h"
#include "platform/win/WinWindowRecord.h"

namespace {

// Records the messages that window procedures receive and compares them with what the tests
// created, posted, sent or scripted. Sent messages reach a procedure at once, while posted ones
// wait until the test pumps the queue or takes them out itself. The record is a global that
// outlives a test, so it is cleared before the messages of interest. Later tests move window
// ownership to a separate message thread and check the order of posted messages, painting and
// timers.
struct Seen {
  HWND hwnd;
  UINT msg;
  WPARAM wParam;
};
// Filled by both procedures below. Creating a window already adds entries, so tests that count
// messages clear it after creation.
std::vector<Seen> gSeen;

LRESULT RecordingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  gSeen.push_back({hwnd, msg, wParam});
  // WM_NCCREATE comes first and carries the creation parameter, so storing it here makes it
  // available to the messages that follow.
  if (msg == WM_NCCREATE) {
    auto* cs = reinterpret_cast<CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
  }
  // A value the default procedure would not give, so a caller can tell that this procedure
  // answered.
  if (msg == WM_USER + 7) return 42;
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// Returning -1 from WM_CREATE refuses the window, so CreateWindowExW has to undo the creation and
// return null.
LRESULT FailingCreate(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  gSeen.push_back({hwnd, msg, wParam});
  if (msg == WM_CREATE) return -1;
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

class WinMessagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    standin::ResetAll();
    gSeen.clear();
    MSG m;
    // Messages left on this thread by an earlier test would upset the counts, so the queue is
    // emptied first.
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    }
  }
  // Windows go before classes, because a class cannot be unregistered while it has windows. Tests
  // that destroy a window themselves clear the list, so it is not destroyed twice.
  void TearDown() override {
    for (HWND h : made) DestroyWindow(h);
    for (auto& c : classes) UnregisterClassW(c.c_str(), GetModuleHandleW(nullptr));
    standin::ResetAll();
  }
  // A class is noted for teardown only if this call registered it. If registration fails, creation
  // is still tried and can use a class of that name that already exists. The result is null when
  // creation fails, and nothing is then added to the window list.
  HWND MakeMessageWindow(const char16_t* cls, WNDPROC proc, void* param = nullptr) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = cls;
    if (RegisterClassW(&wc) != 0) classes.emplace_back(cls);
    HWND h = CreateWindowExW(0, cls, u"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr), param);
    if (h) made.push_back(h);
    return h;
  }
  std::vector<HWND> made;
  std::vector<std::u16string> classes;
};

TEST_F(WinMessagesTest, RegisteringAClassTwiceForOneInstanceFailsWithAlreadyExists) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = RecordingProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = u"twice_class";
  ATOM first = RegisterClassW(&wc);
  ASSERT_NE(first, 0);
  classes.emplace_back(u"twice_class");
  wc.lpszClassName = u"TWICE_CLASS";  // names compare without ASCII case
  EXPECT_EQ(RegisterClassW(&wc), 0);
  EXPECT_EQ(GetLastError(), ERROR_CLASS_ALREADY_EXISTS);
}

TEST_F(WinMessagesTest, ScriptedRegistrationFailureIsReported) {
  // The scripted 0 makes a valid registration fail. The call log must still show the attempt.
  standin::Faults::Script("RegisterClassW", 0);
  WNDCLASSW wc{};
  wc.lpfnWndProc = RecordingProc;
  wc.lpszClassName = u"fail_class";
  EXPECT_EQ(RegisterClassW(&wc), 0);
  EXPECT_EQ(standin::CallLog::Count("RegisterClassW fail_class"), 1u);
}

TEST_F(WinMessagesTest, CreationSendsNcCreateThenCreateWithTheParameter) {
  int marker = 5;
  HWND h = MakeMessageWindow(u"create_class", RecordingProc, &marker);
  ASSERT_NE(h, nullptr);
  ASSERT_GE(gSeen.size(), 2u);
  EXPECT_EQ(gSeen[0].msg, WM_NCCREATE);
  EXPECT_EQ(gSeen[1].msg, WM_CREATE);
  EXPECT_EQ(GetWindowLongPtrW(h, GWLP_USERDATA), reinterpret_cast<LONG_PTR>(&marker));
  // HWND_MESSAGE as the parent is what makes the window message-only.
  EXPECT_TRUE(standin::win::FindWindowRecord(h)->messageOnly);
}

TEST_F(WinMessagesTest, CreateReturningMinusOneFailsAndDestroysTheWindow) {
  HWND h = MakeMessageWindow(u"failing_class", FailingCreate);
  EXPECT_EQ(h, nullptr);
  ASSERT_FALSE(gSeen.empty());
  // The refused window still gets its closing message, so a procedure can release what it set up
  // in WM_NCCREATE.
  EXPECT_EQ(gSeen.back().msg, WM_NCDESTROY);
}

TEST_F(WinMessagesTest, UnknownClassFails) {
  EXPECT_EQ(CreateWindowExW(0, u"nobody", u"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_CLASS_DOES_NOT_EXIST);
}

TEST_F(WinMessagesTest, PostedMessagesAreDispatchedInOrderByThePump) {
  HWND h = MakeMessageWindow(u"post_class", RecordingProc);
  gSeen.clear();
  const UINT messages[] = {WM_USER + 1, WM_USER + 2, WM_APP + 3};
  // The message number doubles as wParam, so a mix-up between messages would show.
  for (UINT m : messages) ASSERT_TRUE(PostMessageW(h, m, m, 0));
  EXPECT_TRUE(gSeen.empty()) << "posting must not call the procedure";
  EXPECT_EQ(standin::win::PumpMessages(), 3);
  ASSERT_EQ(gSeen.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(gSeen[i].msg, messages[i]);
    EXPECT_EQ(gSeen[i].wParam, messages[i]);
  }
}

TEST_F(WinMessagesTest, PeekFiltersByRangeAndCanLeaveTheMessage) {
  HWND h = MakeMessageWindow(u"peek_class", RecordingProc);
  PostMessageW(h, WM_USER + 1, 0, 0);
  PostMessageW(h, WM_USER + 9, 0, 0);
  MSG m{};
  // The range skips the older WM_USER + 1, and PM_NOREMOVE leaves WM_USER + 9 queued for the next
  // call to find again. After that a range of 0 to 0, which means no filter, returns the older
  // message.
  EXPECT_TRUE(PeekMessageW(&m, nullptr, WM_USER + 5, WM_USER + 10, PM_NOREMOVE));
  EXPECT_EQ(m.message, WM_USER + 9u);
  EXPECT_TRUE(PeekMessageW(&m, h, WM_USER + 5, WM_USER + 10, PM_REMOVE));
  EXPECT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, WM_USER + 1u);
  EXPECT_FALSE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(WinMessagesTest, SendMessageCallsTheProcedureAtOnce) {
  HWND h = MakeMessageWindow(u"send_class", RecordingProc);
  EXPECT_EQ(SendMessageW(h, WM_USER + 7, 0, 0), 42);
  // An unknown handle gives 0 rather than 42, so no procedure was called.
  EXPECT_EQ(SendMessageW(reinterpret_cast<HWND>(0x1234), WM_USER + 7, 0, 0), 0);
}

TEST_F(WinMessagesTest, AMessageForADestroyedWindowIsDropped) {
  HWND h = MakeMessageWindow(u"drop_class", RecordingProc);
  PostMessageW(h, WM_USER + 1, 0, 0);
  ASSERT_TRUE(DestroyWindow(h));
  made.clear();
  // Destroying the window added messages of its own. Clearing them means that an entry after the
  // pump could only come from the stale post.
  gSeen.clear();
  EXPECT_FALSE(IsWindow(h));
  standin::win::PumpMessages();
  EXPECT_TRUE(gSeen.empty());
  EXPECT_FALSE(PostMessageW(h, WM_USER + 1, 0, 0));
}

TEST_F(WinMessagesTest, UnregisterFailsWhileWindowsOfTheClassLive) {
  HWND h = MakeMessageWindow(u"busy_class", RecordingProc);
  EXPECT_FALSE(UnregisterClassW(u"busy_class", GetModuleHandleW(nullptr)));
  EXPECT_EQ(GetLastError(), ERROR_CLASS_HAS_WINDOWS);
  DestroyWindow(h);
  made.clear();
  EXPECT_TRUE(UnregisterClassW(u"busy_class", GetModuleHandleW(nullptr)));
  // The class is already gone, so teardown has nothing left to unregister.
  classes.clear();
}

TEST_F(WinMessagesTest, QuitEndsGetMessageAfterThePostedMessages) {
  HWND h = MakeMessageWindow(u"quit_class", RecordingProc);
  PostMessageW(h, WM_USER + 1, 0, 0);
  PostQuitMessage(3);
  MSG m{};
  // The quit request waits until the posted message is taken. GetMessageW then returns FALSE and
  // wParam holds the exit code 3.
  EXPECT_EQ(GetMessageW(&m, nullptr, 0, 0), TRUE);
  EXPECT_EQ(m.message, WM_USER + 1u);
  EXPECT_EQ(GetMessageW(&m, nullptr, 0, 0), FALSE);
  EXPECT_EQ(m.wParam, 3u);
}

TEST_F(WinMessagesTest, AMessagePostedFromAnotherThreadReachesTheOwnersQueue) {
  HWND h = MakeMessageWindow(u"cross_class", RecordingProc);
  gSeen.clear();
  // Joining before the read guarantees the message is queued, so GetMessageW need not wait for it.
  std::thread([h] { PostMessageW(h, WM_USER + 4, 1, 0); }).join();
  MSG m{};
  ASSERT_EQ(GetMessageW(&m, nullptr, 0, 0), TRUE);
  DispatchMessageW(&m);
  ASSERT_EQ(gSeen.size(), 1u);
  EXPECT_EQ(gSeen[0].msg, WM_USER + 4u);
  // The window belongs to the thread that created it, whichever thread posts to it.
  EXPECT_EQ(GetWindowThreadProcessId(h, nullptr), GetCurrentThreadId());
}

TEST_F(WinMessagesTest, WindowExtraBytesHoldValues) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = RecordingProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.cbWndExtra = 16;
  wc.lpszClassName = u"extra_class";
  ASSERT_NE(RegisterClassW(&wc), 0);
  classes.emplace_back(u"extra_class");
  HWND h = CreateWindowExW(0, u"extra_class", u"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  ASSERT_NE(h, nullptr);
  made.push_back(h);
  // Values are 8 bytes wide, so offset 8 ends exactly at 16 and fits, while offset 12 would end at
  // 20. The returned 0 is the previous value, as extra bytes start zeroed.
  EXPECT_EQ(SetWindowLongPtrW(h, 8, 77), 0);
  EXPECT_EQ(GetWindowLongPtrW(h, 8), 77);
  EXPECT_EQ(GetWindowLongPtrW(h, 12), 0);  // past the end
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST_F(WinMessagesTest, MessageThreadOwnsWindowsCreatedWhileItRuns) {
  standin::win::EnableMessageThread(true);
  // Enabling permits the thread, and a registered user keeps it running. The window must be
  // created while it runs to belong to it.
  standin::win::AddMessageThreadUser();
  ASSERT_TRUE(standin::win::MessageThreadRunning());
  HWND h = MakeMessageWindow(u"layer_class", RecordingProc);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(GetWindowThreadProcessId(h, nullptr), standin::win::MessageThreadId());
  DestroyWindow(h);
  made.clear();
  // This was the last user, so the thread stops. The window is destroyed first, while its owning
  // thread still exists.
  standin::win::RemoveMessageThreadUser();
  EXPECT_FALSE(standin::win::MessageThreadRunning());
  standin::win::EnableMessageThread(false);
}

}  // namespace

namespace {

TEST(WinMessageThreadTest, TheLastUserMayLeaveWhileHoldingTheUserInterfaceLock) {
  standin::ResetAll();
  standin::win::EnableMessageThread(true);
  standin::win::AddMessageThreadUser();
  WNDCLASSW wc{};
  wc.lpfnWndProc = RecordingProc;
  wc.lpszClassName = u"held_lock_class";
  RegisterClassW(&wc);
  HWND h = CreateWindowExW(0, u"held_lock_class", u"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  ASSERT_NE(h, nullptr);
  {
    // Two guards make the lock nested, so giving it up once would not free it for the message
    // thread. It must be held again when RemoveMessageThreadUser returns.
    standin::win::UserInterfaceLockGuard outer;
    standin::win::UserInterfaceLockGuard inner;
    // The message thread may now wait for the lock to dispatch this.
    PostMessageW(h, WM_USER + 1, 0, 0);
    standin::win::RemoveMessageThreadUser();  // joins the thread without deadlock
    EXPECT_TRUE(standin::win::HoldsUserInterfaceLock());
  }
  EXPECT_FALSE(standin::win::HoldsUserInterfaceLock());
  EXPECT_FALSE(standin::win::MessageThreadRunning());
  standin::win::EnableMessageThread(false);
  DestroyWindow(h);
  UnregisterClassW(u"held_lock_class", nullptr);
}

}  // namespace

namespace {

// Holds message numbers alone, since the paint test compares nothing but their order.
std::vector<UINT> gPaintOrder;

// BeginPaint validates the window. Without it the window would stay invalid and WM_PAINT would
// keep coming.
LRESULT PaintingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  gPaintOrder.push_back(msg);
  if (msg == WM_PAINT) {
    PAINTSTRUCT ps;
    BeginPaint(hwnd, &ps);
    EndPaint(hwnd, &ps);
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

TEST(WinPaintQueueTest, AnInvalidatedWindowGetsOneWmPaintAfterPostedMessagesAndBeforeTimers) {
  standin::ResetAll();
  // With a manual clock the timer falls due only when the test advances the time.
  standin::Clock::UseManual(true, 1'000'000'000ull);
  standin::win::PumpMessages();
  WNDCLASSW wc{};
  wc.lpfnWndProc = PaintingProc;
  wc.lpszClassName = u"paint_queue_class";
  ASSERT_NE(RegisterClassW(&wc), 0);
  HWND h = CreateWindowExW(0, u"paint_queue_class", u"", 0, 0, 0, 100, 80, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(h, nullptr);
  gPaintOrder.clear();
  // Timer, invalidation and post are set up in the reverse of the expected order, so the result
  // shows priority and not the order of the calls. The clock moves by exactly the 15 ms interval,
  // which makes the timer due before the pump starts.
  SetTimer(h, 3, 15, nullptr);
  standin::Clock::AdvanceMs(15);
  InvalidateRect(h, nullptr, FALSE);
  PostMessageW(h, WM_USER + 2, 0, 0);
  standin::win::PumpMessages();
  const std::vector<UINT> expected = {WM_USER + 2, WM_PAINT, WM_TIMER};
  EXPECT_EQ(gPaintOrder, expected);
  gPaintOrder.clear();
  // The clock has not moved since, so the timer is not due again either.
  EXPECT_EQ(standin::win::PumpMessages(), 0) << "painting validated the window";
  DestroyWindow(h);
  UnregisterClassW(u"paint_queue_class", nullptr);
  standin::ResetAll();
}

TEST(WinPaintQueueTest, TheDefaultProcedureValidatesOnWmPaint) {
  standin::ResetAll();
  standin::win::PumpMessages();
  WNDCLASSW wc{};
  // The default procedure serves the class directly, so validation can come from nowhere else. The
  // first pump handles one message and the second finds none.
  wc.lpfnWndProc = DefWindowProcW;
  wc.lpszClassName = u"default_paint_class";
  ASSERT_NE(RegisterClassW(&wc), 0);
  HWND h = CreateWindowExW(0, u"default_paint_class", u"", 0, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
  InvalidateRect(h, nullptr, FALSE);
  EXPECT_EQ(standin::win::PumpMessages(), 1);
  EXPECT_EQ(standin::win::PumpMessages(), 0);
  DestroyWindow(h);
  UnregisterClassW(u"default_paint_class", nullptr);
}

}  // namespace
