// FLAC readers over libFLAC's stream decoder, fed from a ByteSource. The
// header reader takes rate, channels, width and length from STREAMINFO (a
// stream that does not declare its length is decoded to count it); the
// full reader decodes frame by frame until it holds the frames the caller
// keeps (or the stream's declared length), so a cap stops the decoding too.
// The declared length is never trusted for memory: the channels reserve at
// most one frame per byte of the file and grow only with decoded audio.
// A damaged stream (lost sync, bad frame header, checksum mismatch), frames
// that disagree with STREAMINFO, a file that ends before its declared length
// or audio that does not match the stream's MD5 fails with its reason.
// Thread: any (one decoder per read, shared with nothing).
#include <FLAC/stream_decoder.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "samples/AudioFile.h"
#include "samples/PcmFrames.h"

namespace VELMOR::AudioFile {
namespace {

struct DecoderDeleter {
  void operator()(FLAC__StreamDecoder* decoder) const { FLAC__stream_decoder_delete(decoder); }
};
using Decoder = std::unique_ptr<FLAC__StreamDecoder, DecoderDeleter>;

// What the callbacks share with the read. Callbacks never throw: an
// exception inside one is kept as the failure and the decoder aborted.
struct FlacRead {
  explicit FlacRead(ByteSource& source) : cursor(source) {}

  ByteCursor cursor;
  bool withChannels = false;
  uint64_t maxFrames = 0;
  bool haveInfo = false;
  unsigned rate = 0, channels = 0, bits = 0;
  uint64_t total = 0;  // declared frames; 0: not known
  double scale = 0.0;  // 1 / 2^(bits - 1)
  std::vector<std::vector<double>> out;
  uint64_t frames = 0;  // kept so far
  std::string failure;  // the first failure

  // The frames a full read keeps.
  uint64_t Wanted() const { return total == 0 ? maxFrames : std::min(total, maxFrames); }
  void Fail(const char* reason) {
    if (failure.empty()) failure = reason;
  }
};

FLAC__StreamDecoderReadStatus OnRead(const FLAC__StreamDecoder*, FLAC__byte buffer[], size_t* bytes, void* data) {
  auto& r = *static_cast<FlacRead*>(data);
  const size_t n = *bytes == 0 ? 0 : r.cursor.Read(buffer, *bytes);
  *bytes = n;
  return n == 0 ? FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM : FLAC__STREAM_DECODER_READ_STATUS_CONTINUE;
}

void OnMetadata(const FLAC__StreamDecoder*, const FLAC__StreamMetadata* metadata, void* data) {
  auto& r = *static_cast<FlacRead*>(data);
  if (metadata->type != FLAC__METADATA_TYPE_STREAMINFO || r.haveInfo) return;
  const FLAC__StreamMetadata_StreamInfo& info = metadata->data.stream_info;
  r.haveInfo = true;
  r.rate = info.sample_rate;
  r.channels = info.channels;
  r.bits = info.bits_per_sample;
  r.total = info.total_samples;
  r.scale = std::ldexp(1.0, 1 - static_cast<int>(r.bits));
}

FLAC__StreamDecoderWriteStatus OnWrite(const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                       const FLAC__int32* const buffer[], void* data) {
  auto& r = *static_cast<FlacRead*>(data);
  if (!r.haveInfo) {
    r.Fail("no FLAC stream information");
    return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
  }
  if (frame->header.channels != r.channels || frame->header.bits_per_sample != r.bits) {
    r.Fail("FLAC frames disagree with the stream information");
    return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
  }
  if (!r.withChannels) {  // a header read of a stream that does not declare its length counts
    r.frames += frame->header.blocksize;
    return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
  }
  const uint64_t n = std::min<uint64_t>(frame->header.blocksize, r.Wanted() - r.frames);
  try {
    for (unsigned c = 0; c < r.channels; ++c) {
      std::vector<double>& channel = r.out[c];
      // Grows by doubling, but never past the frames the read keeps.
      if (channel.size() + n > channel.capacity()) {
        channel.reserve(static_cast<size_t>(std::min<uint64_t>(std::max<uint64_t>(2 * channel.capacity(), channel.size() + n), r.Wanted())));
      }
      for (uint64_t i = 0; i < n; ++i) channel.push_back(buffer[c][i] * r.scale);
    }
  } catch (...) {
    r.Fail("out of memory");
    return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
  }
  r.frames += n;
  return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
}

void OnError(const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus status, void* data) {
  auto& r = *static_cast<FlacRead*>(data);
  switch (status) {
    case FLAC__STREAM_DECODER_ERROR_STATUS_FRAME_CRC_MISMATCH: r.Fail("a FLAC frame fails its checksum"); break;
    case FLAC__STREAM_DECODER_ERROR_STATUS_BAD_HEADER: r.Fail("a FLAC frame header is damaged"); break;
    case FLAC__STREAM_DECODER_ERROR_STATUS_LOST_SYNC: r.Fail("the FLAC stream is damaged"); break;
    default: r.Fail("the FLAC stream cannot be decoded"); break;
  }
}

Data ReadFlacChecked(ByteSource& source, uint64_t maxFrames, bool withChannels) {
  {
    ByteCursor c(source);
    char id[4];
    if (!c.ReadId(id) || !ByteCursor::IdIs(id, "fLaC")) return Failure("not a FLAC file");
  }
  FlacRead r(source);
  r.withChannels = withChannels;
  r.maxFrames = maxFrames;
  const Decoder decoder(FLAC__stream_decoder_new());
  if (!decoder) return NoMemory();
  FLAC__stream_decoder_set_md5_checking(decoder.get(), withChannels);
  if (FLAC__stream_decoder_init_stream(decoder.get(), OnRead, nullptr, nullptr, nullptr, nullptr, OnWrite, OnMetadata,
                                       OnError, &r) != FLAC__STREAM_DECODER_INIT_STATUS_OK) {
    return NoMemory();
  }
  FLAC__stream_decoder_process_until_end_of_metadata(decoder.get());
  if (!r.failure.empty()) return Failure(std::move(r.failure));
  if (!r.haveInfo) return Failure("no FLAC stream information");
  if (r.rate == 0) return Failure("no sample rate");
  if (!withChannels && r.total != 0) {
    return StreamData(r.rate, static_cast<int>(r.bits), static_cast<int>(r.channels), r.total);
  }

  // One frame per byte of the file at most: a lying length reserves nothing.
  if (withChannels) {
    const uint64_t reserve = std::min(r.Wanted(), source.Size());
    r.out.resize(r.channels);
    for (auto& channel : r.out) channel.reserve(static_cast<size_t>(reserve));
  }
  bool ended = false;
  while (r.frames < r.Wanted() && r.failure.empty()) {
    const bool going = FLAC__stream_decoder_process_single(decoder.get());
    ended = FLAC__stream_decoder_get_state(decoder.get()) == FLAC__STREAM_DECODER_END_OF_STREAM;
    if (!going || ended) break;
  }
  if (!r.failure.empty()) return Failure(std::move(r.failure));
  if (!withChannels) return StreamData(r.rate, static_cast<int>(r.bits), static_cast<int>(r.channels), r.frames);
  if (r.total != 0 && r.frames < r.Wanted()) return Failure("the file ends before its last FLAC frame");
  if (r.frames == 0 && r.Wanted() != 0) return Failure("no FLAC frames");
  // The checksum covers the whole stream, so it is checked only when all of
  // it was decoded.
  const bool whole = r.total != 0 ? r.frames == r.total : ended;
  if (!FLAC__stream_decoder_finish(decoder.get()) && whole) return Failure("the FLAC audio fails its MD5 checksum");
  return StreamData(r.rate, static_cast<int>(r.bits), static_cast<int>(r.channels), r.frames, std::move(r.out));
}

}  // namespace

Data ReadFlac(ByteSource& source, uint64_t maxFrames) noexcept {
  return Guarded([&] { return ReadFlacChecked(source, maxFrames, true); });
}

Data ReadFlacInfo(ByteSource& source) noexcept {
  return Guarded([&] { return ReadFlacChecked(source, kAllFrames, false); });
}

}  // namespace VELMOR::AudioFile
