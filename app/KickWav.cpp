// The kick as a 32-bit float WAV file.
// Thread: any.
#include "app/KickWav.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace VELMOR {

namespace {

// Shifts the lowest byte out first, so the file is little-endian whatever the host's byte order:
// 0x01020304 is written as 04 03 02 01.
void PutWavU32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

void PutWavU16(std::string& out, uint16_t v) {
  out.push_back(static_cast<char>(v & 0xff));
  out.push_back(static_cast<char>((v >> 8) & 0xff));
}

}  // namespace

std::string KickWavBytes(const std::vector<double>& left, const std::vector<double>& right, double sampleRate) {
  const uint16_t channels = right.empty() ? 1 : 2;
  // A NaN rate fails the comparison too and becomes 48000.
  const uint32_t rate = sampleRate >= 1.0 ? static_cast<uint32_t>(std::lround(sampleRate)) : 48000u;
  // The left channel alone sets the frame count, so a longer right one is cut off.
  const uint32_t frames = static_cast<uint32_t>(left.size());
  const uint32_t dataBytes = frames * channels * 4u;
  std::string out;
  // The 58 bytes ahead of the samples are 12 for RIFF and WAVE, 26 for fmt, 12 for fact and 8 for
  // the data header. The RIFF size omits its own first 8 bytes, hence the 50 below.
  out.reserve(58 + dataBytes);
  out += "RIFF";
  PutWavU32(out, 50u + dataBytes);
  out += "WAVEfmt ";
  PutWavU32(out, 18);
  PutWavU16(out, 3);  // IEEE float
  PutWavU16(out, channels);
  PutWavU32(out, rate);
  PutWavU32(out, rate * channels * 4u);
  PutWavU16(out, static_cast<uint16_t>(channels * 4));
  PutWavU16(out, 32);
  PutWavU16(out, 0);
  out += "fact";
  PutWavU32(out, 4);
  PutWavU32(out, frames);
  out += "data";
  PutWavU32(out, dataBytes);
  for (uint32_t i = 0; i < frames; ++i) {
    for (uint16_t c = 0; c < channels; ++c) {
      const std::vector<double>& channel = c == 0 ? left : right;
      double v = i < channel.size() ? channel[i] : 0.0;
      if (!std::isfinite(v)) v = 0.0;
      const float f = static_cast<float>(v);
      uint32_t bits = 0;
      std::memcpy(&bits, &f, sizeof bits);
      PutWavU32(out, bits);
    }
  }
  return out;
}

}  // namespace VELMOR
