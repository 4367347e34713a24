// 32-bit float WAV writer (RIFF, format 3, with a fact chunk).
// Thread: any.
#include "tools/thumpkin-host/Wav.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace thumpkinhost {

namespace {
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void Put16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void PutTag(std::vector<uint8_t>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }
}  // namespace

bool WriteFloatWav(const std::string& path, const std::vector<std::vector<float>>& channels, int sampleRate,
                   std::string* error) {
  const uint16_t numChannels = static_cast<uint16_t>(channels.size());
  const size_t frames = channels.empty() ? 0 : channels[0].size();
  const uint64_t dataBytes = static_cast<uint64_t>(frames) * numChannels * 4;
  if (numChannels == 0 || dataBytes > 0xFFFFFF00ull) {
    if (error) *error = "nothing to write or too long for a WAV file";
    return false;
  }
  std::vector<uint8_t> out;
  out.reserve(static_cast<size_t>(dataBytes) + 64);
  PutTag(out, "RIFF");
  Put32(out, static_cast<uint32_t>(4 + (8 + 18) + (8 + 4) + 8 + dataBytes));
  PutTag(out, "WAVE");
  PutTag(out, "fmt ");
  Put32(out, 18);
  Put16(out, 3);  // IEEE float
  Put16(out, numChannels);
  Put32(out, static_cast<uint32_t>(sampleRate));
  Put32(out, static_cast<uint32_t>(sampleRate) * numChannels * 4);
  Put16(out, static_cast<uint16_t>(numChannels * 4));
  Put16(out, 32);
  Put16(out, 0);
  PutTag(out, "fact");
  Put32(out, 4);
  Put32(out, static_cast<uint32_t>(frames));
  PutTag(out, "data");
  Put32(out, static_cast<uint32_t>(dataBytes));
  for (size_t i = 0; i < frames; ++i) {
    for (const auto& channel : channels) {
      uint32_t bits = 0;
      std::memcpy(&bits, &channel[i], 4);
      Put32(out, bits);
    }
  }
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) {
    if (error) *error = "cannot create " + path + ": " + std::strerror(errno);
    return false;
  }
  const bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
  const bool closed = std::fclose(f) == 0;
  if (!ok || !closed) {
    if (error) *error = "cannot write " + path;
    return false;
  }
  return true;
}

}  // namespace thumpkinhost
