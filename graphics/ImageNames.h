// Names of an image per screen scale: the order in which scales are tried
// and the "@2x" style name of each scale.
// Thread: any (pure functions).
#pragma once

#include <string>
#include <vector>

namespace ikit::igfx {

// The scale tried after `scale` when looking for `target`: 3 right after the
// target (unless the target is 3), the target - 1 after target + 1, else one
// less. 0 ends the search.
int NextImageScale(int target, int scale);
// Every scale tried for `target`, in order: 1 gives 1, 3, 2; 2 gives 2, 3, 1;
// 4 gives 4, 3, 2, 1.
std::vector<int> ImageScaleOrder(int target);
// `name` for scale 1, else base@<scale>x<extension> ("knob.png" at 2 gives
// "knob@2x.png"). The extension starts at the last '.' unless a '/' or '\'
// follows it.
std::string ImageNameForScale(const char* name, int scale);
// The text after the last '.' of the name ("" without one).
std::string TextAfterLastDot(const char* name);

}  // namespace ikit::igfx
