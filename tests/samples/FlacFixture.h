// Test helper: FLAC files made in memory by libFLAC's own encoder, seekable,
// so that STREAMINFO carries the real length and MD5 of the audio; and the
// byte offsets of STREAMINFO's fields, for headers that lie.
// Thread: any. Used by the reader and library tests.
#pragma once

#include <FLAC/stream_encoder.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace testaudio {

// STREAMINFO follows "fLaC" and its 4-byte block header; its packed rate,
// channels, width and length start 10 bytes in, its MD5 18 bytes later.
constexpr size_t kFlacPackedInfo = 8 + 10;
constexpr size_t kFlacMd5 = kFlacPackedInfo + 8;

// `interleaved` holds frames x channels integer samples of `bits` bits. A
// stream written without seeking back (as a pipe is) declares neither its
// length nor its MD5.
inline std::string EncodeFlac(const std::vector<int32_t>& interleaved, unsigned channels, unsigned bits, unsigned rate,
                              unsigned blockSize = 0, bool seekable = true) {
  struct Out {
    std::string bytes;
    size_t at = 0;
  } out;
  FLAC__StreamEncoder* encoder = FLAC__stream_encoder_new();
  FLAC__stream_encoder_set_channels(encoder, channels);
  FLAC__stream_encoder_set_bits_per_sample(encoder, bits);
  FLAC__stream_encoder_set_sample_rate(encoder, rate);
  FLAC__stream_encoder_set_compression_level(encoder, 5);
  if (blockSize) FLAC__stream_encoder_set_blocksize(encoder, blockSize);
  const auto write = [](const FLAC__StreamEncoder*, const FLAC__byte buffer[], size_t bytes, uint32_t, uint32_t,
                        void* data) {
    auto& o = *static_cast<Out*>(data);
    if (o.bytes.size() < o.at + bytes) o.bytes.resize(o.at + bytes);
    std::memcpy(o.bytes.data() + o.at, buffer, bytes);
    o.at += bytes;
    return FLAC__STREAM_ENCODER_WRITE_STATUS_OK;
  };
  const auto seek = [](const FLAC__StreamEncoder*, FLAC__uint64 offset, void* data) {
    static_cast<Out*>(data)->at = static_cast<size_t>(offset);
    return FLAC__STREAM_ENCODER_SEEK_STATUS_OK;
  };
  const auto tell = [](const FLAC__StreamEncoder*, FLAC__uint64* offset, void* data) {
    *offset = static_cast<Out*>(data)->at;
    return FLAC__STREAM_ENCODER_TELL_STATUS_OK;
  };
  std::string bytes;
  if (FLAC__stream_encoder_init_stream(encoder, write, seekable ? +seek : nullptr, seekable ? +tell : nullptr, nullptr,
                                       &out) == FLAC__STREAM_ENCODER_INIT_STATUS_OK &&
      FLAC__stream_encoder_process_interleaved(encoder, interleaved.data(),
                                               static_cast<uint32_t>(interleaved.size() / channels)) &&
      FLAC__stream_encoder_finish(encoder)) {
    bytes = std::move(out.bytes);
  }
  FLAC__stream_encoder_delete(encoder);
  return bytes;
}

}  // namespace testaudio
