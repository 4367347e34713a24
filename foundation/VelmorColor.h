// VELMOR::VelmorColor: a named colour or gradient of the skin that may stand for another one
// through a link; reads and writes through the link go to the end of the chain.
// Thread: ui. Owns only its name; the link target is not owned and must outlive the link.
#pragma once

#include "foundation/IColor.h"
#include "foundation/IPattern.h"

#include <string>
#include <utility>

namespace VELMOR {

class VelmorColor
{
public:
  ikit::igfx::IPattern Pattern;
  VelmorColor* Link = nullptr;
  std::string Name;
  int ToolkitInt = 0;       // carried by every copy; no operation reads it
  float ToolkitFloat = 1.f; // carried by every copy; no operation reads it
  float Angle = 45.f;       // gradient angle in degrees

  // Opaque black.
  VelmorColor() = default;
  VelmorColor(const ikit::igfx::IPattern& pattern) : Pattern(pattern) {}
  VelmorColor(const ikit::igfx::IColor& color) : Pattern(color) {}
  VelmorColor(std::string name, const ikit::igfx::IPattern& pattern, int toolkitInt, float toolkitFloat, float angle)
    : Pattern(pattern), Name(std::move(name)), ToolkitInt(toolkitInt), ToolkitFloat(toolkitFloat), Angle(angle) {}

  // Member-wise: a copy keeps the same link target (it is not re-pointed).
  VelmorColor(const VelmorColor&) = default;
  VelmorColor& operator=(const VelmorColor&) = default;
  VelmorColor(VelmorColor&&) = default;
  VelmorColor& operator=(VelmorColor&&) = default;

  // No check for cycles or lifetime; resolution is bounded instead.
  void SetLink(VelmorColor* target) { Link = target; }

  // Follows the chain to its end (at most 101 steps, so cycles terminate) and re-points this
  // colour's own link at the end reached. Resolving an unlinked colour links it to itself:
  // copies taken afterwards then follow it.
  VelmorColor* Resolve()
  {
    VelmorColor* end = this;
    if (Link) {
      int steps = 0;
      do {
        end = end->Link;
        ++steps;
      } while (end->Link != nullptr && steps <= 100);
    }
    if (Link != end) Link = end;
    return end;
  }

  void SetPattern(const ikit::igfx::IPattern& pattern) { Resolve()->Pattern = pattern; }
  ikit::igfx::IPattern GetPattern() { return Resolve()->Pattern; }
  ikit::igfx::IColor GetColor() { return Resolve()->Pattern.mStops[0].mColor; }
};

} // namespace VELMOR
