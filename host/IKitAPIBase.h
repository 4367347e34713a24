// ikit::IKitAPIBase: between the API-neutral plug-in base and the VST 3
// class: identity from the configuration, editor edits turned into host
// notifications, the editor <-> audio ring queues, host identification and
// the 20 ms idle timer. It is the host's parameters as the plug-in
// instance's core sees them (VELMOR::HostParameters).
// Thread: ui for the editor-side calls and the idle tick; the audio thread
// pops the to-audio queues and pushes the to-editor queues (one producer and
// one consumer per queue). Owns the timer and the queues.
#pragma once

#include <atomic>
#include <memory>

#include "core/HostParameters.h"
#include "foundation/PluginConfig.h"
#include "host/IKitPluginBase.h"
#include "host/IKitQueue.h"
#include "host/IKitTimer.h"

namespace ikit {

class IKitAPIBase : public IKitPluginBase, public VELMOR::HostParameters {
 public:
  static constexpr int kMidiQueueSlots = 33;   // 32 usable
  static constexpr int kSysExQueueSlots = 5;   // 4 usable

  explicit IKitAPIBase(const PluginConfig& config);
  ~IKitAPIBase() override;

  // Host code of a product name: first match of the host-name table on the
  // lower-cased name; 0 when nothing matches.
  static int LookupHostCode(const char* name);
  // Records the host's name (code from LookupHostCode) and version.
  void SetHost(const char* name, int version);

  // The editor changed a host parameter.
  void SetParamFromUI(int paramIdx, double normalizedValue);

  // Starts the idle timer, and with it (as a user) the window layer's
  // message thread; ticks run OnTimer. The VST 3 class starts it on the
  // first need after initialize (activation, a state to load, an editor),
  // never while the plug-in object is built.
  void CreateTimer();
  // Stops and deletes it and lets go of the message thread; the
  // most-derived destructor calls it first so that no tick reaches a
  // half-destroyed object.
  void StopTimer();
  Timer* GetTimer() const { return mTimer.get(); }

  // HostParameters: the parameters and the editor's paths above.
  int HostParamCount() const override { return NParams(); }
  IParam* HostParam(int index) const override { return ParamAt(index); }
  void SetHostParam(int index, double normalized) override { SetParamFromUI(index, normalized); }
  void SendHostParam(int index, double normalized) override { SendParameterValueFromUI(index, normalized); }
  void InformHostOfAllParameters() override { InformHostOfAllParams(); }
  std::function<void()> IdleTickSoon() const override;

  // Editor-delegate overrides.
  void InformHostOfAllParams() override;
  void BeginInformHostOfParamChangeFromUI(int paramIdx) override { BeginInformHostOfParamChange(paramIdx); }
  void EndInformHostOfParamChangeFromUI(int paramIdx) override { EndInformHostOfParamChange(paramIdx); }
  void SendParameterValueFromUI(int paramIdx, double normalizedValue) override;
  bool EditorResizeFromUI(int viewWidth, int viewHeight, bool needsPlatformResize) override;
  void SendMidiMsgFromUI(const IMidiMsg& msg) override { DeferMidiMsg(msg); }
  void SendSysexMsgFromUI(const ISysEx& msg) override { DeferSysexMsg(msg); }
  void SendArbitraryMsgFromUI(int msgTag, int ctrlTag = -1, int dataSize = 0, const void* data = nullptr) override {
    OnMessage(msgTag, ctrlTag, dataSize, data);
  }
  // Full queues drop the new message.
  void DeferMidiMsg(const IMidiMsg& msg) override { mMidiMsgsFromEditor.Push(msg); }
  void DeferSysexMsg(const ISysEx& msg) override { mSysExDataFromEditor.Push(SysExData(msg)); }

  // Added slots, in order, with their defaults.
  virtual bool IsViewConfigurationSupported(int width, int height) const { return width + height == 0; }
  virtual void OnViewConfigurationSelected(int width, int height) {}
  virtual void OnIdle() {}
  virtual bool GetChannelColour(int& red, int& green, int& blue) const {
    red = green = blue = 0;
    return false;
  }
  virtual void GetChannelName(HeapString& name) const {}
  virtual int GetChannelIndex() const { return 0; }
  virtual void GetChannelNamespace(HeapString& name) const {}
  virtual int GetChannelNamespaceIndex() const { return 0; }
  virtual bool EditorResize(int viewWidth, int viewHeight) { return false; }
  virtual void BeginInformHostOfParamChange(int paramIdx) {}
  virtual void EndInformHostOfParamChange(int paramIdx) {}
  virtual void InformHostOfParamChange(int paramIdx, double normalizedValue) {}

  // Queues: editor -> audio (the processing pops) and audio -> editor (the idle tick pops).
  IKitQueue<IMidiMsg>& MidiToAudio() { return mMidiMsgsFromEditor; }
  IKitQueue<IMidiMsg>& MidiToEditor() { return mMidiMsgsFromProcessor; }
  IKitQueue<SysExData>& SysExToAudio() { return mSysExDataFromEditor; }
  IKitQueue<SysExData>& SysExToEditor() { return mSysExDataFromProcessor; }

  const char* GetIdentText() const { return mIdentText.Get(); }
  const char* GetGroupText() const { return mGroupText.Get(); }

 protected:
  // One idle tick: never nests; delivers queued audio-side messages to the
  // editor, then OnIdle. The timer and the editor window's paint both run it.
  void OnTimer(Timer& timer) override;

 public:
  void OnTimer() override;

 protected:

  std::unique_ptr<Timer> mTimer;
  std::atomic<uint8_t> mTimerBusy{0};
  IKitQueue<IMidiMsg> mMidiMsgsFromEditor{kMidiQueueSlots};
  IKitQueue<IMidiMsg> mMidiMsgsFromProcessor{kMidiQueueSlots};
  IKitQueue<SysExData> mSysExDataFromEditor{kSysExQueueSlots};
  IKitQueue<SysExData> mSysExDataFromProcessor{kSysExQueueSlots};
  HeapString mIdentText;
  HeapString mGroupText;
  bool mSavesChunks = false;
};

}  // namespace ikit
