// The built-in tree of the designer chain for a distortion that designs a
// wave: a wave designer (selected), an EQ and a wave selector at the top
// level, written through the device text writers from their listed
// settings.
// Thread: any (pure). Owns nothing.
#pragma once

#include <string>

namespace VELMOR {

// The "TH-Devices" element of that tree.
std::string DistortionDesignerTreeText();

}  // namespace VELMOR
