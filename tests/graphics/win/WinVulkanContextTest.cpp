// A window's Vulkan context: fallback switches, device preference, swapchain
// format, image count, extent, usage and present mode, failures and teardown.
#include "graphics/win/WinVulkanContext.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/graphics/win/VulkanTestSupport.h"

using namespace ikit::igfx;

namespace {

// Builds window contexts on a simulated Vulkan driver and judges them by its call log, the records
// captured in mCapture and the count of live objects. A test first sets the environment, devices,
// surface or scripted faults, because CreateVulkanContext reads them while it picks a device and
// makes the first swapchain; CreateOrResizeVulkanSwapchain then replaces that swapchain. The
// environment variables belong to the process, so they are cleared on both sides of a test.
// Contexts are locals of the test body and are gone by TearDown, where a live object means that
// destruction missed something.
class WinVulkanContextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    unsetenv("IGFX_FORCE_GL_FALLBACK");
    unsetenv("IGFX_VK_GPU");
    standin::win::ResetModules();
  }
  void TearDown() override {
    unsetenv("IGFX_FORCE_GL_FALLBACK");
    unsetenv("IGFX_VK_GPU");
    EXPECT_EQ(standin::vk::LiveObjectCount(), 0u);
  }
  // The last swapchain creation as the driver saw it.
  std::string LastSwapchainLog() {
    // The text after the call name picks out the line with the creation parameters. With no such
    // line the result is an empty string, so a search in it fails the test instead of reading from
    // an empty vector.
    auto lines = standin::CallLog::Matching("vkCreateSwapchainKHR minImageCount");
    return lines.empty() ? "" : lines.back();
  }
  vktest::RecordCapture mCapture;
};

std::string DeviceName(VkPhysicalDevice d) {
  VkPhysicalDeviceProperties p{};
  vkGetPhysicalDeviceProperties(d, &p);
  return p.deviceName;
}

}  // namespace

TEST_F(WinVulkanContextTest, ForcedFallbackLooksAtFirstCharacterOnly) {
  // "10" forces the fallback just as "1" does, since the first character decides; "0" and an unset
  // variable leave Vulkan on.
  struct Case {
    const char* value;
    bool vulkan;
  } cases[] = {{"1", false}, {"10", false}, {"0", true}, {nullptr, true}, {"", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value ? c.value : "(unset)");
    if (c.value)
      setenv("IGFX_FORCE_GL_FALLBACK", c.value, 1);
    else
      unsetenv("IGFX_FORCE_GL_FALLBACK");
    // Cleared for each row, so that the instance count below belongs to this row alone.
    standin::CallLog::Clear();
    WinVulkanContext context;
    EXPECT_EQ(context.CreateVulkanContext(nullptr, vktest::FakeWindow(1)), c.vulkan);
    // The switch is read before any Vulkan work: a forced fallback doesn't even create an
    // instance.
    EXPECT_EQ(standin::CallLog::Count("vkCreateInstance"), c.vulkan ? 1u : 0u);
    context.DestroyVulkanContext();
  }
  // Falling back on request is not an error, so nothing is reported.
  EXPECT_TRUE(vktest::Records().empty());
}

TEST_F(WinVulkanContextTest, MissingLoaderFallsBackWithoutRecord) {
  standin::win::SetModuleMissing("vulkan-1.dll", true);
  WinVulkanContext context;
  EXPECT_FALSE(context.CreateVulkanContext(nullptr, vktest::FakeWindow(1)));
  EXPECT_TRUE(vktest::Records().empty());
  standin::win::SetModuleMissing("vulkan-1.dll", false);
}

TEST_F(WinVulkanContextTest, GpuPreferenceIsExactText) {
  standin::vk::SimPhysicalDevice integrated, discrete;
  integrated.name = "int";
  integrated.type = VK_PHYSICAL_DEVICE_TYPE_INTEGRATED_GPU;
  // The integrated device has the larger image limit, by 3616, which is enough to win when no
  // preference applies. The discrete device can therefore win only through the preference, and
  // "Discrete" with a capital counts as none.
  integrated.maxImageDimension2D = 20000;
  discrete.name = "dis";
  discrete.type = VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU;
  discrete.maxImageDimension2D = 16384;
  standin::vk::SetDevices({integrated, discrete});
  struct Case {
    const char* value;
    const char* device;
  } cases[] = {{"discrete", "dis"}, {"Discrete", "int"}, {"integrated", "int"}, {nullptr, "int"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value ? c.value : "(unset)");
    if (c.value)
      setenv("IGFX_VK_GPU", c.value, 1);
    else
      unsetenv("IGFX_VK_GPU");
    // The context ends with each round and gives up the shared device, so the next row selects a
    // device afresh instead of joining the one already open.
    WinVulkanContext context;
    ASSERT_TRUE(context.CreateVulkanContext(nullptr, vktest::FakeWindow(1)));
    EXPECT_EQ(DeviceName(context.ViewContext().physicalDevice), c.device);
  }
}

TEST_F(WinVulkanContextTest, SurfaceFormatChoice) {
  const VkSurfaceFormatKHR unormOther{VK_FORMAT_B8G8R8A8_UNORM, static_cast<VkColorSpaceKHR>(1)};
  const VkSurfaceFormatKHR srgb{VK_FORMAT_B8G8R8A8_SRGB, VK_COLOR_SPACE_SRGB_NONLINEAR_KHR};
  const VkSurfaceFormatKHR unorm{VK_FORMAT_B8G8R8A8_UNORM, VK_COLOR_SPACE_SRGB_NONLINEAR_KHR};
  const VkSurfaceFormatKHR rgba{VK_FORMAT_R8G8B8A8_UNORM, VK_COLOR_SPACE_SRGB_NONLINEAR_KHR};
  // Format 44 is B8G8R8A8_UNORM and is taken by search only when paired with colour space 0;
  // failing that, the first entry is used as it stands. In the last row 44 is present but with
  // colour space 1, so the leading entry, 50, wins.
  struct Case {
    const char* label;
    std::vector<VkSurfaceFormatKHR> formats;
    int32_t format;
    const char* logged;
  } cases[] = {
      {"44 with colour space 0 wins", {srgb, unorm}, 44, "format=44 colorSpace=0"},
      {"44 only with another colour space: first entry", {unormOther, srgb}, 44, "format=44 colorSpace=1"},
      {"no 44 at all: first entry", {rgba, srgb}, 37, "format=37 colorSpace=0"},
      {"srgb first", {srgb, unormOther}, 50, "format=50 colorSpace=0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    auto config = standin::vk::SimSurfaceConfig{};
    config.formats = c.formats;
    // Must come before the context is created, since creation already makes a swapchain from this
    // configuration.
    standin::vk::SetSurfaceConfig(config);
    WinVulkanContext context;
    ASSERT_TRUE(context.CreateVulkanContext(nullptr, vktest::FakeWindow(1)));
    EXPECT_EQ(context.ImageFormat(), c.format);
    EXPECT_NE(LastSwapchainLog().find(c.logged), std::string::npos) << LastSwapchainLog();
    context.DestroyVulkanContext();
    // Destruction puts the defaults back, whatever the surface had chosen: after the third row the
    // format goes from 37 to 44, and usage returns to 16, colour attachment.
    EXPECT_EQ(context.ImageFormat(), 44);
    EXPECT_EQ(context.ImageUsage(), 16u);
  }
}

TEST_F(WinVulkanContextTest, ImageCountExtentUsageAndFifo) {
  // The image count is the minimum plus one, held to the maximum unless that is 0, which means no
  // limit: 2/2 gives 2, 2/0 gives 3. A fixed current extent overrides the request, so asking for
  // 1x1 still gives 640x480. An extent of 0xFFFFFFFF leaves the size to the caller, clamped to the
  // limits set below: 50x5000 becomes 100x1000.
  struct Case {
    const char* label;
    uint32_t minImages, maxImages;
    VkExtent2D current;
    uint32_t supportedUsage;
    std::vector<VkPresentModeKHR> modes;
    uint32_t requestW, requestH;
    const char* logged;
    uint32_t images;
  } cases[] = {
      {"2/2 gives 2", 2, 2, {640, 480}, 0x13, {VK_PRESENT_MODE_FIFO_KHR}, 1, 1,
       "minImageCount=2 format=44 colorSpace=0 extent=640x480 usage=19 presentMode=2", 2},
      {"2/0 gives 3", 2, 0, {640, 480}, 0x13, {VK_PRESENT_MODE_FIFO_KHR}, 1, 1, "minImageCount=3", 3},
      {"free extent clamps up and down", 2, 8, {0xFFFFFFFFu, 0xFFFFFFFFu}, 0x13, {VK_PRESENT_MODE_FIFO_KHR}, 50, 5000,
       "extent=100x1000", 3},
      {"free extent inside limits", 2, 8, {0xFFFFFFFFu, 0xFFFFFFFFu}, 0x10, {VK_PRESENT_MODE_MAILBOX_KHR}, 1200, 500,
       "extent=1200x500 usage=16 presentMode=2", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    auto config = standin::vk::SimSurfaceConfig{};
    config.capabilities.minImageCount = c.minImages;
    config.capabilities.maxImageCount = c.maxImages;
    config.capabilities.currentExtent = c.current;
    config.capabilities.minImageExtent = {100, 100};
    config.capabilities.maxImageExtent = {4000, 1000};
    // Usage is cut down to what the surface supports: 0x13 gives 19, transfer source and
    // destination plus colour attachment, while 0x10 leaves 16.
    config.capabilities.supportedUsageFlags = c.supportedUsage;
    // FIFO, value 2, is requested even in the row that lists just mailbox; Vulkan requires
    // surfaces to support FIFO.
    config.presentModes = c.modes;
    standin::vk::SetSurfaceConfig(config);
    WinVulkanContext context;
    ASSERT_TRUE(context.CreateVulkanContext(nullptr, vktest::FakeWindow(1)));
    VkSwapchainKHR swapchain = VK_NULL_HANDLE;
    std::vector<VkImage> images;
    int32_t format = 0;
    uint32_t usage = 0;
    // Starts true, so that the false expected below proves the call wrote it.
    bool pending = true;
    // Creation has already made one swapchain, so this call replaces it, and the last log line
    // describes the replacement.
    ASSERT_EQ(context.CreateOrResizeVulkanSwapchain(c.requestW, c.requestH, swapchain, images, format, usage, pending),
              VK_SUCCESS);
    EXPECT_NE(LastSwapchainLog().find(c.logged), std::string::npos) << LastSwapchainLog();
    EXPECT_EQ(images.size(), c.images);
    EXPECT_EQ(swapchain, context.Swapchain());
    EXPECT_FALSE(pending);  // the fence was settled without a frame waiting for it
  }
}

TEST_F(WinVulkanContextTest, ResizeSettlesFenceUnderQueueLockAndReplacesSwapchain) {
  WinVulkanContext context;
  ASSERT_TRUE(context.CreateVulkanContext(nullptr, vktest::FakeWindow(1)));
  VkSwapchainKHR first = context.Swapchain();
  // Drops the calls made by creation, leaving the resize alone in the log.
  standin::CallLog::Clear();
  VkSwapchainKHR swapchain = VK_NULL_HANDLE;
  std::vector<VkImage> images;
  int32_t format = 0;
  uint32_t usage = 0;
  bool pending = true;
  ASSERT_EQ(context.CreateOrResizeVulkanSwapchain(800, 600, swapchain, images, format, usage, pending), VK_SUCCESS);
  auto log = standin::CallLog::Entries();
  std::vector<std::string> order;
  // Keeps the calls of interest in the order they were logged and ignores the queries between
  // them.
  for (const auto& line : log)
    for (const char* key : {"vkQueueWaitIdle", "vkResetFences", "vkQueueSubmit batches=0 fence", "vkDestroySwapchainKHR",
                            "vkCreateSwapchainKHR"})
      if (line.find(key) != std::string::npos) order.push_back(key);
  // The queue must be idle before the fence is reset, because a fence that a pending submission
  // uses may not be reset. Submitting no batches signals it again; without that, a later wait on
  // the fence would never end. The old swapchain goes before the new one is created.
  std::vector<std::string> expected{"vkQueueWaitIdle", "vkResetFences", "vkQueueSubmit batches=0 fence",
                                    "vkDestroySwapchainKHR", "vkCreateSwapchainKHR"};
  EXPECT_EQ(order, expected);
  EXPECT_TRUE(standin::vk::FenceSignalled(context.Fence()));
  (void)first;
}

TEST_F(WinVulkanContextTest, SecondCreateChangesNothing) {
  WinVulkanContext context;
  ASSERT_TRUE(context.CreateVulkanContext(nullptr, vktest::FakeWindow(1)));
  VkSwapchainKHR swapchain = context.Swapchain();
  // A repeated call reports success but keeps the existing swapchain and instance.
  EXPECT_TRUE(context.CreateVulkanContext(nullptr, vktest::FakeWindow(1)));
  EXPECT_EQ(context.Swapchain(), swapchain);
  EXPECT_EQ(standin::CallLog::Count("vkCreateInstance"), 1u);
  EXPECT_EQ(standin::CallLog::Count("vkCreateSwapchainKHR minImageCount"), 1u);
}

TEST_F(WinVulkanContextTest, FailuresReportAndLeaveNothing) {
  // The result is what the scripted call returns; for vkGetDeviceProcAddr, 0 is a null function
  // pointer, hence pfnQueueSubmit false in the record. The semaphore row skips one call, so the
  // first semaphore is made and the second, renderFinished, fails with one object already there to
  // undo.
  struct Case {
    const char* call;
    int64_t result;
    int skip;  // successful calls before the scripted one
    const char* expected;
  } cases[] = {
      {"vkGetDeviceProcAddr:vkQueueSubmit", 0, 0,
       "\"stage\":\"vkGetDeviceProcAddr\",\"severity\":\"error\",\"pfnQueueSubmit\":false,\"pfnQueuePresentKHR\":true}"},
      {"vkGetPhysicalDeviceSurfaceCapabilitiesKHR", VK_ERROR_SURFACE_LOST_KHR, 0,
       "\"stage\":\"vkGetPhysicalDeviceSurfaceCapabilitiesKHR\",\"severity\":\"error\",\"vkResult\":-1000000000}"},
      {"vkCreateSwapchainKHR", VK_ERROR_OUT_OF_DEVICE_MEMORY, 0,
       "\"stage\":\"createOrResizeSwapchain\",\"severity\":\"error\",\"vkResult\":-2}"},
      {"vkCreateSemaphore", VK_ERROR_OUT_OF_HOST_MEMORY, 1,
       "\"stage\":\"vkCreateSemaphore\",\"severity\":\"error\",\"vkResult\":-1,\"semaphore\":\"renderFinished\"}"},
      {"vkCreateFence", VK_ERROR_OUT_OF_HOST_MEMORY, 0, "\"stage\":\"vkCreateFence\",\"severity\":\"error\",\"vkResult\":-1}"},
      {"vkCreateInstance", VK_ERROR_INCOMPATIBLE_DRIVER, 0,
       "{\"event\":\"CreateVulkanContext\",\"stage\":\"deviceCoordinator\",\"severity\":\"error\",\"vkResult\":-9}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    vktest::Records().clear();
    // A fault that an earlier row left unused would otherwise strike in this one.
    standin::Faults::ClearAll();
    for (int i = 0; i < c.skip; ++i) standin::Faults::Script(c.call, standin::vk::kPassThrough);
    standin::Faults::Script(c.call, c.result);
    WinVulkanContext context;
    EXPECT_FALSE(context.CreateVulkanContext(nullptr, vktest::FakeWindow(1)));
    EXPECT_EQ(vktest::CountRecords(c.expected), 1u) << (vktest::Records().empty() ? "" : vktest::Records().back());
    EXPECT_FALSE(context.HasContext());
    // Checked while the context is still in scope, so the failed creation itself must have cleaned
    // up, not the destructor.
    EXPECT_EQ(standin::vk::LiveObjectCount(), 0u);
    EXPECT_FALSE(WinVulkanDeviceCoordinator::Shared().initialized);
  }
}

TEST_F(WinVulkanContextTest, EmptyFormatListIsReportedWithCount) {
  WinVulkanContext context;
  ASSERT_TRUE(context.CreateVulkanContext(nullptr, vktest::FakeWindow(1)));
  auto config = standin::vk::SimSurfaceConfig{};
  // Emptied after creation, which needs a format itself and would fail first.
  config.formats.clear();
  standin::vk::SetSurfaceConfig(config);
  VkSwapchainKHR swapchain = VK_NULL_HANDLE;
  std::vector<VkImage> images;
  int32_t format = 0;
  uint32_t usage = 0;
  bool pending = false;
  // The query succeeds and finds nothing, so the record carries vkResult 0 with count 0, while the
  // caller gets an error code.
  EXPECT_EQ(context.CreateOrResizeVulkanSwapchain(10, 10, swapchain, images, format, usage, pending),
            VK_ERROR_INITIALIZATION_FAILED);
  EXPECT_EQ(vktest::CountRecords("{\"event\":\"CreateOrResizeVulkanSwapchain\",\"stage\":"
                                 "\"vkGetPhysicalDeviceSurfaceFormatsKHR\",\"severity\":\"error\",\"vkResult\":0,"
                                 "\"count\":0}"),
            1u);
  // The swapchain from creation is not kept when its replacement fails.
  EXPECT_EQ(context.Swapchain(), nullptr);
}
