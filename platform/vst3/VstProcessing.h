// Our own binary-compatible declarations of the VST 3 component and audio
// processing interfaces for Linux x86_64: IComponent, IAudioProcessor, the
// process records, events, parameter-change queues and speaker arrangements.
// Thread: any (declarations only).
#pragma once

#include "platform/vst3/VstBase.h"

namespace Steinberg::Vst {

using TChar = char16;
using String128 = TChar[128];
using CString = const char8*;
using ParamID = uint32;
using ParamValue = double;
using SampleRate = double;
using TSamples = int64;
using TQuarterNotes = double;
using Sample32 = float;
using Sample64 = double;
using MediaType = int32;
using BusDirection = int32;
using BusType = int32;
using IoMode = int32;
using UnitID = int32;
using ProgramListID = int32;
using CtrlNumber = int16;
using SpeakerArrangement = uint64;
using Speaker = uint64;
using ColorSpec = uint32;

// Declares the data a host passes to a plug-in for audio processing and the interfaces it is
// passed through. IComponent describes and activates the buses; IAudioProcessor takes a
// ProcessSetup and then one ProcessData per block. That record gathers pointers to audio buffers,
// parameter queues, event lists and the transport context. The size and offset assertions stop the
// build when a field change would shift the layout shared with the other side, and the order of
// the virtual methods matters in the same way.
constexpr ParamID kNoParamId = 0xFFFFFFFF;

// kNumMediaTypes is a count for loops and array sizes, not a media type.
enum MediaTypes : int32 { kAudio = 0, kEvent = 1, kNumMediaTypes = 2 };
enum BusDirections : int32 { kInput = 0, kOutput = 1 };
enum BusTypes : int32 { kMain = 0, kAux = 1 };
enum IoModes : int32 { kSimple = 0, kAdvanced = 1, kOfflineProcessing = 2 };
enum ProcessModes : int32 { kRealtime = 0, kPrefetch = 1, kOffline = 2 };
enum SymbolicSampleSizes : int32 { kSample32 = 0, kSample64 = 1 };
constexpr uint32 kNoTail = 0;
// A marker rather than a length: adding 1 to it wraps to 0, so compare with it before doing
// arithmetic on a tail.
constexpr uint32 kInfiniteTail = 0xFFFFFFFF;

enum ComponentFlags : uint32 { kDistributable = 1, kSimpleModeSupported = 2 };
// Both strings are matched as text against class categories, so their spelling is part of the
// interface.
inline constexpr const char* kVstAudioEffectClass = "Audio Module Class";
inline constexpr const char* kVstComponentControllerClass = "Component Controller Class";

namespace SpeakerArr {
constexpr SpeakerArrangement kEmpty = 0;
// An arrangement has one bit per speaker, and the number of set bits is the channel count: 0x3 has
// two and 0x3F has six. Mono uses a bit of its own, separate from the two stereo bits.
constexpr SpeakerArrangement kMono = 0x80000;
constexpr SpeakerArrangement kStereo = 0x3;
constexpr SpeakerArrangement k51 = 0x3F;
}  // namespace SpeakerArr

struct BusInfo {
  enum BusFlags : uint32 { kDefaultActive = 1, kIsControlVoltage = 2 };
  MediaType mediaType;
  BusDirection direction;
  int32 channelCount;
  String128 name;
  BusType busType;
  uint32 flags;
};
// Three int32 fields put the name at 12; it ends at 268, and two more 4-byte fields give 276.
static_assert(sizeof(BusInfo) == 276 && alignof(BusInfo) == 4);
static_assert(offsetof(BusInfo, channelCount) == 8 && offsetof(BusInfo, name) == 12 &&
              offsetof(BusInfo, busType) == 268 && offsetof(BusInfo, flags) == 272);

struct RoutingInfo {
  MediaType mediaType;
  int32 busIndex;
  int32 channel;
};
static_assert(sizeof(RoutingInfo) == 12);

class IComponent : public IPluginBase {
 public:
  static constexpr FUID iid{0xE831FF31, 0xF2D54301, 0x928EBBEE, 0x25697802};
  virtual tresult getControllerClassId(TUID classId) = 0;
  virtual tresult setIoMode(IoMode mode) = 0;
  // Buses are counted separately for each media type and direction, so a bus index means nothing
  // without both.
  virtual int32 getBusCount(MediaType type, BusDirection dir) = 0;
  virtual tresult getBusInfo(MediaType type, BusDirection dir, int32 index, BusInfo& bus) = 0;
  // inInfo is the question and outInfo the answer, although both are non-const references.
  virtual tresult getRoutingInfo(RoutingInfo& inInfo, RoutingInfo& outInfo) = 0;
  virtual tresult activateBus(MediaType type, BusDirection dir, int32 index, TBool state) = 0;
  // setupProcessing belongs before activation, because buffers sized from maxSamplesPerBlock are
  // normally allocated here and not in process.
  virtual tresult setActive(TBool state) = 0;
  virtual tresult setState(IBStream* state) = 0;
  virtual tresult getState(IBStream* state) = 0;
};

struct ProcessSetup {
  int32 processMode;
  int32 symbolicSampleSize;
  // An upper limit, not the block size: process may be called with fewer samples, so read
  // ProcessData::numSamples there.
  int32 maxSamplesPerBlock;
  SampleRate sampleRate;
};
// The three int32 fields end at 12; 4 bytes of padding bring the double to 16.
static_assert(sizeof(ProcessSetup) == 24 && alignof(ProcessSetup) == 8);
static_assert(offsetof(ProcessSetup, maxSamplesPerBlock) == 8 && offsetof(ProcessSetup, sampleRate) == 16);

struct AudioBusBuffers {
  int32 numChannels;
  // Bit i stands for channel i, so 0x3 marks the first two channels as silent.
  uint64 silenceFlags;
  // symbolicSampleSize decides which pointer is valid: channelBuffers32 for kSample32,
  // channelBuffers64 for kSample64. The union itself carries no mark.
  union {
    Sample32** channelBuffers32;
    Sample64** channelBuffers64;
  };
};
static_assert(sizeof(AudioBusBuffers) == 24 && alignof(AudioBusBuffers) == 8);
static_assert(offsetof(AudioBusBuffers, silenceFlags) == 8 && offsetof(AudioBusBuffers, channelBuffers32) == 16);

struct Chord {
  uint8 keyNote;
  uint8 rootNote;
  int16 chordMask;
};
static_assert(sizeof(Chord) == 4 && alignof(Chord) == 2);

struct FrameRate {
  enum FrameRateFlags : uint32 { kPullDownRate = 1, kDropRate = 2 };
  uint32 framesPerSecond;
  uint32 flags;
};
static_assert(sizeof(FrameRate) == 8 && alignof(FrameRate) == 4);

struct ProcessContext {
  // Mixes transport state with validity bits. A field that has a validity bit may be read only
  // when that bit is set; playing with a valid tempo, for example, is 0x2 + 0x400 = 0x402.
  enum StatesAndFlags : uint32 {
    kPlaying = 1 << 1,
    kCycleActive = 1 << 2,
    kRecording = 1 << 3,
    kSystemTimeValid = 1 << 8,
    kProjectTimeMusicValid = 1 << 9,
    kTempoValid = 1 << 10,
    kBarPositionValid = 1 << 11,
    kCycleValid = 1 << 12,
    kTimeSigValid = 1 << 13,
    kSmpteValid = 1 << 14,
    kClockValid = 1 << 15,
    kContTimeValid = 1 << 17,
    kChordValid = 1 << 18,
  };
  uint32 state;
  double sampleRate;
  TSamples projectTimeSamples;
  int64 systemTime;
  TSamples continousTimeSamples;
  TQuarterNotes projectTimeMusic;
  // Measured in quarter notes, not bars or beats: a 6/8 bar lasts 6 * 4 / 8 = 3 quarter notes, so
  // the third bar of a 6/8 song starts at 6.0.
  TQuarterNotes barPositionMusic;
  TQuarterNotes cycleStartMusic;
  TQuarterNotes cycleEndMusic;
  double tempo;
  int32 timeSigNumerator;
  int32 timeSigDenominator;
  Chord chord;
  int32 smpteOffsetSubframes;
  FrameRate frameRate;
  int32 samplesToNextClock;
};
// The last field ends at 108, and alignment to 8 rounds the size up to 112.
static_assert(sizeof(ProcessContext) == 112 && alignof(ProcessContext) == 8);
static_assert(offsetof(ProcessContext, sampleRate) == 8 && offsetof(ProcessContext, projectTimeSamples) == 16 &&
              offsetof(ProcessContext, systemTime) == 24 && offsetof(ProcessContext, continousTimeSamples) == 32 &&
              offsetof(ProcessContext, projectTimeMusic) == 40 && offsetof(ProcessContext, barPositionMusic) == 48 &&
              offsetof(ProcessContext, cycleStartMusic) == 56 && offsetof(ProcessContext, cycleEndMusic) == 64 &&
              offsetof(ProcessContext, tempo) == 72 && offsetof(ProcessContext, timeSigNumerator) == 80 &&
              offsetof(ProcessContext, timeSigDenominator) == 84 && offsetof(ProcessContext, chord) == 88 &&
              offsetof(ProcessContext, smpteOffsetSubframes) == 92 && offsetof(ProcessContext, frameRate) == 96 &&
              offsetof(ProcessContext, samplesToNextClock) == 104);

// ---- Events ----
struct NoteOnEvent {
  int16 channel;
  int16 pitch;
  float tuning;
  float velocity;
  int32 length;
  // -1 means that no id was given; the note is then identified by channel and pitch.
  int32 noteId;
};
static_assert(sizeof(NoteOnEvent) == 20);
// The order differs from NoteOnEvent: offset 4 holds velocity here but tuning there, so reading
// through the wrong union member swaps meanings without an error.
struct NoteOffEvent {
  int16 channel;
  int16 pitch;
  float velocity;
  int32 noteId;
  float tuning;
};
static_assert(sizeof(NoteOffEvent) == 16);
struct DataEvent {
  enum DataTypes : uint32 { kMidiSysEx = 0 };
  uint32 size;
  uint32 type;
  // The event holds a pointer, not the data. Copy the bytes if they are needed after the process
  // call.
  const uint8* bytes;
};
static_assert(sizeof(DataEvent) == 16);
struct PolyPressureEvent {
  int16 channel;
  int16 pitch;
  float pressure;
  int32 noteId;
};
static_assert(sizeof(PolyPressureEvent) == 12);
struct NoteExpressionValueEvent {
  uint32 typeId;
  int32 noteId;
  double value;
};
static_assert(sizeof(NoteExpressionValueEvent) == 16);
struct NoteExpressionTextEvent {
  uint32 typeId;
  int32 noteId;
  uint32 textLen;
  const TChar* text;
};
// textLen ends at 12 and the pointer needs 16, giving 24 bytes. This is the largest event body and
// so sets the size of the union in Event.
static_assert(sizeof(NoteExpressionTextEvent) == 24);
struct ChordEvent {
  int16 root;
  int16 bassNote;
  int16 mask;
  uint16 textLen;
  const TChar* text;
};
static_assert(sizeof(ChordEvent) == 16);
struct ScaleEvent {
  int16 root;
  int16 mask;
  uint16 textLen;
  const TChar* text;
};
static_assert(sizeof(ScaleEvent) == 16);
struct LegacyMIDICCOutEvent {
  uint8 controlNumber;
  int8 channel;
  int8 value;
  // The second data byte, needed by messages with two values such as pitch bend and poly pressure.
  int8 value2;
};
static_assert(sizeof(LegacyMIDICCOutEvent) == 4);

struct Event {
  enum EventFlags : uint16 { kIsLive = 1, kUserReserved1 = 0x4000, kUserReserved2 = 0x8000 };
  enum EventTypes : uint16 {
    kNoteOnEvent = 0,
    kNoteOffEvent = 1,
    kDataEvent = 2,
    kPolyPressureEvent = 3,
    kNoteExpressionValueEvent = 4,
    kNoteExpressionTextEvent = 5,
    kChordEvent = 6,
    kScaleEvent = 7,
    kLegacyMIDICCOutEvent = 65535,
  };
  int32 busIndex;
  // Counted in samples from the start of the current block.
  int32 sampleOffset;
  TQuarterNotes ppqPosition;
  uint16 flags;
  uint16 type;
  // type tells which member is valid. The pointers inside require alignment to 8, so the union
  // starts at 24 although type ends at 20.
  union {
    NoteOnEvent noteOn;
    NoteOffEvent noteOff;
    DataEvent data;
    PolyPressureEvent polyPressure;
    NoteExpressionValueEvent noteExpressionValue;
    NoteExpressionTextEvent noteExpressionText;
    ChordEvent chord;
    ScaleEvent scale;
    LegacyMIDICCOutEvent midiCCOut;
  };
};
static_assert(sizeof(Event) == 48 && alignof(Event) == 8);
static_assert(offsetof(Event, sampleOffset) == 4 && offsetof(Event, ppqPosition) == 8 && offsetof(Event, flags) == 16 &&
              offsetof(Event, type) == 18 && offsetof(Event, noteOn) == 24);

// Controller numbers beyond the 128 control changes.
enum ControllerNumbers : int32 {
  kCtrlVolume = 7,
  kAfterTouch = 128,
  kPitchBend = 129,
  // Equal to kCtrlProgramChange: as a count it covers numbers 0 to 129, and the values from 130 on
  // lie outside that range. A switch cannot list both names.
  kCountCtrlNumber = 130,
  kCtrlProgramChange = 130,
  kCtrlPolyPressure = 131,
  kCtrlQuarterFrame = 132,
};

class IEventList : public FUnknown {
 public:
  static constexpr FUID iid{0x3A2C4214, 0x346349FE, 0xB2C4F397, 0xB9695A44};
  virtual int32 getEventCount() = 0;
  virtual tresult getEvent(int32 index, Event& e) = 0;
  virtual tresult addEvent(Event& e) = 0;
};

class IParamValueQueue : public FUnknown {
 public:
  static constexpr FUID iid{0x01263A18, 0xED074F6F, 0x98C9D356, 0x4686F9BA};
  virtual ParamID getParameterId() = 0;
  virtual int32 getPointCount() = 0;
  // Points describe a curve with straight lines between them: from 0.0 at sample 0 to 1.0 at
  // sample 100, the value at sample 25 is 0.25.
  virtual tresult getPoint(int32 index, int32& sampleOffset, ParamValue& value) = 0;
  virtual tresult addPoint(int32 sampleOffset, ParamValue value, int32& index) = 0;
};

class IParameterChanges : public FUnknown {
 public:
  static constexpr FUID iid{0xA4779663, 0x0BB64A56, 0xB44384A8, 0x466FEB9D};
  virtual int32 getParameterCount() = 0;
  virtual IParamValueQueue* getParameterData(int32 index) = 0;
  // index is a result, the position of the queue in the list. The returned queue stays owned by
  // the list.
  virtual IParamValueQueue* addParameterData(const ParamID& id, int32& index) = 0;
};

struct ProcessData {
  int32 processMode;
  int32 symbolicSampleSize;
  // May be 0 when the host just wants to deliver parameter changes; the audio buffers may then be
  // absent.
  int32 numSamples;
  int32 numInputs;
  int32 numOutputs;
  AudioBusBuffers* inputs;
  AudioBusBuffers* outputs;
  IParameterChanges* inputParameterChanges;
  IParameterChanges* outputParameterChanges;
  IEventList* inputEvents;
  IEventList* outputEvents;
  // Can be null when the host supplies no transport information, so check it before reading state.
  ProcessContext* processContext;
};
// Five int32 fields end at 20 and are padded to 24; seven pointers of 8 bytes then give 80.
static_assert(sizeof(ProcessData) == 80 && alignof(ProcessData) == 8);
static_assert(offsetof(ProcessData, numOutputs) == 16 && offsetof(ProcessData, inputs) == 24 &&
              offsetof(ProcessData, outputs) == 32 && offsetof(ProcessData, inputParameterChanges) == 40 &&
              offsetof(ProcessData, outputParameterChanges) == 48 && offsetof(ProcessData, inputEvents) == 56 &&
              offsetof(ProcessData, outputEvents) == 64 && offsetof(ProcessData, processContext) == 72);

class IAudioProcessor : public FUnknown {
 public:
  static constexpr FUID iid{0x42043F99, 0xB7DA453C, 0xA569E79D, 0x9AAEC33D};
  virtual tresult setBusArrangements(SpeakerArrangement* inputs, int32 numIns, SpeakerArrangement* outputs,
                                     int32 numOuts) = 0;
  virtual tresult getBusArrangement(BusDirection dir, int32 index, SpeakerArrangement& arr) = 0;
  virtual tresult canProcessSampleSize(int32 symbolicSampleSize) = 0;
  // When this value changes, the host learns of it through restartComponent with kLatencyChanged.
  virtual uint32 getLatencySamples() = 0;
  virtual tresult setupProcessing(ProcessSetup& setup) = 0;
  virtual tresult setProcessing(TBool state) = 0;
  virtual tresult process(ProcessData& data) = 0;
  // Ranges from kNoTail to kInfiniteTail, counted in samples.
  virtual uint32 getTailSamples() = 0;
};

class IAudioPresentationLatency : public FUnknown {
 public:
  static constexpr FUID iid{0x309ECE78, 0xEB7D4FAE, 0x8B2225D9, 0x09FD08B6};
  virtual tresult setAudioPresentationLatencySamples(BusDirection dir, int32 busIndex, uint32 latencyInSamples) = 0;
};

class IProcessContextRequirements : public FUnknown {
 public:
  static constexpr FUID iid{0x2A654303, 0xEF764E3D, 0x95B5FE83, 0x730EF6D0};
  // These bits do not match ProcessContext::StatesAndFlags: 1024 is kNeedTransportState here but
  // kTempoValid there, and kNeedTempo is 64. Never use one mask to test the other.
  enum Flags : uint32 {
    kNeedSystemTime = 1,
    kNeedContinousTimeSamples = 2,
    kNeedProjectTimeMusic = 4,
    kNeedBarPositionMusic = 8,
    kNeedCycleMusic = 16,
    kNeedSamplesToNextClock = 32,
    kNeedTempo = 64,
    kNeedTimeSignature = 128,
    kNeedChord = 256,
    kNeedFrameRate = 512,
    kNeedTransportState = 1024,
  };
  virtual uint32 getProcessContextRequirements() = 0;
};

}  // namespace Steinberg::Vst
