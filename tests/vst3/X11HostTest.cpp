// The editor in a Linux host, through the built bundle, on a private X11
// display: a plain X11 window of the test's own connection stands for the
// host's window, and the test host's run loop is handed over by the frame
// (or by the factory's host context) as Linux hosts do. The editor shows as
// the host window's child at its size (a screenshot of the host window is
// kept under x11/), the run loop gets and loses the layer's timer and event
// handler, the plug-in's calls into the host arrive on the run loop's thread,
// a drag on the corner resizer resizes the child and asks the host, after a
// click in the editor its key commands answer the keyboard, a right click on
// a curve point opens the curve's menu and Escape closes it, twenty
// openings leave nothing behind, and a host that destroys its window before
// removing the view does not bring the plug-in down.
// Thread: ui (the test's main thread plays the host's and runs its run loop).
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/kit/KitImage.h"
#include "tests/support/X11TestClient.h"
#include "tests/support/XvfbServer.h"
#include "tests/vst3/Vst3TestSupport.h"
#include "tools/vst3host/RunLoop.h"

namespace {

using namespace vst3test;
using testsupport::X11TestClient;

constexpr int kLongestWaitMs = 20000;  // a bound for slow machines, not a speed goal

// The process's threads (by id) or open descriptors (by number and what each
// refers to) as /proc lists them now; the listing's own descriptor left out.
std::set<std::string> Entries(const char* folder) {
  const std::filesystem::path listing = std::filesystem::path("/proc") / std::to_string(getpid()) / "fd";
  std::set<std::string> out;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    std::error_code ec;
    const std::filesystem::path target = std::filesystem::read_symlink(entry.path(), ec);
    if (!ec && target == listing) continue;
    out.insert(entry.path().filename().string() + (ec ? std::string() : " -> " + target.string()));
  }
  return out;
}

// What `now` holds that `before` did not.
std::vector<std::string> Added(const std::set<std::string>& before, const std::set<std::string>& now) {
  std::vector<std::string> added;
  std::set_difference(now.begin(), now.end(), before.begin(), before.end(), std::back_inserter(added));
  return added;
}

// System V shared-memory segments this process made and still has.
size_t OwnSharedMemorySegments() {
  std::ifstream in("/proc/sysvipc/shm");
  std::string line;
  std::getline(in, line);  // header
  size_t n = 0;
  const std::string pid = std::to_string(getpid());
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string key, shmid, perms, size, cpid;
    fields >> key >> shmid >> perms >> size >> cpid;
    if (cpid == pid) ++n;
  }
  return n;
}

std::vector<uint32_t> Opaque(std::vector<uint32_t> p) {
  for (uint32_t& v : p) v &= 0x00FFFFFFu;
  return p;
}

// Keeps a screenshot (the server's pixels, alpha unset) as x11/<name>.
bool KeepShot(std::vector<uint32_t> pixels, int width, int height, const std::string& name) {
  std::filesystem::create_directories(THUMPKIN_TEST_OUTPUT_DIR "/x11");
  for (uint32_t& p : pixels) p |= 0xFF000000u;
  const kit::ImagePtr image = kit::Image::MakeRasterCopy(width, height, pixels.data(), size_t(width) * 4);
  return image && image->EncodePNG(THUMPKIN_TEST_OUTPUT_DIR "/x11/" + name);
}

class X11Host : public ::testing::Test {
 protected:
  void SetUp() override {
    server = std::make_unique<testsupport::XvfbServer>();
    if (!server->Running()) GTEST_SKIP() << server->Error();
    host = std::make_unique<X11TestClient>();
    ASSERT_TRUE(host->Connected());
    display = StandInDisplay();
    ASSERT_NE(display, nullptr);
    runLoop = new vst3host::RunLoop();
    plugin = MakeInstance();
    ASSERT_TRUE(plugin);
  }
  void TearDown() override {
    if (view) {
      view->removed();
      view->setFrame(nullptr);
      view->release();
    }
    if (frame) frame->release();
    plugin.reset();
    if (runLoop) runLoop->release();
    host.reset();
    server.reset();
  }

  // Creates the view with a frame that offers the run loop (or none).
  void MakeView(bool offerRunLoop = true) {
    view = plugin->controller->createView("editor");
    ASSERT_NE(view, nullptr);
    frame = new vst3host::PlugFrame();
    if (offerRunLoop) frame->runLoop = runLoop;
    view->setFrame(frame);
  }

  // Attaches to the host window and runs the loop until the editor's child
  // shows the layer's picture. Answers the child.
  xcb_window_t AttachAndShow(xcb_window_t hostWindow) {
    if (view->attached(reinterpret_cast<void*>(uintptr_t(hostWindow)), "X11EmbedWindowID") != kResultTrue)
      return XCB_WINDOW_NONE;
    const std::vector<xcb_window_t> children = host->Children(hostWindow);
    if (children.size() != 1) return XCB_WINDOW_NONE;
    const xcb_window_t child = children[0];
    const bool shown = runLoop->RunUntil([&] { return Shows(hostWindow, child); }, kLongestWaitMs);
    return shown ? child : xcb_window_t(XCB_WINDOW_NONE);
  }

  // A host window of 1300 x 600 with the editor shown in it and its planes
  // attached (once the editor has shown); answers the editor's child.
  xcb_window_t ShowWithPlanes() {
    const xcb_window_t hostWindow = host->MakeWindow(1300, 600);
    MakeView();
    const xcb_window_t child = AttachAndShow(hostWindow);
    if (child != XCB_WINDOW_NONE) runLoop->RunFor(300);
    return child;
  }

  // The child shows the picture the layer last presented.
  bool Shows(xcb_window_t hostWindow, xcb_window_t child) {
    void* window = display->FindEmbeddedWindow(hostWindow);
    if (!window) return false;
    int32_t w = 0, h = 0;
    const size_t n = display->ReadPixels(window, &w, &h, nullptr, 0);
    if (!n) return false;
    picture.resize(n);
    display->ReadPixels(window, &w, &h, picture.data(), picture.size());
    pictureWidth = w;
    pictureHeight = h;
    return host->ReadPixels(child, w, h) == Opaque(picture);
  }

  std::unique_ptr<testsupport::XvfbServer> server;
  std::unique_ptr<X11TestClient> host;
  const ThumpkinStandInDisplay* display = nullptr;
  vst3host::RunLoop* runLoop = nullptr;
  std::unique_ptr<vst3host::PluginInstance> plugin;
  IPlugView* view = nullptr;
  vst3host::PlugFrame* frame = nullptr;
  std::vector<uint32_t> picture;
  int pictureWidth = 0;
  int pictureHeight = 0;
};

TEST_F(X11Host, TheHostWindowShowsTheEditorAndTheRunLoopPumpsIt) {
  const xcb_window_t hostWindow = host->MakeWindow(1300, 600);
  MakeView();
  const xcb_window_t child = AttachAndShow(hostWindow);
  ASSERT_NE(child, XCB_WINDOW_NONE) << "the editor showed in a child of the host's window";
  const testsupport::X11Geometry g = host->Geometry(child);
  EXPECT_EQ(g.width, 1200);
  EXPECT_EQ(g.height, 500);
  EXPECT_EQ(runLoop->TimerCount(), 1u);
  EXPECT_EQ(runLoop->EventHandlerCount(), 1u) << "the display connection is watched";
  EXPECT_GT(runLoop->HandlerCalls(), 0);

  // The screenshot: the host's whole window, the editor in its top-left corner.
  const std::vector<uint32_t> shot = host->ReadPixels(hostWindow, 1300, 600);
  ASSERT_EQ(shot.size(), 1300u * 600u);
  ASSERT_TRUE(KeepShot(shot, 1300, 600, "host-window.png"));
  const std::vector<uint32_t> editor = Opaque(picture);
  for (int y : {0, 250, 499})
    for (int x : {0, 600, 1199}) {
      SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
      EXPECT_EQ(shot[size_t(y) * 1300 + x], editor[size_t(y) * 1200 + x]);
    }
  EXPECT_EQ(shot[size_t(550) * 1300 + 1250], 0xFFFFFFu) << "the host's own background around the editor";

  EXPECT_EQ(view->removed(), kResultOk);
  EXPECT_TRUE(host->Children(hostWindow).empty());
  const std::vector<std::string> calls = runLoop->Calls();
  const std::vector<std::string> expected = {"registerTimer 10", "registerEventHandler", "unregisterEventHandler",
                                             "unregisterTimer"};
  EXPECT_EQ(calls, expected);
  EXPECT_EQ(runLoop->EventHandlerCount() + runLoop->TimerCount(), 0u);
}

TEST_F(X11Host, CallsIntoTheHostArriveOnTheRunLoopThread) {
  const xcb_window_t hostWindow = host->MakeWindow(1300, 600);
  MakeView();
  ASSERT_NE(AttachAndShow(hostWindow), XCB_WINDOW_NONE);
  // A state load applies on the next idle tick and tells the host the value
  // that changed. (The first idle tick, which loads the initial sound, may
  // have told the host before the editor was attached, on the plug-in's own
  // thread: only the calls from here on count.)
  const size_t earlier = vst3host::ThreadsOf(plugin->handler->threads).size();
  const std::vector<uint8> original = plugin->GetState();
  const std::vector<uint8> state = WithGainFactor(original, "0.5");
  ASSERT_FALSE(state.empty());
  ASSERT_EQ(plugin->SetState(state), kResultOk);
  auto edits = [&] {
    const std::vector<std::string> calls = vst3host::CallsOf(plugin->handler->calls);
    return std::count_if(calls.begin(), calls.end(),
                         [](const std::string& c) { return c.rfind("performEdit", 0) == 0; });
  };
  const auto editsBefore = edits();
  ASSERT_TRUE(runLoop->RunUntil([&] { return edits() > editsBefore; }, kLongestWaitMs));
  const std::vector<std::thread::id> all = vst3host::ThreadsOf(plugin->handler->threads);
  ASSERT_GT(all.size(), earlier);
  const std::vector<std::thread::id> threads(all.begin() + static_cast<std::ptrdiff_t>(earlier), all.end());
  for (const std::thread::id& t : threads) EXPECT_EQ(t, std::this_thread::get_id());
  EXPECT_EQ(runLoop->HandlerThreads(), std::vector<std::thread::id>{std::this_thread::get_id()});

  // Without the editor the plug-in's own message thread pumps again.
  view->removed();
  const size_t before = all.size();
  ASSERT_EQ(plugin->SetState(WithGainFactor(original, "0.25")), kResultOk);
  for (int i = 0; i < kLongestWaitMs / 10 && vst3host::ThreadsOf(plugin->handler->threads).size() == before; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  const std::vector<std::thread::id> later = vst3host::ThreadsOf(plugin->handler->threads);
  ASSERT_GT(later.size(), before);
  EXPECT_NE(later.back(), std::this_thread::get_id());
}

TEST_F(X11Host, TheFactoryContextsRunLoopPumpsWhileNoEditorIsOpen) {
  IPtr<IPluginFactory3> factory = QueryFrom<IPluginFactory3>(Bundle().factory());
  ASSERT_TRUE(factory);
  auto* context = new vst3host::HostApplication();
  context->runLoop = runLoop;
  ASSERT_EQ(factory->setHostContext(static_cast<IHostApplication*>(context)), kResultOk);
  EXPECT_EQ(runLoop->TimerCount(), 1u);
  const std::vector<uint8> state = WithGainFactor(plugin->GetState(), "0.5");
  ASSERT_EQ(plugin->SetState(state), kResultOk);
  const bool edited = runLoop->RunUntil([&] { return !vst3host::ThreadsOf(plugin->handler->threads).empty(); },
                                        kLongestWaitMs);
  factory->setHostContext(nullptr);
  context->release();
  ASSERT_TRUE(edited);
  for (const std::thread::id& t : vst3host::ThreadsOf(plugin->handler->threads))
    EXPECT_EQ(t, std::this_thread::get_id());
  EXPECT_EQ(runLoop->TimerCount(), 0u) << "a context taken back takes the timer with it";
}

TEST_F(X11Host, DraggingTheCornerResizerResizesTheChildAndAsksTheHost) {
  const xcb_window_t hostWindow = host->MakeWindow(1300, 600);
  MakeView();
  frame->onResize = [&](const ViewRect& r) { host->Resize(hostWindow, r.getWidth(), r.getHeight()); };
  const xcb_window_t child = AttachAndShow(hostWindow);
  ASSERT_NE(child, XCB_WINDOW_NONE);
  host->MovePointer(child, 1192, 492);
  host->Button(1, true);
  runLoop->RunFor(100);
  host->MovePointer(child, 1150, 470);
  runLoop->RunFor(100);
  host->MovePointer(child, 1000, 420);
  runLoop->RunFor(100);
  host->Button(1, false);
  auto asked = [&] { return !vst3host::CallsOf(frame->calls).empty(); };
  ASSERT_TRUE(runLoop->RunUntil(asked, kLongestWaitMs)) << "the drag reached the corner resizer";
  runLoop->RunFor(200);
  void* window = display->FindEmbeddedWindow(hostWindow);
  ASSERT_NE(window, nullptr);
  int32_t l = 0, t = 0, r = 0, b = 0;
  ASSERT_TRUE(display->WindowRect(window, &l, &t, &r, &b));
  EXPECT_LT(r - l, 1200) << "the editor window shrank";
  const testsupport::X11Geometry g = host->Geometry(child);
  EXPECT_EQ(g.width, r - l) << "the child follows the editor window";
  EXPECT_EQ(g.height, b - t);
  const std::string last = vst3host::CallsOf(frame->calls).back();
  EXPECT_EQ(last, "resizeView 0 0 " + std::to_string(r - l) + " " + std::to_string(b - t));
  for (const std::thread::id& id : vst3host::ThreadsOf(frame->threads)) EXPECT_EQ(id, std::this_thread::get_id());
}

// Devices in a state text (each writes its general options once).
size_t DevicesIn(const std::vector<uint8>& state) {
  const std::string text(state.begin(), state.end());
  size_t n = 0;
  for (size_t at = text.find("<TH-GeneralOptions>"); at != std::string::npos;
       at = text.find("<TH-GeneralOptions>", at + 1))
    ++n;
  return n;
}

TEST_F(X11Host, AfterAClickInTheEditorItsKeyCommandsAnswer) {
  const xcb_window_t child = ShowWithPlanes();
  ASSERT_NE(child, XCB_WINDOW_NONE);
  const size_t before = DevicesIn(plugin->GetState());
  ASSERT_GT(before, 0u);
  // Ctrl+D duplicates the selected device (one is selected after opening).
  constexpr uint32_t kControl = 0xFFE3;
  host->MovePointer(child, 600, 490);  // the bottom strip
  host->Click(1);
  ASSERT_TRUE(runLoop->RunUntil([&] { return host->InputFocus() == child; }, kLongestWaitMs))
      << "the click gave the editor the keyboard";
  host->MovePointer(child, 700, 250);  // over the work area
  ASSERT_TRUE(host->TypeWith(kControl, 'd'));
  EXPECT_TRUE(runLoop->RunUntil([&] { return DevicesIn(plugin->GetState()) > before; }, kLongestWaitMs))
      << "the key command reached the editor";
}

// Pixels of `box` (left, top, right, bottom in the child's pixels) that
// differ between two pictures of the child.
size_t Differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int width, const int (&box)[4]) {
  size_t n = 0;
  for (int y = box[1]; y < box[3]; ++y)
    for (int x = box[0]; x < box[2]; ++x) {
      const size_t at = size_t(y) * size_t(width) + size_t(x);
      n += a[at] != b[at];
    }
  return n;
}

TEST_F(X11Host, ARightClickOnAPitchCurvePointOpensItsMenuAndEscapeClosesIt) {
  const xcb_window_t child = ShowWithPlanes();
  ASSERT_NE(child, XCB_WINDOW_NONE);
  // A point of the initial sound's pitch curve in the work area (its third,
  // at D2), hovered first as a user's pointer comes to rest on it.
  const int x = 412, y = 366;
  host->MovePointer(child, x - 4, y - 4);
  runLoop->RunFor(100);
  host->MovePointer(child, x, y);
  runLoop->RunFor(300);
  const std::vector<uint32_t> before = host->ReadPixels(child, 1200, 500);
  // The menu opens beside the pointer (its rows right of it, the first at
  // its height): this box lies inside it whatever the rows.
  const int box[4] = {x + 16, y + 5, x + 50, y + 60};
  const size_t area = size_t(box[2] - box[0]) * size_t(box[3] - box[1]);
  host->Button(3, true);
  runLoop->RunFor(50);
  host->Button(3, false);
  const bool opened = runLoop->RunUntil(
      [&] { return Differing(host->ReadPixels(child, 1200, 500), before, 1200, box) > area * 3 / 4; },
      kLongestWaitMs);
  const std::vector<uint32_t> open = host->ReadPixels(child, 1200, 500);
  ASSERT_TRUE(KeepShot(open, 1200, 500, "curve-menu.png"));
  ASSERT_TRUE(opened) << "the curve's menu shows beside the point";

  // The click gave the editor the keyboard: Escape closes the menu.
  constexpr uint32_t kEscape = 0xFF1B;
  ASSERT_TRUE(host->TypeKeysym(kEscape));
  EXPECT_TRUE(runLoop->RunUntil(
      [&] { return Differing(host->ReadPixels(child, 1200, 500), before, 1200, box) == 0; }, kLongestWaitMs))
      << "the work area shows again where the menu was";
}

TEST_F(X11Host, TwentyOpeningsLeaveNoWindowConnectionSegmentOrThreadBehind) {
  const xcb_window_t hostWindow = host->MakeWindow(1300, 600);
  MakeView();
  // One opening first: process-wide helpers (caches, the layer's threads) stay.
  ASSERT_NE(AttachAndShow(hostWindow), XCB_WINDOW_NONE);
  view->removed();
  // A thread or descriptor of then may end meanwhile (the instance's scan of
  // its preset folder, which can outlast the first opening): none may be added.
  const std::set<std::string> fds = Entries("/proc/self/fd");
  const std::set<std::string> threads = Entries("/proc/self/task");
  const size_t segments = OwnSharedMemorySegments();
  for (int i = 0; i < 20; ++i) {
    SCOPED_TRACE(i);
    ASSERT_NE(AttachAndShow(hostWindow), XCB_WINDOW_NONE);
    EXPECT_EQ(host->Children(hostWindow).size(), 1u);
    ASSERT_EQ(view->removed(), kResultOk);
  }
  EXPECT_TRUE(host->Children(hostWindow).empty());
  EXPECT_EQ(Added(fds, Entries("/proc/self/fd")), std::vector<std::string>{}) << "no connection left open";
  EXPECT_EQ(OwnSharedMemorySegments(), segments);
  // Threads a closing editor stops are joined; give the scheduler a moment.
  for (int i = 0; i < 200 && !Added(threads, Entries("/proc/self/task")).empty(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(Added(threads, Entries("/proc/self/task")), std::vector<std::string>{}) << "no thread left behind";
  EXPECT_EQ(runLoop->EventHandlerCount() + runLoop->TimerCount(), 0u);
}

TEST_F(X11Host, AHostThatDestroysItsWindowBeforeRemovedDoesNotBringThePluginDown) {
  const xcb_window_t hostWindow = host->MakeWindow(1300, 600);
  MakeView();
  ASSERT_NE(AttachAndShow(hostWindow), XCB_WINDOW_NONE);
  host->Destroy(hostWindow);
  runLoop->RunFor(300);  // paints and events go on meanwhile
  EXPECT_EQ(view->removed(), kResultOk);
  EXPECT_EQ(runLoop->EventHandlerCount() + runLoop->TimerCount(), 0u);

  const xcb_window_t next = host->MakeWindow(1300, 600);
  EXPECT_NE(AttachAndShow(next), XCB_WINDOW_NONE) << "the editor opens again in a new host window";
}

TEST_F(X11Host, WithoutARunLoopTheLayersOwnThreadShowsTheEditor) {
  const xcb_window_t hostWindow = host->MakeWindow(1300, 600);
  MakeView(false);
  ASSERT_EQ(view->attached(reinterpret_cast<void*>(uintptr_t(hostWindow)), "X11EmbedWindowID"), kResultTrue);
  const std::vector<xcb_window_t> children = host->Children(hostWindow);
  ASSERT_EQ(children.size(), 1u);
  bool shown = false;
  for (int i = 0; i < kLongestWaitMs / 10 && !shown; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    shown = Shows(hostWindow, children[0]);
  }
  EXPECT_TRUE(shown);
  EXPECT_TRUE(runLoop->Calls().empty());
}

}  // namespace
