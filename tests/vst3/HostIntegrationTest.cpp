// The plug-in inside a host process: instances created from several threads,
// state texts loaded by the plug-in's own idle loop, the editor embedded into
// a host window. Thread: ui (the test's main thread) plus the creating threads.
#include <chrono>
#include <cstring>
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

TEST(Vst3Host, QueuedStateTextIsLoadedByTheIdleLoopAndReported) {
  auto p = MakeInstance();
  ASSERT_TRUE(p);
  std::vector<uint8> chunk = p->GetState();
  ASSERT_GE(chunk.size(), 56u);
  int32_t length = 0;
  std::memcpy(&length, chunk.data(), 4);
  ASSERT_GT(length, 0) << "the main object builds a state text";
  ASSERT_EQ(p->SetState(chunk), kResultOk);
  // The plug-in's message thread ticks every 20 ms; allow a generous bound.
  std::vector<std::string> calls;
  for (int i = 0; i < 500; ++i) {
    calls = vst3host::CallsOf(p->handler->calls);
    if (!calls.empty() && calls.back() == "finishGroupEdit") break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_GE(calls.size(), 8u);
  const size_t start = calls.size() - 8;
  EXPECT_EQ(calls[start], "startGroupEdit");
  for (int i = 0; i < 6; ++i) EXPECT_EQ(calls[start + 1 + static_cast<size_t>(i)].rfind("performEdit " + std::to_string(i) + " ", 0), 0u);
  EXPECT_EQ(calls.back(), "finishGroupEdit");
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
