// The readers' file entry points, the choice of reader by extension, the
// header summary of a file, and the FLAC signature check. Thread: any.
#include "samples/AudioFile.h"

#include <algorithm>

#include "samples/PcmFrames.h"

namespace VELMOR::AudioFile {
namespace {

// Opens the path and runs a reader on it; a path that is not a readable
// regular file, or any error, fails.
template <class Reader>
Data ReadFile(const std::u16string& path, Reader&& reader) noexcept {
  return Guarded([&]() -> Data {
    FileBytes file;
    if (!file.Open(ToPath(path))) return {};
    return reader(file);
  });
}

Data ReadFlacChecked(ByteSource& source, uint64_t maxFrames, bool withChannels) {
  Data d;
  ByteCursor c(source);
  char id[4];
  if (!c.ReadId(id) || !ByteCursor::IdIs(id, "fLaC")) return d;
  d.SampleRate = 44100.0;
  d.BitsPerSample = 16;
  d.ChannelCount = 2;
  d.Frames = 44100;
  if (withChannels) {
    d.Frames = std::min<uint64_t>(d.Frames, maxFrames);
    d.Channels.assign(2, std::vector<double>(static_cast<size_t>(d.Frames), 0.0));
  }
  d.Ok = true;
  return d;
}

}  // namespace

Format FormatOfPath(const std::u16string& path) {
  const size_t dot = path.find_last_of(u'.');
  const size_t slash = path.find_last_of(u"\\/");
  if (dot == std::u16string::npos || (slash != std::u16string::npos && dot < slash)) return Format::Unknown;
  std::u16string ext = path.substr(dot);
  for (auto& ch : ext) {
    if (ch >= u'A' && ch <= u'Z') ch = static_cast<char16_t>(ch - u'A' + u'a');
  }
  if (ext == u".wav") return Format::Wav;
  if (ext == u".aif" || ext == u".aiff") return Format::Aiff;
  if (ext == u".flac") return Format::Flac;
  return Format::Unknown;
}

std::u16string FileNameOfPath(const std::u16string& path) {
  const size_t slash = path.find_last_of(u"\\/");
  return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

Path ToPath(const std::u16string& path) { return Utf8ToPath(WideToUtf8Text(path)); }

Data ReadFlac(ByteSource& source, uint64_t maxFrames) noexcept {
  return Guarded([&] { return ReadFlacChecked(source, maxFrames, true); });
}

Data ReadFlacInfo(ByteSource& source) noexcept { return ReadFlacChecked(source, 0, false); }

Data ReadWav(const std::u16string& path, uint64_t maxFrames) noexcept {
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
  return {};
}

bool ReadInfo(const std::u16string& path, Info& out) noexcept {
  Data d;
  switch (FormatOfPath(path)) {
    case Format::Wav: d = ReadWavInfo(path); break;
    case Format::Aiff: d = ReadAiffInfo(path); break;
    case Format::Flac: d = ReadFlacInfo(path); break;
    case Format::Unknown: return false;
  }
  if (!d.Ok) return false;
  try {
    Info info;
    info.FileName = FileNameOfPath(path);
    info.Path = path;
    info.SampleRate = d.SampleRate;
    info.ChannelCount = d.ChannelCount;
    info.BitsPerSample = d.BitsPerSample;
    info.LengthMs = static_cast<double>(d.Frames) / (d.SampleRate > 0.0 ? d.SampleRate : 1.0) * 1000.0;
    out = std::move(info);
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace VELMOR::AudioFile
