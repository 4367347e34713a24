// ikit::IKitProcessor: the audio side of the plug-in object, independent of
// the plug-in API: channel configurations, one record per possible channel,
// sample rate, block size, latency, tail, bypass, the host's time
// information, and the audio and MIDI entry points the plug-in implements.
// Thread: audio for ProcessBlock, ProcessMidiMsg, SendMidiMsg and
// PassThroughBuffers (noexcept, no allocation); setup for everything that
// sizes buffers (the host does not call those while processing).
// Owns its configurations, channel records, pointer arrays and delay line.
#pragma once

#include <atomic>
#include <memory>
#include <span>

#include "core/HostProcessor.h"
#include "foundation/HeapBuffer.h"
#include "foundation/IMidiMsg.h"
#include "foundation/ITimeInfo.h"
#include "foundation/PluginConfig.h"

namespace ikit {

enum ERoute : int32_t { kInput = 0, kOutput = 1 };

struct IBusInfo {
  static constexpr int32_t kAnyChannels = -64;  // written "*"
  int32_t mDirection = kInput;
  int32_t mNChans = 0;
};

struct IOConfig {
  PtrList<IBusInfo> mBusInfo[2];
  IOConfig() = default;
  ~IOConfig() {
    for (auto& list : mBusInfo) {
      for (int i = list.GetSize() - 1; i >= 0; --i) delete list.Get(i);
      list.RemoveAll();
    }
  }
  int NBuses(int direction) const noexcept { return mBusInfo[direction].GetSize(); }
  // Channels of a bus; 0 for a bus that does not exist.
  int NChansOnBus(int direction, int busIdx) const noexcept {
    const IBusInfo* bus = mBusInfo[direction].Get(busIdx);
    return bus ? bus->mNChans : 0;
  }
  // Sum over the buses ("*" counting −64).
  int TotalNChannels(int direction) const noexcept {
    int total = 0;
    for (int i = 0; i < NBuses(direction); ++i) total += NChansOnBus(direction, i);
    return total;
  }
};

struct IChannelData {
  bool mConnected = false;
  double** mData = nullptr;      // this channel's slot in the input or output pointer array
  double* mIncoming = nullptr;   // the host's buffer while connected
  HeapBuffer mScratchBuf{HeapBuffer::PageGranularity};  // block size doubles
  HeapString mLabel;
  double* Scratch() const noexcept { return static_cast<double*>(mScratchBuf.Get()); }
};

// Delays the passed-through audio by the latency while bypassed.
struct LatencyDelayLine {
  HeapBuffer mBuffer{HeapBuffer::PageGranularity};  // nInputs × delay doubles
  int32_t mNInputs = 0;
  int32_t mNOutputs = 0;
  int32_t mWritePos = 0;
  int32_t mDelay = 0;
};

class IKitProcessor : public VELMOR::HostProcessor {
 public:
  explicit IKitProcessor(const PluginConfig& config);
  IKitProcessor(const IKitProcessor&) = delete;
  IKitProcessor& operator=(const IKitProcessor&) = delete;
  virtual ~IKitProcessor();

  // Default: input i to output i for every i below both channel counts, the
  // other outputs zeroed. The plug-in class overrides it.
  virtual void ProcessBlock(double** inputs, double** outputs, int nFrames) noexcept;
  // Default: passes the message on to SendMidiMsg.
  virtual void ProcessMidiMsg(const IMidiMsg& msg) noexcept;
  virtual void ProcessSysEx(const ISysEx& msg) noexcept {}
  // After the sample rate or the block size changed (setup).
  virtual void OnReset() {}
  virtual void OnActivate(bool active) {}
  // Queues a message for the host's MIDI output; false when it was not queued.
  bool SendMidiMsg(const IMidiMsg& msg) noexcept override = 0;
  // HostProcessor: the rate and transport below.
  double HostSampleRate() const noexcept override { return GetSampleRate(); }
  const ITimeInfo& HostTimeInfo() const noexcept override { return GetTimeInfo(); }
  // SendMidiMsg for each in order; true only when every one was queued.
  virtual bool SendMidiMsgs(std::span<const IMidiMsg> msgs) noexcept;
  virtual bool SendSysEx(const ISysEx& msg) noexcept { return false; }
  // "Input", "Main"/"Aux", "Input %i"; "Output", "Output %i" (at most 31 bytes).
  virtual void GetBusName(int direction, int busIdx, int nBuses, HeapString& name) const;
  // Stores the latency; an existing delay line is resized to it and cleared (setup).
  virtual void SetLatency(int samples);
  virtual void SetTailSize(int samples) { mTailSize = samples; }

  // Parses "1-1 2-2"-style text: configurations separated by spaces, input and
  // output parts by "-", buses by "."; "*" is any number of channels (−64).
  // Returns the number of configurations appended to `configs`.
  static int ParseChannelIOText(const char* text, PtrList<IOConfig>& configs, int& maxNInputChans,
                                int& maxNOutputChans, int& maxNInBuses, int& maxNOutBuses);
  // The first configuration whose buses have exactly these channel counts, or −1.
  int FindChannelIOConfig(std::span<const int> inputBusChans, std::span<const int> outputBusChans) const;
  // The largest number of buses of a direction; configIdx gets the last configuration reaching it.
  int MaxBusCount(int direction, int* configIdx = nullptr) const;
  // −1 when the first configuration's input bus 0 takes any number of channels.
  int MaxInputChannelsOfFirstBus() const;
  int NIOConfigs() const { return mIOConfigs.GetSize(); }
  const IOConfig* GetIOConfig(int idx) const { return mIOConfigs.Get(idx); }

  // Marks channels first .. first + count − 1 (cut at the channel count); an
  // unconnected channel reads and writes its own scratch buffer.
  void SetChannelConnections(int direction, int first, int count, bool connected);
  // The host's 64-bit buffers become the channels' data (audio thread).
  void AttachBuffers(int direction, int first, int count, double** data, int nFrames) noexcept;
  // 32-bit host buffers: inputs are converted into the scratch buffers, outputs
  // are rendered into them; CopyOutputsToHost converts them back (audio thread).
  void AttachBuffers(int direction, int first, int count, float** data, int nFrames) noexcept;
  void CopyOutputsToHost(int first, int count, float** data, int nFrames) const noexcept;
  // Resizes and zeroes every scratch buffer when n differs (setup).
  void SetBlockSize(int n);
  void SetSampleRate(double rate) { mSampleRate = rate; }
  // Bypass path: through the latency delay line when there is one, else a copy.
  void PassThroughBuffers(int nFrames) noexcept;
  // Creates the delay line for the current channel counts and latency (setup).
  void CreateLatencyDelay();

  double** GetInputs() const noexcept { return static_cast<double**>(mInData.Get()); }
  double** GetOutputs() const noexcept { return static_cast<double**>(mOutData.Get()); }
  int NChannels(int direction) const noexcept { return mChannelData[direction].GetSize(); }
  int NInChannels() const noexcept { return NChannels(kInput); }
  int NOutChannels() const noexcept { return NChannels(kOutput); }
  bool IsChannelConnected(int direction, int idx) const noexcept;
  int NChannelsConnected(int direction) const noexcept;
  const IChannelData* GetChannelData(int direction, int idx) const { return mChannelData[direction].Get(idx); }

  double GetSampleRate() const noexcept { return mSampleRate; }
  int GetBlockSize() const noexcept { return mBlockSize; }
  int GetLatency() const noexcept { return mLatency; }
  int GetTailSize() const noexcept { return mTailSize; }
  // The audio thread sets it (the host's bypass parameter); the
  // user-interface thread reads it for the host's state.
  bool GetBypassed() const noexcept { return mBypassed.load(std::memory_order_relaxed); }
  void SetBypassed(bool bypassed) noexcept { mBypassed.store(bypassed, std::memory_order_relaxed); }
  int GetPlugType() const noexcept { return mPlugType; }
  bool IsInstrument() const noexcept { return mPlugType == 1; }
  bool DoesMIDIIn() const noexcept { return mDoesMIDIIn; }
  bool DoesMIDIOut() const noexcept { return mDoesMIDIOut; }
  bool DoesMPE() const noexcept { return mDoesMPE; }
  ITimeInfo& GetTimeInfo() noexcept { return mTimeInfo; }
  const ITimeInfo& GetTimeInfo() const noexcept { return mTimeInfo; }
  const LatencyDelayLine* GetLatencyDelay() const { return mLatencyDelay.get(); }

 protected:
  int32_t mPlugType = 0;
  bool mDoesMIDIIn = false;
  bool mDoesMIDIOut = false;
  bool mDoesMPE = false;
  int32_t mLatency = 0;
  double mSampleRate = 48000.0;
  int32_t mBlockSize = 0;
  int32_t mTailSize = 0;
  std::atomic<bool> mBypassed{false};
  PtrList<IOConfig> mIOConfigs;
  HeapBuffer mInData{HeapBuffer::PageGranularity};
  HeapBuffer mOutData{HeapBuffer::PageGranularity};
  PtrList<IChannelData> mChannelData[2];
  std::unique_ptr<LatencyDelayLine> mLatencyDelay;
  ITimeInfo mTimeInfo;
};

}  // namespace ikit
