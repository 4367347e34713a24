// Tests of the editor side as the plug-in class builds it: only when the
// first editor opens, over a core that may have loaded and played a state
// for a while. It must show, play and save what the core had, as an editor
// side that was there during the load does.
// Thread: ui (the test's main thread, which lets the window layer run
// through its display table).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "app/VelmorThumpkin.h"
#include "core/ThumpkinCore.h"
#include "planes/LayoutManager.h"
#include "platform/win/WinDisplay.h"
#include "platform/win/WinMessageThread.h"
#include "plugin/ThumpkinDemo.h"
#include "presets/FactoryPresets.h"

namespace {

// A plug-in object as a host holds it: initialised (the start sound
// loaded), terminated before its release; no editor opened yet.
struct HeldInstance {
  explicit HeldInstance(uint64_t parent) : parent(parent) { p->initialize(nullptr); }
  ~HeldInstance() {
    if (open) {
      standin::win::UserInterfaceLockGuard lock;
      p->CloseWindow();
    }
    p->terminate();
    p->release();
  }
  HeldInstance(const HeldInstance&) = delete;
  HeldInstance& operator=(const HeldInstance&) = delete;

  VELMOR::ThumpkinCore& Core() const { return *p->Core(); }
  // As the host's setState applies a state text.
  void Load(const std::string& text) {
    Core().HostState.QueueText(text);
    Core().ApplyReceivedHostStates();
  }
  // Idle ticks until the main chain's render of the current sound is out.
  void Settle() const {
    const VELMOR::RenderProcessor& render = Core().MainModel.processor;
    for (int i = 0; i < 2000; ++i) {
      p->OnIdle();
      if (i > 2 && !render.RenderRequested && !render.WorkerRunning) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ADD_FAILURE() << "the render did not finish";
  }
  // The current sound's kick, rendered now.
  std::vector<double> Kick() const {
    VELMOR::RenderProcessor& render = Core().MainModel.processor;
    render.RenderNow();
    return render.Engine.RenderLeft;
  }
  // Opens an editor in the host window and lets the layer run until the
  // main object has attached its planes and painted them.
  bool OpenEditor() {
    const ThumpkinStandInDisplay* display = ThumpkinGetStandInDisplay();
    {
      standin::win::UserInterfaceLockGuard lock;
      open = p->OpenWindow(reinterpret_cast<void*>(parent)) != nullptr;
    }
    for (int i = 0; open && i < 200; ++i) {
      display->Pump(50);
      standin::win::UserInterfaceLockGuard lock;
      if (p->Main() != nullptr && p->Main()->mAttached) {
        display->Pump(500);
        return true;
      }
    }
    return false;
  }
  // The editor's last presented picture.
  std::vector<uint32_t> Picture() const {
    const ThumpkinStandInDisplay* display = ThumpkinGetStandInDisplay();
    void* window = display->FindEmbeddedWindow(parent);
    int32_t w = 0, h = 0;
    std::vector<uint32_t> pixels(window != nullptr ? display->ReadPixels(window, &w, &h, nullptr, 0) : 0);
    if (!pixels.empty()) display->ReadPixels(window, &w, &h, pixels.data(), pixels.size());
    return pixels;
  }

  uint64_t parent;
  bool open = false;
  ThumpkinDemo* p = new ThumpkinDemo(ikit::InstanceInfo{});
};

// Where two state texts part (empty when they are equal): 80 characters of
// each from there.
std::string Difference(const std::string& a, const std::string& b) {
  if (a == b) return "";
  const size_t at = static_cast<size_t>(
      std::mismatch(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(std::min(a.size(), b.size())), b.begin()).first -
      a.begin());
  return "at " + std::to_string(at) + ": " + a.substr(at, 80) + " | " + b.substr(at, 80);
}

// Every rectangle of an editor side's layout tree, depth first: its name and
// edges.
void Flatten(const VELMOR::LayoutManager::LayoutRect& rect, std::vector<std::string>& out) {
  const auto& r = rect.Rect;
  out.push_back(rect.Name + " " + std::to_string(r.L) + " " + std::to_string(r.T) + " " + std::to_string(r.R) + " " +
                std::to_string(r.B));
  for (const auto& child : rect.Children)
    if (const auto held = child.lock()) Flatten(*held, out);
}

// A whole host state text of a factory preset's sound, as an instance saves
// it, with a window size of its own.
std::string HostTextOf(const std::string& preset) {
  HeldInstance source(0x5A0000A0);
  source.Core().State.LoadState(preset, false);
  source.Core().CommitState();
  std::string text = source.Core().HostStateText();
  const std::string size = "<PlugWindowSize>1200x500</PlugWindowSize>";
  const size_t at = text.find(size);
  if (at != std::string::npos) text.replace(at, size.size(), "<PlugWindowSize>900x420</PlugWindowSize>");
  return text;
}

TEST(EditorSide, BuiltOverALoadedCoreItShowsPlaysAndSavesWhatTheCoreHad) {
  const std::vector<VELMOR::HardcodePreset> presets = VELMOR::FactoryPresets();
  ASSERT_EQ(presets.size(), 41u);
  // The first preset, one with a branch of devices, the noise table's.
  for (size_t which : {size_t{0}, size_t{5}, size_t{40}}) {
    SCOPED_TRACE(presets[which].Name);
    const std::string text = HostTextOf(presets[which].Text);
    ASSERT_NE(text.find("900x420"), std::string::npos);
    // One editor side built after the load, one that was there before it.
    HeldInstance late(0x5A0000A1), early(0x5A0000A2);
    early.p->EditorSide();
    for (HeldInstance* instance : {&late, &early}) {
      instance->Load(text);
      instance->Settle();
    }
    ASSERT_EQ(late.p->Main(), nullptr);
    const std::string savedAlone = late.Core().HostStateToSave();
    // What a commit would write now, not only the text of the last one.
    const std::string writtenAlone = late.Core().State.WriteHostText();
    const std::vector<double> kickAlone = late.Kick();
    ASSERT_FALSE(kickAlone.empty());

    VELMOR::VelmorThumpkin& main = late.p->EditorSide();
    late.Settle();
    EXPECT_EQ(Difference(late.Core().HostStateToSave(), savedAlone), "") << "the editor side changes nothing";
    EXPECT_EQ(Difference(savedAlone, early.Core().HostStateToSave()), "");
    EXPECT_EQ(Difference(late.Core().State.WriteHostText(), writtenAlone), "");
    EXPECT_EQ(Difference(writtenAlone, early.Core().State.WriteHostText()), "");
    EXPECT_EQ(late.Kick(), kickAlone);
    EXPECT_EQ(kickAlone, early.Kick());
    EXPECT_FALSE(late.Core().State.Work.IsAltered);
    EXPECT_EQ(late.Core().State.Histories[0].Count(), early.Core().State.Histories[0].Count());

    // What it holds: every device of the tree in its row, the views, the
    // edit state, the window size the state brought.
    VELMOR::VelmorThumpkin& before = *early.p->Main();
    const auto devices = late.Core().MainModel.GetAllDevices();
    ASSERT_FALSE(devices.empty());
    for (const VELMOR::ThumpkinDevice* device : devices) EXPECT_TRUE(main.MainChain->GetVariableByDevice(device));
    EXPECT_EQ(main.DesignerChain.GetAllDevices().size(), before.DesignerChain.GetAllDevices().size());
    EXPECT_EQ(main.CDCVP.StateText(), before.CDCVP.StateText());
    EXPECT_EQ(main.WTDVP.StateText(), before.WTDVP.StateText());
    EXPECT_EQ(main.TableSwitch.StateToString(), before.TableSwitch.StateToString());
    EXPECT_EQ(main.mWindowWidth, 900.f);
    EXPECT_EQ(main.mWindowHeight, 420.f);

    // What it shows once an editor opened: the same layout and picture.
    ASSERT_TRUE(late.OpenEditor());
    ASSERT_TRUE(early.OpenEditor());
    std::vector<std::string> layout, layoutBefore;
    Flatten(*main.mHub.Layout->Root, layout);
    Flatten(*before.mHub.Layout->Root, layoutBefore);
    ASSERT_EQ(layout.size(), layoutBefore.size());
    const auto differs = std::mismatch(layout.begin(), layout.end(), layoutBefore.begin());
    EXPECT_TRUE(differs.first == layout.end()) << *differs.first << " where it was " << *differs.second;
    const std::vector<uint32_t> picture = late.Picture(), pictureBefore = early.Picture();
    ASSERT_FALSE(picture.empty());
    ASSERT_EQ(picture.size(), pictureBefore.size());
    const auto pixel = std::mismatch(picture.begin(), picture.end(), pictureBefore.begin());
    EXPECT_TRUE(pixel.first == picture.end()) << "the pictures differ from pixel " << (pixel.first - picture.begin());
    EXPECT_EQ(Difference(late.Core().State.WriteHostText(), early.Core().State.WriteHostText()), "");
  }
}

}  // namespace
