// VELMOR::VelmorColor: a named colour or gradient of the skin that may stand
// for another one through a link; reads and writes through the link go to the
// end of the chain (at most 101 steps, so cycles end) and re-point the
// starting colour at that end, an unlinked colour at itself. A chain that
// ends in a colour without stops reads as the starting colour's own (see
// Drawn).
// Copies carry the link over, with one exception that keeps links from
// outliving their target: a copy of a colour that links to itself (an
// unlinked colour read at least once) follows its source only when the
// source is a registry or theme colour (Registered), which the colour manager
// keeps for the plug-in's whole life; otherwise the copy is independent.
// Thread: ui. Owns only its name; a link target set with SetLink is not owned
// and must outlive the link.
#pragma once

#include "foundation/IColor.h"
#include "foundation/IPattern.h"

#include <string>
#include <utility>

namespace VELMOR {

class VelmorColor {
 public:
  ikit::igfx::IPattern Pattern;
  VelmorColor* Link = nullptr;
  std::string Name;          // the skin key this colour represents; empty for widget colours
  int ToolkitInt = 0;        // carried by every copy; no operation reads it
  float ToolkitFloat = 1.f;  // carried by every copy; no operation reads it
  float Angle = 45.f;        // gradient angle in degrees
  // Set by the colour manager on the colours it keeps for the plug-in's life
  // (registered skin colours, theme colours). Never copied: a copy is not a
  // registry colour, and an assigned-to colour keeps its own flag.
  bool Registered = false;

  // Opaque black.
  VelmorColor() = default;
  VelmorColor(const ikit::igfx::IPattern& pattern) : Pattern(pattern) {}
  VelmorColor(const ikit::igfx::IColor& color) : Pattern(color) {}
  VelmorColor(std::string name, const ikit::igfx::IPattern& pattern, int toolkitInt, float toolkitFloat, float angle)
      : Pattern(pattern), Name(std::move(name)), ToolkitInt(toolkitInt), ToolkitFloat(toolkitFloat), Angle(angle) {}

  // Member-wise, with the link rule above.
  VelmorColor(const VelmorColor& other)
      : Pattern(other.Pattern), Link(LinkForCopyOf(other)), Name(other.Name), ToolkitInt(other.ToolkitInt),
        ToolkitFloat(other.ToolkitFloat), Angle(other.Angle) {}
  VelmorColor(VelmorColor&& other) noexcept
      : Pattern(other.Pattern), Link(LinkForCopyOf(other)), Name(std::move(other.Name)),
        ToolkitInt(other.ToolkitInt), ToolkitFloat(other.ToolkitFloat), Angle(other.Angle) {}
  VelmorColor& operator=(const VelmorColor& other) {
    if (this != &other) {
      Pattern = other.Pattern;
      Link = LinkForCopyOf(other);
      Name = other.Name;
      CopyFields(other);
    }
    return *this;
  }
  VelmorColor& operator=(VelmorColor&& other) noexcept {
    if (this != &other) {
      Pattern = other.Pattern;
      Link = LinkForCopyOf(other);
      Name = std::move(other.Name);
      CopyFields(other);
    }
    return *this;
  }

  // No check for cycles or lifetime; resolution is bounded instead.
  void SetLink(VelmorColor* target) { Link = target; }

  // Follows the chain to its end and re-points this colour's own link there;
  // an unlinked colour becomes linked to itself.
  VelmorColor* Resolve() {
    VelmorColor* end = this;
    if (Link != nullptr) {
      int steps = 0;
      do {
        end = end->Link;
        ++steps;
      } while (end->Link != nullptr && steps <= 100);
    }
    if (Link != end) Link = end;
    return end;
  }

  // The colour to draw with: the end of the chain, except that an end
  // without stops (which draws nothing) gives way to this colour's own
  // pattern when that has stops, so a linked widget colour keeps its own
  // look rather than vanish.
  VelmorColor* Drawn() {
    VelmorColor* end = Resolve();
    return end->Pattern.NStops() == 0 && Pattern.NStops() > 0 ? this : end;
  }

  void SetPattern(const ikit::igfx::IPattern& pattern) { Resolve()->Pattern = pattern; }
  ikit::igfx::IPattern GetPattern() { return Drawn()->Pattern; }
  ikit::igfx::IColor GetColor() { return Drawn()->Pattern.mStops[0].mColor; }

 private:
  static VelmorColor* LinkForCopyOf(const VelmorColor& source) {
    if (source.Link != &source) return source.Link;
    return source.Registered ? const_cast<VelmorColor*>(&source) : nullptr;
  }
  void CopyFields(const VelmorColor& other) {
    ToolkitInt = other.ToolkitInt;
    ToolkitFloat = other.ToolkitFloat;
    Angle = other.Angle;
  }
};

}  // namespace VELMOR
