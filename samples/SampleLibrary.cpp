// The sample library: ids, channel repair, the resampled cache, additions,
// cut-outs and file loads. Thread: ui (LoadSampleFile and ReadAudioFile any).
#include "samples/SampleLibrary.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "foundation/Files.h"
#include "foundation/NumericHelpers.h"
#include "foundation/Sha256.h"
#include "samples/AudioFile.h"

namespace VELMOR {
namespace {

// Turns audio from memory, a file or a stored sample into library entries. Each addition fills a
// local Sample, lets UpdateId repair its channels and hash them, then hands it to AddSample, which
// compares nothing but the id; the id must therefore be set before that call. Samples holds shared
// pointers, so the raw pointers returned stay good while the list grows. GetChannel repairs and
// fills the sample's own cache, while ChannelsAt and AddSubset do the same repair on a copy and
// leave their source untouched.
constexpr size_t kSilentLength = 2048;

// Takes the lowest byte of the bit pattern first, so an id does not depend on the machine's byte
// order: 1.0 (0x3FF0000000000000) gives six zero bytes, then F0 and 3F.
void AppendDouble(std::string& bytes, double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, 8);
  for (int i = 0; i < 8; ++i) bytes += static_cast<char>((bits >> (8 * i)) & 0xff);
}

// round(exact) when that is a length a resample may build, else -1.
int ResampledLength(double exact) {
  const double n = std::round(exact);
  // The range is tested before the cast, since converting a NaN or too large double to int is
  // undefined. 1000 frames from 44100 to 48000 Hz make 1088.4, so 1088.
  return std::isfinite(n) && n >= 0.0 && n <= SampleLibrary::kMaxResampledLength ? static_cast<int>(n) : -1;
}

double LengthMsOf(size_t frames, double rate) {
  return rate > 0.0 ? static_cast<double>(frames) * 1000.0 / rate : 0.0;
}

// trunc(limit x 48000) frames; no cap for a limit at or below 0 (or NaN).
uint64_t FrameCap(double limitSeconds) {
  // Written as a negated comparison so that NaN also means no cap.
  if (!(limitSeconds > 0.0)) return AudioFile::kAllFrames;
  const double frames = std::trunc(limitSeconds * SampleLibrary::kSubsetLimitRate);
  // The bound lies below 2^63, which keeps the cast defined; an infinite limit ends up as no cap.
  // A tiny positive limit truncates to a cap of 0 frames.
  return frames < 9.0e18 ? static_cast<uint64_t>(frames) : AudioFile::kAllFrames;
}

// Channels 0 and 1 of `channels` (recorded at `from`) at `rate`; none when
// there are no channels or the length would be absurd.
std::vector<std::vector<double>> ResampleFirstTwo(const std::vector<std::vector<double>>& channels, double from,
                                                  double rate) {
  std::vector<std::vector<double>> out;
  if (channels.empty()) return out;
  // Channel 0 alone sets the length, and channel 1 is brought to the same n even if it was longer
  // or shorter. A `from` of 0 makes the ratio infinite or NaN, which ResampledLength turns into
  // -1.
  const int n = ResampledLength(rate / from * static_cast<double>(channels[0].size()));
  if (n < 0) return out;
  const size_t count = std::min<size_t>(channels.size(), 2);
  for (size_t c = 0; c < count; ++c) out.push_back(ResampleMonotone(channels[c], n));
  return out;
}

}  // namespace

// --- Sample ---

std::string SampleLibrary::Sample::IdOfBytes(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string id;
  id.reserve(64);
  for (const uint8_t b : Sha256(bytes)) {
    id += kDigits[b >> 4];
    id += kDigits[b & 15];
  }
  return id;
}

// Changes the sample only when channel 0 is missing or empty, so repeated calls are harmless. With
// an empty channel 0 and 500 values in channel 1, channel 0 becomes 500 zeros; later empty
// channels stay empty.
std::vector<std::vector<double>>& SampleLibrary::Sample::GetChannels() {
  if (Channels.empty()) Channels.emplace_back();
  if (Channels[0].empty()) {
    size_t n = kSilentLength;
    for (size_t c = 1; c < Channels.size(); ++c) {
      if (!Channels[c].empty()) {
        n = Channels[c].size();
        break;
      }
    }
    Channels[0].assign(n, 0.0);
  }
  return Channels;
}

void SampleLibrary::Sample::UpdateId() {
  const auto& channels = GetChannels();
  // One step, taken from channel 0, serves all channels: 48000 values give step 48 and 1000 hashed
  // values, 1999 values give step 1 and all of them. The maximum with 1 keeps the loop below
  // advancing for short samples.
  const size_t step = std::max<size_t>(1, channels[0].size() / 1000);
  std::string bytes;
  for (const auto& channel : channels) {
    bytes.reserve(bytes.size() + 8 * (channel.size() / step + 1));
    for (size_t i = 0; i < channel.size(); i += step) AppendDouble(bytes, channel[i]);
  }
  UniqueID = IdOfBytes(bytes);
}

void SampleLibrary::Sample::ResampleTo(double rate) {
  ResampledChannels = ResampleFirstTwo(Channels, SampleRate, rate);
  // Set even when no cache could be built, so GetChannel does not try the same impossible rate
  // again on each call.
  ResampledRate = rate;
}

std::vector<std::vector<double>> SampleLibrary::Sample::ChannelsAt(double rate) const {
  // Declared outside the branch because `channels` may point into it until the function returns.
  Sample repaired;
  const std::vector<std::vector<double>>* channels = &Channels;
  if (Channels.empty() || Channels[0].empty()) {  // repaired in a copy, as GetChannels would
    repaired.Channels = Channels;
    channels = &repaired.GetChannels();
  }
  if (rate == SampleRate) return *channels;
  std::vector<std::vector<double>> out = ResampleFirstTwo(*channels, SampleRate, rate);
  if (out.empty()) out.emplace_back();
  return out;
}

// The reference points into the sample: a later call at another rate refills the cache and
// invalidates a reference to resampled data.
const std::vector<double>& SampleLibrary::Sample::GetChannel(int index, double rate) {
  static const std::vector<double> kNone;
  auto& channels = GetChannels();
  // GetChannels guarantees at least one channel, so the upper clamp bound is never below 0.
  if (rate == SampleRate) return channels[static_cast<size_t>(std::clamp<int>(index, 0, static_cast<int>(channels.size()) - 1))];
  if (ResampledRate != rate) ResampleTo(rate);
  if (ResampledChannels.empty()) return kNone;
  // The cache holds the first two channels; a third or later answers the second.
  const int last = static_cast<int>(ResampledChannels.size()) - 1;
  return ResampledChannels[static_cast<size_t>(std::clamp(index, 0, last))];
}

void SampleLibrary::Sample::SetChannelData(std::vector<double> left, std::vector<double> right, double rate) {
  // Element-wise ==, so a NaN makes the two sides differ.
  const bool same = left.size() == right.size() && std::equal(left.begin(), left.end(), right.begin());
  // `same` had to be settled before this point, as the moves below empty both inputs.
  Channels.clear();
  Channels.push_back(std::move(left));
  if (!same) Channels.push_back(std::move(right));
  SampleRate = rate;
  // Replaces any cache of the earlier data, which GetChannel would otherwise accept, since it
  // checks nothing but the rate.
  ResampleTo(rate);
  UpdateId();
}

// --- SampleLibrary ---

SampleLibrary::Sample* SampleLibrary::AddSample(Sample& sample) {
  for (const auto& stored : Samples) {
    if (stored->UniqueID != sample.UniqueID) continue;
    // A path passes in whichever direction it is missing; when both sides have one, neither
    // changes. A duplicate adds nothing, so OnChange is not called.
    if (!sample.FilePath.empty() && stored->FilePath.empty()) stored->FilePath = sample.FilePath;
    if (sample.FilePath.empty() && !stored->FilePath.empty()) sample.FilePath = stored->FilePath;
    return stored.get();
  }
  Samples.push_back(std::make_shared<Sample>(sample));
  // Runs before back() is read below, so the callback must leave Samples as it is.
  if (OnChange) OnChange();
  return Samples.back().get();
}

SampleLibrary::Sample* SampleLibrary::AddSampleData(const std::string& name, double rate, std::vector<double> left,
                                                    std::vector<double> right) {
  Sample sample;
  sample.FileName = name;
  // `left` must be copied here, before the next line moves it away. SetChannelData then finds two
  // equal sides and keeps one channel, unless the data holds a NaN.
  std::vector<double> second = right.empty() ? left : std::move(right);
  sample.SetChannelData(std::move(left), std::move(second), rate);
  // Measured after the repair inside SetChannelData: an empty `left` has become 2048 zeros, 42.7
  // ms at 48000 Hz.
  sample.LengthMs = LengthMsOf(sample.Channels[0].size(), rate);
  return AddSample(sample);
}

std::optional<SampleLibrary::Sample> SampleLibrary::LoadSampleFile(const std::u16string& path,
                                                                   std::string* reason) const {
  try {
    // The cap counts frames, not time at the file's own rate: a limit of 10 s is 480000 frames,
    // which is 5 s of a 96 kHz file.
    AudioFile::Data data = AudioFile::Read(path, FrameCap(SubsetLimitSeconds));
    if (!data.Ok) {
      if (reason) reason->swap(data.Reason);
      return std::nullopt;
    }
    Sample sample;
    sample.FileName = WideToUtf8Text(AudioFile::FileNameOfPath(path));
    sample.SampleRate = data.SampleRate;
    sample.FilePath = path;
    sample.Channels = std::move(data.Channels);
    sample.LengthMs = LengthMsOf(sample.Channels.empty() ? 0 : sample.Channels[0].size(), sample.SampleRate);
    // Needs the channels in place, as the id is hashed from them.
    sample.UpdateId();
    return sample;
  } catch (...) {  // out of memory: the file counts as unreadable
    if (reason) *reason = "out of memory";  // fits the string's own buffer
    return std::nullopt;
  }
}

SampleLibrary::Sample* SampleLibrary::AddSampleFromFile(const std::u16string& path, std::string* reason) {
  std::optional<Sample> sample = LoadSampleFile(path, reason);
  return sample ? AddSample(*sample) : nullptr;
}

SampleLibrary::Sample* SampleLibrary::AddSubset(const Sample* source, int start, int end) {
  if (!source) return nullptr;
  // The source's channels as GetChannels would repair them, without changing it.
  std::vector<std::vector<double>> repaired;
  const std::vector<std::vector<double>>* channels = &source->Channels;
  if (channels->empty() || (*channels)[0].empty()) {
    // GetChannels repairs in place and the source is const, so the repair happens in this copy.
    Sample copy = *source;
    repaired = std::move(copy.GetChannels());
    channels = &repaired;
  }
  int64_t shortest = INT64_MAX;
  for (const auto& channel : *channels) shortest = std::min<int64_t>(shortest, static_cast<int64_t>(channel.size()));
  // The repair covers channel 0 only; a later channel may still be empty, and then there is no
  // range common to all.
  if (shortest <= 0) return nullptr;

  const int64_t c = shortest;
  const int64_t s = start < 1 ? 0 : std::min<int64_t>(start, c - 1);
  // Both ends now lie within the shortest channel, so the copy below cannot run past any channel.
  // With 100 values, start -5 and end 500 become 0 and 99.
  int64_t e = std::min<int64_t>(std::max<int64_t>(end, s), c - 1);
  if (SubsetLimitSeconds > 0.0) {
    const double limit = std::floor(SubsetLimitSeconds * kSubsetLimitRate);
    if (limit < static_cast<double>(e - s + 1)) {
      // With s = 10, e = 99 and a limit of 48 frames, the cut is 57, and 10..57 are 48 values. A
      // limit of 0 frames gives s - 1 and so null below.
      const int64_t cut = s + static_cast<int64_t>(limit) - 1;
      e = cut < c ? cut : c - 1;
    }
  }
  if (s >= e) return nullptr;

  Sample subset;
  subset.FileName = source->FileName + "_subset";
  subset.SampleRate = source->SampleRate;
  subset.FilePath = source->FilePath;
  for (const auto& channel : *channels) subset.Channels.emplace_back(channel.begin() + s, channel.begin() + e + 1);
  subset.LengthMs = LengthMsOf(static_cast<size_t>(e - s + 1), subset.SampleRate);
  subset.UpdateId();
  // If the cut-out's id is already stored, that sample comes back under its existing name.
  return AddSample(subset);
}

SampleLibrary::Sample* SampleLibrary::FindSample(std::string_view id) const {
  for (const auto& sample : Samples) {
    if (sample->UniqueID == id) return sample.get();
  }
  return nullptr;
}

std::vector<std::vector<double>> SampleLibrary::ReadAudioFile(const std::u16string& path, double rate) {
  try {
    AudioFile::Data data = AudioFile::Read(path);
    if (!data.Ok) return {};
    if (std::abs(rate - data.SampleRate) < 1e-10) return std::move(data.Channels);
    std::vector<std::vector<double>> out;
    for (const auto& channel : data.Channels) {
      // Each channel gets a length from its own size, unlike ResampleFirstTwo. A file rate of 0
      // makes the quotient infinite or NaN, and the whole read then returns empty.
      const int n = ResampledLength(static_cast<double>(channel.size()) * rate / data.SampleRate);
      if (n < 0) return {};
      out.push_back(ResampleMonotone(channel, n));
    }
    return out;
  } catch (...) {
    return {};
  }
}

namespace AudioFile {

double GetFileLength(const SampleLibrary::Sample& sample) noexcept {
  Info info;
  if (!sample.FilePath.empty() && ReadInfo(sample.FilePath, info)) return info.LengthMs;
  return sample.LengthMs;
}

}  // namespace AudioFile

}  // namespace VELMOR
