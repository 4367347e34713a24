// The built-in initial sound ("clicky balanced"): a preset document in the
// older single-oscillator layout, which the state reader turns into an
// oscillator with an EQ and an envelope as children.
// Thread: any (pure). Owns nothing.
#pragma once

#include <string>

namespace VELMOR {

// The whole document, 3,821 characters.
const std::string& InitialPresetText();

}  // namespace VELMOR
