// Test helper: WAV and AIFF files built byte by byte, so that every variant,
// padding rule and lying header is written out in the test that uses it;
// a temporary folder for tests that need real files; and a probe of the
// largest single allocation (AllocationProbe.cpp replaces operator new).
// Thread: any. Used by the reader, library and fuzz-style tests.
#pragma once

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace testaudio {

inline void Le(std::string& s, uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) s += static_cast<char>((v >> (8 * i)) & 0xff);
}
inline void Be(std::string& s, uint64_t v, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) s += static_cast<char>((v >> (8 * i)) & 0xff);
}
inline std::string Bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s += static_cast<char>(v);
  return s;
}

// A chunk: id, size (the payload's, unless `declared` says otherwise), the
// payload, and a pad byte after an odd payload.
inline std::string Chunk(const std::string& id, const std::string& payload, bool bigEndian,
                         int64_t declared = -1) {
  std::string s = id;
  const uint64_t size = declared >= 0 ? static_cast<uint64_t>(declared) : payload.size();
  bigEndian ? Be(s, size, 4) : Le(s, size, 4);
  s += payload;
  if (payload.size() % 2) s += '\0';
  return s;
}

// A plain 16-byte "fmt " payload.
inline std::string FmtPayload(uint16_t format, uint16_t channels, uint32_t rate, uint16_t bits) {
  std::string s;
  const uint32_t align = channels * (bits / 8);
  Le(s, format, 2);
  Le(s, channels, 2);
  Le(s, rate, 4);
  Le(s, uint64_t{rate} * align, 4);
  Le(s, align, 2);
  Le(s, bits, 2);
  return s;
}

// A 40-byte WAVE_FORMAT_EXTENSIBLE payload (tag 0xFFFE) of the given sub-format.
inline std::string ExtensiblePayload(uint16_t channels, uint32_t rate, uint16_t bits, uint16_t subFormat) {
  std::string s = FmtPayload(0xFFFE, channels, rate, bits);
  Le(s, 22, 2);       // extension size
  Le(s, bits, 2);     // valid bits
  Le(s, 0x3, 4);      // channel mask
  Le(s, subFormat, 2);
  s += Bytes({0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71});
  return s;
}

inline std::string Riff(const std::string& chunks) {
  std::string s = "RIFF";
  Le(s, 4 + chunks.size(), 4);
  return s + "WAVE" + chunks;
}

inline std::string Wav(uint16_t format, uint16_t channels, uint32_t rate, uint16_t bits, const std::string& data) {
  return Riff(Chunk("fmt ", FmtPayload(format, channels, rate, bits), false) + Chunk("data", data, false));
}

// 16-bit little-endian samples.
inline std::string Pcm16(const std::vector<int>& values) {
  std::string s;
  for (int v : values) Le(s, static_cast<uint16_t>(v), 2);
  return s;
}

// An 80-bit extended float of a positive whole number.
inline std::string Extended80(uint64_t value) {
  int exponent = 63;
  while (!(value >> 63)) {
    value <<= 1;
    --exponent;
  }
  std::string s;
  Be(s, static_cast<uint64_t>(16383 + exponent), 2);
  Be(s, value, 8);
  return s;
}

// An AIFC "COMM" names its compression type (and a name for it, as a
// Pascal string padded to an even length).
inline std::string CommPayload(uint16_t channels, uint32_t frames, uint16_t bits, uint32_t rate,
                               const char* compression = nullptr) {
  std::string s;
  Be(s, channels, 2);
  Be(s, frames, 4);
  Be(s, bits, 2);
  s += Extended80(rate);
  if (compression) s += std::string(compression, 4) + Bytes({14}) + "not compressed" + Bytes({0});
  return s;
}

inline std::string SsndPayload(const std::string& data, uint32_t offset = 0) {
  std::string s;
  Be(s, offset, 4);
  Be(s, 0, 4);
  return s + std::string(offset, '\0') + data;
}

inline std::string Form(const std::string& kind, const std::string& chunks) {
  std::string s = "FORM";
  Be(s, 4 + chunks.size(), 4);
  return s + kind + chunks;
}

inline std::string Aiff(uint16_t channels, uint32_t frames, uint16_t bits, uint32_t rate, const std::string& data) {
  return Form("AIFF", Chunk("COMM", CommPayload(channels, frames, bits, rate), true) +
                          Chunk("SSND", SsndPayload(data), true));
}

// A 16-bit mono WAV of `frames` frames of a slow ramp (never all zero).
inline std::string RampWav16(uint32_t rate, uint32_t frames, uint16_t channels = 1) {
  std::string data;
  data.reserve(static_cast<size_t>(frames) * channels * 2);
  for (uint32_t f = 0; f < frames; ++f) {
    for (uint16_t c = 0; c < channels; ++c) Le(data, static_cast<uint16_t>((f * 7 + c * 1000) % 20000), 2);
  }
  return Wav(1, channels, rate, 16, data);
}

// A folder of its own under the system temporary folder, removed at the end.
class TempFolder {
 public:
  TempFolder() {
    static int counter = 0;
    mPath = std::filesystem::temp_directory_path() /
            ("thumpkin-samples-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
    std::filesystem::create_directories(mPath);
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(mPath, ec);
  }
  const std::filesystem::path& Path() const { return mPath; }
  // Writes the bytes to a file of that name; returns its path as UTF-16.
  std::u16string Write(const std::string& name, const std::string& bytes) const {
    const auto path = mPath / name;
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path.u16string();
  }

 private:
  std::filesystem::path mPath;
};

}  // namespace testaudio

// The largest single allocation since Start (AllocationProbe.cpp).
namespace AllocationProbe {
void Start();
size_t Largest();
}  // namespace AllocationProbe
