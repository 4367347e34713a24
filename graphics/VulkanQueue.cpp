// Storage of the process-wide Vulkan queue lock. Thread: any.
#include "graphics/VulkanQueue.h"

namespace ikit::igfx {

std::mutex& VulkanQueueMutex() {
  static std::mutex mutex;
  return mutex;
}

}  // namespace ikit::igfx
