// The shared Vulkan device: scoring, sharing between windows, generations,
// lease release and the loader-layer environment variable.
#include "graphics/win/WinVulkanDeviceCoordinator.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "tests/graphics/win/VulkanTestSupport.h"

using namespace ikit::igfx;

namespace {

// Takes leases on the one Vulkan instance and device that windows share, and checks the selection,
// the reference count and the cleanup. Initialize opens the shared device or joins it, makes a
// surface for the window and hands back a generation; Release with that generation, or the end of
// the lease, gives the reference up, and the last one destroys the device. Shared() exposes the
// common state, and the simulated driver's log and object count show what was really created.
// Leases end with the test body, so TearDown expects no live object.
class DeviceCoordinatorTest : public ::testing::Test {
 protected:
  vktest::RecordCapture mCapture;
  void TearDown() override { EXPECT_EQ(standin::vk::LiveObjectCount(), 0u); }
};

std::string PhysicalDeviceName(VkPhysicalDevice d) {
  VkPhysicalDeviceProperties p{};
  vkGetPhysicalDeviceProperties(d, &p);
  return p.deviceName;
}

// Extensions, features and queue families keep the simulator's defaults, which make a usable
// device; tests that need an unfit one take them away afterwards.
standin::vk::SimPhysicalDevice Device(const char* name, VkPhysicalDeviceType type, uint32_t limit) {
  standin::vk::SimPhysicalDevice d;
  d.name = name;
  d.type = type;
  d.maxImageDimension2D = limit;
  return d;
}

}  // namespace

TEST_F(DeviceCoordinatorTest, ScoreChoosesDevice) {
  const auto I = VK_PHYSICAL_DEVICE_TYPE_INTEGRATED_GPU;
  const auto D = VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU;
  // A device scores by its image limit plus a bonus for its type, and on a tie the earlier one
  // stays. Without a preference the discrete bonus is worth 900: limits 1000 and 1900 tie, 1901
  // wins. Preferring integrated shifts the balance by 10000, so the discrete device must lead by
  // more than 9100: 10100 against 1000 ties, 10101 wins.
  struct Case {
    const char* label;
    std::vector<standin::vk::SimPhysicalDevice> devices;
    GpuPreference preference;
    const char* expected;
  } cases[] = {
      {"defaults prefer discrete", {Device("int", I, 16384), Device("dis", D, 16384)}, GpuPreference::None, "dis"},
      {"preference integrated", {Device("int", I, 16384), Device("dis", D, 16384)}, GpuPreference::Integrated, "int"},
      {"preference discrete", {Device("int", I, 16384), Device("dis", D, 16384)}, GpuPreference::Discrete, "dis"},
      {"integrated pref, discrete 9100 larger ties: first wins",
       {Device("int", I, 1000), Device("dis", D, 10100)}, GpuPreference::Integrated, "int"},
      {"integrated pref, discrete 9101 larger", {Device("int", I, 1000), Device("dis", D, 10101)},
       GpuPreference::Integrated, "dis"},
      {"no pref, integrated 900 larger ties: first wins", {Device("dis", D, 1000), Device("int", I, 1900)},
       GpuPreference::None, "dis"},
      {"no pref, integrated 901 larger", {Device("dis", D, 1000), Device("int", I, 1901)}, GpuPreference::None, "int"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    standin::vk::SetDevices(c.devices);
    // Declared inside the loop so that the shared device is closed after each row; a lease still
    // held would make the next row join the old device without scoring.
    WinVulkanDeviceCoordinator lease;
    VulkanDeviceInfo info;
    uint64_t generation = 0;
    ASSERT_EQ(lease.Initialize({nullptr, vktest::FakeWindow(1), c.preference}, info, generation), VK_SUCCESS);
    EXPECT_EQ(PhysicalDeviceName(info.physicalDevice), c.expected);
  }
}

TEST_F(DeviceCoordinatorTest, UnfitDevicesAreSkipped) {
  auto noSwapchain = Device("noswap", VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU, 16384);
  noSwapchain.extensions.clear();
  auto noAniso = Device("noaniso", VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU, 16384);
  noAniso.samplerAnisotropy = false;
  auto computeOnly = Device("compute", VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU, 16384);
  computeOnly.families = {{VK_QUEUE_COMPUTE_BIT, 1, true}};
  // With its limit of 100 this device would lose to the others on score, so it is chosen only
  // because they are ruled out first.
  auto secondFamily = Device("second", VK_PHYSICAL_DEVICE_TYPE_INTEGRATED_GPU, 100);
  // Both families do graphics and differ in the last field alone, so the search must pass over
  // index 0 and settle on index 1.
  secondFamily.families = {{VK_QUEUE_GRAPHICS_BIT, 1, false}, {VK_QUEUE_GRAPHICS_BIT, 1, true}};
  standin::vk::SetDevices({noSwapchain, noAniso, computeOnly, secondFamily});
  WinVulkanDeviceCoordinator lease;
  VulkanDeviceInfo info;
  uint64_t generation = 0;
  ASSERT_EQ(lease.Initialize({nullptr, vktest::FakeWindow(1), GpuPreference::None}, info, generation), VK_SUCCESS);
  EXPECT_EQ(PhysicalDeviceName(info.physicalDevice), "second");
  EXPECT_EQ(info.queueFamily, 1u);
}

TEST_F(DeviceCoordinatorTest, NoFitDeviceFailsWithOneRecordAndLeavesNothing) {
  auto noSwapchain = Device("noswap", VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU, 16384);
  noSwapchain.extensions.clear();
  standin::vk::SetDevices({noSwapchain});
  WinVulkanDeviceCoordinator lease;
  VulkanDeviceInfo info;
  // A value other than 0, to show that a failed Initialize overwrites it.
  uint64_t generation = 7;
  EXPECT_EQ(lease.Initialize({nullptr, vktest::FakeWindow(1), GpuPreference::None}, info, generation),
            VK_ERROR_INITIALIZATION_FAILED);
  EXPECT_EQ(generation, 0u);
  ASSERT_EQ(vktest::Records().size(), 1u);
  // The whole record is compared, closing newline included; -3 is VK_ERROR_INITIALIZATION_FAILED.
  EXPECT_EQ(vktest::Records()[0],
            "{\"event\":\"WinVulkanDeviceCoordinator.Initialize\",\"stage\":\"selectPhysicalDevice\","
            "\"severity\":\"error\",\"vkResult\":-3}\n");
  EXPECT_FALSE(WinVulkanDeviceCoordinator::Shared().initialized);
  EXPECT_EQ(lease.Surface(), nullptr);
}

TEST_F(DeviceCoordinatorTest, FailingCallsReportTheirStage) {
  // The reported stage names the step, not always the call: a failed device enumeration appears as
  // selectPhysicalDevice. The driver's own error code is returned unchanged.
  struct Case {
    const char* call;
    const char* stage;
  } cases[] = {
      {"vkCreateInstance", "vkCreateInstance"},
      {"vkCreateWin32SurfaceKHR", "vkCreateWin32SurfaceKHR"},
      {"vkEnumeratePhysicalDevices:count", "selectPhysicalDevice"},
      {"vkCreateDevice", "vkCreateDevice"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    vktest::Records().clear();
    standin::Faults::Script(c.call, VK_ERROR_OUT_OF_HOST_MEMORY);
    WinVulkanDeviceCoordinator lease;
    VulkanDeviceInfo info;
    uint64_t generation = 0;
    EXPECT_EQ(lease.Initialize({nullptr, vktest::FakeWindow(1), GpuPreference::None}, info, generation),
              VK_ERROR_OUT_OF_HOST_MEMORY);
    ASSERT_EQ(vktest::Records().size(), 1u);
    EXPECT_NE(vktest::Records()[0].find(std::string("\"stage\":\"") + c.stage + "\""), std::string::npos);
    // The lease is still alive here, so what was created before the failing call has been undone
    // by Initialize itself.
    EXPECT_EQ(standin::vk::LiveObjectCount(), 0u);
  }
}

TEST_F(DeviceCoordinatorTest, TwoWindowsShareOneDevice) {
  // Held by pointer so that the leases can be ended one at a time.
  auto first = std::make_unique<WinVulkanDeviceCoordinator>();
  auto second = std::make_unique<WinVulkanDeviceCoordinator>();
  VulkanDeviceInfo a, b;
  uint64_t ga = 0, gb = 0;
  ASSERT_EQ(first->Initialize({nullptr, vktest::FakeWindow(1), GpuPreference::None}, a, ga), VK_SUCCESS);
  ASSERT_EQ(second->Initialize({nullptr, vktest::FakeWindow(2), GpuPreference::None}, b, gb), VK_SUCCESS);
  EXPECT_EQ(standin::CallLog::Count("vkCreateInstance"), 1u);
  EXPECT_EQ(standin::CallLog::Count("vkCreateDevice"), 1u);
  EXPECT_EQ(a.device, b.device);
  // The device is shared, but each window has a surface of its own.
  EXPECT_NE(a.surface, b.surface);
  // Joining an open device doesn't start a new generation.
  EXPECT_EQ(ga, gb);
  EXPECT_EQ(WinVulkanDeviceCoordinator::Shared().referenceCount, 2u);
  first.reset();
  EXPECT_TRUE(WinVulkanDeviceCoordinator::Shared().initialized);
  EXPECT_EQ(WinVulkanDeviceCoordinator::Shared().referenceCount, 1u);
  EXPECT_EQ(standin::CallLog::Count("vkDestroyDevice"), 0u);
  // The last reference takes the device and the instance with it.
  second.reset();
  EXPECT_FALSE(WinVulkanDeviceCoordinator::Shared().initialized);
  EXPECT_EQ(standin::CallLog::Count("vkDestroyDevice"), 1u);
  EXPECT_EQ(standin::CallLog::Count("vkDestroyInstance"), 1u);
}

TEST_F(DeviceCoordinatorTest, GenerationsAreNeverReused) {
  uint64_t seen[3] = {};
  // Each round ends its lease and closes the device, so the next one opens a new device and must
  // get a higher generation.
  for (uint64_t& g : seen) {
    WinVulkanDeviceCoordinator lease;
    VulkanDeviceInfo info;
    ASSERT_EQ(lease.Initialize({nullptr, vktest::FakeWindow(1), GpuPreference::None}, info, g), VK_SUCCESS);
  }
  EXPECT_LT(seen[0], seen[1]);
  EXPECT_LT(seen[1], seen[2]);
  // Zero is what a failed Initialize hands back, so a real generation must differ from it.
  EXPECT_NE(seen[0], 0u);
}

TEST_F(DeviceCoordinatorTest, ReleaseWithOtherGenerationIsIgnored) {
  WinVulkanDeviceCoordinator lease;
  VulkanDeviceInfo info;
  uint64_t g = 0;
  ASSERT_EQ(lease.Initialize({nullptr, vktest::FakeWindow(1), GpuPreference::None}, info, g), VK_SUCCESS);
  // A generation that doesn't match leaves both the reference and the surface in place, so a stale
  // release can't close a device opened later.
  lease.Release(g + 1);
  EXPECT_TRUE(lease.HoldsReference());
  EXPECT_NE(lease.Surface(), nullptr);
  lease.Release(g);
  EXPECT_FALSE(lease.HoldsReference());
  EXPECT_EQ(lease.Surface(), nullptr);
  EXPECT_FALSE(WinVulkanDeviceCoordinator::Shared().initialized);
  lease.Release(0);  // idle lease: nothing happens
  // Still one destruction after the idle release, so the instance wasn't destroyed twice.
  EXPECT_EQ(standin::CallLog::Count("vkDestroyInstance"), 1u);
}

TEST_F(DeviceCoordinatorTest, LaterWindowWithoutPresentSupportGetsNothing) {
  WinVulkanDeviceCoordinator first, second;
  VulkanDeviceInfo info;
  uint64_t g = 0;
  ASSERT_EQ(first.Initialize({nullptr, vktest::FakeWindow(1), GpuPreference::None}, info, g), VK_SUCCESS);
  auto config = standin::vk::GetSurfaceConfig();
  // Changed once the first window is open: the device is already fixed by then, so the second
  // window can't move to another and has to fail.
  config.presentSupported = false;
  standin::vk::SetSurfaceConfig(config);
  uint64_t g2 = 0;
  EXPECT_EQ(second.Initialize({nullptr, vktest::FakeWindow(2), GpuPreference::None}, info, g2),
            VK_ERROR_INITIALIZATION_FAILED);
  EXPECT_EQ(second.Surface(), nullptr);
  EXPECT_FALSE(second.HoldsReference());
  EXPECT_EQ(WinVulkanDeviceCoordinator::Shared().referenceCount, 1u);
  EXPECT_EQ(vktest::CountRecords("\"stage\":\"vkGetPhysicalDeviceSurfaceSupportKHR\""), 1u);
  // The second surface had to exist before support could be asked for, and it is destroyed on
  // failure; the first window's reference is untouched.
  EXPECT_EQ(standin::CallLog::Count("vkDestroySurfaceKHR"), 1u);
}

TEST_F(DeviceCoordinatorTest, LoaderLayersVariableIsRestored) {
  struct Case {
    const char* before;  // null: unset
  } cases[] = {{nullptr}, {"abc"}, {""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before ? c.before : "(unset)");
    if (c.before)
      setenv("VK_LOADER_LAYERS_DISABLE", c.before, 1);
    else
      unsetenv("VK_LOADER_LAYERS_DISABLE");
    WinVulkanDeviceCoordinator lease;
    VulkanDeviceInfo info;
    uint64_t g = 0;
    ASSERT_EQ(lease.Initialize({nullptr, vktest::FakeWindow(1), GpuPreference::None}, info, g), VK_SUCCESS);
    // The simulator notes the variable as it stands while the instance is created, when it must be
    // "*"; the lines below check that it is put back afterwards.
    EXPECT_EQ(standin::vk::LastInstanceLayersDisable(), "*");
    const char* after = std::getenv("VK_LOADER_LAYERS_DISABLE");
    if (c.before) {
      ASSERT_NE(after, nullptr);
      EXPECT_STREQ(after, c.before);
    } else {
      // A variable that was unset has to be removed again, not left behind with some value.
      EXPECT_EQ(after, nullptr);
    }
  }
  // The environment outlasts the test, so the last row's value is cleared for the tests that
  // follow.
  unsetenv("VK_LOADER_LAYERS_DISABLE");
}
