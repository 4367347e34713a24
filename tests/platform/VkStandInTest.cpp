// The simulated Vulkan driver: enumeration, scripted results, fence and
// semaphore state, swapchain images as memory, presentation hook.
#include "platform/vk/Vulkan.h"

#include <gtest/gtest.h>

#include "platform/common/StandIn.h"

namespace {

// Builds the chain that the cases need: instance, second physical device, window surface, logical
// device and one queue. TearDown expects no live objects at the end, so a case must destroy
// whatever it creates itself.
class VkStandInTest : public ::testing::Test {
 protected:
  void SetUp() override {
    standin::ResetAll();
    standin::vk::Reset();
    const char* ext[] = {"VK_KHR_surface", "VK_KHR_win32_surface"};
    VkInstanceCreateInfo info{VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO, nullptr, 0, nullptr, 0, nullptr, 2, ext};
    ASSERT_EQ(vkCreateInstance(&info, nullptr, &mInstance), VK_SUCCESS);
    // The count goes in as the room in devs. With more than two devices the call would return
    // VK_INCOMPLETE and the setup would stop here.
    uint32_t n = 2;
    VkPhysicalDevice devs[2];
    ASSERT_EQ(vkEnumeratePhysicalDevices(mInstance, &n, devs), VK_SUCCESS);
    // The second device is the discrete one, as DefaultDevicesAreIntegratedThenDiscrete checks.
    mPhysical = devs[1];
    // The window handle is a made-up value that is never used as a real window here; the present
    // hook must hand the same value back.
    VkWin32SurfaceCreateInfoKHR sinfo{VK_STRUCTURE_TYPE_WIN32_SURFACE_CREATE_INFO_KHR, nullptr, 0, nullptr,
                                      reinterpret_cast<HWND>(0x1234)};
    ASSERT_EQ(vkCreateWin32SurfaceKHR(mInstance, &sinfo, nullptr, &mSurface), VK_SUCCESS);
    float prio = 1.0f;
    VkDeviceQueueCreateInfo q{VK_STRUCTURE_TYPE_DEVICE_QUEUE_CREATE_INFO, nullptr, 0, 0, 1, &prio};
    const char* dext[] = {"VK_KHR_swapchain"};
    VkDeviceCreateInfo dinfo{VK_STRUCTURE_TYPE_DEVICE_CREATE_INFO, nullptr, 0, 1, &q, 0, nullptr, 1, dext, nullptr};
    ASSERT_EQ(vkCreateDevice(mPhysical, &dinfo, nullptr, &mDevice), VK_SUCCESS);
    vkGetDeviceQueue(mDevice, 0, 0, &mQueue);
    ASSERT_NE(mQueue, nullptr);
  }
  void TearDown() override {
    // Children go before their parents: the device and the surface both depend on the instance.
    vkDestroyDevice(mDevice, nullptr);
    vkDestroySurfaceKHR(mInstance, mSurface, nullptr);
    vkDestroyInstance(mInstance, nullptr);
    // Counted after the fixture's own objects are gone and before Reset, so that Reset cannot hide
    // an object left behind.
    EXPECT_EQ(standin::vk::LiveObjectCount(), 0u);
    standin::vk::Reset();
  }
  // Makes a swapchain on the fixture's surface, which the caller must destroy. It uses EXPECT
  // because ASSERT cannot be used in a function that returns a value, so after a failed create the
  // case goes on with whatever handle is in sc.
  VkSwapchainKHR MakeSwapchain(uint32_t images, uint32_t w, uint32_t h) {
    VkSwapchainCreateInfoKHR info{};
    info.sType = VK_STRUCTURE_TYPE_SWAPCHAIN_CREATE_INFO_KHR;
    info.surface = mSurface;
    info.minImageCount = images;
    info.imageFormat = VK_FORMAT_B8G8R8A8_UNORM;
    info.imageExtent = {w, h};
    info.presentMode = VK_PRESENT_MODE_FIFO_KHR;
    VkSwapchainKHR sc = nullptr;
    EXPECT_EQ(vkCreateSwapchainKHR(mDevice, &info, nullptr, &sc), VK_SUCCESS);
    return sc;
  }
  VkInstance mInstance = nullptr;
  VkPhysicalDevice mPhysical = nullptr;
  VkSurfaceKHR mSurface = nullptr;
  VkDevice mDevice = nullptr;
  VkQueue mQueue = nullptr;
};

}  // namespace

TEST_F(VkStandInTest, DefaultDevicesAreIntegratedThenDiscrete) {
  uint32_t n = 0;
  // With a null array the call only reports the count; the second call below then fills the array.
  ASSERT_EQ(vkEnumeratePhysicalDevices(mInstance, &n, nullptr), VK_SUCCESS);
  ASSERT_EQ(n, 2u);
  VkPhysicalDevice devs[2];
  vkEnumeratePhysicalDevices(mInstance, &n, devs);
  VkPhysicalDeviceProperties p0{}, p1{};
  vkGetPhysicalDeviceProperties(devs[0], &p0);
  vkGetPhysicalDeviceProperties(devs[1], &p1);
  EXPECT_EQ(p0.deviceType, VK_PHYSICAL_DEVICE_TYPE_INTEGRATED_GPU);
  EXPECT_EQ(p1.deviceType, VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU);
}

TEST_F(VkStandInTest, ScriptedResultsAnswerOnce) {
  struct Case {
    const char* call;
    VkResult result;
  } cases[] = {{"vkDeviceWaitIdle", VK_ERROR_DEVICE_LOST}, {"vkQueueWaitIdle", VK_TIMEOUT}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    // Both results are queued before either call is made, which shows that each script is kept
    // under its call's name. Without a count a script answers one call, and the next one gets the
    // normal result.
    standin::Faults::Script(c.call, c.result);
  }
  EXPECT_EQ(vkDeviceWaitIdle(mDevice), VK_ERROR_DEVICE_LOST);
  EXPECT_EQ(vkDeviceWaitIdle(mDevice), VK_SUCCESS);
  EXPECT_EQ(vkQueueWaitIdle(mQueue), VK_TIMEOUT);
  EXPECT_EQ(vkQueueWaitIdle(mQueue), VK_SUCCESS);
}

TEST_F(VkStandInTest, FenceAndSemaphoreKeepState) {
  VkFenceCreateInfo fi{VK_STRUCTURE_TYPE_FENCE_CREATE_INFO, nullptr, 0};
  VkFence fence = nullptr;
  ASSERT_EQ(vkCreateFence(mDevice, &fi, nullptr, &fence), VK_SUCCESS);
  EXPECT_EQ(vkGetFenceStatus(mDevice, fence), VK_NOT_READY);
  // A timeout of 0 only polls, so an unsignalled fence gives VK_TIMEOUT at once.
  EXPECT_EQ(vkWaitForFences(mDevice, 1, &fence, VK_TRUE, 0), VK_TIMEOUT);
  // A submit without any work still signals its fence.
  ASSERT_EQ(vkQueueSubmit(mQueue, 0, nullptr, fence), VK_SUCCESS);
  EXPECT_EQ(vkGetFenceStatus(mDevice, fence), VK_SUCCESS);
  // The reset also prepares the hung-GPU step further down, which needs this fence unsignalled.
  vkResetFences(mDevice, 1, &fence);
  EXPECT_FALSE(standin::vk::FenceSignalled(fence));

  VkSemaphoreCreateInfo si{VK_STRUCTURE_TYPE_SEMAPHORE_CREATE_INFO, nullptr, 0};
  VkSemaphore sem = nullptr;
  ASSERT_EQ(vkCreateSemaphore(mDevice, &si, nullptr, &sem), VK_SUCCESS);
  VkPipelineStageFlags stage = VK_PIPELINE_STAGE_TOP_OF_PIPE_BIT;
  VkSubmitInfo wait{VK_STRUCTURE_TYPE_SUBMIT_INFO, nullptr, 1, &sem, &stage, 0, nullptr, 0, nullptr};
  // Nothing has signalled the semaphore yet, so this wait is counted as unsignalled.
  vkQueueSubmit(mQueue, 1, &wait, nullptr);
  EXPECT_EQ(standin::vk::UnsignalledWaitCount(), 1u);
  VkSubmitInfo signal{VK_STRUCTURE_TYPE_SUBMIT_INFO, nullptr, 0, nullptr, nullptr, 0, nullptr, 1, &sem};
  vkQueueSubmit(mQueue, 1, &signal, nullptr);
  // This wait follows a signal, so it is not counted and the total stays at 1 from the earlier
  // submit.
  vkQueueSubmit(mQueue, 1, &wait, nullptr);
  EXPECT_EQ(standin::vk::UnsignalledWaitCount(), 1u);

  // While the GPU is hung a submit no longer signals its fence. The wait then returns VK_TIMEOUT
  // even with the longest timeout, so a test of a hang does not itself hang.
  standin::vk::SetGpuHung(true);
  vkQueueSubmit(mQueue, 0, nullptr, fence);
  EXPECT_EQ(vkWaitForFences(mDevice, 1, &fence, VK_TRUE, UINT64_MAX), VK_TIMEOUT);
  vkDestroySemaphore(mDevice, sem, nullptr);
  vkDestroyFence(mDevice, fence, nullptr);
}

TEST_F(VkStandInTest, SwapchainImagesAreMemoryAndPresentReachesHook) {
  VkSwapchainKHR sc = MakeSwapchain(3, 40, 20);
  uint32_t n = 0;
  vkGetSwapchainImagesKHR(mDevice, sc, &n, nullptr);
  ASSERT_EQ(n, 3u);
  VkImage images[3];
  vkGetSwapchainImagesKHR(mDevice, sc, &n, images);
  standin::vk::ImageMemory m = standin::vk::ImagePixels(images[0]);
  ASSERT_NE(m.data, nullptr);
  EXPECT_EQ(m.width, 40u);
  // 40 pixels of 4 bytes each, with no padding at the end of the row.
  EXPECT_EQ(m.rowBytes, 160u);
  // A marker in image 0, the image that the first acquire returns, so the hook can prove that it
  // sees the same memory.
  m.data[0] = 0xAB;

  HWND seenWindow = nullptr;
  uint8_t seenByte = 0;
  // The hook refers to locals of this case, so no present may reach it after the case returns.
  standin::vk::SetPresentHook([&](HWND w, const standin::vk::ImageMemory& mem) {
    seenWindow = w;
    seenByte = mem.data[0];
  });
  // 99 is no valid index here, so the 0 below must have been written by the acquire.
  uint32_t index = 99;
  ASSERT_EQ(vkAcquireNextImageKHR(mDevice, sc, UINT64_MAX, nullptr, nullptr, &index), VK_SUCCESS);
  EXPECT_EQ(index, 0u);
  // The structure holds a pointer to index, not its value, so the later present uses whatever the
  // second acquire stored there.
  VkPresentInfoKHR present{VK_STRUCTURE_TYPE_PRESENT_INFO_KHR, nullptr, 0, nullptr, 1, &sc, &index, nullptr};
  EXPECT_EQ(vkQueuePresentKHR(mQueue, &present), VK_SUCCESS);
  EXPECT_EQ(seenWindow, reinterpret_cast<HWND>(0x1234));
  EXPECT_EQ(seenByte, 0xAB);
  EXPECT_EQ(standin::vk::PresentCount(), 1u);

  // VK_SUBOPTIMAL_KHR still delivers an image: the script changes the result, yet the index moves
  // on from 0 to 1.
  standin::Faults::Script("vkAcquireNextImageKHR", VK_SUBOPTIMAL_KHR);
  EXPECT_EQ(vkAcquireNextImageKHR(mDevice, sc, UINT64_MAX, nullptr, nullptr, &index), VK_SUBOPTIMAL_KHR);
  EXPECT_EQ(index, 1u);
  standin::Faults::Script("vkQueuePresentKHR", VK_ERROR_DEVICE_LOST);
  EXPECT_EQ(vkQueuePresentKHR(mQueue, &present), VK_ERROR_DEVICE_LOST);
  vkDestroySwapchainKHR(mDevice, sc, nullptr);
  // The old image handle can still be asked about after its swapchain is gone, and gives null
  // instead of stale memory.
  EXPECT_EQ(standin::vk::ImagePixels(images[0]).data, nullptr);
}

TEST_F(VkStandInTest, BarriersAndProcLookupsAreLogged) {
  VkCommandPoolCreateInfo pi{VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO, nullptr, 3, 0};
  VkCommandPool pool = nullptr;
  ASSERT_EQ(vkCreateCommandPool(mDevice, &pi, nullptr, &pool), VK_SUCCESS);
  VkCommandBufferAllocateInfo ai{VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO, nullptr, pool,
                                 VK_COMMAND_BUFFER_LEVEL_PRIMARY, 1};
  VkCommandBuffer cb = nullptr;
  ASSERT_EQ(vkAllocateCommandBuffers(mDevice, &ai, &cb), VK_SUCCESS);
  VkImageMemoryBarrier b{};
  b.oldLayout = VK_IMAGE_LAYOUT_UNDEFINED;
  b.newLayout = VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL;
  b.dstAccessMask = 0x180;
  vkCmdPipelineBarrier(cb, 0x1, 0x400, 0, 0, nullptr, 0, nullptr, 1, &b);
  // The log prints the raw values: layout 0 is undefined and 2 is colour attachment, and the
  // source access is 0 because b was zeroed.
  EXPECT_EQ(standin::CallLog::Count("vkCmdPipelineBarrier layout=0->2 access=0x0->0x180 stage=0x1->0x400"), 1u);
  EXPECT_NE(vkGetDeviceProcAddr(mDevice, "vkQueueSubmit"), nullptr);
  // The script's name joins the call and the function looked up, so only the lookup of
  // vkQueuePresentKHR fails. The result 0 becomes a null pointer, once; the next lookup works
  // again.
  standin::Faults::Script("vkGetDeviceProcAddr:vkQueuePresentKHR", 0);
  EXPECT_EQ(vkGetDeviceProcAddr(mDevice, "vkQueuePresentKHR"), nullptr);
  EXPECT_NE(vkGetDeviceProcAddr(mDevice, "vkQueuePresentKHR"), nullptr);
  // The buffer goes back before the pool that it came from is destroyed.
  vkFreeCommandBuffers(mDevice, pool, 1, &cb);
  vkDestroyCommandPool(mDevice, pool, nullptr);
}
