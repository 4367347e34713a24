// The kick as a WAV file: 32-bit float samples (format 3) with a fact chunk,
// one or two channels at the given rate, little-endian.
// Thread: any (pure). Owns nothing.
#pragma once

#include <string>
#include <vector>

namespace VELMOR {

// The file's bytes. With an empty `right` the file is mono; a right channel
// shorter than the left one is padded with silence. A rate below 1 is
// written as 48000.
std::string KickWavBytes(const std::vector<double>& left, const std::vector<double>& right, double sampleRate);

}  // namespace VELMOR
