// The single VST 3 component of the helper layer: one object that is audio
// processor and edit controller at once. Keeps the bus lists, the parameter
// container with its tag index, the unit list, the host context and the
// component handler, and forwards edits (with group edits) to the handler.
// Thread: ui and setup for host calls, audio for process (subclass).
// Owns its buses, units, parameters and one reference to each host object.
#pragma once

#include <string>
#include <vector>

#include "platform/vst3/FObject.h"
#include "platform/vst3/VstParameter.h"
#include "platform/vst3/VstView.h"

namespace Steinberg::Vst {

// One record serves audio and event buses, with mediaType deciding which of the last two fields
// counts. The add functions fill it by position, so reordering or inserting fields means changing
// those four initialisers too.
struct Bus {
  std::u16string name;
  MediaType mediaType = kAudio;
  BusDirection direction = kInput;
  BusType busType = kMain;
  uint32 flags = 0;
  // Starts from the kDefaultActive flag and then follows activateBus. FillInfo does not report it;
  // the host sees the default through flags.
  bool active = false;
  SpeakerArrangement arrangement = 0;  // audio buses
  int32 channelCount = 0;              // event buses: MIDI channels
  int32 ChannelCount() const;
  void FillInfo(BusInfo& info) const;
};

// Number of speakers in an arrangement (set bits).
int32 SpeakerCount(SpeakerArrangement arr);

// IComponent and IEditController both name their state calls setState and
// getState with the same signature; one C++ override would serve both tables.
// These two adapters give each table its own entry, routed to distinct names.
class ComponentStateSlots : public IComponent {
 public:
  // Being final, this entry cannot be overridden by a subclass that writes setState out of habit,
  // which would otherwise merge the two tables again. Subclasses override setComponentChunk
  // instead.
  tresult setState(IBStream* state) final { return setComponentChunk(state); }
  tresult getState(IBStream* state) final { return getComponentChunk(state); }

 protected:
  virtual tresult setComponentChunk(IBStream* state) = 0;
  virtual tresult getComponentChunk(IBStream* state) = 0;
};

// The same routing for the IEditController table. Component and controller state arrive through
// separate calls even though one object receives both, so a subclass storing both has to override
// both pairs of chunk methods.
class ControllerStateSlots : public IEditController {
 public:
  tresult setState(IBStream* state) final { return setControllerChunk(state); }
  tresult getState(IBStream* state) final { return getControllerChunk(state); }

 protected:
  virtual tresult setControllerChunk(IBStream* state) = 0;
  virtual tresult getControllerChunk(IBStream* state) = 0;
};

// Each interface base brings its own FUnknown sub-object, so a conversion to FUnknown or
// IPluginBase must name the path it takes. Many defaults decline politely or do nothing; a
// subclass adds buses, units and parameters through the helpers and overrides what it supports,
// with process as the minimum for making sound.
class SingleComponentEffect : public FObject,
                              public ComponentStateSlots,
                              public IAudioProcessor,
                              public IProcessContextRequirements,
                              public ControllerStateSlots,
                              public IEditController2,
                              public IUnitInfo,
                              public IConnectionPoint {
 public:
  SingleComponentEffect();
  ~SingleComponentEffect() override;

  const char* isA() const override { return "SingleComponentEffect"; }
  bool isTypeOf(const char* name, bool askBaseClass = true) const override;

  // FUnknown (one final overrider for every sub-object).
  tresult queryInterface(const TUID iid, void** obj) override;
  // Sends the calls from the different interface tables to one count in FObject, so a reference
  // taken through one interface may be released through another.
  uint32 addRef() override { return FObject::addRef(); }
  uint32 release() override { return FObject::release(); }

  // IPluginBase
  tresult initialize(FUnknown* context) override;
  tresult terminate() override;

  // IComponent
  tresult getControllerClassId(TUID classId) override { return kNotImplemented; }
  tresult setIoMode(IoMode mode) override { return kNotImplemented; }
  int32 getBusCount(MediaType type, BusDirection dir) override;
  tresult getBusInfo(MediaType type, BusDirection dir, int32 index, BusInfo& bus) override;
  tresult getRoutingInfo(RoutingInfo& inInfo, RoutingInfo& outInfo) override { return kNotImplemented; }
  tresult activateBus(MediaType type, BusDirection dir, int32 index, TBool state) override;
  // Succeeds without doing work, so a subclass that allocates nothing on activation need not
  // override it.
  tresult setActive(TBool state) override { return kResultOk; }
  tresult setComponentChunk(IBStream* state) override { return kNotImplemented; }
  tresult getComponentChunk(IBStream* state) override { return kNotImplemented; }

  // IAudioProcessor
  tresult setBusArrangements(SpeakerArrangement* inputs, int32 numIns, SpeakerArrangement* outputs,
                             int32 numOuts) override;
  tresult getBusArrangement(BusDirection dir, int32 index, SpeakerArrangement& arr) override;
  tresult canProcessSampleSize(int32 symbolicSampleSize) override;
  // Tells the host there is no delay to compensate; a subclass with look-ahead must report its own
  // number of samples.
  uint32 getLatencySamples() override { return 0; }
  tresult setupProcessing(ProcessSetup& setup) override;
  tresult setProcessing(TBool state) override { return kNotImplemented; }
  // The default leaves the output buffers untouched, so a subclass that renders audio must
  // override it.
  tresult process(ProcessData& data) override { return kNotImplemented; }
  uint32 getTailSamples() override { return kNoTail; }

  // IProcessContextRequirements
  uint32 getProcessContextRequirements() override { return 0; }

  // IEditController
  tresult setComponentState(IBStream* state) override { return kNotImplemented; }
  tresult setControllerChunk(IBStream* state) override { return kNotImplemented; }
  tresult getControllerChunk(IBStream* state) override { return kNotImplemented; }
  // Indices run from 0 to this count minus 1 and address the same container as getParameterInfo;
  // the other parameter calls take a ParamID instead.
  int32 getParameterCount() override { return parameters.getParameterCount(); }
  tresult getParameterInfo(int32 paramIndex, ParameterInfo& info) override;
  tresult getParamStringByValue(ParamID id, ParamValue valueNormalized, String128 string) override;
  tresult getParamValueByString(ParamID id, TChar* string, ParamValue& valueNormalized) override;
  ParamValue normalizedParamToPlain(ParamID id, ParamValue valueNormalized) override;
  ParamValue plainParamToNormalized(ParamID id, ParamValue plainValue) override;
  ParamValue getParamNormalized(ParamID id) override;
  tresult setParamNormalized(ParamID id, ParamValue value) override;
  tresult setComponentHandler(IComponentHandler* handler) override;
  // Null tells the host that there is no custom editor.
  IPlugView* createView(FIDString name) override { return nullptr; }

  // IEditController2
  tresult setKnobMode(KnobMode mode) override { return kResultFalse; }
  tresult openHelp(TBool onlyCheck) override { return kResultFalse; }
  tresult openAboutBox(TBool onlyCheck) override { return kResultFalse; }

  // IUnitInfo
  int32 getUnitCount() override { return static_cast<int32>(units.size()); }
  tresult getUnitInfo(int32 unitIndex, UnitInfo& info) override;
  // With no program lists, the program queries below answer kResultFalse. A subclass that offers
  // lists should override the count and those queries together, so that the host gets matching
  // answers.
  int32 getProgramListCount() override { return 0; }
  tresult getProgramListInfo(int32 listIndex, ProgramListInfo& info) override { return kResultFalse; }
  tresult getProgramName(ProgramListID listId, int32 programIndex, String128 name) override { return kResultFalse; }
  tresult getProgramInfo(ProgramListID listId, int32 programIndex, CString attributeId,
                         String128 attributeValue) override {
    return kResultFalse;
  }
  tresult hasProgramPitchNames(ProgramListID listId, int32 programIndex) override { return kResultFalse; }
  tresult getProgramPitchName(ProgramListID listId, int32 programIndex, int16 midiPitch, String128 name) override {
    return kResultFalse;
  }
  UnitID getSelectedUnit() override { return selectedUnit; }
  tresult selectUnit(UnitID unitId) override {
    // The id is stored without a look at units, so an unknown id is accepted and getSelectedUnit
    // returns it.
    selectedUnit = unitId;
    return kResultTrue;
  }
  tresult getUnitByBus(MediaType type, BusDirection dir, int32 busIndex, int32 channel, UnitID& unitId) override {
    return kResultFalse;
  }
  tresult setUnitProgramData(int32 listOrUnitId, int32 programIndex, IBStream* data) override {
    return kResultFalse;
  }

  // IConnectionPoint: a single component has no other half.
  tresult connect(IConnectionPoint* other) override { return kResultFalse; }
  tresult disconnect(IConnectionPoint* other) override { return kResultFalse; }
  tresult notify(IMessage* message) override { return kResultFalse; }

  // Helpers for subclasses.
  Bus* addAudioInput(const std::u16string& name, SpeakerArrangement arr, BusType type = kMain, uint32 flags = 0);
  // With the default flags of 0 a bus starts inactive and stays so until activateBus; pass
  // BusInfo::kDefaultActive for a bus that should be on from the start.
  Bus* addAudioOutput(const std::u16string& name, SpeakerArrangement arr, BusType type = kMain, uint32 flags = 0);
  // The default of 16 matches the number of channels on one MIDI port.
  Bus* addEventInput(const std::u16string& name, int32 channels = 16, BusType type = kMain, uint32 flags = 0);
  Bus* addEventOutput(const std::u16string& name, int32 channels = 16, BusType type = kMain, uint32 flags = 0);
  void removeAudioBusses();
  void removeAllBusses();
  std::vector<Bus>& busList(MediaType type, BusDirection dir);
  Bus* getBus(MediaType type, BusDirection dir, int32 index);

  // Adds a unit; the name is UTF-8.
  void addUnit(UnitID id, UnitID parent, const std::string& name, ProgramListID programList = kNoProgramListId);

  tresult beginEdit(ParamID tag);
  tresult performEdit(ParamID tag, ParamValue valueNormalized);
  tresult endEdit(ParamID tag);
  tresult startGroupEdit();
  tresult finishGroupEdit();

  // These getters return borrowed pointers without adding a reference. They are null before the
  // host has supplied the object and after terminate, so test them before use and take a reference
  // to keep one longer.
  FUnknown* getHostContext() const { return hostContext.get(); }
  IComponentHandler* getComponentHandler() const { return componentHandler.get(); }
  const ProcessSetup& getProcessSetup() const { return processSetup; }

 protected:
  // Doubles as the initialised mark that initialize tests.
  IPtr<FUnknown> hostContext;
  IPtr<IComponentHandler> componentHandler;
  // The same host object as componentHandler seen through its optional second interface;
  // setComponentHandler and terminate change the two together.
  IPtr<IComponentHandler2> componentHandler2;
  ParameterContainer parameters;
  // The position in this vector is the unitIndex of getUnitInfo, which is separate from the UnitID
  // stored in the entry.
  std::vector<UnitInfo> units;
  UnitID selectedUnit = kRootUnitId;
  // Buses are held by value, and their position is the index the host uses, so the order of the
  // add calls fixes the numbering.
  std::vector<Bus> audioInputs, audioOutputs, eventInputs, eventOutputs;
  // Stands in until the host calls setupProcessing: realtime mode, 32-bit samples, blocks of up to
  // 1024 samples at 44100 Hz.
  ProcessSetup processSetup{kRealtime, kSample32, 1024, 44100.0};
};

}  // namespace Steinberg::Vst
