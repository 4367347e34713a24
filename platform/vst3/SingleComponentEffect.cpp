// The single VST 3 component: interface answers, buses, units, parameters and
// edits forwarded to the host's component handler.
// Thread: ui and setup (host calls). Owns buses, units, parameters, host references.
#include "platform/vst3/SingleComponentEffect.h"

#include <bit>

#include "platform/vst3/VstText.h"

namespace Steinberg::Vst {

// The arrangement is a bit mask with one bit per speaker, so the count is its population count:
// 0x3 gives 2, 0x3F gives 6, and an empty mask gives 0.
int32 SpeakerCount(SpeakerArrangement arr) { return static_cast<int32>(std::popcount(arr)); }

// An audio bus derives its count from the arrangement, so a change made by setBusArrangements
// shows up in the next getBusInfo without a second field to keep in step. Other buses use the
// stored channelCount.
int32 Bus::ChannelCount() const { return mediaType == kAudio ? SpeakerCount(arrangement) : channelCount; }

void Bus::FillInfo(BusInfo& info) const {
  info.mediaType = mediaType;
  info.direction = direction;
  info.channelCount = ChannelCount();
  // The limit of 128 is the capacity of the name field in UTF-16 units, not in bytes.
  CopyUtf16(info.name, 128, name);
  info.busType = busType;
  info.flags = flags;
}

SingleComponentEffect::SingleComponentEffect() = default;

SingleComponentEffect::~SingleComponentEffect() = default;

// EditControllerEx1, EditController and ComponentBase are not C++ bases of this class; their names
// are matched by text so that a type check by name still succeeds. With askBaseClass false, just
// the class's own name matches.
bool SingleComponentEffect::isTypeOf(const char* name, bool askBaseClass) const {
  if (NameIs(name, "SingleComponentEffect")) return true;
  if (!askBaseClass) return false;
  return NameIs(name, "EditControllerEx1") || NameIs(name, "EditController") || NameIs(name, "ComponentBase") ||
         FObject::isTypeOf(name, true);
}

tresult SingleComponentEffect::queryInterface(const TUID iid, void** obj) {
  if (obj == nullptr) return kInvalidArgument;
  // Each QueryAs names one interface, and the chain stops at the first match. An interface added
  // to the base list must also be added here, or the host cannot reach it through this method.
  if (QueryAs<IComponent>(this, iid, obj) || QueryAs<IAudioProcessor>(this, iid, obj) ||
      QueryAs<IProcessContextRequirements>(this, iid, obj) || QueryAs<IEditController>(this, iid, obj) ||
      QueryAs<IEditController2>(this, iid, obj) || QueryAs<IUnitInfo>(this, iid, obj) ||
      QueryAs<IConnectionPoint>(this, iid, obj))
    return kResultOk;
  if (IidEqual(iid, IPluginBase::iid.data)) {
    // IPluginBase is inherited twice, through IComponent and through IEditController, so a direct
    // cast would be ambiguous. Going through IComponent picks one sub-object and gives the same
    // pointer on each query.
    IPluginBase* p = static_cast<IComponent*>(this);
    p->addRef();
    *obj = p;
    return kResultOk;
  }
  return FObject::queryInterface(iid, obj);
}

tresult SingleComponentEffect::initialize(FUnknown* context) {
  // A held context marks the object as initialised, so a second call without terminate in between
  // returns kResultFalse. A subclass should check this result before adding buses or parameters,
  // or it would add them twice. A null context leaves the mark unset, and a later call is then
  // accepted.
  if (hostContext) return kResultFalse;
  hostContext.reset(context);
  return kResultOk;
}

tresult SingleComponentEffect::terminate() {
  // Clearing the lists invalidates Bus pointers handed out earlier. Dropping hostContext lets
  // initialize succeed again. The selected unit and the process setup are not reset and carry over
  // to the next initialize.
  parameters.removeAll();
  removeAllBusses();
  units.clear();
  componentHandler.reset();
  componentHandler2.reset();
  hostContext.reset();
  return kResultOk;
}

// This does no validation: a type other than kAudio lands in the event lists, and a direction
// other than kInput lands in the outputs. getBus and getBusCount therefore check both values
// before calling it.
std::vector<Bus>& SingleComponentEffect::busList(MediaType type, BusDirection dir) {
  if (type == kAudio) return dir == kInput ? audioInputs : audioOutputs;
  return dir == kInput ? eventInputs : eventOutputs;
}

Bus* SingleComponentEffect::getBus(MediaType type, BusDirection dir, int32 index) {
  if ((type != kAudio && type != kEvent) || (dir != kInput && dir != kOutput)) return nullptr;
  auto& list = busList(type, dir);
  // The negative test comes first because the cast would turn -1 into a huge unsigned number; the
  // size test then covers the upper end and the empty list.
  if (index < 0 || static_cast<size_t>(index) >= list.size()) return nullptr;
  // The pointer refers to an element of a vector, so adding to or clearing that list can leave it
  // dangling. Fetch it again after such a change.
  return &list[static_cast<size_t>(index)];
}

int32 SingleComponentEffect::getBusCount(MediaType type, BusDirection dir) {
  if ((type != kAudio && type != kEvent) || (dir != kInput && dir != kOutput)) return 0;
  return static_cast<int32>(busList(type, dir).size());
}

tresult SingleComponentEffect::getBusInfo(MediaType type, BusDirection dir, int32 index, BusInfo& info) {
  const Bus* bus = getBus(type, dir, index);
  if (bus == nullptr) return kInvalidArgument;
  bus->FillInfo(info);
  return kResultTrue;
}

tresult SingleComponentEffect::activateBus(MediaType type, BusDirection dir, int32 index, TBool state) {
  Bus* bus = getBus(type, dir, index);
  if (bus == nullptr) return kInvalidArgument;
  bus->active = state != 0;
  return kResultTrue;
}

// The checks run before the first write, so a rejected call leaves the buses unchanged. Fewer
// arrangements than buses is accepted: with two outputs and numOuts 1, the first output changes
// and the second keeps its arrangement. The masks themselves are not judged, so a subclass with
// fixed layouts has to override this.
tresult SingleComponentEffect::setBusArrangements(SpeakerArrangement* inputs, int32 numIns,
                                                  SpeakerArrangement* outputs, int32 numOuts) {
  if (numIns < 0 || numOuts < 0) return kInvalidArgument;
  if (static_cast<size_t>(numIns) > audioInputs.size() || static_cast<size_t>(numOuts) > audioOutputs.size())
    return kResultFalse;
  if ((numIns > 0 && inputs == nullptr) || (numOuts > 0 && outputs == nullptr)) return kInvalidArgument;
  for (int32 i = 0; i < numIns; ++i) audioInputs[static_cast<size_t>(i)].arrangement = inputs[i];
  for (int32 i = 0; i < numOuts; ++i) audioOutputs[static_cast<size_t>(i)].arrangement = outputs[i];
  return kResultTrue;
}

tresult SingleComponentEffect::getBusArrangement(BusDirection dir, int32 index, SpeakerArrangement& arr) {
  const Bus* bus = getBus(kAudio, dir, index);
  if (bus == nullptr) return kInvalidArgument;
  arr = bus->arrangement;
  return kResultTrue;
}

tresult SingleComponentEffect::canProcessSampleSize(int32 symbolicSampleSize) {
  // A subclass that processes 64-bit samples must override this, since the host asks here before
  // it chooses a sample size.
  return symbolicSampleSize == kSample32 ? kResultTrue : kResultFalse;
}

tresult SingleComponentEffect::setupProcessing(ProcessSetup& setup) {
  processSetup = setup;
  return kResultOk;
}

tresult SingleComponentEffect::getParameterInfo(int32 paramIndex, ParameterInfo& info) {
  const Parameter* p = parameters.getParameterByIndex(paramIndex);
  if (p == nullptr) return kResultFalse;
  info = p->getInfo();
  return kResultTrue;
}

tresult SingleComponentEffect::getParamStringByValue(ParamID id, ParamValue valueNormalized, String128 string) {
  const Parameter* p = parameters.getParameter(id);
  if (p == nullptr || string == nullptr) return kResultFalse;
  p->toString(valueNormalized, string);
  return kResultTrue;
}

tresult SingleComponentEffect::getParamValueByString(ParamID id, TChar* string, ParamValue& valueNormalized) {
  const Parameter* p = parameters.getParameter(id);
  if (p == nullptr || string == nullptr) return kResultFalse;
  return p->fromString(string, valueNormalized) ? kResultTrue : kResultFalse;
}

ParamValue SingleComponentEffect::normalizedParamToPlain(ParamID id, ParamValue valueNormalized) {
  const Parameter* p = parameters.getParameter(id);
  // An unknown id passes the value through unchanged, here and in plainParamToNormalized, because
  // the return type has no room for an error code. getParamNormalized answers 0.0 in that case.
  return p ? p->toPlain(valueNormalized) : valueNormalized;
}

ParamValue SingleComponentEffect::plainParamToNormalized(ParamID id, ParamValue plainValue) {
  const Parameter* p = parameters.getParameter(id);
  return p ? p->toNormalized(plainValue) : plainValue;
}

ParamValue SingleComponentEffect::getParamNormalized(ParamID id) {
  const Parameter* p = parameters.getParameter(id);
  return p ? p->getNormalized() : 0.0;
}

tresult SingleComponentEffect::setParamNormalized(ParamID id, ParamValue value) {
  Parameter* p = parameters.getParameter(id);
  if (p == nullptr) return kResultFalse;
  p->setNormalized(value);
  return kResultTrue;
}

tresult SingleComponentEffect::setComponentHandler(IComponentHandler* handler) {
  // Setting the same handler again returns early, which spares the exchange of references and a
  // second interface query.
  if (componentHandler.get() == handler) return kResultTrue;
  componentHandler.reset(handler);
  // The optional interface is queried again for each new handler, so group edits go to the same
  // host object as single edits. While it is empty, startGroupEdit and finishGroupEdit answer
  // kNotImplemented.
  componentHandler2 = QueryFrom<IComponentHandler2>(handler);
  return kResultTrue;
}

tresult SingleComponentEffect::getUnitInfo(int32 unitIndex, UnitInfo& info) {
  if (unitIndex < 0 || static_cast<size_t>(unitIndex) >= units.size()) return kResultFalse;
  info = units[static_cast<size_t>(unitIndex)];
  return kResultTrue;
}

Bus* SingleComponentEffect::addAudioInput(const std::u16string& name, SpeakerArrangement arr, BusType type,
                                          uint32 flags) {
  // The initialiser follows the field order of Bus. The bus starts active just when flags contains
  // kDefaultActive, and the trailing 0 is channelCount, which audio buses ignore.
  audioInputs.push_back(Bus{name, kAudio, kInput, type, flags, (flags & BusInfo::kDefaultActive) != 0, arr, 0});
  // A later add to this list may move its elements, so use the pointer before adding the next bus.
  return &audioInputs.back();
}

Bus* SingleComponentEffect::addAudioOutput(const std::u16string& name, SpeakerArrangement arr, BusType type,
                                           uint32 flags) {
  audioOutputs.push_back(Bus{name, kAudio, kOutput, type, flags, (flags & BusInfo::kDefaultActive) != 0, arr, 0});
  return &audioOutputs.back();
}

Bus* SingleComponentEffect::addEventInput(const std::u16string& name, int32 channels, BusType type, uint32 flags) {
  // An event bus has arrangement 0 and carries its channel count in the last field.
  eventInputs.push_back(Bus{name, kEvent, kInput, type, flags, (flags & BusInfo::kDefaultActive) != 0, 0, channels});
  return &eventInputs.back();
}

Bus* SingleComponentEffect::addEventOutput(const std::u16string& name, int32 channels, BusType type, uint32 flags) {
  eventOutputs.push_back(
      Bus{name, kEvent, kOutput, type, flags, (flags & BusInfo::kDefaultActive) != 0, 0, channels});
  return &eventOutputs.back();
}

// The event lists stay untouched, so a subclass can rebuild its audio layout alone.
void SingleComponentEffect::removeAudioBusses() {
  audioInputs.clear();
  audioOutputs.clear();
}

void SingleComponentEffect::removeAllBusses() {
  removeAudioBusses();
  eventInputs.clear();
  eventOutputs.clear();
}

void SingleComponentEffect::addUnit(UnitID id, UnitID parent, const std::string& name, ProgramListID programList) {
  // Value initialisation zeroes the name buffer and the remaining fields before they are filled.
  // Ids are not checked for duplicates.
  UnitInfo info{};
  info.id = id;
  info.parentUnitId = parent;
  CopyUtf8ToUtf16(info.name, 128, name);
  info.programListId = programList;
  units.push_back(info);
}

tresult SingleComponentEffect::beginEdit(ParamID tag) {
  return componentHandler ? componentHandler->beginEdit(tag) : kResultFalse;
}

// The value goes to the host alone; the parameter container is not changed here, so the caller
// also needs setParamNormalized to keep its own copy in step. The host expects beginEdit before
// and endEdit after the performEdit calls of one gesture.
tresult SingleComponentEffect::performEdit(ParamID tag, ParamValue valueNormalized) {
  return componentHandler ? componentHandler->performEdit(tag, valueNormalized) : kResultFalse;
}

tresult SingleComponentEffect::endEdit(ParamID tag) {
  return componentHandler ? componentHandler->endEdit(tag) : kResultFalse;
}

tresult SingleComponentEffect::startGroupEdit() {
  return componentHandler2 ? componentHandler2->startGroupEdit() : kNotImplemented;
}

tresult SingleComponentEffect::finishGroupEdit() {
  return componentHandler2 ? componentHandler2->finishGroupEdit() : kNotImplemented;
}

}  // namespace Steinberg::Vst
