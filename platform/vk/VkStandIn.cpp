// Control interface of the simulated Vulkan driver (device list, surface
// answers, image pixels, checks) and its process-wide state.
// Thread: any, under the driver lock.
#include "platform/vk/VkStandIn.h"

#include <cstdio>

#include "platform/common/StandIn.h"
#include "platform/vk/VkDriverState.h"

namespace standin::vk {
namespace detail {

// Keeps the one state object of the simulated driver and the calls that script and inspect it.
// Tests set devices, surface answers, the present hook and the hung flag here, and read back
// counters, pixels and fence state. The object is a function-local static, so it is built on first
// use, whichever thread gets there first. The public functions that touch it hold its lock for
// their whole body; State() itself takes no lock, so other users must lock before reading members.
Driver& State() {
  static Driver driver;
  return driver;
}

void Log(const std::string& entry) { standin::CallLog::Record("vk", entry); }

// Gives uppercase hex without padding, so null prints as "0x0". The longest 64-bit result is 18
// characters plus the terminator, which fits the buffer.
std::string Hex(const void* p) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "0x%llX", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(p)));
  return buf;
}

}  // namespace detail

using detail::State;

std::vector<SimPhysicalDevice> DefaultDevices() {
  SimPhysicalDevice integrated;
  integrated.name = "Simulated Integrated GPU";
  integrated.type = VK_PHYSICAL_DEVICE_TYPE_INTEGRATED_GPU;
  integrated.maxImageDimension2D = 16384;
  SimPhysicalDevice discrete;
  discrete.name = "Simulated Discrete GPU";
  discrete.type = VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU;
  discrete.maxImageDimension2D = 16384;
  return {integrated, discrete};
}

void SetDevices(std::vector<SimPhysicalDevice> devices) {
  // The mutex is recursive, so a thread that already holds the driver lock can call in here
  // without deadlocking.
  std::lock_guard<std::recursive_mutex> guard(State().lock);
  State().devices = std::move(devices);
}

void SetSurfaceConfig(const SimSurfaceConfig& config) {
  std::lock_guard<std::recursive_mutex> guard(State().lock);
  State().surface = config;
}

SimSurfaceConfig GetSurfaceConfig() {
  std::lock_guard<std::recursive_mutex> guard(State().lock);
  return State().surface;
}

ImageMemory ImagePixels(VkImage image) {
  std::lock_guard<std::recursive_mutex> guard(State().lock);
  ImageMemory m;
  // The set lookup compares the handle without following it, so it must come before the reads
  // below: an unknown handle yields the empty result.
  if (!image || !State().images.count(image)) return m;
  m.data = image->pixels.data();
  m.width = image->width;
  m.height = image->height;
  // Rows are packed with no padding: a 1200 pixel wide image has 4800 bytes per row.
  m.rowBytes = image->width * 4;
  m.format = image->format;
  return m;
}

void SetPresentHook(PresentHook hook) {
  std::lock_guard<std::recursive_mutex> guard(State().lock);
  State().hook = std::move(hook);
}

uint32_t LiveObjectCount() {
  std::lock_guard<std::recursive_mutex> guard(State().lock);
  return static_cast<uint32_t>(State().live.size());
}

uint32_t UnsignalledWaitCount() {
  std::lock_guard<std::recursive_mutex> guard(State().lock);
  return State().unsignalledWaits;
}

uint32_t PresentCount() {
  std::lock_guard<std::recursive_mutex> guard(State().lock);
  return State().presents;
}

std::string LastInstanceLayersDisable() {
  std::lock_guard<std::recursive_mutex> guard(State().lock);
  return State().lastLayersDisable;
}

bool FenceSignalled(VkFence fence) {
  std::lock_guard<std::recursive_mutex> guard(State().lock);
  // Order matters: the live check has to pass before the fence is dereferenced. A null or
  // destroyed fence reports false.
  return fence && State().live.count(fence) && fence->signalled;
}

void SetGpuHung(bool hung) {
  std::lock_guard<std::recursive_mutex> guard(State().lock);
  State().gpuHung = hung;
}

void Reset() {
  std::lock_guard<std::recursive_mutex> guard(State().lock);
  auto& s = State();
  s.devices = DefaultDevices();
  s.surface = SimSurfaceConfig{};
  s.hook = nullptr;
  s.unsignalledWaits = 0;
  s.presents = 0;
  s.gpuHung = false;
  s.lastLayersDisable = "<unset>";
}

}  // namespace standin::vk
