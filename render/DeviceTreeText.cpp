// The device tree's text over any DeviceTree.
// Thread: ui (as the tree).
#include "render/DeviceTreeText.h"

#include <algorithm>

#include "render/DeviceTextNumbers.h"
#include "foundation/Logger.h"
#include "foundation/StringUtils.h"

namespace VELMOR::DeviceTreeText {

std::string TreeToString(const DeviceTree& tree) {
  std::string content;
  for (DeviceTreeNode* node : tree.TopLevelNodes()) content += NodeToString(tree, *node);
  return Tag("TH-Devices", content);
}

std::string NodeToString(const DeviceTree& tree, DeviceTreeNode& node) {
  Logger::LogWith([&node] { return "[Thumpkin:DeviceManager]DeviceToString():" + node.Name(); });
  const std::string tag = node.TypeToTag();
  if (tag.empty()) return {};  // no device type: nothing could read it back
  std::string children;
  for (DeviceTreeNode* child : tree.ChildNodes(node)) children += NodeToString(tree, *child);
  std::string content = children.empty() ? std::string() : Tag("Children", children);
  content += node.BaseStateToString();
  return Tag(tag, content);
}

DeviceTreeNode* ReadNode(DeviceTree& tree, const StorageItem& item, DeviceTreeNode* parent, const std::string& text,
                         int position, int depth) {
  if (!tree.TakesElement(item.name)) return nullptr;
  if (depth >= kMaxDepth) throw DeviceTextError("devices nested too deeply");
  DeviceTreeNode* node = tree.AddNode(item.BareName(), parent, position);
  if (node == nullptr) return nullptr;
  try {
    if (!node->StringToBaseState(&item, text))
      throw DeviceTextError(std::string(item.BareName()) + " cannot be read");
    tree.NodeRead(*node);
    for (const auto& children : item.children) {
      if (!children || children->name != "<Children>") continue;
      for (const auto& element : children->children)
        if (element) ReadNode(tree, *element, node, text, -1, depth + 1);
    }
  } catch (...) {
    tree.RemoveNode(*node);
    throw;
  }
  return node;
}

std::string_view ElementSpan(const StorageItem& item, std::string_view text) {
  if (item.start < 0) return text;
  const size_t from = std::min<size_t>(static_cast<size_t>(item.start), text.size());
  const size_t to = std::min<size_t>(static_cast<size_t>(item.end) + 1, text.size());
  return text.substr(from, to > from ? to - from : 0);
}

bool IsWholeElement(const StorageItem& item, std::string_view text) { return IsWholeTagText(ElementSpan(item, text)); }

}  // namespace VELMOR::DeviceTreeText
