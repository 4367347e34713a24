// Shared Vulkan device: first-window initialisation with device scoring,
// later windows joining with a surface of their own, lease release.
// Thread: ui.
#include "graphics/win/WinVulkanDeviceCoordinator.h"

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "graphics/Telemetry.h"

namespace ikit::igfx {
namespace {

// Lets several windows share one Vulkan instance, device and queue while each keeps a surface of
// its own. The first Initialize creates the instance, picks a device by score and fills the shared
// record; later calls only add a surface and a reference. Release gives back the surface and the
// reference, and whoever drops the last reference destroys the device and instance. A generation
// number identifies the device a lease was taken on, so a release carrying another number is
// ignored while a reference is held.
constexpr const char* kEvent = "WinVulkanDeviceCoordinator.Initialize";

// One record for all coordinators, made on first use; each coordinator keeps a pointer to it.
SharedVulkanDevice& SharedRecord() {
  static SharedVulkanDevice record;
  return record;
}

void Fail(const char* stage, VkResult result) {
  ReportVulkanError(kEvent, stage, {TelemetryField::FromInt("vkResult", result)});
}

// Creates the instance with the loader's implicit layers switched off; the
// caller's VK_LOADER_LAYERS_DISABLE is restored (or removed) whatever happens.
VkResult CreateInstance(VkInstance& instance) {
  VkApplicationInfo app{VK_STRUCTURE_TYPE_APPLICATION_INFO, nullptr, "IKit", 0, nullptr, 0, VK_API_VERSION_1_1};
  const char* extensions[] = {"VK_KHR_surface", "VK_KHR_win32_surface"};
  VkInstanceCreateInfo info{VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO, nullptr, 0, &app, 0, nullptr, 2, extensions};
  // The value is copied because setenv may invalidate the pointer from getenv. The optional tells
  // a variable that was unset from one set to an empty string, so the right one is put back.
  std::optional<std::string> saved;
  if (const char* v = std::getenv("VK_LOADER_LAYERS_DISABLE")) saved = v;
  setenv("VK_LOADER_LAYERS_DISABLE", "*", 1);
  VkResult r = vkCreateInstance(&info, nullptr, &instance);
  if (saved)
    setenv("VK_LOADER_LAYERS_DISABLE", saved->c_str(), 1);
  else
    unsetenv("VK_LOADER_LAYERS_DISABLE");
  return r;
}

bool HasExtension(VkPhysicalDevice device, const char* name) {
  uint32_t count = 0;
  if (vkEnumerateDeviceExtensionProperties(device, nullptr, &count, nullptr) != VK_SUCCESS) return false;
  std::vector<VkExtensionProperties> list(count);
  if (count && vkEnumerateDeviceExtensionProperties(device, nullptr, &count, list.data()) != VK_SUCCESS) return false;
  // Runs to count, not to the size of the list, because the second call may have lowered count.
  for (uint32_t i = 0; i < count; ++i)
    if (std::strcmp(list[i].extensionName, name) == 0) return true;
  return false;
}

// Lowest graphics family that can present to the surface, or none.
std::optional<uint32_t> PresentableGraphicsFamily(VkPhysicalDevice device, VkSurfaceKHR surface) {
  // One family must do both drawing and presenting, since a single queue is used for both. If
  // family 0 is transfer only, 1 draws but cannot present and 2 does both, the answer is 2. A
  // failed support query counts as unsupported.
  uint32_t count = 0;
  vkGetPhysicalDeviceQueueFamilyProperties(device, &count, nullptr);
  std::vector<VkQueueFamilyProperties> families(count);
  vkGetPhysicalDeviceQueueFamilyProperties(device, &count, families.data());
  for (uint32_t i = 0; i < count; ++i) {
    if (!(families[i].queueFlags & VK_QUEUE_GRAPHICS_BIT)) continue;
    VkBool32 supported = VK_FALSE;
    if (vkGetPhysicalDeviceSurfaceSupportKHR(device, i, surface, &supported) == VK_SUCCESS && supported) return i;
  }
  return std::nullopt;
}

}  // namespace

WinVulkanDeviceCoordinator::WinVulkanDeviceCoordinator() : mShared(&SharedRecord()) {}

WinVulkanDeviceCoordinator::~WinVulkanDeviceCoordinator() {
  // A lease still held is given back here; a surface without a reference is cleaned up through
  // generation 0. After an explicit Release neither is left and nothing happens.
  if (mHoldsReference)
    Release(mGeneration);
  else if (mSurface)
    Release(0);
}

const SharedVulkanDevice& WinVulkanDeviceCoordinator::Shared() { return SharedRecord(); }

VkResult WinVulkanDeviceCoordinator::Initialize(const VulkanWindowTarget& target, VulkanDeviceInfo& info,
                                                uint64_t& generation) {
  // The target's GPU preference matters only for the first window; later ones get the device
  // already chosen.
  return mShared->initialized ? JoinExisting(target, info, generation) : InitializeFirst(target, info, generation);
}

VkResult WinVulkanDeviceCoordinator::CreateSurface(const VulkanWindowTarget& target, VkSurfaceKHR& surface) {
  VkWin32SurfaceCreateInfoKHR info{VK_STRUCTURE_TYPE_WIN32_SURFACE_CREATE_INFO_KHR, nullptr, 0, target.instance,
                                   target.window};
  VkResult r = vkCreateWin32SurfaceKHR(mShared->instance, &info, nullptr, &surface);
  if (r != VK_SUCCESS) {
    surface = VK_NULL_HANDLE;
    Fail("vkCreateWin32SurfaceKHR", r);
  }
  return r;
}

// Adds a window to the running device. The shared record changes only after the surface has passed
// its check, so a failed join does not disturb the other windows.
VkResult WinVulkanDeviceCoordinator::JoinExisting(const VulkanWindowTarget& target, VulkanDeviceInfo& info,
                                                  uint64_t& generation) {
  VkSurfaceKHR surface = VK_NULL_HANDLE;
  VkResult r = CreateSurface(target, surface);
  if (r != VK_SUCCESS) return r;
  VkBool32 supported = VK_FALSE;
  // The device and queue family are fixed by now, so a surface that family cannot present to has
  // to be refused.
  r = vkGetPhysicalDeviceSurfaceSupportKHR(mShared->physicalDevice, mShared->queueFamily, surface, &supported);
  if (r == VK_SUCCESS && !supported) r = VK_ERROR_INITIALIZATION_FAILED;
  if (r != VK_SUCCESS) {
    // The surface is still only in the local variable, where Release would not find it, so it is
    // destroyed here.
    vkDestroySurfaceKHR(mShared->instance, surface, nullptr);
    Fail("vkGetPhysicalDeviceSurfaceSupportKHR", r);
    return r;
  }
  ++mShared->referenceCount;
  info = {mShared->instance, mShared->physicalDevice, mShared->device, surface, mShared->queue, mShared->queueFamily};
  generation = mShared->currentGeneration;
  mHoldsReference = true;
  mGeneration = generation;
  mSurface = surface;
  return VK_SUCCESS;
}

VkResult WinVulkanDeviceCoordinator::InitializeFirst(const VulkanWindowTarget& target, VulkanDeviceInfo& info,
                                                     uint64_t& generation) {
  SharedVulkanDevice& s = *mShared;
  // Clears the record but not generationCounter, which keeps counting: if the first device was
  // generation 1, the next one made after a full release is 2.
  s.instance = VK_NULL_HANDLE;
  s.physicalDevice = VK_NULL_HANDLE;
  s.device = VK_NULL_HANDLE;
  s.queue = VK_NULL_HANDLE;
  s.queueFamily = 0;
  s.currentGeneration = 0;
  s.referenceCount = 0;
  mSurface = VK_NULL_HANDLE;
  generation = 0;

  VkResult r = CreateInstance(s.instance);
  if (r != VK_SUCCESS) {
    s.instance = VK_NULL_HANDLE;
    Fail("vkCreateInstance", r);
    // With no reference held and a count of 0, Release(0) goes through to its teardown and
    // destroys whatever parts of the instance and device exist.
    Release(0);
    return r;
  }
  r = CreateSurface(target, mSurface);
  if (r != VK_SUCCESS) {
    Release(0);
    return r;
  }
  r = selectPhysicalDevice(target, mSurface);
  if (r != VK_SUCCESS) {
    Fail("selectPhysicalDevice", r);
    // The surface belongs to the instance, so it goes before Release destroys that.
    DestroySurface();
    Release(0);
    return r;
  }

  VkPhysicalDeviceFeatures supportedFeatures{};
  vkGetPhysicalDeviceFeatures(s.physicalDevice, &supportedFeatures);
  VkPhysicalDeviceFeatures enabled{};
  // Selection skipped devices without anisotropy, so this is on; BC compression is optional and
  // enabled only where the device has it.
  enabled.samplerAnisotropy = supportedFeatures.samplerAnisotropy;
  enabled.textureCompressionBC = supportedFeatures.textureCompressionBC ? VK_TRUE : VK_FALSE;
  float priority = 1.0f;
  VkDeviceQueueCreateInfo queueInfo{VK_STRUCTURE_TYPE_DEVICE_QUEUE_CREATE_INFO, nullptr, 0, s.queueFamily, 1,
                                    &priority};
  const char* extensions[] = {"VK_KHR_swapchain"};
  VkDeviceCreateInfo deviceInfo{VK_STRUCTURE_TYPE_DEVICE_CREATE_INFO, nullptr, 0, 1, &queueInfo, 0, nullptr, 1,
                                extensions, &enabled};
  r = vkCreateDevice(s.physicalDevice, &deviceInfo, nullptr, &s.device);
  if (r != VK_SUCCESS) {
    s.device = VK_NULL_HANDLE;
    Fail("vkCreateDevice", r);
    DestroySurface();
    Release(0);
    return r;
  }
  vkGetDeviceQueue(s.device, s.queueFamily, 0, &s.queue);
  // Set only once the device and queue exist, as this flag sends later windows to JoinExisting.
  s.initialized = true;
  s.currentGeneration = ++s.generationCounter;
  s.referenceCount = 1;
  info = {s.instance, s.physicalDevice, s.device, mSurface, s.queue, s.queueFamily};
  generation = s.currentGeneration;
  mHoldsReference = true;
  mGeneration = generation;
  return VK_SUCCESS;
}

// Devices without the swapchain extension, a family that draws and presents, or anisotropy are
// skipped; the rest are scored by largest 2D image plus bonuses. At 16384 a discrete GPU gets
// 17384 and an integrated one 16484; preferring integrated lifts the latter to 26484. The
// preference is a bonus, not a filter, so another kind is still used when the wanted one is
// absent.
VkResult WinVulkanDeviceCoordinator::selectPhysicalDevice(const VulkanWindowTarget& target, VkSurfaceKHR surface) {
  uint32_t count = 0;
  VkResult r = vkEnumeratePhysicalDevices(mShared->instance, &count, nullptr);
  if (r != VK_SUCCESS) return r;
  if (count == 0) return VK_ERROR_INITIALIZATION_FAILED;
  std::vector<VkPhysicalDevice> devices(count);
  r = vkEnumeratePhysicalDevices(mShared->instance, &count, devices.data());
  if (r != VK_SUCCESS) return r;

  uint32_t bestScore = 0;
  VkPhysicalDevice best = VK_NULL_HANDLE;
  uint32_t bestFamily = 0;
  for (uint32_t i = 0; i < count; ++i) {
    VkPhysicalDevice device = devices[i];
    if (!HasExtension(device, "VK_KHR_swapchain")) continue;
    std::optional<uint32_t> family = PresentableGraphicsFamily(device, surface);
    if (!family) continue;
    VkPhysicalDeviceProperties props{};
    VkPhysicalDeviceFeatures features{};
    vkGetPhysicalDeviceProperties(device, &props);
    vkGetPhysicalDeviceFeatures(device, &features);
    if (!features.samplerAnisotropy) continue;
    uint32_t score = props.limits.maxImageDimension2D;
    if (props.deviceType == VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU) score += 1000;
    if (props.deviceType == VK_PHYSICAL_DEVICE_TYPE_INTEGRATED_GPU) score += 100;
    // Compared as plain numbers, so the values of GpuPreference must stay equal to those of
    // VkPhysicalDeviceType.
    if (target.preference != GpuPreference::None &&
        static_cast<int32_t>(target.preference) == static_cast<int32_t>(props.deviceType))
      score += 10000;
    if (score > bestScore) {  // ties keep the earlier device
      bestScore = score;
      best = device;
      bestFamily = *family;
    }
  }
  if (!best) return VK_ERROR_INITIALIZATION_FAILED;
  mShared->physicalDevice = best;
  mShared->queueFamily = bestFamily;
  return VK_SUCCESS;
}

void WinVulkanDeviceCoordinator::DestroySurface() {
  // Needs the instance alive, so it must run before the teardown in Release. The handle is then
  // forgotten, which makes a second call do nothing.
  if (mSurface && mShared->instance) vkDestroySurfaceKHR(mShared->instance, mSurface, nullptr);
  mSurface = VK_NULL_HANDLE;
}

void WinVulkanDeviceCoordinator::Release(uint64_t generation) {
  // A number from another generation must not touch the lease held now. Generation 0 skips this
  // check and releases whatever is held.
  if (generation != 0 && mHoldsReference && generation != mGeneration) return;
  DestroySurface();
  // Reached with a nonzero number only when no reference is held or the number matches; without a
  // reference, dropping the surface was all there was to do.
  if (generation != 0 && (!mHoldsReference || generation != mGeneration)) return;
  if (mHoldsReference) {
    if (mShared->referenceCount > 0) --mShared->referenceCount;
    mGeneration = 0;
    mHoldsReference = false;
  }
  // With two windows the first release takes the count from 2 to 1 and stops here; the second
  // reaches 0 and tears down the device.
  if (mShared->referenceCount > 0) return;
  SharedVulkanDevice& s = *mShared;
  // The handles are copied out so that the record already reads as uninitialised when they are
  // destroyed.
  VkInstance instance = s.instance;
  VkDevice device = s.device;
  s.initialized = false;
  s.currentGeneration = 0;
  s.referenceCount = 0;
  s.instance = VK_NULL_HANDLE;
  s.physicalDevice = VK_NULL_HANDLE;
  s.device = VK_NULL_HANDLE;
  s.queue = VK_NULL_HANDLE;
  s.queueFamily = 0;
  // The device goes before the instance it was made from, as Vulkan requires.
  if (device) vkDestroyDevice(device, nullptr);
  if (instance) vkDestroyInstance(instance, nullptr);
}

}  // namespace ikit::igfx
