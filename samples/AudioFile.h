// Audio file readers: WAV (RIFF: integer PCM, 32 and 64-bit float, plain or
// extensible headers), AIFF and AIFC (big and little-endian integers, 32 and
// 64-bit floats) and FLAC (decoded by libFLAC) read into doubles. Each format
// has a full reader (every sample, -1..1 per channel) and a header reader
// (rate, channels, bits, frames) for file lists and lengths. Readers take a
// file path or any ByteSource (tests, fuzzing).
//
// Outside input: every declared size is checked against the bytes that are
// really there before anything is allocated, a full read can stop after the
// frames the caller keeps, and no reader throws: any failure, file-system
// errors included, is a result whose Ok is false and whose Reason says why
// (a coding the readers do not convert fails; it never reads as silence).
// Thread: any (no shared state). Owns nothing beyond its results.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "samples/ByteSource.h"

namespace VELMOR::AudioFile {

// No frame limit for a full read.
constexpr uint64_t kAllFrames = UINT64_MAX;

// The result of a reader. Every field but Ok and Reason is meaningful only
// when Ok.
struct Data {
  bool Ok = false;
  // Why the read failed, a short English phrase shown to the user as it is
  // ("unsupported WAV format 0x0002"); empty when Ok.
  std::string Reason;
  // One vector per channel, each Frames long (full readers only).
  std::vector<std::vector<double>> Channels;
  double SampleRate = 0.0;  // frames per second
  int BitsPerSample = 0;    // as stored in the file
  int ChannelCount = 0;
  // Frames per channel: the file's count from a header reader, the frames
  // actually read (at most the caller's limit) from a full reader.
  uint64_t Frames = 0;
};

// What a file list shows of a file, from its header.
struct Info {
  std::u16string FileName;  // text after the path's last "\" or "/"
  std::u16string Path;      // the path as given
  double SampleRate = 0.0;
  int ChannelCount = 0;
  double LengthMs = 0.0;    // Frames / (SampleRate when positive, else 1) x 1000
  int BitsPerSample = 0;
};

enum class Format { Unknown, Wav, Aiff, Flac };

// By the extension alone, ignoring ASCII case: ".wav" and ".wave"; ".aif",
// ".aiff" and ".aifc"; ".flac" (every one of AudioFileExtensions). Anything
// else is Unknown.
Format FormatOfPath(const std::u16string& path);
// The path's last component, after the last "\" or "/".
std::u16string FileNameOfPath(const std::u16string& path);
// A wide path as a file-system path ("\" read as "/").
Path ToPath(const std::u16string& path);

// Full readers. maxFrames limits how many frames are read and converted; the
// declared sample data must still lie wholly inside the file.
Data ReadWav(ByteSource& source, uint64_t maxFrames = kAllFrames) noexcept;
Data ReadAiff(ByteSource& source, uint64_t maxFrames = kAllFrames) noexcept;
Data ReadFlac(ByteSource& source, uint64_t maxFrames = kAllFrames) noexcept;
Data ReadWav(const std::u16string& path, uint64_t maxFrames = kAllFrames) noexcept;
Data ReadAiff(const std::u16string& path, uint64_t maxFrames = kAllFrames) noexcept;
Data ReadFlac(const std::u16string& path, uint64_t maxFrames = kAllFrames) noexcept;

// Header readers: Data without Channels.
Data ReadWavInfo(ByteSource& source) noexcept;
Data ReadAiffInfo(ByteSource& source) noexcept;
Data ReadFlacInfo(ByteSource& source) noexcept;
Data ReadWavInfo(const std::u16string& path) noexcept;
Data ReadAiffInfo(const std::u16string& path) noexcept;
Data ReadFlacInfo(const std::u16string& path) noexcept;

// A 10-byte big-endian 80-bit extended float (the AIFF rate); 44100 when
// fewer than 10 bytes remain. The sign bit is read as part of the exponent.
double ReadExtended80(ByteCursor& cursor);

// The full reader that the path's extension selects; Ok false for a path that
// is not a readable regular file or has another extension.
Data Read(const std::u16string& path, uint64_t maxFrames = kAllFrames) noexcept;
// The header reader that the extension selects; true with `out` filled when
// the header was read, false (and `out` untouched) otherwise, with the
// reader's reason in `reason` when one is given.
bool ReadInfo(const std::u16string& path, Info& out, std::string* reason = nullptr) noexcept;

}  // namespace VELMOR::AudioFile
