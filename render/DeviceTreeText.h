// The device tree's text: "TH-Devices" holding an element per top-level
// device, named by its tag, with "Children" (the elements of its children,
// only when it has any) before its own state text. Written from and read
// into any DeviceTree.
// Thread: ui (as the tree). Owns nothing.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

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
// DeviceTextError when the device's own text (its element without its
// children) is damaged or cannot be read, or the devices nest kMaxDepth
// deep; the device made for it is removed again before the error goes on.
// A child that cannot be read is left out (its name goes to `skipped` and
// the log); the device and its other children stay.
DeviceTreeNode* ReadNode(DeviceTree& tree, const StorageItem& item, DeviceTreeNode* parent, const std::string& text,
                         int position, int depth, std::vector<std::string>* skipped = nullptr);
// Reads each element of `items` as ReadNode does under `parent`; one that
// cannot be read is left out and named in `skipped` and the log. Returns how
// many were read.
int ReadNodes(DeviceTree& tree, const std::vector<std::shared_ptr<StorageItem>>& items, DeviceTreeNode* parent,
              const std::string& text, int depth, std::vector<std::string>* skipped);
// The element's text with its tags (the whole text for the root), without
// a copy; and whether it is made of whole elements.
std::string_view ElementSpan(const StorageItem& item, std::string_view text);
bool IsWholeElement(const StorageItem& item, std::string_view text);

}  // namespace DeviceTreeText

}  // namespace VELMOR
