// Mending a damaged tag text: one scan with a stack of open elements.
// Thread: any.
#include "foundation/TagRepair.h"

#include <algorithm>
#include <unordered_map>

namespace VELMOR {
namespace {

constexpr size_t kMaxNotes = 200;  // further mends are counted

// "<name/>": no writer of ours makes one and no closing tag belongs to it
// (the tag reader lets it vanish); it is passed on as it is.
bool SelfContained(std::string_view tag) { return tag.size() > 1 && tag.back() == '/'; }

bool Among(std::string_view name, const std::vector<std::string>& names) {
  for (const std::string& n : names)
    if (n == name) return true;
  return false;
}

class Mender {
 public:
  Mender(std::string_view text, const TagRepairRules& rules) : mText(text), mRules(rules) {
    mOut.reserve(text.size() + 64);
    mStack.push_back({});  // the text's top level
  }

  TagRepairResult Run(bool cut) {
    size_t pos = 0;
    while (pos < mText.size()) {
      const size_t t = mText.find('<', pos);
      if (t == std::string_view::npos) {
        CopyText(pos, mText.size());
        break;
      }
      CopyText(pos, t);
      const size_t e = mText.find('>', t + 1);
      if (e == std::string_view::npos) {
        // No tag follows: the rest is text, or the remains of a cut tag.
        if (!cut) CopyText(t + 1, mText.size());
        Mend("a \"<\" without a \">\" dropped");
        break;
      }
      const size_t other = mText.find('<', t + 1);
      if (other < e) {
        Mend("a \"<\" that starts no tag dropped");
        CopyText(t + 1, other);
        pos = other;
        continue;
      }
      const std::string_view tag = mText.substr(t + 1, e - t - 1);
      pos = e + 1;
      if (tag.empty() || tag == "/") {
        Mend("an empty tag dropped");
        continue;
      }
      if (tag.front() == '/') {
        Closing(tag.substr(1));
      } else {
        Opening(tag);
      }
    }
    if (cut) {
      EndCut();
    } else {
      while (mStack.size() > 1) Close(false, "the end of the text");
    }
    if (mDroppedNotes > 0) mResult.notes.push_back("[Thumpkin] " + std::to_string(mDroppedNotes) + " further mends");
    mResult.changed = mResult.changed || mOut != mText;
    mResult.text = std::move(mOut);
    return std::move(mResult);
  }

 private:
  struct Open {
    std::string_view name;
    size_t outStart = 0;  // where its opening tag begins in mOut
    bool hasChildren = false;
    bool holdsNeeded = false;  // a direct child named memberNeeds
    bool member = false;
    bool container = false;
    size_t container_ = 0;  // index of the innermost container at or below it (0: the top level)
  };

  void Mend(std::string line) {
    mResult.changed = true;
    if (mResult.notes.size() < kMaxNotes) {
      mResult.notes.push_back("[Thumpkin] state text mended: " + std::move(line));
    } else {
      ++mDroppedNotes;
    }
  }

  void CopyText(size_t from, size_t to) {
    if (from < to) mOut.append(mText.substr(from, to - from));
  }

  void Opening(std::string_view name) {
    if (SelfContained(name)) {
      mStack.back().hasChildren = true;
      mOut.append("<").append(name).append(">");
      return;
    }
    const bool member = Among(name, mRules.members);
    if (member) {
      // A device sits directly in a list (or at the top level): whatever
      // is open above the innermost list lost its closing tag and ends
      // here (a device among them ends at the next device).
      const size_t keep = mStack.back().container_;
      while (mStack.size() - 1 > keep) Close(false, "the next device");
    }
    for (bool ended = true; ended && mStack.size() > 1;) {
      ended = false;
      for (const auto& [element, before] : mRules.endsBefore) {
        if (mStack.back().name == element && Among(name, before)) {
          Close(false, "<" + std::string(name) + ">");
          ended = true;
          break;
        }
      }
    }
    Open& parent = mStack.back();
    parent.hasChildren = true;
    if (!mRules.memberNeeds.empty() && parent.member && name == mRules.memberNeeds) parent.holdsNeeded = true;
    Open open;
    open.name = name;
    open.outStart = mOut.size();
    open.member = member;
    open.container = Among(name, mRules.containers);
    const size_t index = mStack.size();
    open.container_ = open.container ? index : parent.container_;
    mStack.push_back(open);
    ++mOpenCount[name];
    mOut.append("<").append(name).append(">");
  }

  void Closing(std::string_view name) {
    const auto found = mOpenCount.find(name);
    if (found == mOpenCount.end() || found->second == 0) {
      Open& top = mStack.back();
      if (mStack.size() > 1 && !top.hasChildren) {
        Mend("</" + std::string(name) + "> read as the end of <" + std::string(top.name) + ">");
        Close(true, {});
      } else {
        Mend("</" + std::string(name) + "> closes nothing; dropped");
      }
      return;
    }
    while (mStack.back().name != name) Close(false, "</" + std::string(name) + ">");
    Close(true, {});
  }

  // Closes the innermost open element: by its own closing tag, or (lost)
  // at `where`.
  void Close(bool own, const std::string& where) {
    const Open open = mStack.back();
    mStack.pop_back();
    --mOpenCount[open.name];
    const std::string name(open.name);
    if (!own) {
      if (open.member && !mRules.memberNeeds.empty() && !open.holdsNeeded) {
        mOut.resize(open.outStart);
        Mend("<" + name + "> lost its closing tag and holds no " + mRules.memberNeeds + "; left out");
        return;
      }
      Mend("<" + name + "> lost its closing tag; ended at " + where);
    }
    mOut.append("</").append(name).append(">");
  }

  // The text ends at a cut: the outermost open element that is not kept
  // goes with everything in it; the kept ones around it close here.
  void EndCut() {
    size_t first = 1;
    while (first < mStack.size() && Among(mStack[first].name, mRules.keptWhenCut)) ++first;
    if (first < mStack.size()) {
      mOut.resize(mStack[first].outStart);
      Mend("the text was cut inside <" + std::string(mStack[first].name) + ">; it is left out");
      for (size_t i = first; i < mStack.size(); ++i) --mOpenCount[mStack[i].name];
      mStack.resize(first);
    }
    while (mStack.size() > 1) {
      Mend("the text was cut inside <" + std::string(mStack.back().name) + ">; what it holds is kept");
      const std::string name(mStack.back().name);
      mStack.pop_back();
      mOut.append("</").append(name).append(">");
    }
  }

  std::string_view mText;
  const TagRepairRules& mRules;
  std::string mOut;
  std::vector<Open> mStack;
  std::unordered_map<std::string_view, int> mOpenCount;
  TagRepairResult mResult;
  size_t mDroppedNotes = 0;
};

}  // namespace

bool IsWholeTagText(std::initializer_list<std::string_view> pieces) {
  std::vector<std::string_view> open;
  for (const std::string_view text : pieces) {
    size_t pos = 0;
    while ((pos = text.find('<', pos)) != std::string_view::npos) {
      const size_t close = text.find('>', pos + 1);
      if (close == std::string_view::npos) return false;
      const size_t other = text.find('<', pos + 1);
      if (other < close) return false;
      const std::string_view tag = text.substr(pos + 1, close - pos - 1);
      if (!tag.empty() && tag.front() == '/') {
        if (open.empty() || open.back() != tag.substr(1)) return false;
        open.pop_back();
      } else if (!SelfContained(tag)) {
        open.push_back(tag);
      }
      pos = close + 1;
    }
  }
  return open.empty();
}

bool IsWholeTagText(std::string_view text) { return IsWholeTagText({text}); }

TagTextShape MeasureTagText(std::string_view text, size_t maxElements, size_t maxDepth) {
  TagTextShape shape;
  std::vector<std::string_view> open;
  std::unordered_map<std::string_view, size_t> openCount;
  size_t pos = 0;
  while ((pos = text.find('<', pos)) != std::string_view::npos) {
    const size_t close = text.find('>', pos + 1);
    if (close == std::string_view::npos) break;
    const size_t other = text.find('<', pos + 1);
    if (other < close) {
      pos = other;
      continue;
    }
    const std::string_view tag = text.substr(pos + 1, close - pos - 1);
    pos = close + 1;
    if (tag.empty() || tag == "/") continue;
    if (tag.front() == '/') {
      const auto found = openCount.find(tag.substr(1));
      if (found == openCount.end() || found->second == 0) continue;
      while (!open.empty()) {
        const std::string_view name = open.back();
        open.pop_back();
        --openCount[name];
        if (name == tag.substr(1)) break;
      }
      continue;
    }
    ++shape.elements;
    if (!SelfContained(tag)) {
      open.push_back(tag);
      ++openCount[tag];
      shape.depth = std::max(shape.depth, open.size());
    }
    if (shape.elements > maxElements || shape.depth > maxDepth) {
      shape.withinLimits = false;
      break;
    }
  }
  return shape;
}

TagRepairResult RepairTagText(std::string_view text, const TagRepairRules& rules, bool cut) {
  return Mender(text, rules).Run(cut);
}

}  // namespace VELMOR
