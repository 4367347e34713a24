// The plug-in inside a host process: instances created from several threads,
// state texts loaded by the plug-in's own idle loop (which tells the host only
// the parameters that changed, with no group edit), the editor embedded into
// a host window. Thread: ui (the test's main thread) plus the creating threads.
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "tests/vst3/Vst3TestSupport.h"

namespace {

using namespace vst3test;

TEST(Vst3Host, InstancesCreatedFromSeveralThreadsAtOnce) {
  constexpr int kThreads = 6;
  IComponent* made[kThreads] = {};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&made, t] {
      void* obj = nullptr;
      if (Bundle().factory()->createInstance(ThumpkinCid(), IComponent::iid.data, &obj) == kResultOk)
        made[t] = static_cast<IComponent*>(obj);
    });
  }
  for (auto& t : threads) t.join();
  for (int t = 0; t < kThreads; ++t) {
    ASSERT_NE(made[t], nullptr) << t;
    for (int u = 0; u < t; ++u) EXPECT_NE(made[t], made[u]);
  }
  for (IComponent* c : made) EXPECT_EQ(c->release(), 0u);
}

int ThreadsOfThisProcess() {
  int n = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) ++n;
  return n;
}

TEST(Vst3Host, AScannedInstanceStartsNoThreadAndAnActivatedOneItsIdleLoop) {
  const int before = ThreadsOfThisProcess();
  {
    auto p = MakeInstance();  // created and initialised
    ASSERT_TRUE(p);
    EXPECT_GT(p->component->getBusCount(kAudio, kOutput), 0);
    EXPECT_GT(p->controller->getParameterCount(), 0);
    EXPECT_FALSE(p->GetState().empty());
    EXPECT_EQ(ThreadsOfThisProcess(), before) << "scanned: no render worker, message thread or timer";
    ASSERT_EQ(p->Prepare(48000, 256, kSample32), kResultOk);
    EXPECT_GT(ThreadsOfThisProcess(), before) << "activated: the idle loop runs";
  }
}

TEST(Vst3Host, AQueuedStateIsLoadedByTheIdleLoopWithoutMarkingTheProjectChanged) {
  auto p = MakeInstance();
  ASSERT_TRUE(p);
  std::vector<uint8> chunk = p->GetState();
  ASSERT_GE(chunk.size(), 56u);
  int32_t length = 0;
  std::memcpy(&length, chunk.data(), 4);
  ASSERT_GT(length, 0) << "the main object builds a state text";
  const std::vector<uint8> edited = WithGainFactor(chunk, "0.5");
  ASSERT_FALSE(edited.empty());
  ASSERT_EQ(p->SetState(edited), kResultOk);
  // The plug-in's message thread ticks every 20 ms; allow a generous bound.
  std::vector<std::string> calls;
  const auto gainSent = [&] {
    for (const std::string& call : calls)
      if (call.rfind("performEdit 0 ", 0) == 0) return true;
    return false;
  };
  for (int i = 0; i < 500 && !gainSent(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    calls = vst3host::CallsOf(p->handler->calls);
  }
  ASSERT_TRUE(gainSent());
  std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the rest of the load's ticks
  calls = vst3host::CallsOf(p->handler->calls);
  for (const std::string& call : calls) {
    EXPECT_EQ(call.find("GroupEdit"), std::string::npos) << call;
    EXPECT_TRUE(call.rfind("performEdit 0 ", 0) == 0 || call.rfind("beginEdit 0", 0) == 0 ||
                call.rfind("endEdit 0", 0) == 0)
        << "only the gain differs: " << call;
  }
}

TEST(Vst3Host, EditorEmbedsIntoAnX11ParentAndIsRemoved) {
  auto p = MakeInstance();
  ASSERT_TRUE(p);
  IPlugView* view = p->controller->createView("editor");
  ASSERT_NE(view, nullptr);
  auto* frame = new vst3host::PlugFrame();
  ASSERT_EQ(view->setFrame(frame), kResultTrue);
  void* parent = reinterpret_cast<void*>(static_cast<uintptr_t>(0x3A00007));
  EXPECT_EQ(view->attached(parent, "HWND"), kResultFalse);
  EXPECT_EQ(view->attached(parent, "X11EmbedWindowID"), kResultTrue);
  EXPECT_EQ(view->removed(), kResultOk);
  // A second opening works as well.
  EXPECT_EQ(view->attached(parent, "X11EmbedWindowID"), kResultTrue);
  EXPECT_EQ(view->removed(), kResultOk);
  EXPECT_EQ(view->setFrame(nullptr), kResultTrue);
  view->release();
  frame->release();
}

}  // namespace
