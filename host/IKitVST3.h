// ikit::IKitVST3: the framework plug-in bound to VST 3 as a single component
// (audio processor and edit controller in one object): identity answers,
// initialisation with host identification, buses, units and parameters,
// parameter exchange both ways, MIDI controller mapping, channel context,
// the host state chunk and view creation.
// Thread: ui for edit-controller calls, setState and view (they take the
// window layer's user-interface lock); getState on any host thread without
// it; setActive on any host thread (the lock taken to start the idle timer,
// and by the plug-in's OnActivate to publish its sound); audio for process
// (never locks; offline, the plug-in may let a block with a note wait for
// its render). Owns the VST 3 parameter objects (through the component's
// container), the channel texts and a pointer to its last view.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "host/IKitAPIBase.h"
#include "host/IKitRenderStatus.h"
#include "host/IKitVST3Parameter.h"
#include "host/IKitVST3ProcessorBase.h"
#include "platform/vst3/SingleComponentEffect.h"

namespace ikit {

class IKitVST3View;

// The controller half's own data: channel context and the bypass parameter.
class IKitVST3ControllerBase {
 public:
  static constexpr int kMaxChannelTextChars = 1024;

  // The container is a member of a base built after this one: bound by the
  // plug-in's constructor body, once that base exists.
  void BindParameters(Steinberg::Vst::ParameterContainer& parameters) { mParameters = &parameters; }

  // Finds the parameter object by tag; false when there is none.
  bool SetVST3ParamNormalized(Steinberg::Vst::ParamID tag, double value);
  // Reads the channel context keys that are present (lengths checked).
  void ReadChannelContext(Steinberg::Vst::IAttributeList* list);

 protected:
  Steinberg::Vst::ParameterContainer* mParameters = nullptr;
  IKitVST3BypassParameter* mBypassParameter = nullptr;
  HeapString mChannelName;
  HeapString mChannelNamespace;
  HeapString mChannelUID;
  int32_t mChannelNamespaceIndex = 0;
  int32_t mChannelIndex = 0;
  uint32_t mChannelColor = 0;
};

class IKitVST3 : public IKitAPIBase,
                 public IKitVST3ProcessorBase,
                 public IKitVST3ControllerBase,
                 public Steinberg::Vst::SingleComponentEffect,
                 public Steinberg::Vst::IMidiMapping,
                 public Steinberg::Vst::ChannelContext::IInfoListener,
                 public IKitRenderStatus {
 public:
  explicit IKitVST3(const PluginConfig& config);
  ~IKitVST3() override;

  const char* isA() const override { return "IKitVST3"; }
  bool isTypeOf(const char* name, bool askBaseClass = true) const override {
    return NameIs(name, "IKitVST3") || (askBaseClass && SingleComponentEffect::isTypeOf(name, true));
  }

  // FUnknown
  Steinberg::tresult queryInterface(const Steinberg::TUID iid, void** obj) override;
  Steinberg::uint32 addRef() override { return FObject::addRef(); }
  Steinberg::uint32 release() override { return FObject::release(); }

  // IPluginBase
  Steinberg::tresult initialize(Steinberg::FUnknown* context) override;
  Steinberg::tresult terminate() override;

  // IComponent
  Steinberg::tresult setActive(Steinberg::TBool state) override;
  Steinberg::tresult setComponentChunk(Steinberg::IBStream* state) override;
  Steinberg::tresult getComponentChunk(Steinberg::IBStream* state) override;

  // IAudioProcessor
  Steinberg::tresult setBusArrangements(Steinberg::Vst::SpeakerArrangement* inputs, Steinberg::int32 numIns,
                                        Steinberg::Vst::SpeakerArrangement* outputs, Steinberg::int32 numOuts) override;
  Steinberg::tresult canProcessSampleSize(Steinberg::int32 symbolicSampleSize) override;
  Steinberg::uint32 getLatencySamples() override { return static_cast<Steinberg::uint32>(GetLatency()); }
  Steinberg::tresult setupProcessing(Steinberg::Vst::ProcessSetup& setup) override;
  Steinberg::tresult setProcessing(Steinberg::TBool state) override { return SetProcessing(state); }
  Steinberg::tresult process(Steinberg::Vst::ProcessData& data) override;
  Steinberg::uint32 getTailSamples() override;

  // IEditController
  // The idle step on the window layer's message thread calls the handler
  // (group edits, parameter news) under the user-interface lock; the host
  // sets or clears it on its own thread, so the swap takes that lock too.
  Steinberg::tresult setComponentHandler(Steinberg::Vst::IComponentHandler* handler) override;
  Steinberg::tresult setComponentState(Steinberg::IBStream*) override { return Steinberg::kResultOk; }
  Steinberg::tresult setControllerChunk(Steinberg::IBStream*) override { return Steinberg::kResultOk; }
  Steinberg::tresult getControllerChunk(Steinberg::IBStream*) override { return Steinberg::kResultOk; }
  Steinberg::Vst::ParamValue getParamNormalized(Steinberg::Vst::ParamID tag) override;
  Steinberg::tresult setParamNormalized(Steinberg::Vst::ParamID tag, Steinberg::Vst::ParamValue value) override;
  Steinberg::IPlugView* createView(Steinberg::FIDString name) override;
  // An editor opening is a need of the idle loop too (before its windows exist).
  void* OpenWindow(void* parent) override;

  // IEditController2
  Steinberg::tresult setKnobMode(Steinberg::Vst::KnobMode) override { return Steinberg::kResultOk; }

  // IUnitInfo
  Steinberg::tresult getProgramName(Steinberg::Vst::ProgramListID listId, Steinberg::int32 programIndex,
                                    Steinberg::Vst::String128 name) override;

  // IMidiMapping
  Steinberg::tresult getMidiControllerAssignment(Steinberg::int32 busIndex, Steinberg::int16 channel,
                                                 Steinberg::Vst::CtrlNumber controller,
                                                 Steinberg::Vst::ParamID& id) override;

  // IInfoListener
  Steinberg::tresult setChannelContextInfos(Steinberg::Vst::IAttributeList* list) override;

  // IKitRenderStatus (any thread): the plug-in's CurrentRenderSampleRate.
  double getCurrentRenderSampleRate() override { return CurrentRenderSampleRate(); }
  // 0 here: a plug-in that renders its sound answers for its render.
  virtual double CurrentRenderSampleRate() const { return 0.0; }

  // Framework operations answered for the host.
  void InformHostOfAllParams() override;
  void SendParameterValueFromUI(int paramIdx, double normalizedValue) override;
  void NotifyHostParamTitles() override;
  bool GetChannelColour(int& red, int& green, int& blue) const override;
  void GetChannelName(HeapString& name) const override;
  int GetChannelIndex() const override { return mChannelIndex; }
  void GetChannelNamespace(HeapString& name) const override;
  int GetChannelNamespaceIndex() const override { return mChannelNamespaceIndex; }
  bool EditorResize(int viewWidth, int viewHeight) override;
  void BeginInformHostOfParamChange(int paramIdx) override;
  void EndInformHostOfParamChange(int paramIdx) override;
  void InformHostOfParamChange(int paramIdx, double normalizedValue) override;
  void SetLatency(int samples) override;
  Steinberg::FUnknown* GetComponentHandler() override;
  Steinberg::IPlugView* GetEditorView() override;

  // The view made by the last createView (cleared by that view's destructor).
  IKitVST3View* mEditorView = nullptr;

  // ui, from the idle step: the parameter edits a state load made, told to
  // the host now (a host is not called back from inside its setState).
  void SendHeldEdits();

 protected:
  // The end of a successful initialize, the user-interface lock held: what
  // the plug-in must hold before the host may ask for its state. No thread
  // may be started here (an instance that is only scanned starts none).
  virtual void OnInitialized() {}

 private:
  void PublishUnitsAndParameters();
  void IdentifyHost(Steinberg::FUnknown* context);
  Steinberg::tresult ReadStateChunk(Steinberg::IBStream* state);
  Steinberg::tresult WriteStateChunk(Steinberg::IBStream* state);

  // The idle timer on first need: between initialize and terminate only.
  void StartIdleOnNeed();

  std::vector<std::string> mParamGroups;
  bool mIdleAllowed = false;  // initialized and not terminated
  std::atomic<bool> mIdleStarted{false};  // the idle timer runs (set under the lock, read without)
  // While setState applies a chunk, the edits it makes wait here for the
  // next idle step (ui; guarded by the user-interface lock).
  struct HeldEdit {
    enum Kind { kBegin, kPerform, kEnd } kind;
    int param;
    double value;
  };
  bool mHoldingEdits = false;
  std::vector<HeldEdit> mHeldEdits;
};

}  // namespace ikit
