// ikit::IKitVST3ProcessorBase: the processing half of the VST 3 binding. Makes
// the audio and event buses, answers bus arrangements and processing set-up,
// and runs each process call: transport, parameter changes, events, audio
// (attached to the channel records of IKitProcessor) and outgoing events.
// Thread: audio for Process and SendMidiMsg (noexcept, no allocation, no
// lock); setup for the bus and set-up calls.
// Owns the MIDI output queue and the copy of the host's process context.
#pragma once

#include <vector>

#include "host/IKitProcessor.h"
#include "platform/vst3/SingleComponentEffect.h"

namespace ikit {

class IKitAPIBase;

class IKitVST3ProcessorBase : public IKitProcessor {
 public:
  static constexpr int kMaxHostChannels = 64;
  static constexpr int kMidiQueueStep = 512;

  IKitVST3ProcessorBase(const PluginConfig& config, IKitAPIBase& plugin);
  ~IKitVST3ProcessorBase() override;

  // Bus creation (initialize): audio buses of the widest configurations, then
  // the MIDI event buses.
  void MakeBuses(Steinberg::Vst::SingleComponentEffect& component);
  Steinberg::tresult SetBusArrangements(Steinberg::Vst::SingleComponentEffect& component,
                                        Steinberg::Vst::SpeakerArrangement* inputs, Steinberg::int32 numIns,
                                        Steinberg::Vst::SpeakerArrangement* outputs, Steinberg::int32 numOuts);
  Steinberg::tresult SetupProcessing(Steinberg::Vst::ProcessSetup& setup);
  Steinberg::tresult SetProcessing(Steinberg::TBool state);
  Steinberg::tresult Process(Steinberg::Vst::ProcessData& data, Steinberg::Vst::SingleComponentEffect& component) noexcept;

  // Queues a message for the host, sorted by sample offset (stable). A full
  // queue drops the message and answers false: the audio thread never grows it.
  bool SendMidiMsg(const IMidiMsg& msg) noexcept override;

  const Steinberg::Vst::ProcessContext& GetProcessContext() const { return mProcessContext; }
  const Steinberg::Vst::ProcessSetup& GetProcessSetup() const { return mSetup; }
  int MidiOutQueued() const noexcept { return mMidiBack - mMidiFront; }
  int MidiOutCapacity() const noexcept { return static_cast<int>(mMidiOut.size()); }
  int MidiOutDropped() const noexcept { return mMidiDropped; }
  bool IsSidechainActive() const noexcept { return mSidechainActive; }
  bool IsRenderingOffline() const noexcept { return mRenderingOffline; }

 protected:
  // The audio buses of `config` in `direction` (none without a config), the
  // first one the main bus and active, as named by GetBusName.
  void AddAudioBuses(Steinberg::Vst::SingleComponentEffect& component, int direction, const IOConfig* config);
  void ProcessParameterChanges(Steinberg::Vst::IParameterChanges* changes) noexcept;
  void ProcessInputEvents(Steinberg::Vst::IEventList* events, int32_t chunkStart, int32_t chunkEnd,
                          bool lastChunk) noexcept;
  void ConnectHostBuses(Steinberg::Vst::ProcessData& data, Steinberg::Vst::SingleComponentEffect& component) noexcept;
  void AttachHostBus(int direction, int firstChannel, const Steinberg::Vst::AudioBusBuffers& bus, bool is64,
                     int32_t offset, int32_t frames) noexcept;
  void ProcessOutputEvents(Steinberg::Vst::IEventList* events, int32_t numSamples) noexcept;
  void ResizeMidiQueue(int blockSize);

  int mSidechainChannel;
  IKitAPIBase& mPlug;
  Steinberg::Vst::ProcessContext mProcessContext{};
  std::vector<IMidiMsg> mMidiOut;
  int mMidiGrowth = kMidiQueueStep;
  int mMidiFront = 0;
  int mMidiBack = 0;
  int mMidiDropped = 0;
  bool mSidechainActive = false;
  bool mRenderingOffline = false;
  Steinberg::Vst::ProcessSetup mSetup{Steinberg::Vst::kRealtime, -1, 512, 48000.0};
  // Offset of the current chunk inside the host's block (SendMidiMsg adds it).
  int32_t mChunkStart = 0;
  // 32-bit output host buffers per output channel for the current chunk.
  float* mHostOut32[kMaxHostChannels] = {};
  // Host system-exclusive bytes handed out with output events live here until
  // process returns.
  struct SysExSlot {
    int32_t size = 0;
    uint8_t bytes[512] = {};
  };
  SysExSlot mSysExOut[4];
};

}  // namespace ikit
