// The host state text's elements, from a whole or a damaged text.
// Thread: ui.
#include "core/HostTextParts.h"

#include <string>

#include "foundation/ReadReport.h"
#include "foundation/TagRepair.h"

namespace VELMOR {
namespace {

// Finds six named elements in a host state text and keeps a view of each one's content. The
// constructor chooses between two scans: one follows tag depth and relies on each tag being
// paired, the other looks only for the exact spelling of the six tags and can go on after damage.
// Both fill mParts in the order of kKeys, which Find and HoldsAny then read.
int KeyIndex(std::string_view name) {
  for (size_t i = 0; i < HostTextParts::kKeys.size(); ++i)
    if (HostTextParts::kKeys[i] == name) return static_cast<int>(i);
  return -1;
}

}  // namespace

HostTextParts::HostTextParts(std::string_view text, bool note) {
  // ReadWhole must be given only a paired text. For a '<' without its '>', close would be npos,
  // close + 1 would wrap to 0 and the scan would start over without end.
  if (IsWholeTagText(text)) {
    ReadWhole(text);
  } else {
    ReadDamaged(text, note);
  }
}

const HostTextParts::Part* HostTextParts::Find(std::string_view key) const {
  const int i = KeyIndex(key);
  return i >= 0 && mParts[static_cast<size_t>(i)].present ? &mParts[static_cast<size_t>(i)] : nullptr;
}

bool HostTextParts::HoldsAny() const {
  for (const Part& part : mParts)
    if (part.present) return true;
  return false;
}

void HostTextParts::ReadWhole(std::string_view text) {
  // Every tag pairs: a depth count finds the top-level elements.
  std::array<bool, 6> seen{};
  size_t depth = 0;
  int open = -1;
  size_t contentStart = 0;
  size_t pos = 0;
  while ((pos = text.find('<', pos)) != std::string_view::npos) {
    const size_t close = text.find('>', pos + 1);
    const std::string_view tag = text.substr(pos + 1, close - pos - 1);
    if (!tag.empty() && tag.front() == '/') {
      // The closing name is not compared; depth alone decides. In "<StateA><x>1</x></StateA>" it
      // goes 1, 2, 1, 0, and the content is "<x>1</x>".
      if (--depth == 0 && open >= 0) {
        Part& part = mParts[static_cast<size_t>(open)];
        part.content = text.substr(contentStart, pos - contentStart);
        part.present = !part.content.empty();
        open = -1;
      }
    } else if (tag.empty() || tag.back() != '/') {  // "<name/>" holds nothing and closes nothing
      if (depth++ == 0) {
        const int key = KeyIndex(tag);
        // The first element of a name decides, empty or not.
        if (key >= 0 && !seen[static_cast<size_t>(key)]) {
          seen[static_cast<size_t>(key)] = true;
          open = key;
          contentStart = close + 1;
        }
      }
    }
    pos = close + 1;
  }
}

void HostTextParts::ReadDamaged(std::string_view text, bool note) {
  const auto say = [note](const std::string& line) {
    if (note) ReadReport::Note("[Thumpkin] host state: " + line);
  };
  std::array<bool, 6> seen{};
  int open = -1;           // the element open now
  bool recording = false;  // it is the first of its name
  size_t contentStart = 0;
  // A repeated element is closed here without touching the part its first occurrence filled.
  const auto end = [&](size_t at, bool cut) {
    if (open >= 0 && recording) {
      Part& part = mParts[static_cast<size_t>(open)];
      part.content = text.substr(contentStart, at - contentStart);
      part.present = !part.content.empty();
      part.cut = cut;
    }
    open = -1;
  };
  size_t pos = 0;
  while ((pos = text.find('<', pos)) != std::string_view::npos) {
    const bool closing = pos + 1 < text.size() && text[pos + 1] == '/';
    const size_t nameAt = pos + (closing ? 2 : 1);
    int key = -1;
    for (size_t i = 0; i < kKeys.size() && key < 0; ++i) {
      const std::string_view k = kKeys[i];
      // The order of the two tests matters: substr throws when it starts past the end, and the
      // second start is known to lie within the text only once the name has matched.
      if (text.substr(nameAt, k.size()) == k && text.substr(nameAt + k.size(), 1) == ">") key = static_cast<int>(i);
    }
    if (key < 0) {
      ++pos;
      continue;
    }
    const std::string name(kKeys[static_cast<size_t>(key)]);
    if (closing) {
      if (key == open) {
        end(pos, false);
      } else {
        say("</" + name + "> closes nothing; dropped");
      }
    } else {
      // "<StateA>x<StateB>y" gives StateA "x", not marked cut, and then StateB "y", cut at the end
      // of the text.
      if (open >= 0) {
        say("<" + std::string(kKeys[static_cast<size_t>(open)]) + "> lost its closing tag; ended at <" + name + ">");
        end(pos, false);
      }
      open = key;
      recording = !seen[static_cast<size_t>(key)];
      seen[static_cast<size_t>(key)] = true;
      contentStart = nameAt + name.size() + 1;
    }
    pos = nameAt + name.size() + 1;
  }
  if (open >= 0) {
    say("the text ends inside <" + std::string(kKeys[static_cast<size_t>(open)]) + ">; it was cut short");
    end(text.size(), true);
  }
}

}  // namespace VELMOR
