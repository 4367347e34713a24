// 32-bit float WAV writer (RIFF, format 3, with a fact chunk), streamed.
// Thread: any.
#include "tools/thumpkin-host/Wav.h"

#include <cstring>

namespace thumpkinhost {

namespace {
// Streams a float WAV file as little-endian bytes, whatever the machine's own byte order. Begin
// builds a 58-byte header from the frame count promised up front and keeps the stream; Append then
// interleaves one block at a time and counts its frames against that promise. Begin must succeed
// before Append accepts anything, since a null stream marks a writer that is not ready.
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void Put16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void PutTag(std::vector<uint8_t>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }
}  // namespace

bool FloatWavWriter::Begin(FILE* stream, int channels, int sampleRate, uint64_t frames, std::string* error) {
  mStream = nullptr;
  const uint64_t dataBytes = frames * static_cast<uint64_t>(channels > 0 ? channels : 0) * 4;
  // With frames and channels bounded too, the 64-bit product above cannot wrap unnoticed. The
  // limit leaves room for the 50 bytes the RIFF size adds to the data.
  if (stream == nullptr || channels <= 0 || channels > 64 || sampleRate <= 0 || frames == 0 ||
      frames > 0xFFFFFF00ull || dataBytes > 0xFFFFFF00ull) {
    if (error) *error = "nothing to write or too long for a WAV file";
    return false;
  }
  const auto numChannels = static_cast<uint16_t>(channels);
  std::vector<uint8_t> out;
  PutTag(out, "RIFF");
  // Leaves out the RIFF tag and this field, 8 bytes: 48000 stereo frames are 384000 data bytes, so
  // 384050 is stored.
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
  if (std::fwrite(out.data(), 1, out.size(), stream) != out.size()) {
    if (error) *error = "cannot write the WAV header";
    return false;
  }
  mStream = stream;
  mChannels = numChannels;
  mFrames = frames;
  mWritten = 0;
  return true;
}

bool FloatWavWriter::Append(const std::vector<std::vector<float>>& channels, size_t count) {
  if (mStream == nullptr || channels.size() != mChannels || count > mFrames - mWritten) return false;
  // Checked before anything is written, so a short channel leaves both the stream and the count
  // untouched.
  for (const auto& channel : channels) {
    if (channel.size() < count) return false;
  }
  mBytes.resize(count * mChannels * 4);
  uint8_t* at = mBytes.data();
  for (size_t i = 0; i < count; ++i) {
    for (const auto& channel : channels) {
      uint32_t bits = 0;
      std::memcpy(&bits, &channel[i], 4);
      for (int b = 0; b < 4; ++b) *at++ = static_cast<uint8_t>(bits >> (8 * b));
    }
  }
  if (std::fwrite(mBytes.data(), 1, mBytes.size(), mStream) != mBytes.size()) return false;
  mWritten += count;
  return true;
}

}  // namespace thumpkinhost
