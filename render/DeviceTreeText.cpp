// The device tree's text: what its readers and writers share for every
// node class (the templates are in the header).
// Thread: ui (as the tree).
#include "render/DeviceTreeText.h"

#include <algorithm>

#include "foundation/Logger.h"
#include "foundation/ReadReport.h"
#include "foundation/StringUtils.h"
#include "render/DeviceTextNumbers.h"

namespace VELMOR::DeviceTreeText {

namespace detail {

void LogWrite(const DeviceTreeNode& node) {
  Logger::LogWith([&node] { return "[Thumpkin:DeviceManager]DeviceToString():" + node.Name(); });
}

// Whole when every tag in the element without its "Children" element is
// closed in order.
bool OwnTextIsWhole(const StorageItem& item, std::string_view text) {
  const std::string_view span = ElementSpan(item, text);
  for (const auto& children : item.children) {
    if (!children || children->name != "<Children>") continue;
    const std::string_view inner = ElementSpan(*children, text);
    const size_t at = static_cast<size_t>(inner.data() - span.data());
    if (at > span.size()) break;
    return IsWholeTagText({span.substr(0, at), span.substr(std::min(span.size(), at + inner.size()))});
  }
  return IsWholeTagText(span);
}

void NoteSkipped(const StorageItem& item, const std::string& reason, std::vector<std::string>* skipped) {
  const std::string name(item.BareName());
  ReadReport::Note("[Thumpkin:DeviceManager] device " + name + " left out: " + reason);
  if (skipped != nullptr) skipped->push_back(name);
}

}  // namespace detail

std::string_view ElementSpan(const StorageItem& item, std::string_view text) {
  if (item.start < 0) return text;
  const size_t from = std::min<size_t>(static_cast<size_t>(item.start), text.size());
  const size_t to = std::min<size_t>(static_cast<size_t>(item.end) + 1, text.size());
  return text.substr(from, to > from ? to - from : 0);
}

bool IsWholeElement(const StorageItem& item, std::string_view text) { return IsWholeTagText(ElementSpan(item, text)); }

}  // namespace VELMOR::DeviceTreeText
