// The VST 3 single component over the framework plug-in: identity answers,
// initialisation, parameters, units, MIDI mapping, channel context and the
// host notifications. The state chunk is in IKitVST3State.cpp, the view in
// IKitVST3View.cpp.
// Thread: ui for every host call here except process (audio).
#include "host/IKitVST3.h"

#include <algorithm>
#include <cstring>
#include <cstdio>
#include <limits>

#include "host/IKitVST3Tables.h"
#include "host/IKitVST3View.h"
#include "platform/vst3/VstText.h"
#include "platform/win/WinMessageThread.h"

namespace ikit {

using namespace Steinberg;
using namespace Steinberg::Vst;
using UiLock = standin::win::UserInterfaceLockGuard;

bool IKitVST3ControllerBase::SetVST3ParamNormalized(ParamID tag, double value) {
  if (mParameters == nullptr || mParameters->getParameterCount() == 0) return false;
  Parameter* p = mParameters->getParameter(tag);
  if (p == nullptr) return false;
  p->setNormalized(value);
  return true;
}

namespace {
// Reads a string attribute whose length the host gives under `lengthKey`.
// Negative lengths are refused; lengths are capped so a host cannot make us
// read or reserve more than the cap, and the real buffer size is passed on.
bool ReadSizedString(IAttributeList* list, const char* lengthKey, const char* key, HeapString& out) {
  int64 length = 0;
  if (list->getInt(lengthKey, length) != kResultTrue) return false;
  if (length < 0) return false;
  length = std::min<int64>(length, IKitVST3ControllerBase::kMaxChannelTextChars);
  std::u16string buffer(static_cast<size_t>(length) + 1, u'\0');
  if (list->getString(key, buffer.data(), static_cast<uint32>(buffer.size() * sizeof(char16))) != kResultTrue)
    return false;
  buffer.back() = u'\0';
  out.Set(Utf16ToUtf8(std::u16string_view(buffer.data(), Utf16Length(buffer.data(), buffer.size()))).c_str());
  return true;
}
}  // namespace

void IKitVST3ControllerBase::ReadChannelContext(IAttributeList* list) {
  ReadSizedString(list, ChannelContext::kChannelNameLengthKey, ChannelContext::kChannelNameKey, mChannelName);
  ReadSizedString(list, ChannelContext::kChannelUIDLengthKey, ChannelContext::kChannelUIDKey, mChannelUID);
  int64 value = 0;
  if (list->getInt(ChannelContext::kChannelIndexKey, value) == kResultTrue) mChannelIndex = static_cast<int32_t>(value);
  if (list->getInt(ChannelContext::kChannelColorKey, value) == kResultTrue) mChannelColor = static_cast<uint32_t>(value);
  if (list->getInt(ChannelContext::kChannelIndexNamespaceOrderKey, value) == kResultTrue)
    mChannelNamespaceIndex = static_cast<int32_t>(value);
  ReadSizedString(list, ChannelContext::kChannelIndexNamespaceLengthKey, ChannelContext::kChannelIndexNamespaceKey,
                  mChannelNamespace);
  list->getInt(ChannelContext::kChannelPluginLocationKey, value);  // read, not kept
}

IKitVST3::IKitVST3(const PluginConfig& config)
    : IKitAPIBase(config), IKitVST3ProcessorBase(config, *this) {
  BindParameters(SingleComponentEffect::parameters);
  mEditorView = nullptr;
  // The idle timer starts in initialize: a tick now could reach OnIdle of a
  // plug-in object that is still being built.
}

IKitVST3::~IKitVST3() { StopTimer(); }

tresult IKitVST3::queryInterface(const TUID iid, void** obj) {
  if (obj == nullptr) return kInvalidArgument;
  if (QueryAs<IMidiMapping>(this, iid, obj) || QueryAs<ChannelContext::IInfoListener>(this, iid, obj) ||
      QueryAs<IKitRenderStatus>(this, iid, obj))
    return kResultOk;
  if (IidEqual(iid, IConnectionPoint::iid.data)) {
    *obj = nullptr;
    return kNoInterface;  // one object: there is no other half to connect
  }
  return SingleComponentEffect::queryInterface(iid, obj);
}

tresult IKitVST3::initialize(FUnknown* context) {
  UiLock lock;
  if (getHostContext() != nullptr) return kResultFalse;
  if (SingleComponentEffect::initialize(context) != kResultOk) return kResultFalse;
  MakeBuses(*this);
  PublishUnitsAndParameters();
  IdentifyHost(context);
  OnParamReset(kReset);
  // No idle timer yet: an instance that is only scanned starts no thread.
  mIdleAllowed = true;
  OnInitialized();
  return kResultOk;
}

tresult IKitVST3::terminate() {
  UiLock lock;
  mIdleAllowed = false;
  mIdleStarted.store(false, std::memory_order_release);
  StopTimer();  // no idle tick after the host let go of the plug-in
  mBypassParameter = nullptr;
  mParamGroups.clear();  // a new initialize numbers the group units again
  return SingleComponentEffect::terminate();
}

tresult IKitVST3::setComponentHandler(IComponentHandler* handler) {
  UiLock lock;
  return SingleComponentEffect::setComponentHandler(handler);
}

void IKitVST3::PublishUnitsAndParameters() {
  addUnit(kRootUnitId, kNoParentUnitId, "Root");
  if (!IsInstrument()) {
    mBypassParameter = new IKitVST3BypassParameter();
    parameters.addParameter(mBypassParameter);
  }
  for (int i = 0; i < NParams(); ++i) {
    IParam* param = ParamAt(i);
    UnitID unit = kRootUnitId;
    const char* group = param->GetGroup();
    if (group != nullptr && group[0] != '\0') {
      const auto it = std::find(mParamGroups.begin(), mParamGroups.end(), group);
      if (it != mParamGroups.end()) {
        unit = static_cast<UnitID>(it - mParamGroups.begin()) + 1;
      } else {
        mParamGroups.emplace_back(group);
        unit = static_cast<UnitID>(mParamGroups.size());
        addUnit(unit, kRootUnitId, group);
      }
    }
    parameters.addParameter(new IKitVST3Parameter(param, static_cast<ParamID>(i), unit));
  }
  if (DoesMIDIIn()) {
    const UnitID ccUnit = getUnitCount() + 1;
    addUnit(ccUnit, kRootUnitId, "MIDI CCs");
    const UnitID channelUnit = getUnitCount() + 1;
    char name[16];
    std::snprintf(name, sizeof name, "CH%i", 1);
    addUnit(channelUnit, ccUnit, name);
    for (int controller = 0; controller < vst3::kMidiControllerCount; ++controller) {
      ParameterInfo info{};
      info.id = vst3::kMidiCCParamStartTag + static_cast<ParamID>(controller);
      CopyUtf8ToUtf16(info.title, 128, vst3::MidiControllerName(controller));
      info.stepCount = 0;
      info.defaultNormalizedValue = controller == 129 ? 0.5 : 0.0;
      info.unitId = channelUnit;
      info.flags = ParameterInfo::kNoFlags;
      parameters.addParameter(new Parameter(info));
    }
  }
}

void IKitVST3::IdentifyHost(FUnknown* context) {
  if (GetHost() != -1) return;  // once per object
  IPtr<IHostApplication> app = QueryFrom<IHostApplication>(context);
  if (!app) return;
  String128 name16{};
  if (app->getName(name16) != kResultOk) return;
  char name[128];
  size_t n = 0;
  // Keep the low byte of each character, as the host table matches ASCII names.
  for (; n < 127 && name16[n] != 0; ++n) name[n] = static_cast<char>(name16[n] & 0xFF);
  name[n] = '\0';
  SetHost(name, 0);
}

void IKitVST3::StartIdleOnNeed() {
  // Once the timer runs, nothing here needs the user-interface lock (a load
  // that holds it on another thread does not hold this call up).
  if (mIdleStarted.load(std::memory_order_acquire)) return;
  UiLock lock;
  if (!mIdleAllowed) return;
  CreateTimer();
  mIdleStarted.store(true, std::memory_order_release);
}

tresult IKitVST3::setActive(TBool state) {
  if (state != 0) StartIdleOnNeed();  // audio will flow: the sound must be rendered
  OnActivate(state != 0);
  return kResultOk;
}

tresult IKitVST3::setBusArrangements(SpeakerArrangement* inputs, int32 numIns, SpeakerArrangement* outputs,
                                     int32 numOuts) {
  return SetBusArrangements(*this, inputs, numIns, outputs, numOuts);
}

tresult IKitVST3::canProcessSampleSize(int32 symbolicSampleSize) {
  return (symbolicSampleSize == kSample32 || symbolicSampleSize == kSample64) ? kResultTrue : kResultFalse;
}

tresult IKitVST3::setupProcessing(ProcessSetup& setup) {
  UiLock lock;  // the idle step reads the sample rate when it starts a render
  const tresult result = SetupProcessing(setup);
  if (result == kResultOk) SingleComponentEffect::setupProcessing(setup);
  return result;
}

tresult IKitVST3::process(ProcessData& data) { return Process(data, *this); }

uint32 IKitVST3::getTailSamples() {
  const int tail = GetTailSize();
  return tail == std::numeric_limits<int32_t>::max() ? kInfiniteTail : static_cast<uint32>(std::max(tail, 0));
}

ParamValue IKitVST3::getParamNormalized(ParamID tag) {
  UiLock lock;  // the idle loop updates the parameter objects under this lock
  const Parameter* p = parameters.getParameter(tag);
  return p ? p->getNormalized() : 0.0;
}

tresult IKitVST3::setParamNormalized(ParamID tag, ParamValue value) {
  UiLock lock;
  if (!SetVST3ParamNormalized(tag, value)) return kResultFalse;
  if (tag < vst3::kBypassParamTag && tag < static_cast<ParamID>(NParams())) {
    const int index = static_cast<int>(tag);
    ParamAt(index)->SetNormalized(value);
    OnParamChangeUI(index, kHost);
    SendParameterValueFromDelegate(index, value, true);
  }
  return kResultOk;
}

tresult IKitVST3::getProgramName(ProgramListID listId, int32 programIndex, String128 name) {
  if (name == nullptr) return kInvalidArgument;
  if (listId != static_cast<ProgramListID>(vst3::kPresetListId) || NPresets() == 0) return kResultFalse;
  const IPreset* preset = GetPreset(programIndex);
  CopyUtf8ToUtf16(name, 128, preset ? preset->mName : "");
  return kResultTrue;
}

tresult IKitVST3::getMidiControllerAssignment(int32 busIndex, int16 channel, CtrlNumber controller, ParamID& id) {
  // Only the first event bus and channel publish controller parameters, and
  // only for controller numbers 0..129 (control changes, pressure, bend).
  if (busIndex != 0 || channel != 0 || controller < 0 || controller >= vst3::kMidiControllerCount) return kResultFalse;
  const ParamID tag = vst3::kMidiCCParamStartTag + static_cast<ParamID>(controller);
  if (parameters.getParameter(tag) == nullptr) return kResultFalse;
  id = tag;
  return kResultTrue;
}

tresult IKitVST3::setChannelContextInfos(IAttributeList* list) {
  if (list == nullptr) return kResultFalse;
  UiLock lock;
  ReadChannelContext(list);
  return kResultTrue;
}

void IKitVST3::InformHostOfAllParams() {
  for (int i = 0; i < NParams(); ++i) SetVST3ParamNormalized(static_cast<ParamID>(i), ParamAt(i)->GetNormalizedValue());
  startGroupEdit();
  for (int i = 0; i < NParams(); ++i) InformHostOfParamChange(i, ParamAt(i)->GetNormalizedValue());
  finishGroupEdit();
}

void IKitVST3::SendParameterValueFromUI(int paramIdx, double normalizedValue) {
  SetVST3ParamNormalized(static_cast<ParamID>(paramIdx), normalizedValue);
  IKitAPIBase::SendParameterValueFromUI(paramIdx, normalizedValue);
}

void IKitVST3::NotifyHostParamTitles() {
  IPtr<IComponentHandler> handler = QueryFrom<IComponentHandler>(getComponentHandler());
  if (handler) handler->restartComponent(kParamTitlesChanged);
}

bool IKitVST3::GetChannelColour(int& red, int& green, int& blue) const {
  red = static_cast<int>((mChannelColor >> 16) & 0xFF);
  green = static_cast<int>((mChannelColor >> 8) & 0xFF);
  blue = static_cast<int>(mChannelColor & 0xFF);
  return true;
}

void IKitVST3::GetChannelName(HeapString& name) const { name.Set(mChannelName.Get()); }

void IKitVST3::GetChannelNamespace(HeapString& name) const { name.Set(mChannelNamespace.Get()); }

void IKitVST3::BeginInformHostOfParamChange(int paramIdx) {
  if (mHoldingEdits) mHeldEdits.push_back({HeldEdit::kBegin, paramIdx, 0.0});
  else beginEdit(static_cast<ParamID>(paramIdx));
}

void IKitVST3::EndInformHostOfParamChange(int paramIdx) {
  if (mHoldingEdits) mHeldEdits.push_back({HeldEdit::kEnd, paramIdx, 0.0});
  else endEdit(static_cast<ParamID>(paramIdx));
}

void IKitVST3::InformHostOfParamChange(int paramIdx, double normalizedValue) {
  if (mHoldingEdits) mHeldEdits.push_back({HeldEdit::kPerform, paramIdx, normalizedValue});
  else performEdit(static_cast<ParamID>(paramIdx), normalizedValue);
}

void IKitVST3::SendHeldEdits() {
  UiLock lock;
  if (mHoldingEdits || mHeldEdits.empty()) return;
  std::vector<HeldEdit> edits;
  edits.swap(mHeldEdits);
  for (const HeldEdit& e : edits) {
    const auto id = static_cast<ParamID>(e.param);
    if (e.kind == HeldEdit::kBegin) beginEdit(id);
    else if (e.kind == HeldEdit::kEnd) endEdit(id);
    else performEdit(id, e.value);
  }
}

void IKitVST3::SetLatency(int samples) {
  IKitProcessor::SetLatency(samples);
  IPtr<IComponentHandler> handler = QueryFrom<IComponentHandler>(getComponentHandler());
  if (handler) handler->restartComponent(kLatencyChanged);
}

FUnknown* IKitVST3::GetComponentHandler() { return getComponentHandler(); }

IPlugView* IKitVST3::GetEditorView() { return mEditorView; }

}  // namespace ikit

namespace ikit {

Steinberg::IPlugView* IKitVST3::createView(Steinberg::FIDString name) {
  standin::win::UserInterfaceLockGuard lock;
  if (!HasUI() || name == nullptr || std::strcmp(name, "editor") != 0) return nullptr;
  StartIdleOnNeed();  // before the editor's windows exist, so the message thread pumps them
  auto* view = new IKitVST3View(*this);
  mEditorView = view;
  return static_cast<Steinberg::IPlugView*>(view);
}

void* IKitVST3::OpenWindow(void* parent) {
  StartIdleOnNeed();
  return IKitAPIBase::OpenWindow(parent);
}

}  // namespace ikit

namespace ikit {

bool IKitVST3::EditorResize(int viewWidth, int viewHeight) {
  if (!HasUI()) return true;
  if (viewWidth != GetEditorWidth() || viewHeight != GetEditorHeight()) {
    if (mEditorView != nullptr && mEditorView->getFrame() != nullptr) {
      Steinberg::ViewRect rect{0, 0, viewWidth, viewHeight};
      mEditorView->getFrame()->resizeView(mEditorView, &rect);
    }
  }
  SetEditorSize(viewWidth, viewHeight);
  return true;
}

}  // namespace ikit
