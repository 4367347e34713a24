// Incremental present: the rectangles of a swapchain's image that changed
// since its last present, chained to VkPresentInfoKHR::pNext.
// Thread: any (plain records).
#pragma once

#include <cstdint>

#include "platform/vk/VkTypes.h"

constexpr VkStructureType VK_STRUCTURE_TYPE_PRESENT_REGIONS_KHR = VkStructureType(1000084000);

struct VkOffset2D {
  int32_t x;
  int32_t y;
};
struct VkRectLayerKHR {
  VkOffset2D offset;
  VkExtent2D extent;
  uint32_t layer;
};
struct VkPresentRegionKHR {
  uint32_t rectangleCount;
  const VkRectLayerKHR* pRectangles;
};
struct VkPresentRegionsKHR {
  VkStructureType sType;
  const void* pNext;
  uint32_t swapchainCount;
  const VkPresentRegionKHR* pRegions;
};
