// Identity, editor-to-host notifications, host identification and the idle tick.
// Thread: ui and audio (see IKitAPIBase.h).
#include "host/IKitAPIBase.h"

#include <cctype>
#include <cstring>

#include "platform/win/WinMessageThread.h"

namespace ikit {
namespace {

// Links the plug-in object to its host: it takes over the configured identity, turns a host's
// product name into a numeric code, passes editor edits on to the host and runs the idle tick. An
// edit goes into the parameter first, then to the host, then to OnParamChange. A tick moves queued
// MIDI and SysEx from the audio side to the editor before OnIdle runs, and mTimerBusy keeps two
// ticks from overlapping. CreateTimer and StopTimer must keep the timer and the message-thread
// registration in step.
struct HostEntry {
  // Has to be lower case, because it is searched for in a lower-cased copy of the name.
  const char* fragment;
  int code;
};
// Order matters: first match wins ("wavelab elements" before "wavelab",
// "live" early, "standalone" and "www" last).
constexpr HostEntry kHosts[] = {
    {"reaper", 1},       {"protools", 2},     {"cubase", 3},           {"nuendo", 4},
    {"cakewalk", 5},     {"vegas", 6},        {"fruity", 7},           {"samplitude", 8},
    {"live", 9},         {"tracktion", 10},   {"ntracks", 11},         {"melodyne", 12},
    {"vstmanlib", 13},   {"aulab", 14},       {"forte", 15},           {"chainer", 16},
    {"audition", 17},    {"orion", 18},       {"bias", 19},            {"sawstudio", 20},
    {"logic", 21},       {"garageband", 22},  {"digital", 23},         {"audiomulch", 25},
    {"presonus", 26},    {"vst3plugintesthost", 27}, {"ardour", 28},   {"renoise", 29},
    {"openmpt", 30},     {"wavelab elements", 32},   {"wavelab", 31},  {"twistedwave", 33},
    {"bitwig studio", 34}, {"reason", 36},    {"gwvst", 37},           {"waveform", 38},
    {"audacity", 39},    {"acoustica", 40},   {"plugindoctor", 41},    {"izotope rx", 42},
    {"savihost", 43},    {"blue cat's vst host", 44}, {"mixbus", 45},  {"standalone", 24},
    {"www", 35},
};

// Clears the busy byte however the tick ends.
class BusyGuard {
 public:
  // Expects the byte to be set to 1 already; the guard only clears it.
  explicit BusyGuard(std::atomic<uint8_t>& busy) : mBusy(busy) {}
  ~BusyGuard() { mBusy.store(0); }

 private:
  std::atomic<uint8_t>& mBusy;
};

}  // namespace

IKitAPIBase::IKitAPIBase(const PluginConfig& config) : IKitPluginBase(config.paramCount, config.presetCount) {
  mPluginName.Set(config.plugName, kNameMaxBytes);
  mProductName.Set(config.productName, kNameMaxBytes);
  mMakerName.Set(config.makerName, kNameMaxBytes);
  mUniqueID = config.plugCode;
  mMakerID = config.makerCode;
  mVersion = config.versionCode;
  mHasUI = config.showsEditor;
  mHostResize = config.hostResizable;
  mSavesChunks = config.savesChunks;
  mIdentText.Set(config.identText);
  mGroupText.Set(config.groupText);
  mAPI = kAPIVST3;
  SetEditorSize(config.editorWidth, config.editorHeight);
  SetEditorSizeLimits(config.minEditorWidth, config.maxEditorWidth, config.minEditorHeight, config.maxEditorHeight);
}

// Does nothing when a derived destructor has already stopped the timer.
IKitAPIBase::~IKitAPIBase() { StopTimer(); }

int IKitAPIBase::LookupHostCode(const char* name) {
  // Only the first 255 characters take part in the match.
  char lower[256];
  size_t n = 0;
  // A null name leaves n at 0, so the search runs on an empty string and yields 0. The cast to
  // unsigned char is needed because tolower is undefined for negative values other than EOF.
  if (name != nullptr)
    for (; name[n] != '\0' && n < sizeof lower - 1; ++n)
      lower[n] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[n])));
  lower[n] = '\0';
  // A fragment may sit anywhere in the name: "Ableton Live 11" becomes "ableton live 11" and gives
  // 9.
  for (const HostEntry& host : kHosts)
    if (std::strstr(lower, host.fragment) != nullptr) return host.code;
  return 0;
}

// After this call an unknown or null name has code 0, which differs from the initial -1 of a host
// not yet identified.
void IKitAPIBase::SetHost(const char* name, int version) {
  mHostName.Set(name != nullptr ? name : "");
  mHost = LookupHostCode(name);
  mHostVersion = version;
}

void IKitAPIBase::SetParamFromUI(int paramIdx, double normalizedValue) {
  IParam* param = ParamAt(paramIdx);
  if (param == nullptr) return;
  // Set before the two notifications, so that code reading the parameter from either of them finds
  // the new value.
  param->SetNormalized(normalizedValue);
  InformHostOfParamChange(paramIdx, normalizedValue);
  OnParamChange(paramIdx, kUI, -1);
}

void IKitAPIBase::CreateTimer() {
  // A second call must not register another message-thread user, since StopTimer removes just one.
  if (mTimer) return;
  // Inside a host the window layer's message thread pumps the idle timer: it
  // runs while some instance's timer does (registered before the timer's
  // window is made, so that the window is the thread's).
  standin::win::AddMessageThreadUser();
  mTimer.reset(Timer::Create([this](Timer& timer) { OnTimer(timer); }));
}

void IKitAPIBase::StopTimer() {
  // Without a timer there is no registration to give back, so repeated calls stay balanced.
  if (!mTimer) return;
  mTimer->Stop();
  mTimer.reset();
  standin::win::RemoveMessageThreadUser();
}

void IKitAPIBase::InformHostOfAllParams() {
  for (int i = 0; i < NParams(); ++i) InformHostOfParamChange(i, ParamAt(i)->GetNormalizedValue());
}

std::function<void()> IKitAPIBase::IdleTickSoon() const {
  Timer* timer = GetTimer();
  if (timer == nullptr) return {};
  return [timer] { Timer::TickSoon(timer); };
}

void IKitAPIBase::SendParameterValueFromUI(int paramIdx, double normalizedValue) {
  SetParamFromUI(paramIdx, normalizedValue);
  // Writes the value again in case the host notification or OnParamChange altered it, so
  // OnParamChangeUI starts from the editor's value.
  if (IParam* param = ParamAt(paramIdx)) param->SetNormalized(normalizedValue);
  OnParamChangeUI(paramIdx, kUI);
}

bool IKitAPIBase::EditorResizeFromUI(int viewWidth, int viewHeight, bool needsPlatformResize) {
  return needsPlatformResize ? EditorResize(viewWidth, viewHeight) : true;
}

void IKitAPIBase::OnTimer(Timer&) { OnTimer(); }

void IKitAPIBase::OnTimer() {
  uint8_t expected = 0;
  // A refused tick is dropped, not postponed; its messages stay queued for the next one.
  if (!mTimerBusy.compare_exchange_strong(expected, 1)) return;  // ticks never nest
  // Built only after the byte was won; built earlier, a refused call would clear the byte of the
  // tick still running.
  BusyGuard busy(mTimerBusy);
  if (HasUI()) {
    IMidiMsg msg;
    while (mMidiMsgsFromProcessor.Pop(msg)) SendMidiMsgFromDelegate(msg);
    SysExData record;
    while (mSysExDataFromProcessor.Pop(record)) SendSysexMsgFromDelegate(record.View());
  }
  OnIdle();
}

}  // namespace ikit
