// Umbrella header of the simulated Vulkan loader and driver: what system code
// includes in place of the Vulkan headers. Thread: any (each header names its own).
#pragma once

#include "platform/vk/VkCalls.h"
#include "platform/vk/VkStandIn.h"
#include "platform/vk/VkTypes.h"
