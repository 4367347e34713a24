// Writing 32-bit float stereo WAV files for thumpkin-host.
// Thread: any. Owns nothing.
#pragma once

#include <string>
#include <vector>

namespace thumpkinhost {

// Interleaves the channels and writes an IEEE-float WAV; false (with a reason)
// when the file cannot be written.
bool WriteFloatWav(const std::string& path, const std::vector<std::vector<float>>& channels, int sampleRate,
                   std::string* error);

}  // namespace thumpkinhost
