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

namespace {

// The element's text without its "Children" element: what the device
// itself reads. Whole when every tag in it is closed in order.
bool OwnTextIsWhole(const StorageItem& item, std::string_view text) {
  const std::string_view span = ElementSpan(item, text);
  for (const auto& children : item.children) {
    if (!children || children->name != "<Children>") continue;
    const std::string_view inner = ElementSpan(*children, text);
    const size_t at = static_cast<size_t>(inner.data() - span.data());
    if (at > span.size()) break;
    std::string own(span.substr(0, at));
    own += span.substr(std::min(span.size(), at + inner.size()));
    return IsWholeTagText(own);
  }
  return IsWholeTagText(span);
}

void NoteSkipped(const StorageItem& item, const std::string& reason, std::vector<std::string>* skipped) {
  const std::string name(item.BareName());
  Logger::LogWith([&] { return "[Thumpkin:DeviceManager] device " + name + " left out: " + reason; });
  if (skipped != nullptr) skipped->push_back(name);
}

}  // namespace

DeviceTreeNode* ReadNode(DeviceTree& tree, const StorageItem& item, DeviceTreeNode* parent, const std::string& text,
                         int position, int depth, std::vector<std::string>* skipped) {
  if (!tree.TakesElement(item.name)) return nullptr;
  if (depth >= kMaxDepth) throw DeviceTextError("devices nested too deeply");
  if (!OwnTextIsWhole(item, text)) throw DeviceTextError(std::string(item.BareName()) + " is damaged");
  DeviceTreeNode* node = tree.AddNode(item.BareName(), parent, position);
  if (node == nullptr) return nullptr;
  try {
    if (!node->StringToBaseState(&item, text))
      throw DeviceTextError(std::string(item.BareName()) + " cannot be read");
    tree.NodeRead(*node);
  } catch (...) {
    tree.RemoveNode(*node);
    throw;
  }
  for (const auto& children : item.children)
    if (children && children->name == "<Children>") ReadNodes(tree, children->children, node, text, depth + 1, skipped);
  return node;
}

int ReadNodes(DeviceTree& tree, const std::vector<std::shared_ptr<StorageItem>>& items, DeviceTreeNode* parent,
              const std::string& text, int depth, std::vector<std::string>* skipped) {
  int read = 0;
  for (const auto& element : items) {
    if (!element) continue;
    try {
      if (ReadNode(tree, *element, parent, text, -1, depth, skipped) != nullptr) ++read;
    } catch (const std::exception& e) {
      NoteSkipped(*element, e.what(), skipped);
    }
  }
  return read;
}

std::string_view ElementSpan(const StorageItem& item, std::string_view text) {
  if (item.start < 0) return text;
  const size_t from = std::min<size_t>(static_cast<size_t>(item.start), text.size());
  const size_t to = std::min<size_t>(static_cast<size_t>(item.end) + 1, text.size());
  return text.substr(from, to > from ? to - from : 0);
}

bool IsWholeElement(const StorageItem& item, std::string_view text) { return IsWholeTagText(ElementSpan(item, text)); }

}  // namespace VELMOR::DeviceTreeText
