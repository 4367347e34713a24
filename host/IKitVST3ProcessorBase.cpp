// The processing half of the VST 3 binding: buses, set-up and process.
// Thread: audio for Process and SendMidiMsg; setup for the rest.
#include "host/IKitVST3ProcessorBase.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "host/IKitAPIBase.h"
#include "host/IKitVST3Tables.h"
#include "platform/vst3/VstText.h"

namespace ikit {

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {
// Values of GetHost for which SetBusArrangements answers early.
constexpr int kHostArdour = 28;
constexpr int kHostMixbus = 45;

// Rounds up to a whole multiple of step: 700 with step 512 gives (700 + 511) / 512 = 2 steps, so
// 1024. Zero and negative counts give 0.
int RoundUpTo(int n, int step) { return ((std::max(n, 0) + step - 1) / step) * step; }
}  // namespace

IKitVST3ProcessorBase::IKitVST3ProcessorBase(const PluginConfig& config, IKitAPIBase& plugin)
    : IKitProcessor(config), mSidechainChannel(0), mPlug(plugin) {
  // The queue gets its room here because SendMidiMsg never grows it.
  mMidiOut.resize(kMidiQueueStep);
  SetChannelConnections(kInput, 0, NInChannels(), true);
  SetChannelConnections(kOutput, 0, NOutChannels(), true);
  // Sidechain channels start after the widest first input bus of the configurations. If that bus
  // has at most 2 channels, the sidechain begins at channel 2, even when the main input runs in
  // mono.
  mSidechainChannel = MaxInputChannelsOfFirstBus();
  if (NInChannels() > 0) CreateLatencyDelay();
  // A provisional size, so that the buffers exist before SetupProcessing brings the host's
  // maximum.
  SetBlockSize(512);
  // Process copies a context only when the host passes one, so until then the time information is
  // read from these zeros.
  std::memset(&mProcessContext, 0, sizeof mProcessContext);
}

IKitVST3ProcessorBase::~IKitVST3ProcessorBase() = default;

// Publishes the buses of the configurations that MaxBusCount reports for input and output. The two
// directions are looked up separately, so their indices may differ.
void IKitVST3ProcessorBase::MakeBuses(SingleComponentEffect& component) {
  int inConfigIdx = -1;
  int outConfigIdx = -1;
  MaxBusCount(kInput, &inConfigIdx);
  MaxBusCount(kOutput, &outConfigIdx);
  AddAudioBuses(component, kInput, GetIOConfig(inConfigIdx));
  AddAudioBuses(component, kOutput, GetIOConfig(outConfigIdx));
  // A plug-in of type 2 without an audio output still publishes one bus, with an empty speaker
  // arrangement and not active by default.
  if (GetPlugType() == 2 && component.getBusCount(kAudio, BusDirections::kOutput) == 0)
    component.addAudioOutput(u"Dummy Output", SpeakerArr::kEmpty, kMain, 0);
  if (DoesMIDIIn()) component.addEventInput(u"MIDI Input", 1, kMain, BusInfo::kDefaultActive);
  if (DoesMIDIOut()) component.addEventOutput(u"MIDI Output", 1, kMain, BusInfo::kDefaultActive);
}

// Matches the host's proposal by channel counts against the plug-in's configurations and rebuilds
// the audio buses from the one found. Event buses are left as MakeBuses made them.
tresult IKitVST3ProcessorBase::SetBusArrangements(SingleComponentEffect& component, SpeakerArrangement* inputs,
                                                  int32 numIns, SpeakerArrangement* outputs, int32 numOuts) {
  const int host = mPlug.GetHost();
  // These hosts are told yes while buses and connections stay as they are.
  if (host == kHostArdour || host == kHostMixbus) return kResultTrue;
  // Connections are dropped before the proposal is checked, so a refusal leaves them off too;
  // ConnectHostBuses sets them again from the buses of the next block.
  SetChannelConnections(kInput, 0, NInChannels(), false);
  SetChannelConnections(kOutput, 0, NOutChannels(), false);
  if (numIns < 0 || numOuts < 0) return kResultFalse;
  if (numIns > MaxBusCount(kInput) || numOuts > MaxBusCount(kOutput)) return kResultFalse;
  if ((numIns > 0 && inputs == nullptr) || (numOuts > 0 && outputs == nullptr)) return kResultFalse;
  int inChans[kMaxHostChannels] = {};
  int outChans[kMaxHostChannels] = {};
  // A speaker arrangement is a mask with one bit per speaker, so its set bits are the channel
  // count: stereo, binary 11, gives 2, and an empty arrangement gives 0.
  for (int32 i = 0; i < numIns; ++i) inChans[i] = std::popcount(inputs[i]);
  for (int32 i = 0; i < numOuts; ++i) outChans[i] = std::popcount(outputs[i]);
  const int found = FindChannelIOConfig(std::span<const int>(inChans, static_cast<size_t>(numIns)),
                                        std::span<const int>(outChans, static_cast<size_t>(numOuts)));
  if (found < 0) return kResultFalse;
  // The old buses go only once a match is known; a refused proposal keeps them published.
  component.removeAudioBusses();
  const IOConfig* config = GetIOConfig(found);
  for (int direction = kInput; direction <= kOutput; ++direction) AddAudioBuses(component, direction, config);
  return kResultTrue;
}

void IKitVST3ProcessorBase::AddAudioBuses(SingleComponentEffect& component, int direction, const IOConfig* config) {
  if (config == nullptr) return;
  const int buses = config->NBuses(direction);
  for (int b = 0; b < buses; ++b) {
    HeapString name;
    GetBusName(direction, b, buses, name);
    // 127 bytes of UTF-8 never make more than 127 UTF-16 units, which leaves room for the
    // terminator in a 128-unit host string.
    const std::u16string name16 = Utf8ToUtf16(std::string_view(name.Get()).substr(0, 127));
    const SpeakerArrangement arr = vst3::SpeakerArrangementForChannels(config->NChansOnBus(direction, b));
    // The first bus of a direction is the main one and starts active. Later ones, such as a
    // sidechain, are auxiliary and stay inactive until the host activates them, which
    // ConnectHostBuses checks on each block.
    const BusType type = b == 0 ? kMain : kAux;
    const uint32 flags = b == 0 ? static_cast<uint32>(BusInfo::kDefaultActive) : 0u;
    if (direction == kInput)
      component.addAudioInput(name16, arr, type, flags);
    else
      component.addAudioOutput(name16, arr, type, flags);
  }
}

// Allocates, so it belongs to set-up and not to the audio thread. Messages still waiting survive
// the resize.
void IKitVST3ProcessorBase::ResizeMidiQueue(int blockSize) {
  // Compact: drop what was sent already.
  if (mMidiFront > 0) {
    std::copy(mMidiOut.begin() + mMidiFront, mMidiOut.begin() + mMidiBack, mMidiOut.begin());
    mMidiBack -= mMidiFront;
    mMidiFront = 0;
  }
  mMidiGrowth = RoundUpTo(std::max(blockSize, 1), kMidiQueueStep);
  // After compaction mMidiBack is the number of waiting messages, so a smaller block size cannot
  // cut any of them off.
  const int capacity = std::max(mMidiGrowth, RoundUpTo(mMidiBack, kMidiQueueStep));
  try {
    mMidiOut.resize(static_cast<size_t>(capacity));
  } catch (...) {
    // keep the old capacity
  }
}

// Refuses a bad set-up before anything is stored, so the earlier one stays in force. Sample rate
// and block size are set ahead of OnReset, which lets the plug-in's reset read the new values.
tresult IKitVST3ProcessorBase::SetupProcessing(ProcessSetup& setup) {
  if (setup.symbolicSampleSize != kSample32 && setup.symbolicSampleSize != kSample64) return kResultFalse;
  // Written as a negated comparison so that a NaN sample rate is refused as well.
  if (setup.maxSamplesPerBlock <= 0 || !(setup.sampleRate > 0.0)) return kResultFalse;
  mSetup = setup;
  SetSampleRate(setup.sampleRate);
  SetBlockSize(setup.maxSamplesPerBlock);
  ResizeMidiQueue(setup.maxSamplesPerBlock);
  OnReset();
  return kResultOk;
}

tresult IKitVST3ProcessorBase::SetProcessing(TBool state) {
  // Stopping resets the plug-in; starting does nothing, since SetupProcessing or the last stop has
  // reset it already.
  if (!state) OnReset();
  return kResultOk;
}

// Queues a message for ProcessOutputEvents, which runs once after the whole host block. Waiting
// messages lie in [mMidiFront, mMidiBack), sorted by offset. Returns false when the queue is full
// and the message was dropped.
bool IKitVST3ProcessorBase::SendMidiMsg(const IMidiMsg& in) noexcept {
  IMidiMsg msg = in;
  // The plug-in counts from the start of its chunk, the host from the start of the block: offset
  // 40 in a chunk that starts at 512 is stored as 552.
  msg.mOffset += mChunkStart;
  const int capacity = static_cast<int>(mMidiOut.size());
  if (mMidiBack >= capacity) {
    if (mMidiFront > 0) {
      std::copy(mMidiOut.begin() + mMidiFront, mMidiOut.begin() + mMidiBack, mMidiOut.begin());
      mMidiBack -= mMidiFront;
      mMidiFront = 0;
    } else {
      ++mMidiDropped;  // never allocate on the audio thread; report the drop
      return false;
    }
  }
  if (mMidiBack > mMidiFront && msg.mOffset < mMidiOut[static_cast<size_t>(mMidiBack - 1)].mOffset) {
    // Walks back past later messages only, so equal offsets keep their order of arrival: with 10,
    // 20, 20, 30 waiting, a new 20 goes to index 3 and the 30 moves to index 4.
    int at = mMidiBack;
    while (at > mMidiFront && mMidiOut[static_cast<size_t>(at - 1)].mOffset > msg.mOffset) --at;
    // One free slot at mMidiBack is certain here, as the capacity check above has made room or
    // returned.
    std::copy_backward(mMidiOut.begin() + at, mMidiOut.begin() + mMidiBack, mMidiOut.begin() + mMidiBack + 1);
    mMidiOut[static_cast<size_t>(at)] = msg;
  } else {
    mMidiOut[static_cast<size_t>(mMidiBack)] = msg;
  }
  ++mMidiBack;
  return true;
}

// Applies the host's parameter queues once per host block, ahead of the first chunk. Tags fall
// into three groups: the bypass switch, framework parameters by index, and controller parameters
// that become MIDI messages.
void IKitVST3ProcessorBase::ProcessParameterChanges(IParameterChanges* changes) noexcept {
  if (changes == nullptr) return;
  const int32 count = changes->getParameterCount();
  const int nParams = mPlug.NParams();
  for (int32 i = 0; i < count; ++i) {
    IParamValueQueue* queue = changes->getParameterData(i);
    if (queue == nullptr) continue;
    const int32 points = queue->getPointCount();
    if (points <= 0) continue;
    int32 offset = 0;
    ParamValue value = 0;
    // Just the last point of a queue counts: with 0.2 at 0, 0.6 at 100 and 0.9 at 400, the
    // parameter goes straight to 0.9 and OnParamChange is told offset 400.
    if (queue->getPoint(points - 1, offset, value) != kResultOk) continue;
    const ParamID tag = queue->getParameterId();
    if (tag == vst3::kBypassParamTag) {
      // The bypass flag changes only when the bypass parameter itself has a
      // point; other parameter changes leave it alone.
      const bool bypassed = value > 0.5;
      // SetBypassed is called on a real change only; a repeated point with the same state does
      // nothing.
      if (bypassed != GetBypassed()) SetBypassed(bypassed);
    } else if (tag < static_cast<ParamID>(nParams)) {
      if (IParam* param = mPlug.ParamAt(static_cast<int>(tag))) {
        param->SetNormalized(value);
        mPlug.OnParamChange(static_cast<int>(tag), kHost, offset);
      }
    } else if (tag >= vst3::kMidiCCParamStartTag && tag < vst3::kMidiCCParamStartTag + 16 * vst3::kMidiControllerCount) {
      // The tag range covers 16 channels of controllers, although the component publishes
      // parameters for the first channel alone.
      const IMidiMsg msg = vst3::MidiFromControllerPoint(tag, offset, value);
      mPlug.MidiToEditor().Push(msg);
      ProcessMidiMsg(msg);
    }
  }
}

// Hands the plug-in the events of one chunk, with offsets made relative to it. The whole list is
// scanned for each chunk, so the events need not be sorted.
void IKitVST3ProcessorBase::ProcessInputEvents(IEventList* events, int32_t chunkStart, int32_t chunkEnd,
                                               bool lastChunk) noexcept {
  if (events != nullptr) {
    const int32 count = events->getEventCount();
    for (int32 i = 0; i < count; ++i) {
      Event e{};
      if (events->getEvent(i, e) != kResultOk) continue;
      // Events beyond the block belong to its last chunk; negative ones to the first.
      const bool inChunk = (e.sampleOffset >= chunkStart || chunkStart == 0) && (e.sampleOffset < chunkEnd || lastChunk);
      if (!inChunk) continue;
      // With 1000 samples in chunks of 512, an event at 600 reaches the second chunk as 88. One at
      // -3 goes to the first chunk and keeps its negative offset.
      e.sampleOffset -= chunkStart;
      if (e.type == Event::kDataEvent) {
        // Of the data events only system exclusive is passed on; other kinds are ignored.
        if (e.data.type == DataEvent::kMidiSysEx)
          ProcessSysEx(ISysEx(e.sampleOffset, e.data.bytes, static_cast<int32_t>(e.data.size)));
        continue;
      }
      IMidiMsg msg;
      if (!vst3::MidiFromEvent(e, msg)) continue;
      ProcessMidiMsg(msg);
      mPlug.MidiToEditor().Push(msg);
    }
  }
  // Messages queued by the editor are drained once per host block, before the first chunk's audio,
  // even when the host sent no event list.
  if (chunkStart == 0) {
    IMidiMsg msg;
    while (mPlug.MidiToAudio().Pop(msg)) ProcessMidiMsg(msg);
  }
}

// Points the plug-in's channels from firstChannel on at the host's memory for one chunk. The
// connections must be set by ConnectHostBuses first, because unconnected channels are skipped.
void IKitVST3ProcessorBase::AttachHostBus(int direction, int firstChannel, const AudioBusBuffers& bus, bool is64,
                                          int32_t offset, int32_t frames) noexcept {
  const int channels = std::clamp(bus.numChannels, 0, kMaxHostChannels);
  // A bus without a pointer array attaches null buffers: the channels then use
  // their scratch buffers instead of last block's host memory.
  void** host = is64 ? reinterpret_cast<void**>(bus.channelBuffers64) : reinterpret_cast<void**>(bus.channelBuffers32);
  int hostIndex = 0;
  for (int c = std::max(firstChannel, 0); c < NChannels(direction) && hostIndex < channels && c < firstChannel + channels; ++c) {
    if (!IsChannelConnected(direction, c)) continue;  // an unconnected channel takes no host buffer
    void* buffer = host != nullptr ? host[hostIndex] : nullptr;
    ++hostIndex;
    if (is64) {
      // The null test comes before the offset is added; null plus an offset would look like a
      // valid buffer.
      double* p = buffer ? static_cast<double*>(buffer) + offset : nullptr;
      AttachBuffers(direction, c, 1, &p, frames);
    } else {
      float* p = buffer ? static_cast<float*>(buffer) + offset : nullptr;
      AttachBuffers(direction, c, 1, &p, frames);
      // Float outputs are remembered so that Process can copy the finished chunk back to the host.
      if (direction == kOutput && c < kMaxHostChannels) mHostOut32[c] = p;
    }
  }
}

// Works out afresh, once per host block, which channels have a host buffer, since the host may
// change bus activity or channel counts between blocks.
void IKitVST3ProcessorBase::ConnectHostBuses(ProcessData& data, SingleComponentEffect& component) noexcept {
  if (data.numInputs <= 0 || data.inputs == nullptr) {
    // No input buses this time: never keep reading the host memory of an
    // earlier block.
    SetChannelConnections(kInput, 0, NInChannels(), false);
  } else {
    // Everything is disconnected first, so a channel the host no longer supplies does not stay
    // connected from the block before.
    SetChannelConnections(kInput, 0, NInChannels(), false);
    const Bus* sidechain = component.getBus(kAudio, BusDirections::kInput, 1);
    // The sidechain needs both a second buffer set in this block and a second input bus that the
    // host has activated.
    const bool sidechainOn = data.numInputs >= 2 && sidechain != nullptr && sidechain->active;
    if (!sidechainOn) {
      // Runs once, on the first block after the sidechain went off: the scratch buffers are
      // cleared so that no old sidechain signal lingers in them.
      if (mSidechainActive) {
        for (int d = kInput; d <= kOutput; ++d)
          for (int c = 0; c < NChannels(d); ++c)
            if (double* s = GetChannelData(d, c)->Scratch()) std::memset(s, 0, sizeof(double) * static_cast<size_t>(GetBlockSize()));
        mSidechainActive = false;
      }
      SetChannelConnections(kInput, 0, std::max(data.inputs[0].numChannels, 0), true);
    } else {
      mSidechainActive = true;
      SetChannelConnections(kInput, 0, std::max(data.inputs[0].numChannels, 0), true);
      // Channels between the main input and the sidechain stay unconnected: with the sidechain at
      // channel 2 and a mono main input, 0 and 2 are connected and 1 is not.
      SetChannelConnections(kInput, mSidechainChannel, std::max(data.inputs[1].numChannels, 0), true);
    }
  }
  int offset = 0;
  for (int32 i = 0; i < data.numOutputs && data.outputs != nullptr; ++i) {
    const int n = std::max(data.outputs[i].numChannels, 0);
    const Bus* bus = component.getBus(kAudio, BusDirections::kOutput, i);
    SetChannelConnections(kOutput, offset, n, bus != nullptr && bus->active);
    // An inactive bus still takes up its channels, so the buses after it keep their places.
    offset += n;
  }
  if (offset < NOutChannels()) SetChannelConnections(kOutput, offset, NOutChannels() - offset, false);
}

// Sends the queued MIDI and system exclusive messages to the host. Without an output list nothing
// is sent, and the MIDI messages wait for a later block.
void IKitVST3ProcessorBase::ProcessOutputEvents(IEventList* events, int32_t numSamples) noexcept {
  int kept = mMidiFront;
  if (events != nullptr) {
    for (int i = mMidiFront; i < mMidiBack; ++i) {
      Event e{};
      if (vst3::EventFromMidi(mMidiOut[static_cast<size_t>(i)], e)) events->addEvent(e);
    }
    kept = mMidiBack;  // all sent
    SysExData sysex;
    int slot = 0;
    // Popping goes on even when the slots are used up, so the queue is left empty.
    while (mPlug.SysExToAudio().Pop(sysex)) {
      if (slot >= 4) continue;  // the queue holds at most four
      // The event holds a pointer, not the bytes, so they are copied to a member slot; the local
      // sysex is overwritten by the next pop.
      SysExSlot& s = mSysExOut[slot++];
      s.size = sysex.mSize;
      std::memcpy(s.bytes, sysex.mData, static_cast<size_t>(std::clamp(sysex.mSize, 0, 512)));
      Event e{};
      e.busIndex = 0;
      e.sampleOffset = sysex.mOffset;
      e.type = Event::kDataEvent;
      e.data.type = DataEvent::kMidiSysEx;
      e.data.size = static_cast<uint32>(s.size);
      e.data.bytes = s.bytes;
      events->addEvent(e);
    }
  }
  // Drop what was sent; what is left moves to the front, earlier by this block.
  int back = 0;
  for (int i = kept; i < mMidiBack; ++i) {
    IMidiMsg m = mMidiOut[static_cast<size_t>(i)];
    // Offsets count from the start of a host block, so a message kept at 700 is at 188 once a
    // block of 512 has passed.
    m.mOffset -= numSamples;
    mMidiOut[static_cast<size_t>(back++)] = m;
  }
  mMidiFront = 0;
  mMidiBack = back;
}

// Runs one host block: time information, parameter changes, connections, then chunks of events and
// audio, and last the outgoing messages. Parameters and MIDI are handled even when the sample size
// does not match and the audio is skipped.
tresult IKitVST3ProcessorBase::Process(ProcessData& data, SingleComponentEffect& component) noexcept {
  // Without a context from the host, the last one received stays in use.
  if (data.processContext != nullptr) mProcessContext = *data.processContext;
  ITimeInfo& t = GetTimeInfo();
  t.mTempo = mProcessContext.tempo;
  t.mSamplePos = (mProcessContext.state & ProcessContext::kProjectTimeMusicValid)
                     ? static_cast<double>(mProcessContext.projectTimeSamples)
                     : -1.0;
  t.mPPQPos = mProcessContext.projectTimeMusic;
  t.mLastBar = mProcessContext.barPositionMusic;
  t.mCycleStart = mProcessContext.cycleStartMusic;
  t.mCycleEnd = mProcessContext.cycleEndMusic;
  t.mNumerator = mProcessContext.timeSigNumerator;
  t.mDenominator = mProcessContext.timeSigDenominator;
  t.mTransportIsRunning = (mProcessContext.state & ProcessContext::kPlaying) != 0;
  t.mTransportLoopEnabled = (mProcessContext.state & ProcessContext::kCycleActive) != 0;
  mRenderingOffline = data.processMode == kOffline;

  // Parameter offsets count from the start of the block, so a message the plug-in sends in answer
  // must not be shifted by a chunk.
  mChunkStart = 0;
  ProcessParameterChanges(data.inputParameterChanges);

  const bool is64 = mSetup.symbolicSampleSize == kSample64;
  const bool sizeKnown = mSetup.symbolicSampleSize == kSample32 || is64;
  const bool hostIs64 = data.symbolicSampleSize == kSample64;
  const int32_t total = std::max(data.numSamples, 0);
  // The scratch buffers hold one prepared block: a longer host block is
  // processed in pieces of at most that size, never beyond the buffers.
  const int32_t step = std::max(GetBlockSize(), 1);

  // Connections hold for all chunks of the block; the loop below only moves the buffer pointers.
  if (sizeKnown && hostIs64 == is64) ConnectHostBuses(data, component);
  int32_t start = 0;
  // The body runs at least once, so a block of 0 samples still delivers its events. 1000 samples
  // with a step of 512 run as 512 and then 488.
  do {
    const int32_t frames = std::min(step, total - start);
    const bool last = start + frames >= total;
    // Set before the plug-in is called, as SendMidiMsg adds it to the offsets of messages sent
    // from this chunk.
    mChunkStart = start;
    if (DoesMIDIIn()) ProcessInputEvents(data.inputEvents, start, start + frames, last);
    // Audio only with the prepared sample size; a host block in another size is not touched.
    if (sizeKnown && hostIs64 == is64) {
      // Cleared for each chunk, so the copy below cannot write through a pointer left from an
      // earlier chunk or block.
      std::fill(std::begin(mHostOut32), std::end(mHostOut32), nullptr);
      if (data.numInputs > 0 && data.inputs != nullptr) {
        AttachHostBus(kInput, 0, data.inputs[0], is64, start, frames);
        if (mSidechainActive && data.numInputs >= 2)
          AttachHostBus(kInput, mSidechainChannel, data.inputs[1], is64, start, frames);
      }
      int first = 0;
      for (int32 i = 0; i < data.numOutputs && data.outputs != nullptr; ++i) {
        AttachHostBus(kOutput, first, data.outputs[i], is64, start, frames);
        // Advances by the same channel counts as ConnectHostBuses, so a bus's buffers land on the
        // channels connected for it.
        first += std::max(data.outputs[i].numChannels, 0);
      }
      if (GetBypassed()) PassThroughBuffers(frames);
      else ProcessBlock(GetInputs(), GetOutputs(), frames);
      if (!is64) {
        for (int c = 0; c < std::min(NOutChannels(), kMaxHostChannels); ++c) {
          if (mHostOut32[c] != nullptr && IsChannelConnected(kOutput, c)) CopyOutputsToHost(c, 1, &mHostOut32[c], frames);
        }
      }
    }
    start += frames;
  } while (start < total);
  mChunkStart = 0;

  // Sent after the last chunk, when the queue holds the messages of the whole block in order of
  // offset.
  if (DoesMIDIOut()) ProcessOutputEvents(data.outputEvents, total);
  return kResultOk;
}

}  // namespace ikit
