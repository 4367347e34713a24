// The library's entry points as a host calls them: once the host is done
// with the module (its count back at 0, the factory and every plug-in
// object released), the module's process-wide objects are freed and its
// message thread has ended; a host that enters the module again gets them
// made anew and a plug-in that works. Plug-in objects still alive, or the
// factory, keep them. Thread: ui (the test's main thread; the module's
// message thread runs while a plug-in object needs it).
#include "plugin/PluginEntry.h"

#include <gtest/gtest.h>

#include "platform/common/ModuleObjects.h"
#include "platform/vst3/PluginFactory.h"
#include "platform/win/WinMessageThread.h"
#include "plugin/ThumpkinDemo.h"

namespace {

TEST(PluginEntry, TheModulesObjectsGoWhenTheHostIsDoneAndComeBackWithTheNextEntry) {
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    ASSERT_TRUE(ModuleEntry(nullptr));
    Steinberg::IPluginFactory* factory = GetPluginFactory();
    ASSERT_NE(factory, nullptr);
    auto* plugin = new ThumpkinDemo(ikit::InstanceInfo{});
    ASSERT_EQ(plugin->initialize(nullptr), Steinberg::kResultOk);
    ASSERT_EQ(plugin->setActive(true), Steinberg::kResultOk);  // its timer, and with it the message thread
    EXPECT_TRUE(standin::win::MessageThreadRunning());
    EXPECT_GT(standin::LiveModuleObjects(), 0u);

    // Not done yet: a plug-in object, then the factory, is still held.
    ASSERT_TRUE(InitDll());
    EXPECT_TRUE(ExitDll());
    EXPECT_GT(standin::LiveModuleObjects(), 0u) << "a count that goes back to 1 frees nothing";
    EXPECT_EQ(plugin->setActive(false), Steinberg::kResultOk);
    EXPECT_EQ(plugin->terminate(), Steinberg::kResultOk);
    plugin->release();
    EXPECT_EQ(ThumpkinDemo::LiveInstances(), 0);
    EXPECT_EQ(factory->release(), 0u);

    EXPECT_TRUE(ModuleExit());
    EXPECT_EQ(standin::LiveModuleObjects(), 0u);
    EXPECT_FALSE(standin::win::MessageThreadRunning());
    EXPECT_FALSE(standin::win::MessageThreadEnabled());
  }
}

TEST(PluginEntry, APlugInObjectLeftAliveKeepsTheModulesObjects) {
  ASSERT_TRUE(ModuleEntry(nullptr));
  Steinberg::IPluginFactory* factory = GetPluginFactory();
  ASSERT_NE(factory, nullptr);
  factory->release();
  auto* plugin = new ThumpkinDemo(ikit::InstanceInfo{});
  plugin->EditorSide();
  EXPECT_TRUE(ModuleExit());
  EXPECT_GT(standin::LiveModuleObjects(), 0u) << "a host that exits the module early keeps a working plug-in";
  ASSERT_NE(plugin->Main(), nullptr);
  plugin->Main()->OnIdle();
  plugin->release();
  standin::win::EndMessageThread();
}

}  // namespace
