// VELMOR::SampleLibrary: every sample that a device plays or analyses, held
// once in memory and saved inside the plug-in state, so that a project opens
// again without the audio files. A sample is identified by the SHA-256 of its
// data (UniqueID); devices and waves store only that id.
// Thread: ui (every change, lookup, GetChannel and the state text);
// ReadAudioFile and LoadSampleFile read no library state and may run on a
// worker task, and so may a sample's ChannelsAt, which only reads.
// EmptySampleRepair::Instance is created once, thread-safely.
// Owns: the samples (shared with the devices that play them); a sample's data
// never changes once it is in the library.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/Storage.h"

namespace VELMOR {

class SampleLibrary {
 public:
  // One piece of audio. Copied by value while it is built; shared once it
  // is in a library.
  struct Sample {
    std::string UniqueID;      // 64 lower-case hex digits; set only by UpdateId
    std::string FileName;      // UTF-8, without folder; cut-outs end in "_subset"
    double SampleRate = 0.0;   // Hz of Channels
    double LengthMs = 0.0;     // saved under "ms"
    std::u16string FilePath;   // the file it came from; empty otherwise
    std::vector<std::vector<double>> Channels;           // nominally -1..1; lengths may differ
    std::vector<std::vector<double>> ResampledChannels;  // the first two channels at ResampledRate
    double ResampledRate = -1.0;                         // -1: no cache

    // Hashes every k-th value of every channel (k = max(1, trunc(n / 1000)),
    // n the length of channel 0) after repairing the channels.
    void UpdateId();
    // The channels, repaired first: there is a channel 0 and it is not empty
    // (zeros as long as the first non-empty channel, else 2048 zeros).
    std::vector<std::vector<double>>& GetChannels();
    // A channel at a rate: the stored channel at the sample's own rate, else
    // the resampled cache (filled when its rate differs). The index is clamped
    // to the last channel there is; a rate that cannot be resampled to (see
    // ResampleTo) gives an empty channel.
    const std::vector<double>& GetChannel(int index, double rate);
    // A copy of what GetChannel(i, rate) answers for every i, made without
    // touching the cache: at the sample's own rate every channel (repaired as
    // GetChannels would, in the copy), else channels 0 and 1 resampled (one
    // empty channel for a rate that cannot be resampled to). For a render
    // worker, which must not share the cache with the user interface.
    std::vector<std::vector<double>> ChannelsAt(double rate) const;
    // Fills the cache: channel 0 and (when there is one) channel 1, both to
    // round(rate / SampleRate x length of channel 0) values. A ratio that is
    // not finite or a length above kMaxResampledLength leaves the cache empty.
    void ResampleTo(double rate);
    // One channel when left and right are equal value for value (NaN differs),
    // else two; sets SampleRate, fills the cache at it and updates the id.
    void SetChannelData(std::vector<double> left, std::vector<double> right, double rate);
    // The SHA-256 of the bytes as 64 lower-case hex digits, as ids are written.
    static std::string IdOfBytes(std::string_view bytes);
  };

  // Rewrites state texts of older versions whose samples have no data: such a
  // sample carries the SHA-256 of empty input as its id and an empty "C0".
  class EmptySampleRepair {
   public:
    static EmptySampleRepair& Instance();
    // Gives each such sample the silent sample's data and id, then points
    // every remaining reference to the empty-input id at the silent sample.
    void Apply(std::string& text) const;

    const std::string& EmptyInputId() const { return mEmptyInputId; }
    const std::string& SilentId() const { return mSilentId; }

   private:
    EmptySampleRepair();
    std::string mEmptyInputId;
    std::string mSilentId;
    std::string mSilentChannelText;  // Base64 of 2048 zero doubles
  };

  // Frames per second at which SubsetLimitSeconds is counted.
  static constexpr double kSubsetLimitRate = 48000.0;
  // The longest cache a resample may build, in values per channel (about 11
  // minutes at 48 kHz): a sample whose rate is absurdly low for its target
  // gets no cache instead of an allocation it cannot survive.
  static constexpr double kMaxResampledLength = 32.0 * 1024 * 1024;

  std::vector<std::shared_ptr<Sample>> Samples;  // in order of addition; ids unique
  std::function<void()> OnChange = [] {};        // after an addition and after a state text
  double SubsetLimitSeconds = -1.0;              // cap on file loads and cut-outs; <= 0: none

  // Adds a copy unless a sample with the same id is there; then the two swap
  // in a missing file path and the stored one is returned.
  Sample* AddSample(Sample& sample);
  // A sample of the data (an empty right means mono), added.
  Sample* AddSampleData(const std::string& name, double rate, std::vector<double> left, std::vector<double> right);
  // LoadSampleFile, then AddSample; null when the file cannot be read (the
  // library is then unchanged).
  Sample* AddSampleFromFile(const std::u16string& path, std::string* reason = nullptr);
  // The file as a sample, not added: at most the frames of the subset limit
  // are read. Empty when the path is no readable WAV, AIFF or FLAC file; the
  // reader's reason, for the user, then goes to `reason` when one is given.
  std::optional<Sample> LoadSampleFile(const std::u16string& path, std::string* reason = nullptr) const;
  // Values start..end (inclusive, clamped, at most the subset limit) of every
  // channel, named after the source + "_subset", added. Null for a null
  // source, an empty channel or fewer than two values.
  Sample* AddSubset(const Sample* source, int start, int end);
  // The first sample with this id, or null.
  Sample* FindSample(std::string_view id) const;

  // The whole file, every channel resampled to the rate; empty on any failure.
  static std::vector<std::vector<double>> ReadAudioFile(const std::u16string& path, double rate);

  // "SampleLibrary" with one "Sample" element per sample.
  std::string LibraryToString() const;
  // Adds every readable "Sample" of the "SampleLibrary" element (the item
  // itself or its child); a damaged entry is skipped alone. Calls OnChange.
  void StringToLibrary(const StorageItem& item, std::string_view text);
};

namespace AudioFile {
// The length in ms of the file the sample came from, by its header, so that a
// sample cut to the subset limit reports its file's length; the sample's own
// length when it has no file or the header cannot be read.
double GetFileLength(const SampleLibrary::Sample& sample) noexcept;
}  // namespace AudioFile

}  // namespace VELMOR
