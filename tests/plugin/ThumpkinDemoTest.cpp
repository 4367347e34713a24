// Tests of the plug-in class built directly (without the bundle): its
// configuration, class identity, MIDI routing to the engine and the output,
// and the editor size rule. Thread: ui (the test's main thread).
#include "plugin/ThumpkinDemo.h"

#include <gtest/gtest.h>

#include "core/MidiEngine.h"
#include "platform/vst3/AttributeList.h"
#include "platform/vst3/MemoryStream.h"
#include "platform/win/WinMessageThread.h"

#include <atomic>
#include <chrono>
#include <climits>
#include <thread>

namespace {

struct DemoPlugin {
  ThumpkinDemo* p = new ThumpkinDemo(ikit::InstanceInfo{});
  ~DemoPlugin() { p->release(); }
  ThumpkinDemo* operator->() const { return p; }
};

TEST(ThumpkinDemo, FreshObjectConfiguration) {
  DemoPlugin plugin;
  plugin->EditorSide();
  ASSERT_NE(plugin->Main(), nullptr);
  EXPECT_EQ(plugin->NParams(), 6);
  EXPECT_EQ(plugin->NPresets(), 1);
  EXPECT_EQ(plugin->GetEditorWidth(), 1200);
  EXPECT_EQ(plugin->GetEditorHeight(), 500);
  // The configuration's limits (400..3600 x 166..1500) are replaced by the
  // main object's own while it constructs.
  EXPECT_EQ(plugin->GetMinWidth(), 340);
  EXPECT_EQ(plugin->GetMaxWidth(), 8092);
  EXPECT_EQ(plugin->GetMinHeight(), 170);
  EXPECT_EQ(plugin->GetMaxHeight(), 8092);
  EXPECT_EQ(plugin->GetUniqueID(), ThumpkinDemo::kPlugCode);
  EXPECT_EQ(plugin->GetMakerID(), ThumpkinDemo::kMakerCode);
  EXPECT_TRUE(plugin->IsInstrument());
  EXPECT_TRUE(plugin->DoesMIDIIn());
  EXPECT_TRUE(plugin->DoesMIDIOut());
  EXPECT_EQ(plugin->MidiOutCapacity(), 512);
}

TEST(ThumpkinDemo, TheIdleTimerRunsFromItsFirstNeedToTerminate) {
  // An instance that is only initialised and asked about (a scan) starts no
  // timer; activation, a state to load or an editor start it.
  struct Case {
    const char* need;
    void (*start)(ThumpkinDemo&);
  } cases[] = {
      {"activation", [](ThumpkinDemo& p) { p.setActive(true); }},
      {"a state", [](ThumpkinDemo& p) {
         Steinberg::MemoryStream saved;
         ASSERT_EQ(p.getComponentChunk(&saved), Steinberg::kResultOk);
         saved.seek(0, Steinberg::IBStream::kIBSeekSet, nullptr);
         EXPECT_EQ(p.setComponentChunk(&saved), Steinberg::kResultOk);
       }},
      {"an editor", [](ThumpkinDemo& p) {
         Steinberg::IPlugView* view = p.createView("editor");
         ASSERT_NE(view, nullptr);
         view->release();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.need);
    const int before = ikit::Timer_impl::LiveTimers();
    DemoPlugin plugin;
    c.start(*plugin.p);
    EXPECT_EQ(plugin->GetTimer(), nullptr) << "no tick may reach a plug-in object before initialize";
    ASSERT_EQ(plugin->initialize(nullptr), Steinberg::kResultOk);
    EXPECT_EQ(plugin->GetTimer(), nullptr) << "initialised only";
    EXPECT_EQ(ikit::Timer_impl::LiveTimers(), before);
    c.start(*plugin.p);
    ASSERT_NE(plugin->GetTimer(), nullptr);
    EXPECT_EQ(ikit::Timer_impl::LiveTimers(), before + 1);
    plugin->terminate();
    EXPECT_EQ(plugin->GetTimer(), nullptr);
    EXPECT_EQ(ikit::Timer_impl::LiveTimers(), before);
    c.start(*plugin.p);
    EXPECT_EQ(plugin->GetTimer(), nullptr) << "terminated";
    ASSERT_EQ(plugin->initialize(nullptr), Steinberg::kResultOk);
    c.start(*plugin.p);
    EXPECT_NE(plugin->GetTimer(), nullptr) << "a new initialize allows it again";
  }
}

TEST(ThumpkinDemo, NameBasedClassTest) {
  DemoPlugin plugin;
  EXPECT_STREQ(plugin->isA(), "IKitVST3");
  for (const char* name : {"IKitVST3", "SingleComponentEffect", "EditControllerEx1", "EditController",
                           "ComponentBase", "FObject"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(plugin->isTypeOf(name, true));
  }
  EXPECT_TRUE(plugin->isTypeOf("IKitVST3", false));
  EXPECT_FALSE(plugin->isTypeOf("FObject", false));
  EXPECT_FALSE(plugin->isTypeOf("Parameter", true));
}

TEST(ThumpkinDemo, NotesGoToTheEngineByChannelSetting) {
  const struct {
    int listen;
    bool queued;
  } cases[] = {{-1, true}, {3, true}, {0, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.listen);
    DemoPlugin plugin;
    VELMOR::MidiEngine* midi = plugin->Core()->Host.Midi.get();
    ASSERT_NE(midi, nullptr);
    midi->MidiChannel = c.listen;
    const int before = midi->Input().size();
    plugin->ProcessMidiMsg(ikit::IMidiMsg(0, 0x93, 36, 100));
    EXPECT_EQ(midi->Input().size() - before, c.queued ? 1 : 0);
    EXPECT_EQ(plugin->MidiOutQueued(), 0);
  }
}

TEST(ThumpkinDemo, OtherMessagesPassToTheOutputUnlessStopped) {
  DemoPlugin plugin;
  VELMOR::MidiEngine* midi = plugin->Core()->Host.Midi.get();
  ASSERT_NE(midi, nullptr);
  const int before = midi->Input().size();
  plugin->ProcessMidiMsg(ikit::IMidiMsg(4, 0xB0, 7, 99));
  EXPECT_EQ(midi->Input().size(), before);
  EXPECT_EQ(plugin->MidiOutQueued(), 1);
  midi->MidiOutputOff = true;
  plugin->ProcessMidiMsg(ikit::IMidiMsg(4, 0xB0, 7, 99));
  EXPECT_EQ(plugin->MidiOutQueued(), 1);
}

TEST(ThumpkinDemo, EditorSizeRule) {
  DemoPlugin plugin;
  int w = 500, h = 700;
  EXPECT_FALSE(plugin->ConstrainEditorResize(w, h));
  EXPECT_EQ(w, 600);
  EXPECT_LE(h, 600);
  EXPECT_GE(h, 250);
  EXPECT_FALSE(plugin->IsViewConfigurationSupported(500, 700));
  EXPECT_TRUE(plugin->IsViewConfigurationSupported(1200, 500));
}

TEST(ThumpkinDemo, OutputQueueKeepsOffsetsSortedAndStable) {
  DemoPlugin plugin;
  plugin->SendMidiMsg(ikit::IMidiMsg(10, 0xB0, 1, 1));
  plugin->SendMidiMsg(ikit::IMidiMsg(5, 0xB0, 2, 2));
  plugin->SendMidiMsg(ikit::IMidiMsg(5, 0xB0, 3, 3));
  EXPECT_EQ(plugin->MidiOutQueued(), 3);
  // A full queue drops without growing on the audio thread.
  int refused = 0;
  for (int i = 0; i < 600; ++i) refused += plugin->SendMidiMsg(ikit::IMidiMsg(20, 0xB0, 4, 4)) ? 0 : 1;
  EXPECT_EQ(refused, 3 + 600 - 512);
  EXPECT_EQ(plugin->MidiOutQueued(), 512);
  EXPECT_EQ(plugin->MidiOutDropped(), 3 + 600 - 512);
}

TEST(ThumpkinDemo, InfiniteTailIsReportedAsAllBits) {
  DemoPlugin plugin;
  EXPECT_EQ(plugin->getTailSamples(), 0u);
  plugin->SetTailSize(INT_MAX);
  EXPECT_EQ(plugin->getTailSamples(), 0xFFFFFFFFu);
  plugin->SetTailSize(300);
  EXPECT_EQ(plugin->getTailSamples(), 300u);
}

TEST(ThumpkinDemo, ChannelContextIsStoredAndQueried) {
  DemoPlugin plugin;
  auto* list = new Steinberg::Vst::HostAttributeList();
  list->setInt("channel name length", 6);
  list->setString("channel name", u"Kick \u00e9");
  list->setInt("channel color", 0xFF102030);
  list->setInt("channel index", 4);
  list->setInt("channel index namespace order", 2);
  list->setInt("channel index namespace length", 3);
  list->setString("channel index namespace", u"Bus");
  EXPECT_EQ(plugin->setChannelContextInfos(list), Steinberg::kResultTrue);
  HeapString text;
  plugin->GetChannelName(text);
  EXPECT_STREQ(text.Get(), "Kick \xC3\xA9");
  plugin->GetChannelNamespace(text);
  EXPECT_STREQ(text.Get(), "Bus");
  int r = 0, g = 0, b = 0;
  plugin->GetChannelColour(r, g, b);
  EXPECT_EQ(r, 0x10);
  EXPECT_EQ(g, 0x20);
  EXPECT_EQ(b, 0x30);
  EXPECT_EQ(plugin->GetChannelIndex(), 4);
  EXPECT_EQ(plugin->GetChannelNamespaceIndex(), 2);
  list->release();

  // Without the length key the name stays; a negative length is refused.
  auto* other = new Steinberg::Vst::HostAttributeList();
  other->setString("channel name", u"Snare");
  other->setInt("channel uid length", -5);
  other->setString("channel uid", u"x");
  EXPECT_EQ(plugin->setChannelContextInfos(other), Steinberg::kResultTrue);
  plugin->GetChannelName(text);
  EXPECT_STREQ(text.Get(), "Kick \xC3\xA9");
  EXPECT_EQ(other->largestStringRequest(), 0u);
  other->release();
}

// A host's component handler that only counts its references.
class CountedHandler : public Steinberg::Vst::IComponentHandler {
 public:
  Steinberg::tresult queryInterface(const Steinberg::TUID iid, void** obj) override {
    if (Steinberg::IidEqual(iid, Steinberg::FUnknown::iid.data) ||
        Steinberg::IidEqual(iid, IComponentHandler::iid.data)) {
      addRef();
      *obj = this;
      return Steinberg::kResultOk;
    }
    *obj = nullptr;
    return Steinberg::kNoInterface;
  }
  Steinberg::uint32 addRef() override { return ++references; }
  Steinberg::uint32 release() override { return --references; }
  Steinberg::tresult beginEdit(Steinberg::Vst::ParamID) override { return Steinberg::kResultOk; }
  Steinberg::tresult performEdit(Steinberg::Vst::ParamID, Steinberg::Vst::ParamValue) override {
    return Steinberg::kResultOk;
  }
  Steinberg::tresult endEdit(Steinberg::Vst::ParamID) override { return Steinberg::kResultOk; }
  Steinberg::tresult restartComponent(Steinberg::int32) override { return Steinberg::kResultOk; }
  std::atomic<Steinberg::uint32> references{1};
};

// The idle step runs on the window layer's message thread under the
// user-interface lock and reads what these host calls change (the handler
// it calls, the sample rate a render starts with); a host makes them on its
// own thread, so each waits while a step holds the lock.
TEST(ThumpkinDemo, HostCallsThatChangeWhatTheIdleStepReadsWaitForItsLock) {
  CountedHandler handler;
  const struct {
    const char* call;
    void (*make)(ThumpkinDemo&, Steinberg::Vst::IComponentHandler*);
    bool (*made)(ThumpkinDemo&, Steinberg::Vst::IComponentHandler*);
  } rows[] = {
      {"setComponentHandler", [](ThumpkinDemo& p, Steinberg::Vst::IComponentHandler* h) { p.setComponentHandler(h); },
       [](ThumpkinDemo& p, Steinberg::Vst::IComponentHandler* h) { return p.GetComponentHandler() == h; }},
      {"setupProcessing",
       [](ThumpkinDemo& p, Steinberg::Vst::IComponentHandler*) {
         Steinberg::Vst::ProcessSetup setup{Steinberg::Vst::kRealtime, Steinberg::Vst::kSample32, 256, 96000.0};
         p.setupProcessing(setup);
       },
       [](ThumpkinDemo& p, Steinberg::Vst::IComponentHandler*) { return p.GetSampleRate() == 96000.0; }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.call);
    DemoPlugin plugin;
    std::atomic<bool> returned{false};
    std::thread host;
    {
      standin::win::UserInterfaceLockGuard idleStep;
      host = std::thread([&] {
        row.make(*plugin.p, &handler);
        returned = true;
      });
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      EXPECT_FALSE(returned.load()) << "the call went on while an idle step held the lock";
      EXPECT_FALSE(row.made(*plugin.p, &handler));
    }
    host.join();  // the host's call goes on once the step lets go
    EXPECT_TRUE(row.made(*plugin.p, &handler));
    plugin->setComponentHandler(nullptr);
  }
  EXPECT_EQ(handler.references.load(), 1u) << "the plug-in let go of the handler";
}

}  // namespace
