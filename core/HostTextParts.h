// The six elements of a host state text ("CompareSlot", "SampleLibrary",
// "StateA", "StateB", "StateC", "PlugInterface") found in it, each as the
// span of its content in the text. A whole text is read as the tag reader
// reads it (the first top-level element of a name decides; an empty one
// counts as missing); a damaged one element by element, so that one slot's
// damage costs neither the others nor the slot itself: an element ends at
// its own closing tag, at the next of the six (its closing tag lost) or at
// the end of the text (it was cut there). What was found damaged is noted
// (ReadReport) when asked. The slot texts keep their bytes as received.
// Thread: ui (any, pure). Owns nothing: the spans point into the text.
#pragma once

#include <array>
#include <string_view>

namespace VELMOR {

class HostTextParts {
 public:
  static constexpr std::array<std::string_view, 6> kKeys = {"CompareSlot", "StateA",        "StateB",
                                                            "StateC",      "SampleLibrary", "PlugInterface"};

  struct Part {
    std::string_view content;
    bool present = false;  // found with content
    bool cut = false;      // the text ended inside it
  };

  // With `note`, what was found damaged is noted.
  HostTextParts(std::string_view text, bool note);

  // The element of that name with content; null when it is missing or empty.
  const Part* Find(std::string_view key) const;
  // Whether any of the six is there.
  bool HoldsAny() const;

 private:
  void ReadWhole(std::string_view text);
  void ReadDamaged(std::string_view text, bool note);
  std::array<Part, 6> mParts;
};

}  // namespace VELMOR
