// The tag-text reader: one scan of a text builds a tree of StorageItem nodes
// that hold only positions into that text; lookups take the same text again.
// Malformed text never raises an error and never reads outside the text:
// unclosed tags vanish (after stretching an element of their name), stray
// closing tags close nothing, a "<" without a later ">" ends the scan.
// Thread: any (no shared state); a tree is used by one thread at a time.
// Owns: a node owns (shares) its children; the text belongs to the caller and
// must outlive every lookup unchanged.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/StringUtils.h"

namespace VELMOR {

class StorageProcessor {
 public:
  // One opening tag found by the scan.
  struct TagRecord {
    std::string_view tag;  // "<" to ">" inclusive, a view into the text
    int32_t start = 0;     // index of the "<"
    int32_t end = -1;      // index of the matching closing tag's ">"; -1 while open
  };

  class StorageItem {
   public:
    static constexpr int32_t RootEnd = 2147483647;
    // The longest text a number is written as (the largest double in fixed
    // notation with 16 decimals is 326 characters).
    static constexpr int32_t kLongestNumberText = 400;

    StorageItem() = default;
    StorageItem(std::string name, int32_t start, int32_t end) : name(std::move(name)), start(start), end(end) {}
    // Copies share the children; moves are cheap. Destroying a deep tree does
    // not recurse.
    StorageItem(const StorageItem&) = default;
    StorageItem& operator=(const StorageItem&) = default;
    StorageItem(StorageItem&&) noexcept = default;
    StorageItem& operator=(StorageItem&&) noexcept = default;
    ~StorageItem();

    std::string name;  // the opening tag with its brackets; "Root" for the root
    int32_t start = -1;
    int32_t end = RootEnd;
    std::vector<std::shared_ptr<StorageItem>> children;

    // The name without its angle brackets.
    std::string_view BareName() const;
    // Length of the element with its tags, or of the content alone.
    int32_t ContentLength(bool withTags) const;
    // The element's text, with its tags or only the content; empty when the
    // length is 0 or less. The root gives the whole text. Cut to the text.
    std::string GetContent(std::string_view text, bool withTags = false) const;
    // The content read by ToDouble: 0 when empty; content that does not begin
    // with a number throws std::invalid_argument (callers of outside input
    // catch it, or use GetFiniteDouble).
    double GetDouble(std::string_view text) const;
    // The content as a finite number, `fallback` when it is empty, not a
    // number, NaN or infinite, or longer than kLongestNumberText. Never
    // throws. For indexes, sizes and counts.
    double GetFiniteDouble(std::string_view text, double fallback) const noexcept;
    // This node when its bare name is `name`; else the first child named
    // `name` decides: it when its content is not empty, else none. With
    // `recursive`, children of other names are searched depth-first first.
    const StorageItem* Find(std::string_view name, bool recursive = false) const;
    // Content of Find(name, false), empty when none.
    std::string GetChildContent(std::string_view text, std::string_view name) const;
    // Every node of the subtree (this one first) named `name` with non-empty
    // content, depth-first in text order.
    std::vector<const StorageItem*> FindAll(std::string_view name) const;
    // Whether a child (recursive: any descendant) has one of the bare names.
    bool ContainsAny(const std::vector<std::string>& names, bool recursive = false) const;
    // The element's text with the span from its first to its last direct child
    // named `tagWithBrackets` (e.g. "<Wave>") cut out; the whole element when
    // there is no such child; empty for the root.
    std::string GetContentWithout(std::string_view text, std::string_view tagWithBrackets) const;
  };

  // ScanTags, then BuildTree. With a stop name the scan ends at the closing
  // tag of the first element of that name, closing every element still open.
  static StorageItem Process(std::string_view text, std::string_view stopName = {});
  static void ScanTags(std::string_view text, std::vector<TagRecord>& records, std::string_view stopName = {});
  // Null or empty records: the text is scanned first (without a stop name).
  static StorageItem BuildTree(std::string_view text, std::vector<TagRecord>* records = nullptr);
};

using StorageItem = StorageProcessor::StorageItem;

}  // namespace VELMOR
