// The audio processor base: channel configurations and records, pass-through
// and the default entry points.
// Thread: audio and setup (see IKitProcessor.h).
#include "host/IKitProcessor.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace ikit {
namespace {

// Splits at any of the separator characters; empty pieces are skipped.
std::vector<std::string> Pieces(const std::string& text, char separator) {
  std::vector<std::string> out;
  size_t start = 0;
  // Start may equal the size after a trailing separator; that pass finds an empty piece, adds
  // nothing and ends the loop.
  while (start <= text.size()) {
    size_t end = text.find(separator, start);
    if (end == std::string::npos) end = text.size();
    if (end > start) out.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

// Text that does not begin with a number gives 0, which the parser treats as no bus.
int BusChannels(const std::string& text) {
  if (text == "*") return IBusInfo::kAnyChannels;
  return static_cast<int>(std::strtol(text.c_str(), nullptr, 10));
}

// Clears channels from `from` up to but not including `to`; null outputs are skipped.
void ZeroOutputs(double** outputs, int from, int to, int nFrames) noexcept {
  for (int c = from; c < to; ++c)
    if (outputs[c] != nullptr) std::memset(outputs[c], 0, sizeof(double) * static_cast<size_t>(nFrames));
}

}  // namespace

IKitProcessor::IKitProcessor(const PluginConfig& config)
    : mPlugType(config.plugKind),
      mDoesMIDIIn(config.receivesMidi),
      mDoesMIDIOut(config.sendsMidi),
      mDoesMPE(config.usesMpe),
      mLatency(config.latencySamples) {
  // The channel records and pointer arrays are sized once, for the largest counts found in the
  // configuration text.
  int maxIn = 0, maxOut = 0, maxInBuses = 0, maxOutBuses = 0;
  ParseChannelIOText(config.channelIoSpec, mIOConfigs, maxIn, maxOut, maxInBuses, maxOutBuses);
  const int counts[2] = {maxIn, maxOut};
  HeapBuffer* arrays[2] = {&mInData, &mOutData};
  for (int dir = 0; dir < 2; ++dir) {
    arrays[dir]->Resize(counts[dir] * static_cast<int>(sizeof(double*)));
    auto** slots = static_cast<double**>(arrays[dir]->Get());
    for (int c = 0; c < counts[dir]; ++c) {
      auto* channel = new IChannelData();
      slots[c] = nullptr;
      // Points at the slot in the pointer array, not at samples, so writing through mData changes
      // what GetInputs or GetOutputs users see. The arrays must therefore not be resized once the
      // records exist.
      channel->mData = slots + c;
      channel->mLabel.SetFormatted(32, "%s %d", dir == kInput ? "In" : "Out", c + 1);
      mChannelData[dir].Add(channel);
    }
  }
}

IKitProcessor::~IKitProcessor() {
  // The lists hold plain pointers, so the records are deleted here before the lists are emptied.
  for (auto& list : mChannelData) {
    for (int i = list.GetSize() - 1; i >= 0; --i) delete list.Get(i);
    list.RemoveAll();
  }
  for (int i = mIOConfigs.GetSize() - 1; i >= 0; --i) delete mIOConfigs.Get(i);
  mIOConfigs.RemoveAll();
}

// Default processing: copies inputs to the outputs of the same index and silences the rest. With
// one input and two outputs, output 0 gets the input and output 1 gets zeros. Channels processed
// in place are skipped, as source and destination are the same memory.
void IKitProcessor::ProcessBlock(double** inputs, double** outputs, int nFrames) noexcept {
  const int nIn = NInChannels(), nOut = NOutChannels();
  const int both = std::min(nIn, nOut);
  for (int c = 0; c < both; ++c)
    if (inputs[c] != nullptr && outputs[c] != nullptr && inputs[c] != outputs[c])
      std::memcpy(outputs[c], inputs[c], sizeof(double) * static_cast<size_t>(nFrames));
  ZeroOutputs(outputs, both, nOut, nFrames);
}

void IKitProcessor::ProcessMidiMsg(const IMidiMsg& msg) noexcept { SendMidiMsg(msg); }

bool IKitProcessor::SendMidiMsgs(std::span<const IMidiMsg> msgs) noexcept {
  bool all = true;
  // The send stands left of the &&, so the remaining messages still go out after one has failed.
  for (const IMidiMsg& msg : msgs) all = SendMidiMsg(msg) && all;
  return all;
}

// Numbers in bus names start at 0, unlike the channel labels, which start at 1. Two input buses
// are "Main" and "Aux", while two output buses are "Output 0" and "Output 1".
void IKitProcessor::GetBusName(int direction, int busIdx, int nBuses, HeapString& name) const {
  if (direction == kInput) {
    if (nBuses == 1)
      name.Set("Input");
    else if (nBuses == 2)
      name.Set(busIdx == 0 ? "Main" : "Aux");
    else
      name.SetFormatted(32, "Input %i", busIdx);
  } else {
    if (nBuses == 1)
      name.Set("Output");
    else
      name.SetFormatted(32, "Output %i", busIdx);
  }
}

void IKitProcessor::SetLatency(int samples) {
  mLatency = samples;
  // Without a delay line only the number is kept; CreateLatencyDelay applies it later.
  if (!mLatencyDelay) return;
  LatencyDelayLine& line = *mLatencyDelay;
  // A negative latency becomes a delay of 0, which makes PassThroughBuffers copy directly.
  line.mDelay = std::max(samples, 0);
  // Holds mDelay samples for one input channel after another: a delay of 64 with 2 inputs takes
  // 128 doubles, or 1024 bytes.
  line.mBuffer.Resize(line.mDelay * line.mNInputs * static_cast<int>(sizeof(double)));
  // The old position could lie beyond a shortened delay. The zeros written next make the new delay
  // begin with silence instead of old samples.
  line.mWritePos = 0;
  if (line.mBuffer.Get() != nullptr) std::memset(line.mBuffer.Get(), 0, static_cast<size_t>(line.mBuffer.Size()));
}

void IKitProcessor::CreateLatencyDelay() {
  mLatencyDelay = std::make_unique<LatencyDelayLine>();
  // The channel counts must be in place before SetLatency, which sizes the buffer from them.
  mLatencyDelay->mNInputs = NInChannels();
  mLatencyDelay->mNOutputs = NOutChannels();
  const int latency = mLatency;
  // The qualified call runs this class's own version even if a derived class overrides it.
  IKitProcessor::SetLatency(latency);
}

// Spaces separate configurations, '-' separates inputs from outputs and '.' separates buses. "1-1
// 2.1-2" adds two configurations, the second with input buses of 2 and 1 channels and one stereo
// output bus, so maxNInBuses becomes 2 and maxNOutBuses 1. Null text adds nothing and leaves the
// maxima at 0.
int IKitProcessor::ParseChannelIOText(const char* text, PtrList<IOConfig>& configs, int& maxNInputChans,
                                      int& maxNOutputChans, int& maxNInBuses, int& maxNOutBuses) {
  maxNInputChans = maxNOutputChans = maxNInBuses = maxNOutBuses = 0;
  if (text == nullptr) return 0;
  int added = 0;
  for (const std::string& configText : Pieces(text, ' ')) {
    auto* config = new IOConfig();
    const std::vector<std::string> parts = Pieces(configText, '-');
    // Pieces after the second are ignored, and a configuration without a second piece has no
    // output buses.
    for (int dir = 0; dir < 2 && dir < static_cast<int>(parts.size()); ++dir) {
      for (const std::string& busText : Pieces(parts[static_cast<size_t>(dir)], '.')) {
        const int n = BusChannels(busText);
        // A zero count adds no bus, so "0-2" describes a plug-in with no input and one stereo
        // output.
        if (n == 0) continue;
        config->mBusInfo[dir].Add(new IBusInfo{dir, n});
      }
    }
    // Each maximum is kept on its own, so the four may come from different configurations.
    maxNInputChans = std::max(maxNInputChans, config->TotalNChannels(kInput));
    maxNOutputChans = std::max(maxNOutputChans, config->TotalNChannels(kOutput));
    maxNInBuses = std::max(maxNInBuses, config->NBuses(kInput));
    maxNOutBuses = std::max(maxNOutBuses, config->NBuses(kOutput));
    // The list's owner must delete the configuration; for mIOConfigs the destructor does so.
    configs.Add(config);
    ++added;
  }
  return added;
}

// Returns the first configuration whose bus counts and channels per bus equal the request in both
// directions, or -1. An empty span matches a direction without buses.
int IKitProcessor::FindChannelIOConfig(std::span<const int> inputBusChans, std::span<const int> outputBusChans) const {
  for (int i = 0; i < mIOConfigs.GetSize(); ++i) {
    const IOConfig* config = mIOConfigs.Get(i);
    auto matches = [&](int dir, std::span<const int> counts) {
      if (config->NBuses(dir) != static_cast<int>(counts.size())) return false;
      for (size_t b = 0; b < counts.size(); ++b)
        if (config->NChansOnBus(dir, static_cast<int>(b)) != counts[b]) return false;
      return true;
    };
    if (matches(kInput, inputBusChans) && matches(kOutput, outputBusChans)) return i;
  }
  return -1;
}

int IKitProcessor::MaxBusCount(int direction, int* configIdx) const {
  int maxCount = 0;
  for (int i = 0; i < mIOConfigs.GetSize(); ++i) {
    const int n = mIOConfigs.Get(i)->NBuses(direction);
    // The >= lets a later configuration win a tie: bus counts 1, 2, 2 return 2 with index 2. With
    // no configurations at all, configIdx is left untouched.
    if (n >= maxCount) {
      maxCount = n;
      if (configIdx != nullptr) *configIdx = i;
    }
  }
  return maxCount;
}

// Gives -1 when the first configuration's first input bus takes any number of channels; later
// configurations are not examined for that. An empty list gives 0.
int IKitProcessor::MaxInputChannelsOfFirstBus() const {
  const IOConfig* first = mIOConfigs.Get(0);
  if (first != nullptr && first->NChansOnBus(kInput, 0) == IBusInfo::kAnyChannels) return -1;
  int maxCount = 0;
  for (int i = 0; i < mIOConfigs.GetSize(); ++i) maxCount = std::max(maxCount, mIOConfigs.Get(i)->NChansOnBus(kInput, 0));
  return maxCount;
}

void IKitProcessor::SetChannelConnections(int direction, int first, int count, bool connected) {
  const int end = std::min(first + count, NChannels(direction));
  for (int c = std::max(first, 0); c < end; ++c) {
    IChannelData* channel = mChannelData[direction].Get(c);
    channel->mConnected = connected;
    // A disconnected channel drops the host's buffer and falls back to its scratch buffer. A
    // connected one keeps its present pointer until AttachBuffers sets a new one.
    if (!connected) {
      channel->mIncoming = nullptr;
      *channel->mData = channel->Scratch();
    }
  }
}

// Double-precision blocks are used in the host's memory without copying. The data array counts
// from `first`: with first 2 and count 2, channels 2 and 3 take data[0] and data[1]. A null host
// pointer is replaced by the scratch buffer.
void IKitProcessor::AttachBuffers(int direction, int first, int count, double** data, int nFrames) noexcept {
  const int end = std::min(first + count, NChannels(direction));
  for (int c = std::max(first, 0); c < end; ++c) {
    IChannelData* channel = mChannelData[direction].Get(c);
    channel->mIncoming = data[c - first];
    *channel->mData = channel->mIncoming ? channel->mIncoming : channel->Scratch();
  }
}

// Single-precision blocks run through the scratch buffers: inputs are widened to double here,
// while outputs are only pointed at scratch and reach the host later through CopyOutputsToHost.
// SetBlockSize has to have sized the scratch first.
void IKitProcessor::AttachBuffers(int direction, int first, int count, float** data, int nFrames) noexcept {
  const int end = std::min(first + count, NChannels(direction));
  for (int c = std::max(first, 0); c < end; ++c) {
    IChannelData* channel = mChannelData[direction].Get(c);
    double* scratch = channel->Scratch();
    *channel->mData = scratch;
    // Keeps the conversion inside the scratch buffer when the host's block is longer than the size
    // that was set.
    const int frames = std::min(nFrames, channel->mScratchBuf.Size() / static_cast<int>(sizeof(double)));
    if (direction == kInput && scratch != nullptr && data[c - first] != nullptr)
      for (int s = 0; s < frames; ++s) scratch[s] = static_cast<double>(data[c - first][s]);
  }
}

// Call it after processing, with the same first channel as the float AttachBuffers, so that data
// lines up with the channels again.
void IKitProcessor::CopyOutputsToHost(int first, int count, float** data, int nFrames) const noexcept {
  const int end = std::min(first + count, NOutChannels());
  for (int c = std::max(first, 0); c < end; ++c) {
    const double* source = *mChannelData[kOutput].Get(c)->mData;
    float* dest = data[c - first];
    if (source == nullptr || dest == nullptr) continue;
    for (int s = 0; s < nFrames; ++s) dest[s] = static_cast<float>(source[s]);
  }
}

void IKitProcessor::SetBlockSize(int n) {
  if (n == mBlockSize) return;
  for (auto& list : mChannelData) {
    for (int c = 0; c < list.GetSize(); ++c) {
      IChannelData* channel = list.Get(c);
      // Must be found out before the resize, which may move the scratch buffer and make the
      // comparison fail.
      const bool usedScratch = *channel->mData == channel->Scratch();
      channel->mScratchBuf.Resize(std::max(n, 0) * static_cast<int>(sizeof(double)));
      if (channel->Scratch() != nullptr)
        std::memset(channel->Scratch(), 0, static_cast<size_t>(channel->mScratchBuf.Size()));
      // A channel reading its scratch buffer must not keep the old block's pointer.
      if (usedScratch || !channel->mConnected) *channel->mData = channel->Scratch();
    }
  }
  mBlockSize = n;
}

void IKitProcessor::PassThroughBuffers(int nFrames) noexcept {
  double** inputs = GetInputs();
  double** outputs = GetOutputs();
  if (mLatency > 0 && mLatencyDelay && mLatencyDelay->mDelay > 0 && mLatencyDelay->mBuffer.Get() != nullptr) {
    LatencyDelayLine& line = *mLatencyDelay;
    auto* buffer = static_cast<double*>(line.mBuffer.Get());
    // The line keeps the channel counts it was created with, so the current counts are taken into
    // account as well.
    const int both = std::min({line.mNInputs, line.mNOutputs, NInChannels(), NOutChannels()});
    for (int s = 0; s < nFrames; ++s) {
      for (int c = 0; c < both; ++c) {
        if (inputs[c] == nullptr || outputs[c] == nullptr) continue;
        // The slot holds the sample written mDelay frames ago. With a delay of 2, the inputs a, b,
        // c come out as 0, 0, a.
        double& slot = buffer[c * line.mDelay + line.mWritePos];
        // Read before the output is written, because both may be the same buffer.
        const double input = inputs[c][s];
        outputs[c][s] = slot;
        slot = input;
      }
      // The channels share one position, so it moves only after the whole frame is done, wrapping
      // at mDelay.
      line.mWritePos = (line.mWritePos + 1) % line.mDelay;
    }
    ZeroOutputs(outputs, both, NOutChannels(), nFrames);
    return;
  }
  // Qualified so that the plain copy runs, not a derived class's processing.
  IKitProcessor::ProcessBlock(inputs, outputs, nFrames);
}

// An index without a channel record counts as not connected.
bool IKitProcessor::IsChannelConnected(int direction, int idx) const noexcept {
  const IChannelData* channel = mChannelData[direction].Get(idx);
  return channel != nullptr && channel->mConnected;
}

int IKitProcessor::NChannelsConnected(int direction) const noexcept {
  int n = 0;
  for (int c = 0; c < NChannels(direction); ++c) n += IsChannelConnected(direction, c) ? 1 : 0;
  return n;
}

}  // namespace ikit
