// Simulated Vulkan entry points of the instance level: instance, physical
// devices, Win32 surfaces and their capabilities, proc-address lookup.
// Thread: any, under the driver lock.
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/common/StandIn.h"
#include "platform/vk/VkCalls.h"
#include "platform/vk/VkDriverState.h"
#include "platform/win/WinUser.h"

using standin::vk::detail::Hex;
using standin::vk::detail::Log;
using standin::vk::detail::State;
using Guard = std::lock_guard<std::recursive_mutex>;

namespace {

// The two-call enumeration idiom: count only, or copy up to *count entries.
template <typename T, typename Source, typename Fill>
VkResult Enumerate(const Source& source, uint32_t* count, T* out, Fill fill) {
  if (!count) return VK_ERROR_INITIALIZATION_FAILED;
  uint32_t n = static_cast<uint32_t>(source.size());
  if (!out) {
    *count = n;
    return VK_SUCCESS;
  }
  uint32_t copied = *count < n ? *count : n;
  for (uint32_t i = 0; i < copied; ++i) fill(out[i], source[i]);
  *count = copied;
  return copied < n ? VK_INCOMPLETE : VK_SUCCESS;
}

bool HasLiveInstanceObject(const void* p) { return p && State().live.count(p); }

}  // namespace

VkResult vkCreateInstance(const VkInstanceCreateInfo* info, const VkAllocationCallbacks*, VkInstance* out) {
  Guard guard(State().lock);
  const char* disable = std::getenv("VK_LOADER_LAYERS_DISABLE");
  State().lastLayersDisable = disable ? disable : "<unset>";
  std::string entry = "vkCreateInstance layersDisable=" + State().lastLayersDisable;
  if (info) {
    entry += " api=" + std::to_string(info->pApplicationInfo ? info->pApplicationInfo->apiVersion : 0);
    entry += " layers=" + std::to_string(info->enabledLayerCount) + " extensions=";
    for (uint32_t i = 0; i < info->enabledExtensionCount; ++i)
      entry += std::string(i ? "," : "") + info->ppEnabledExtensionNames[i];
  }
  Log(entry);
  VK_SCRIPTED("vkCreateInstance");
  if (!info || !out) return VK_ERROR_INITIALIZATION_FAILED;
  for (uint32_t i = 0; i < info->enabledExtensionCount; ++i) {
    std::string name = info->ppEnabledExtensionNames[i];
    if (name != "VK_KHR_surface" && name != "VK_KHR_win32_surface") return VK_ERROR_EXTENSION_NOT_PRESENT;
  }
  if (info->enabledLayerCount) return VK_ERROR_LAYER_NOT_PRESENT;
  auto* instance = new VkInstance_T;
  for (const auto& sim : State().devices) {
    auto device = std::make_unique<VkPhysicalDevice_T>();
    device->sim = sim;
    device->instance = instance;
    instance->physical.push_back(std::move(device));
  }
  State().live.insert(instance);
  *out = instance;
  return VK_SUCCESS;
}

void vkDestroyInstance(VkInstance instance, const VkAllocationCallbacks*) {
  Guard guard(State().lock);
  Log("vkDestroyInstance " + Hex(instance));
  if (!HasLiveInstanceObject(instance)) return;
  State().live.erase(instance);
  delete instance;
}

VkResult vkEnumeratePhysicalDevices(VkInstance instance, uint32_t* count, VkPhysicalDevice* devices) {
  Guard guard(State().lock);
  Log(std::string("vkEnumeratePhysicalDevices") + (devices ? " list" : " count"));
  VK_SCRIPTED(devices ? "vkEnumeratePhysicalDevices:list" : "vkEnumeratePhysicalDevices:count");
  if (!HasLiveInstanceObject(instance)) return VK_ERROR_INITIALIZATION_FAILED;
  return Enumerate(instance->physical, count, devices,
                   [](VkPhysicalDevice& d, const std::unique_ptr<VkPhysicalDevice_T>& s) { d = s.get(); });
}

void vkGetPhysicalDeviceProperties(VkPhysicalDevice device, VkPhysicalDeviceProperties* out) {
  Guard guard(State().lock);
  if (!device || !out) return;
  *out = {};
  out->apiVersion = VK_API_VERSION_1_1;
  out->deviceType = device->sim.type;
  std::strncpy(out->deviceName, device->sim.name.c_str(), VK_MAX_PHYSICAL_DEVICE_NAME_SIZE - 1);
  out->limits.maxImageDimension1D = device->sim.maxImageDimension2D;
  out->limits.maxImageDimension2D = device->sim.maxImageDimension2D;
  out->limits.maxImageDimension3D = 2048;
}

void vkGetPhysicalDeviceFeatures(VkPhysicalDevice device, VkPhysicalDeviceFeatures* out) {
  Guard guard(State().lock);
  if (!device || !out) return;
  out->samplerAnisotropy = device->sim.samplerAnisotropy ? VK_TRUE : VK_FALSE;
  out->textureCompressionBC = device->sim.textureCompressionBC ? VK_TRUE : VK_FALSE;
}

void vkGetPhysicalDeviceQueueFamilyProperties(VkPhysicalDevice device, uint32_t* count,
                                              VkQueueFamilyProperties* out) {
  Guard guard(State().lock);
  if (!device) {
    if (count) *count = 0;
    return;
  }
  Enumerate(device->sim.families, count, out, [](VkQueueFamilyProperties& p, const standin::vk::SimQueueFamily& f) {
    p.queueFlags = f.flags;
    p.queueCount = f.count;
  });
}

VkResult vkEnumerateDeviceExtensionProperties(VkPhysicalDevice device, const char*, uint32_t* count,
                                              VkExtensionProperties* out) {
  Guard guard(State().lock);
  VK_SCRIPTED(out ? "vkEnumerateDeviceExtensionProperties:list" : "vkEnumerateDeviceExtensionProperties:count");
  if (!device) return VK_ERROR_INITIALIZATION_FAILED;
  return Enumerate(device->sim.extensions, count, out, [](VkExtensionProperties& p, const std::string& name) {
    p = {};
    std::strncpy(p.extensionName, name.c_str(), VK_MAX_EXTENSION_NAME_SIZE - 1);
    p.specVersion = 1;
  });
}

VkResult vkCreateWin32SurfaceKHR(VkInstance instance, const VkWin32SurfaceCreateInfoKHR* info,
                                 const VkAllocationCallbacks*, VkSurfaceKHR* out) {
  Guard guard(State().lock);
  Log("vkCreateWin32SurfaceKHR sType=" + std::to_string(info ? info->sType : 0) +
      " hwnd=" + Hex(info ? info->hwnd : nullptr));
  VK_SCRIPTED("vkCreateWin32SurfaceKHR");
  if (!HasLiveInstanceObject(instance) || !info || !out || info->sType != VK_STRUCTURE_TYPE_WIN32_SURFACE_CREATE_INFO_KHR)
    return VK_ERROR_INITIALIZATION_FAILED;
  auto* surface = new VkSurfaceKHR_T;
  surface->hwnd = info->hwnd;
  State().live.insert(surface);
  *out = surface;
  return VK_SUCCESS;
}

void vkDestroySurfaceKHR(VkInstance, VkSurfaceKHR surface, const VkAllocationCallbacks*) {
  Guard guard(State().lock);
  Log("vkDestroySurfaceKHR " + Hex(surface));
  if (!HasLiveInstanceObject(surface)) return;
  State().live.erase(surface);
  delete surface;
}

VkResult vkGetPhysicalDeviceSurfaceSupportKHR(VkPhysicalDevice device, uint32_t family, VkSurfaceKHR surface,
                                              VkBool32* supported) {
  Guard guard(State().lock);
  VK_SCRIPTED("vkGetPhysicalDeviceSurfaceSupportKHR");
  if (!device || !HasLiveInstanceObject(surface) || !supported) return VK_ERROR_SURFACE_LOST_KHR;
  *supported = State().surface.presentSupported && family < device->sim.families.size() &&
               device->sim.families[family].presentSupport;
  return VK_SUCCESS;
}

VkResult vkGetPhysicalDeviceSurfaceCapabilitiesKHR(VkPhysicalDevice device, VkSurfaceKHR surface,
                                                   VkSurfaceCapabilitiesKHR* out) {
  Guard guard(State().lock);
  VK_SCRIPTED("vkGetPhysicalDeviceSurfaceCapabilitiesKHR");
  if (!device || !HasLiveInstanceObject(surface) || !out) return VK_ERROR_SURFACE_LOST_KHR;
  *out = State().surface.capabilities;
  RECT client{};
  if (State().surface.extentFollowsWindow && surface->hwnd && GetClientRect(surface->hwnd, &client) &&
      client.right > client.left && client.bottom > client.top)
    out->currentExtent = {uint32_t(client.right - client.left), uint32_t(client.bottom - client.top)};
  return VK_SUCCESS;
}

VkResult vkGetPhysicalDeviceSurfaceFormatsKHR(VkPhysicalDevice device, VkSurfaceKHR surface, uint32_t* count,
                                              VkSurfaceFormatKHR* out) {
  Guard guard(State().lock);
  VK_SCRIPTED(out ? "vkGetPhysicalDeviceSurfaceFormatsKHR:list" : "vkGetPhysicalDeviceSurfaceFormatsKHR:count");
  if (!device || !HasLiveInstanceObject(surface)) return VK_ERROR_SURFACE_LOST_KHR;
  return Enumerate(State().surface.formats, count, out,
                   [](VkSurfaceFormatKHR& d, const VkSurfaceFormatKHR& s) { d = s; });
}

VkResult vkGetPhysicalDeviceSurfacePresentModesKHR(VkPhysicalDevice device, VkSurfaceKHR surface, uint32_t* count,
                                                   VkPresentModeKHR* out) {
  Guard guard(State().lock);
  VK_SCRIPTED(out ? "vkGetPhysicalDeviceSurfacePresentModesKHR:list"
                  : "vkGetPhysicalDeviceSurfacePresentModesKHR:count");
  if (!device || !HasLiveInstanceObject(surface)) return VK_ERROR_SURFACE_LOST_KHR;
  return Enumerate(State().surface.presentModes, count, out,
                   [](VkPresentModeKHR& d, const VkPresentModeKHR& s) { d = s; });
}

namespace {

struct NamedProc {
  const char* name;
  PFN_vkVoidFunction proc;
};
#define VK_PROC(fn) {#fn, reinterpret_cast<PFN_vkVoidFunction>(&fn)}
const NamedProc kProcs[] = {
    VK_PROC(vkCreateInstance), VK_PROC(vkDestroyInstance), VK_PROC(vkEnumeratePhysicalDevices),
    VK_PROC(vkGetPhysicalDeviceProperties), VK_PROC(vkGetPhysicalDeviceFeatures),
    VK_PROC(vkGetPhysicalDeviceQueueFamilyProperties), VK_PROC(vkEnumerateDeviceExtensionProperties),
    VK_PROC(vkCreateWin32SurfaceKHR), VK_PROC(vkDestroySurfaceKHR), VK_PROC(vkGetPhysicalDeviceSurfaceSupportKHR),
    VK_PROC(vkGetPhysicalDeviceSurfaceCapabilitiesKHR), VK_PROC(vkGetPhysicalDeviceSurfaceFormatsKHR),
    VK_PROC(vkGetPhysicalDeviceSurfacePresentModesKHR), VK_PROC(vkCreateDevice), VK_PROC(vkDestroyDevice),
    VK_PROC(vkGetDeviceQueue), VK_PROC(vkDeviceWaitIdle), VK_PROC(vkQueueWaitIdle), VK_PROC(vkQueueSubmit),
    VK_PROC(vkQueuePresentKHR), VK_PROC(vkCreateSwapchainKHR), VK_PROC(vkDestroySwapchainKHR),
    VK_PROC(vkGetSwapchainImagesKHR), VK_PROC(vkAcquireNextImageKHR), VK_PROC(vkCreateImageView),
    VK_PROC(vkDestroyImageView), VK_PROC(vkCreateCommandPool), VK_PROC(vkDestroyCommandPool),
    VK_PROC(vkAllocateCommandBuffers), VK_PROC(vkFreeCommandBuffers), VK_PROC(vkResetCommandBuffer),
    VK_PROC(vkBeginCommandBuffer), VK_PROC(vkEndCommandBuffer), VK_PROC(vkCmdPipelineBarrier),
    VK_PROC(vkCreateFence), VK_PROC(vkDestroyFence), VK_PROC(vkWaitForFences), VK_PROC(vkResetFences),
    VK_PROC(vkGetFenceStatus), VK_PROC(vkCreateSemaphore), VK_PROC(vkDestroySemaphore),
    VK_PROC(vkGetInstanceProcAddr), VK_PROC(vkGetDeviceProcAddr),
};
#undef VK_PROC

PFN_vkVoidFunction Lookup(const char* prefix, const char* name) {
  if (!name) return nullptr;
  // A test scripts "vkGetDeviceProcAddr:vkQueueSubmit" (any value) to make one lookup fail.
  if (standin::Faults::Take(std::string(prefix) + ":" + name)) return nullptr;
  for (const NamedProc& p : kProcs)
    if (std::strcmp(p.name, name) == 0) return p.proc;
  return nullptr;
}

}  // namespace

PFN_vkVoidFunction vkGetInstanceProcAddr(VkInstance, const char* name) { return Lookup("vkGetInstanceProcAddr", name); }

PFN_vkVoidFunction vkGetDeviceProcAddr(VkDevice device, const char* name) {
  if (!device) return nullptr;
  return Lookup("vkGetDeviceProcAddr", name);
}
