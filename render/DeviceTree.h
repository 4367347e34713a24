// The tree of devices as its text sees it, without anything on screen: a
// device is a node with a tag, a name and its own state text; the tree
// gives a node's children in order and makes, keeps or removes the nodes
// its reader asks for. A tree is typed by its node class, so that it gets
// back the nodes it made without a cast. The chain model (ChainModel, a tree
// of ThumpkinDevices) is one such tree; a plain tree of nodes is another.
// Thread: ui (as the tree that implements it). Owns nothing.
#pragma once

#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "foundation/Storage.h"

namespace VELMOR {

class DeviceTreeNode {
 public:
  virtual ~DeviceTreeNode() = default;
  // The element name of the device's type; empty: it has no text.
  virtual std::string TypeToTag() const = 0;
  virtual const std::string& Name() const = 0;
  // The device's own state text (everything but its children), and reading
  // it back from the device's element `item` of `text`; false when it could
  // not be read.
  virtual std::string BaseStateToString() = 0;
  virtual bool StringToBaseState(const StorageItem* item, const std::string& text) = 0;
};

// A tree of nodes of one class (Node, a DeviceTreeNode): its text hands
// back the nodes it was given and made, under their own class.
template <class Node = DeviceTreeNode>
class DeviceTree {
  static_assert(std::is_base_of_v<DeviceTreeNode, Node>, "a tree's nodes are DeviceTreeNodes");

 public:
  using NodeType = Node;

  // The top-level devices in order, and a device's children in order.
  virtual std::vector<Node*> TopLevelNodes() const = 0;
  virtual std::vector<Node*> ChildNodes(const Node& node) const = 0;
  // Whether an element of that name (with its angle brackets, as the tag
  // reader gives it) is read as a device; false skips it.
  virtual bool TakesElement(const std::string& name) = 0;
  // A new device of the tag's type under `parent` (the top level for null)
  // at `position` (-1 appends); null skips the element.
  virtual Node* AddNode(std::string_view tag, Node* parent, int position) = 0;
  // The device's own state was read (its children are not read yet).
  virtual void NodeRead(Node& node) {}
  // Takes out a device made by AddNode, with everything below it.
  virtual void RemoveNode(Node& node) = 0;

 protected:
  ~DeviceTree() = default;
};

}  // namespace VELMOR
