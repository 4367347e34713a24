// The device tree's text: "TH-Devices" holding an element per top-level
// device, named by its tag, with "Children" (the elements of its children,
// only when it has any) before its own state text. Written from and read
// into any DeviceTree.
// Thread: ui (as the tree). Owns nothing.
#pragma once

#include <string>
#include <string_view>

#include "render/DeviceTree.h"
#include "foundation/Storage.h"

namespace VELMOR {

namespace DeviceTreeText {

constexpr int kMaxDepth = 64;

// The "TH-Devices" element of the whole tree.
std::string TreeToString(const DeviceTree& tree);
// The device's element; empty when it has no tag.
std::string NodeToString(const DeviceTree& tree, DeviceTreeNode& node);
// Reads the element `item` of `text` (and its children) into a new device
// under `parent` at `position` (-1 appends), `depth` levels below the top.
// Null for elements the tree does not take or makes no device for. Throws
// DeviceTextError when the element or one below it cannot be read, or the
// devices nest kMaxDepth deep; the device made for it is removed again
// (with anything read below it) before the error goes on.
DeviceTreeNode* ReadNode(DeviceTree& tree, const StorageItem& item, DeviceTreeNode* parent, const std::string& text,
                         int position, int depth);
// The element's text with its tags (the whole text for the root), without
// a copy; and whether it is made of whole elements.
std::string_view ElementSpan(const StorageItem& item, std::string_view text);
bool IsWholeElement(const StorageItem& item, std::string_view text);

}  // namespace DeviceTreeText

}  // namespace VELMOR
