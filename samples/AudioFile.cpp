// The readers' file entry points, the choice of reader by extension and the
// header summary of a file. Thread: any.
#include "samples/AudioFile.h"

#include <algorithm>

#include "samples/PcmFrames.h"

namespace VELMOR::AudioFile {
namespace {

// Opens the path and runs a reader on it; a path that is not a readable
// regular file, or any error, fails.
template <class Reader>
Data ReadFile(const std::u16string& path, Reader&& reader) noexcept {
  // The path conversion and the opening run inside Guarded along with the reader, because an
  // exception leaving this noexcept function would end the program. The file lives until the
  // reader has returned.
  return Guarded([&]() -> Data {
    FileBytes file;
    if (!file.Open(ToPath(path))) return Failure("cannot open the file");
    return reader(file);
  });
}

constexpr const char* kNotAudio = "not a .wav, .wave, .aif, .aiff, .aifc or .flac file";

}  // namespace

Format FormatOfPath(const std::u16string& path) {
  const size_t dot = path.find_last_of(u'.');
  const size_t slash = path.find_last_of(u"\\/");
  // A dot before the last separator belongs to a folder: "a.wav/take" has no extension. A name
  // that is only ".wav" still counts as Wav.
  if (dot == std::u16string::npos || (slash != std::u16string::npos && dot < slash)) return Format::Unknown;
  std::u16string ext = path.substr(dot);
  for (auto& ch : ext) {
    // Only A to Z are folded, so the result does not depend on the locale.
    if (ch >= u'A' && ch <= u'Z') ch = static_cast<char16_t>(ch - u'A' + u'a');
  }
  if (ext == u".wav" || ext == u".wave") return Format::Wav;
  if (ext == u".aif" || ext == u".aiff" || ext == u".aifc") return Format::Aiff;
  if (ext == u".flac") return Format::Flac;
  return Format::Unknown;
}

std::u16string FileNameOfPath(const std::u16string& path) {
  const size_t slash = path.find_last_of(u"\\/");
  // A path that ends in a separator gives an empty name.
  return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

Path ToPath(const std::u16string& path) { return Utf8ToPath(WideToUtf8Text(path)); }

Data ReadWav(const std::u16string& path, uint64_t maxFrames) noexcept {
  // The ByteSource parameter selects the stream overload of ReadWav, so this does not call itself.
  // Capturing maxFrames by reference works because ReadFile runs the lambda before it returns.
  return ReadFile(path, [&](ByteSource& s) { return ReadWav(s, maxFrames); });
}
Data ReadAiff(const std::u16string& path, uint64_t maxFrames) noexcept {
  return ReadFile(path, [&](ByteSource& s) { return ReadAiff(s, maxFrames); });
}
Data ReadFlac(const std::u16string& path, uint64_t maxFrames) noexcept {
  return ReadFile(path, [&](ByteSource& s) { return ReadFlac(s, maxFrames); });
}
Data ReadWavInfo(const std::u16string& path) noexcept {
  return ReadFile(path, [](ByteSource& s) { return ReadWavInfo(s); });
}
Data ReadAiffInfo(const std::u16string& path) noexcept {
  return ReadFile(path, [](ByteSource& s) { return ReadAiffInfo(s); });
}
Data ReadFlacInfo(const std::u16string& path) noexcept {
  return ReadFile(path, [](ByteSource& s) { return ReadFlacInfo(s); });
}

Data Read(const std::u16string& path, uint64_t maxFrames) noexcept {
  switch (FormatOfPath(path)) {
    case Format::Wav: return ReadWav(path, maxFrames);
    case Format::Aiff: return ReadAiff(path, maxFrames);
    case Format::Flac: return ReadFlac(path, maxFrames);
    case Format::Unknown: break;
  }
  // Building the reason text may allocate, so even this fixed failure is made inside Guarded.
  return Guarded([] { return Failure(kNotAudio); });
}

bool ReadInfo(const std::u16string& path, Info& out, std::string* reason) noexcept {
  Data d;
  switch (FormatOfPath(path)) {
    case Format::Wav: d = ReadWavInfo(path); break;
    case Format::Aiff: d = ReadAiffInfo(path); break;
    case Format::Flac: d = ReadFlacInfo(path); break;
    case Format::Unknown: d = Guarded([] { return Failure(kNotAudio); }); break;
  }
  if (!d.Ok) {
    // Swapping hands over the text without allocating; a copy could throw here, outside the try
    // block.
    if (reason) reason->swap(d.Reason);
    return false;
  }
  try {
    // Filled as a local first: the string copies can throw, and `out` must then stay as it was. It
    // is assigned only once everything has succeeded.
    Info info;
    info.FileName = FileNameOfPath(path);
    info.Path = path;
    info.SampleRate = d.SampleRate;
    info.ChannelCount = d.ChannelCount;
    info.BitsPerSample = d.BitsPerSample;
    // 88200 frames at 44100 give 2000 ms. A rate of 0 or below divides by 1 instead, which avoids
    // a division by zero.
    info.LengthMs = static_cast<double>(d.Frames) / (d.SampleRate > 0.0 ? d.SampleRate : 1.0) * 1000.0;
    out = std::move(info);
    return true;
  } catch (...) {
    if (reason) *reason = "out of memory";  // fits the string's own buffer
    return false;
  }
}

}  // namespace VELMOR::AudioFile
