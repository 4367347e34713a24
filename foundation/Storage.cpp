// Tag-text scanner, tree builder and lookups. Thread: any.
#include "foundation/Storage.h"

#include <algorithm>
#include <climits>
#include <map>

namespace VELMOR {
namespace {

using Item = StorageProcessor::StorageItem;

// Positions are 32-bit: a longer text is read up to that size only.
size_t Scannable(std::string_view text) { return std::min<size_t>(text.size(), INT32_MAX - 1); }

std::string OpenTag(std::string_view bare) {
  std::string tag;
  tag.reserve(bare.size() + 2);
  tag.append("<").append(bare).append(">");
  return tag;
}

// The bytes [from, from + n) cut to the text.
std::string Slice(std::string_view text, int64_t from, int64_t n) {
  if (n <= 0) return {};
  const int64_t size = static_cast<int64_t>(text.size());
  int64_t to = from + n;
  from = std::clamp<int64_t>(from, 0, size);
  to = std::clamp<int64_t>(to, from, size);
  return std::string(text.substr(static_cast<size_t>(from), static_cast<size_t>(to - from)));
}

}  // namespace

Item::~StorageItem() {
  // Dismantle without recursion: a hostile text can nest a million levels.
  std::vector<std::shared_ptr<Item>> pending;
  pending.swap(children);
  while (!pending.empty()) {
    std::shared_ptr<Item> node = std::move(pending.back());
    pending.pop_back();
    if (node && node.use_count() == 1) {
      for (auto& child : node->children) pending.push_back(std::move(child));
      node->children.clear();
    }
  }
}

std::string_view Item::BareName() const {
  std::string_view n(name);
  if (n.size() >= 2 && n.front() == '<' && n.back() == '>') return n.substr(1, n.size() - 2);
  return n;
}

int32_t Item::ContentLength(bool withTags) const {
  const int64_t whole = static_cast<int64_t>(end) - start + 1;
  const int64_t length = withTags ? whole : whole - 1 - 2 * static_cast<int64_t>(BareName().size() + 2);
  return static_cast<int32_t>(std::clamp<int64_t>(length, INT32_MIN, INT32_MAX));
}

std::string Item::GetContent(std::string_view text, bool withTags) const {
  if (start < 0) return std::string(text);  // the root: the whole text
  const int32_t n = ContentLength(withTags);
  if (n <= 0) return {};
  const int64_t from = withTags ? start : static_cast<int64_t>(start) + BareName().size() + 2;
  return Slice(text, from, n);
}

double Item::GetDouble(std::string_view text) const {
  const std::string content = GetContent(text, false);
  if (content.empty()) return 0.0;
  return ToDouble(content);
}

double Item::GetFiniteDouble(std::string_view text, double fallback) const noexcept {
  try {
    // Longer than any number's text (a double in fixed notation with 16
    // decimals): no number, and not copied.
    if (ContentLength(false) > kLongestNumberText) return fallback;
    const std::string content = GetContent(text, false);
    if (content.empty()) return fallback;
    return ToFiniteDouble(content, fallback);
  } catch (...) {
    return fallback;
  }
}

const Item* Item::Find(std::string_view wanted, bool recursive) const {
  if (BareName() == wanted) return this;
  const std::string tag = OpenTag(wanted);
  struct Frame {
    const Item* node;
    size_t next;
  };
  std::vector<Frame> stack{{this, 0}};
  while (!stack.empty()) {
    Frame& f = stack.back();
    if (f.next >= f.node->children.size()) {
      stack.pop_back();
      continue;
    }
    const Item* child = f.node->children[f.next++].get();
    if (child == nullptr) continue;
    if (child->name == tag) {
      // The first child of that name decides for this level.
      if (child->ContentLength(false) > 0) return child;
      stack.pop_back();
      continue;
    }
    if (recursive) stack.push_back({child, 0});
  }
  return nullptr;
}

std::string Item::GetChildContent(std::string_view text, std::string_view wanted) const {
  const Item* found = Find(wanted, false);
  return found ? found->GetContent(text, false) : std::string();
}

std::vector<const Item*> Item::FindAll(std::string_view wanted) const {
  std::vector<const Item*> found;
  std::vector<const Item*> stack{this};
  while (!stack.empty()) {
    const Item* node = stack.back();
    stack.pop_back();
    if (node->BareName() == wanted && node->ContentLength(false) > 0) found.push_back(node);
    for (auto it = node->children.rbegin(); it != node->children.rend(); ++it)
      if (*it) stack.push_back(it->get());
  }
  return found;
}

bool Item::ContainsAny(const std::vector<std::string>& names, bool recursive) const {
  std::vector<const Item*> stack;
  for (auto it = children.rbegin(); it != children.rend(); ++it)
    if (*it) stack.push_back(it->get());
  while (!stack.empty()) {
    const Item* node = stack.back();
    stack.pop_back();
    const std::string_view bare = node->BareName();
    for (const auto& n : names)
      if (bare == n) return true;
    if (recursive)
      for (auto it = node->children.rbegin(); it != node->children.rend(); ++it)
        if (*it) stack.push_back(it->get());
  }
  return false;
}

std::string Item::GetContentWithout(std::string_view text, std::string_view tagWithBrackets) const {
  if (start == -1 || end == -1 || start < 0) return {};
  int64_t first = INT64_MAX, last = INT64_MIN;
  for (const auto& child : children) {
    if (!child || child->name != tagWithBrackets) continue;
    first = std::min<int64_t>(first, child->start);
    last = std::max<int64_t>(last, child->end);
  }
  if (first == INT64_MAX) return GetContent(text, true);
  if (start < first && last < end) return Slice(text, start, first - start) + Slice(text, last + 1, end - last);
  return Slice(text, start, static_cast<int64_t>(end) - start + 1);
}

void StorageProcessor::ScanTags(std::string_view text, std::vector<TagRecord>& records, std::string_view stopName) {
  const size_t n = Scannable(text);
  text = text.substr(0, n);
  const size_t first = records.size();
  // A guess of one tag in 40 bytes, but never more than a million records
  // ahead: a long text of few tags (a sample's data) need not pay for them.
  records.reserve(records.size() + std::min<size_t>(n / 40, size_t{1} << 20));
  std::map<std::string_view, std::vector<size_t>> openByName;  // bare name -> open records, oldest first
  size_t pos = 0;
  while (pos < n) {
    const size_t t = text.find('<', pos);
    if (t == std::string_view::npos) break;
    const size_t e = text.find('>', t + 1);
    if (e == std::string_view::npos) break;
    const size_t other = text.find('<', t + 1);
    if (other != std::string_view::npos && other < e) {
      pos = other;  // the text from t up to it is not a tag
      continue;
    }
    if (text[t + 1] == '/') {
      // The latest still-open record of that tag (kept per tag, so deep or
      // long texts are not searched backwards record by record).
      const std::string_view closing = text.substr(t + 2, e - t - 2);
      auto open = openByName.find(closing);
      if (open != openByName.end() && !open->second.empty()) {
        records[open->second.back()].end = static_cast<int32_t>(e);
        open->second.pop_back();
      }
      if (!stopName.empty() && stopName == closing) {
        for (size_t i = first; i < records.size(); ++i)
          if (records[i].end == -1) records[i].end = static_cast<int32_t>(e);
        break;
      }
    } else {
      const std::string_view tag = text.substr(t, e - t + 1);
      openByName[tag.substr(1, tag.size() - 2)].push_back(records.size());
      records.push_back({tag, static_cast<int32_t>(t), -1});
    }
    pos = e + 1;
  }

  // Unclosed opening tags stretch the first complete element of their name
  // that follows them, unless an element of that name lies in between; then
  // they vanish.
  std::map<std::string_view, std::vector<size_t>> closedByTag;
  for (size_t i = 0; i < records.size(); ++i)
    if (records[i].end != -1) closedByTag[records[i].tag].push_back(i);
  std::vector<int32_t> originalStart(records.size());
  for (size_t i = 0; i < records.size(); ++i) originalStart[i] = records[i].start;
  for (const auto& u : records) {
    if (u.end != -1) continue;
    auto it = closedByTag.find(u.tag);
    if (it == closedByTag.end()) continue;
    const std::vector<size_t>& closed = it->second;
    const auto next = std::upper_bound(closed.begin(), closed.end(), u.start,
                                       [&](int32_t s, size_t index) { return s < originalStart[index]; });
    if (next == closed.end()) continue;
    TagRecord& r = records[*next];
    if (!(u.start < r.start)) continue;
    if (next != closed.begin() && records[*(next - 1)].end >= u.start) continue;
    r.start = u.start;
  }
  records.erase(std::remove_if(records.begin(), records.end(), [](const TagRecord& r) { return r.end == -1; }),
                records.end());
}

namespace {

Item TreeOf(const std::vector<StorageProcessor::TagRecord>& records) {
  using TagRecord = StorageProcessor::TagRecord;
  std::vector<TagRecord> sorted(records);
  std::stable_sort(sorted.begin(), sorted.end(), [](const TagRecord& a, const TagRecord& b) { return a.start < b.start; });

  Item root("Root", -1, Item::RootEnd);
  std::vector<Item*> stack{&root};
  for (const TagRecord& r : sorted) {
    while (stack.size() > 1 && r.start > stack.back()->end) stack.pop_back();
    auto node = std::make_shared<Item>(std::string(r.tag), r.start, r.end);
    Item* raw = node.get();
    stack.back()->children.push_back(std::move(node));
    stack.push_back(raw);
  }
  return root;
}

}  // namespace

StorageProcessor::StorageItem StorageProcessor::BuildTree(std::string_view text, std::vector<TagRecord>* records) {
  if (records != nullptr && !records->empty()) return TreeOf(*records);
  std::vector<TagRecord> scanned;
  ScanTags(text, scanned);
  return TreeOf(scanned);
}

StorageProcessor::StorageItem StorageProcessor::Process(std::string_view text, std::string_view stopName) {
  // Builds from this scan's records even when there are none: scanning again
  // without the stop name would read past it.
  std::vector<TagRecord> records;
  ScanTags(text, records, stopName);
  return TreeOf(records);
}

}  // namespace VELMOR
