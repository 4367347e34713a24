// The one process-wide lock that serialises every use of the shared Vulkan
// queue (submit, present, wait for idle) by all editor windows.
// Thread: any. Lock order: a renderer's frame lock first, then this one.
#pragma once

#include <mutex>

namespace ikit::igfx {

std::mutex& VulkanQueueMutex();

}  // namespace ikit::igfx
