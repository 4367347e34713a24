// Mending a damaged tag text before it is read: the tag reader drops an
// element that lost its closing tag (and a mistyped tag takes the element it
// is in along), so a reader of a damaged state would lose whole devices for
// one bad byte. RepairTagText pairs the tags as a writer would have: every
// element ends at its own closing tag, or, when that is lost, at the
// closing tag of an element around it, at the boundary the rules give, or
// at the end of the text; a closing tag that closes nothing is dropped
// (directly behind an element's text it is taken as that element's own,
// mistyped); a "<" that starts no tag is dropped. The result is whole (every
// tag closed in order), equal to the input when that was whole, and each
// mend is named in a note.
// Thread: any (pure). Owns nothing.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace VELMOR {

// What the reader of a text knows about its elements (bare names).
struct TagRepairRules {
  // Members (devices) sit directly in containers (device lists) or at the
  // top level: a member's opening tag closes every element above the
  // innermost open container, so a member that lost its closing tag (or an
  // unknown element it was read into) ends at the next member.
  std::vector<std::string> containers;
  std::vector<std::string> members;
  // A member that lost its closing tag is kept only when it holds a direct
  // child of this name (its own state); otherwise it is dropped whole.
  std::string memberNeeds;
  // An element of the first name ends where an element of one of the other
  // names opens directly inside it: those never sit there.
  std::vector<std::pair<std::string, std::vector<std::string>>> endsBefore;
  // With a cut text: the elements kept (closed at the cut) when the cut
  // falls inside them. Any other element the cut falls into is incomplete
  // and dropped from its opening tag on.
  std::vector<std::string> keptWhenCut;
};

struct TagRepairResult {
  std::string text;                // whole tag text
  std::vector<std::string> notes;  // one line per mend, in text order
  bool changed = false;            // text differs from the input
};

// Whether every opening tag of the text is closed by its own closing tag in
// the right nesting, no closing tag is left over and no "<" is left open.
// Text between elements is allowed. The tag reader reads damaged texts
// without complaint (unclosed elements vanish), so a device text that was
// cut short would otherwise load in part.
bool IsWholeTagText(std::string_view text);
// The same for the pieces read one after the other as one text (no tag may
// run across two pieces): a text with a span cut out, without a copy.
bool IsWholeTagText(std::initializer_list<std::string_view> pieces);

// How many elements a tag text holds and how deep they nest, counted as the
// tags pair (a closing tag closes the latest open element of its name and
// those inside it; one that closes nothing is not counted). The scan stops
// as soon as a count passes its limit (`withinLimits` false).
struct TagTextShape {
  size_t elements = 0;
  size_t depth = 0;  // the deepest nesting met
  bool withinLimits = true;
};
TagTextShape MeasureTagText(std::string_view text, size_t maxElements, size_t maxDepth);

// `cut`: the text was cut short, so that the elements open at its end are
// incomplete (kept or dropped by keptWhenCut). Otherwise they lost their
// closing tags and end at the end of the text.
TagRepairResult RepairTagText(std::string_view text, const TagRepairRules& rules, bool cut);

}  // namespace VELMOR
