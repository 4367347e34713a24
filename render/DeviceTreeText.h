// The device tree's text: "TH-Devices" holding an element per top-level
// device, named by its tag, with "Children" (the elements of its children,
// only when it has any) before its own state text. Written from and read
// into any DeviceTree, typed by its node class.
// Thread: ui (as the tree). Owns nothing.
#pragma once

#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "foundation/Storage.h"
#include "foundation/StringUtils.h"
#include "render/DeviceTextNumbers.h"
#include "render/DeviceTree.h"

namespace VELMOR {

namespace DeviceTreeText {

constexpr int kMaxDepth = 64;

// The element's text with its tags (the whole text for the root), without
// a copy; and whether it is made of whole elements.
std::string_view ElementSpan(const StorageItem& item, std::string_view text);
bool IsWholeElement(const StorageItem& item, std::string_view text);

namespace detail {
// What the readers and writers below share for every node class: the log
// line of a write, whether the device's own text (its element without its
// children) is whole, and the log and list entry of a device left out.
void LogWrite(const DeviceTreeNode& node);
bool OwnTextIsWhole(const StorageItem& item, std::string_view text);
void NoteSkipped(const StorageItem& item, const std::string& reason, std::vector<std::string>* skipped);
}  // namespace detail

// The device's element; empty when it has no tag.
template <class Node>
std::string NodeToString(const DeviceTree<Node>& tree, Node& node) {
  detail::LogWrite(node);
  const std::string tag = node.TypeToTag();
  if (tag.empty()) return {};  // no device type: nothing could read it back
  std::string children;
  for (Node* child : tree.ChildNodes(node)) children += NodeToString(tree, *child);
  std::string content = children.empty() ? std::string() : Tag("Children", children);
  content += node.BaseStateToString();
  return Tag(tag, content);
}

// The "TH-Devices" element of the whole tree.
template <class Node>
std::string TreeToString(const DeviceTree<Node>& tree) {
  std::string content;
  for (Node* node : tree.TopLevelNodes()) content += NodeToString(tree, *node);
  return Tag("TH-Devices", content);
}

template <class Node>
int ReadNodes(DeviceTree<Node>& tree, const std::vector<std::shared_ptr<StorageItem>>& items,
              std::type_identity_t<Node>* parent, const std::string& text, int depth,
              std::vector<std::string>* skipped);

// Reads the element `item` of `text` (and its children) into a new device
// under `parent` at `position` (-1 appends), `depth` levels below the top.
// Null for elements the tree does not take or makes no device for. Throws
// DeviceTextError when the device's own text (its element without its
// children) is damaged or cannot be read, or the devices nest kMaxDepth
// deep; the device made for it is removed again before the error goes on.
// A child that cannot be read is left out (its name goes to `skipped` and
// the log); the device and its other children stay.
template <class Node>
Node* ReadNode(DeviceTree<Node>& tree, const StorageItem& item, std::type_identity_t<Node>* parent,
               const std::string& text, int position, int depth, std::vector<std::string>* skipped = nullptr) {
  if (!tree.TakesElement(item.name)) return nullptr;
  if (depth >= kMaxDepth) throw DeviceTextError("devices nested too deeply");
  if (!detail::OwnTextIsWhole(item, text)) throw DeviceTextError(std::string(item.BareName()) + " is damaged");
  Node* node = tree.AddNode(item.BareName(), parent, position);
  if (node == nullptr) return nullptr;
  try {
    if (!node->StringToBaseState(&item, text)) throw DeviceTextError(std::string(item.BareName()) + " cannot be read");
    tree.NodeRead(*node);
  } catch (...) {
    tree.RemoveNode(*node);
    throw;
  }
  for (const auto& children : item.children)
    if (children && children->name == "<Children>") ReadNodes(tree, children->children, node, text, depth + 1, skipped);
  return node;
}

// Reads each element of `items` as ReadNode does under `parent`; one that
// cannot be read is left out and named in `skipped` and the log. Returns how
// many were read.
template <class Node>
int ReadNodes(DeviceTree<Node>& tree, const std::vector<std::shared_ptr<StorageItem>>& items,
              std::type_identity_t<Node>* parent, const std::string& text, int depth,
              std::vector<std::string>* skipped) {
  int read = 0;
  for (const auto& element : items) {
    if (!element) continue;
    try {
      if (ReadNode(tree, *element, parent, text, -1, depth, skipped) != nullptr) ++read;
    } catch (const std::exception& e) {
      detail::NoteSkipped(*element, e.what(), skipped);
    }
  }
  return read;
}

}  // namespace DeviceTreeText

}  // namespace VELMOR
