// Module loading by name and the simulated display's vertical-blank thunks.
#include <gtest/gtest.h>

#include <thread>

#include "platform/common/StandIn.h"
#include "platform/win/Windows.h"

namespace {

// Modules and the simulated display keep state outside the fixture, such as load counts and the
// manual mode. Both are therefore reset before a test and again after it, so that nothing leaks
// into the next one.
class WinVBlankModulesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    standin::ResetAll();
    standin::win::ResetModules();
    standin::win::ResetVBlank();
  }
  void TearDown() override {
    standin::win::ResetModules();
    standin::win::ResetVBlank();
  }
};

}  // namespace

TEST_F(WinVBlankModulesTest, KnownModulesLoadAndExportTheThunks) {
  // Loaded by an upper-case wide name but counted below as "gdi32.dll": names are matched without
  // regard to case.
  HMODULE gdi = LoadLibraryW(u"GDI32.DLL");
  ASSERT_NE(gdi, nullptr);
  for (const char* name : {"D3DKMTOpenAdapterFromHdc", "D3DKMTWaitForVerticalBlankEvent", "D3DKMTCloseAdapter"}) {
    SCOPED_TRACE(name);
    EXPECT_NE(GetProcAddress(gdi, name), nullptr);
  }
  EXPECT_EQ(GetProcAddress(gdi, "NoSuchExport"), nullptr);
  // Read right after the failing call, because a later call may replace the last error.
  EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
  EXPECT_EQ(standin::win::ModuleLoadCount("gdi32.dll"), 1);
  EXPECT_TRUE(FreeLibrary(gdi));
  EXPECT_EQ(standin::win::ModuleLoadCount("gdi32.dll"), 0);
  EXPECT_EQ(LoadLibraryA("nosuch.dll"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
}

TEST_F(WinVBlankModulesTest, MissingModuleAndHiddenExport) {
  standin::win::SetModuleMissing("vulkan-1.dll", true);
  EXPECT_EQ(LoadLibraryA("vulkan-1.dll"), nullptr);
  standin::win::SetModuleMissing("vulkan-1.dll", false);
  HMODULE vk = LoadLibraryA("vulkan-1.dll");
  EXPECT_NE(vk, nullptr);
  FreeLibrary(vk);
  // Hiding affects one export only; the module itself still loads.
  standin::win::SetExportHidden("gdi32.dll", "D3DKMTCloseAdapter", true);
  HMODULE gdi = LoadLibraryA("gdi32.dll");
  EXPECT_EQ(GetProcAddress(gdi, "D3DKMTCloseAdapter"), nullptr);
  FreeLibrary(gdi);
  // Only the address of the marker matters. It is compared with what GetProcAddress returns and is
  // not called.
  int marker = 0;
  standin::win::RegisterModuleExport("opengl32.dll", "wglThing", &marker);
  HMODULE gl = LoadLibraryA("opengl32.dll");
  EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(gl, "wglThing")), &marker);
  FreeLibrary(gl);
}

TEST_F(WinVBlankModulesTest, AdapterOpensWaitsForPulseAndCloses) {
  // In manual mode the blank comes from PulseVBlank below, so the test decides when the wait can
  // end.
  standin::win::SetVBlankManual(true);
  D3DKMT_OPENADAPTERFROMHDC open{};
  EXPECT_EQ(D3DKMTOpenAdapterFromHdc(&open), STATUS_INVALID_PARAMETER);  // no device context
  open.hDc = reinterpret_cast<HDC>(0x10);
  ASSERT_EQ(D3DKMTOpenAdapterFromHdc(&open), STATUS_SUCCESS);
  EXPECT_EQ(standin::win::OpenAdapterCount(), 1);
  // The adapter handle and the source id are outputs of the successful open, so the wait can only
  // be filled in after it.
  D3DKMT_WAITFORVERTICALBLANKEVENT wait{open.hAdapter, 0, open.VidPnSourceId};
  // The wait blocks until a pulse, so it runs on a thread of its own. The thread uses the wait
  // structure by reference, and the count of completed waits is read only after the join.
  std::thread waiter([&] { EXPECT_EQ(D3DKMTWaitForVerticalBlankEvent(&wait), STATUS_SUCCESS); });
  standin::win::PulseVBlank();
  waiter.join();
  EXPECT_EQ(standin::win::VBlankWaitsCompleted(), 1u);
  standin::Faults::Script("D3DKMTWaitForVerticalBlankEvent", STATUS_UNSUCCESSFUL);
  // The scripted failure returns without a pulse, which is why this call can run on the test
  // thread.
  EXPECT_EQ(D3DKMTWaitForVerticalBlankEvent(&wait), STATUS_UNSUCCESSFUL);
  D3DKMT_CLOSEADAPTER close{open.hAdapter};
  EXPECT_EQ(D3DKMTCloseAdapter(&close), STATUS_SUCCESS);
  // The handle is used up by the first close. The second is refused, and the count of open
  // adapters stays at 0.
  EXPECT_EQ(D3DKMTCloseAdapter(&close), STATUS_INVALID_PARAMETER);
  EXPECT_EQ(standin::win::OpenAdapterCount(), 0);
  // The same request succeeded above, so this failure comes from the script alone.
  standin::Faults::Script("D3DKMTOpenAdapterFromHdc", STATUS_UNSUCCESSFUL);
  EXPECT_EQ(D3DKMTOpenAdapterFromHdc(&open), STATUS_UNSUCCESSFUL);
}
