// Fuzz target: the tag-text reader over any bytes, with and without a stop
// name. The tree's positions, every lookup and every content stay inside the
// text; numbers read from contents are finite or the fallback.
// Thread: any (the fuzzer's one thread).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/Storage.h"

namespace {

using VELMOR::StorageItem;
using VELMOR::StorageProcessor;

void Require(bool condition) {
  if (!condition) __builtin_trap();
}

void Walk(const StorageItem& root, std::string_view text) {
  std::vector<const StorageItem*> stack{&root};
  while (!stack.empty()) {
    const StorageItem* node = stack.back();
    stack.pop_back();
    if (node->start >= 0) {
      Require(node->start <= node->end);
      Require(static_cast<size_t>(node->end) < text.size());
    }
    Require(node->GetContent(text, true).size() <= text.size());
    Require(node->GetContent(text, false).size() <= text.size());
    Require(std::isfinite(node->GetFiniteDouble(text, 0.0)));
    try {
      (void)node->GetDouble(text);
    } catch (const std::invalid_argument&) {
    } catch (const std::out_of_range&) {
    }
    const std::string_view name = node->BareName();
    if (!name.empty()) {
      (void)node->GetChildContent(text, name);
      (void)root.Find(name, true);
      for (const StorageItem* found : root.FindAll(name)) Require(found != nullptr);
    }
    (void)node->GetContentWithout(text, "<Wave>");
    (void)node->ContainsAny({"StateA", "Wave"}, true);
    for (const auto& child : node->children) stack.push_back(child.get());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  Walk(StorageProcessor::Process(text), text);
  Walk(StorageProcessor::Process(text, "StateA"), text);
  return 0;
}
