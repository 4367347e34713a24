// ThumpkinDemo: the plug-in class the host instantiates. Declares the
// plug-in's configuration, owns the plug-in core (ThumpkinCore), built with
// the instance, and the main object, its editor side, built over the running
// core the first time a host opens the editor (and kept until the instance
// goes); makes and lays out the editor's graphics context and forwards host,
// audio, MIDI and editor events: parameters, the host state, audio and MIDI
// to the core, the editor's and the idle step to the main object, or to the
// core while there is none.
// Thread: audio for ProcessBlock, ProcessMidiMsg and host-automation
// OnParamChange (offline processing only, ProcessBlock lets a note wait for
// its render under the user-interface lock); ui for everything else
// (OnActivate renders under that lock on the host's calling thread). Owns
// the core and the main object (once built).
#pragma once

#include <atomic>
#include <memory>

#include "app/VelmorThumpkin.h"
#include "host/IKitVST3.h"
#include "foundation/PluginConfig.h"
#include "plugin/ThumpkinClassRecords.h"

namespace ikit {
// What a host tells the plug-in about the new instance: nothing on this platform.
struct InstanceInfo {};
}  // namespace ikit

class ThumpkinDemo final : public ikit::IKitVST3 {
 public:
  static constexpr int32_t kPlugCode = ikit::kThumpkinPlugCode;
  static constexpr int32_t kMakerCode = ikit::kThumpkinMakerCode;
  static constexpr int32_t kVersionCode = 0x00020802;
  static ikit::PluginConfig MakeConfig();

  explicit ThumpkinDemo(const ikit::InstanceInfo& info);
  ~ThumpkinDemo() override;

  void OnUIClose() override;
  void OnParamChange(int paramIdx, ikit::ParamChangeSource source, int sampleOffset) override;
  void OnParamChangeUI(int paramIdx, ikit::ParamChangeSource source) override;
  bool OnKeyDown(const ikit::igfx::IKeyPress& key) override;
  bool ConstrainEditorResize(int& width, int& height) const override;
  bool SerializeState(HeapBuffer& chunk) override;
  // All or nothing: the text record, the parameter doubles behind it and
  // the text itself (readable as a host state) are checked before any of
  // them is read into the plug-in; -1 when one fails.
  int UnserializeState(const HeapBuffer& chunk, int startPos) override;
  int CheckState(const HeapBuffer& chunk, int startPos) const override;
  void OnRestoreState() override;
  bool IsViewConfigurationSupported(int width, int height) const override;
  void OnViewConfigurationSelected(int width, int height) override;
  void OnIdle() override;
  // The start sound is loaded here, so that a host that saves before the
  // first idle tick stores it (its render waits for the idle loop).
  void OnInitialized() override;
  // Activation renders the current sound on the host's calling thread and
  // publishes it (a few milliseconds for the start sound), so that the
  // first real-time block plays it; an instance that is only scanned is
  // never activated and renders nothing.
  void OnActivate(bool active) override;
  // Any thread: the rate of the main chain's published render while it is
  // the current sound's (0 otherwise), for the project's hosts.
  double CurrentRenderSampleRate() const override;

  void ProcessBlock(double** inputs, double** outputs, int nFrames) noexcept override;
  void ProcessMidiMsg(const ikit::IMidiMsg& msg) noexcept override;

  // Test and diagnostics access to the main object (null until an editor
  // opened, and while building or destroying).
  VELMOR::VelmorThumpkin* Main() const { return mMain; }
  // ui: the main object, built over the running core the first time (as the
  // first editor that opens builds it, before its graphics context exists).
  VELMOR::VelmorThumpkin& EditorSide();
  // Test and diagnostics access to the core (null while building or destroying).
  VELMOR::ThumpkinCore* Core() const { return mCore; }
  // Plug-in objects built and not yet destroyed (any thread).
  static int LiveInstances();

 private:
  void LayoutEditor(ikit::igfx::IGfx* graphics);
  // Offline processing only: a note-on due in the block waits until the
  // main chain's render of the current sound is published (at most a
  // minute). The processing thread waits, locks and sleeps here, as only
  // an offline render lets it.
  void WaitForTheKickOfANote() noexcept;

  // ui: the current sound published now (PublishSoundNow, under the
  // user-interface lock).
  void PublishSoundNow();

  // The plug-in core, and the main object (its editor side) over it: the
  // core is built first and goes last.
  VELMOR::ThumpkinCore mCoreObject;
  std::unique_ptr<VELMOR::VelmorThumpkin> mMainObject;
  // The main object for the editor's calls and idle step (null until it is
  // built and while it goes), the core for parameters, the host state,
  // audio and MIDI (null while the instance is built or destroyed).
  VELMOR::VelmorThumpkin* mMain = nullptr;
  VELMOR::ThumpkinCore* mCore = nullptr;
  // Between setActive(true) and setActive(false): a state the host applies
  // meanwhile is rendered and published before setState returns.
  std::atomic<bool> mActive{false};
};
