// ThumpkinDemo: the plug-in class the host instantiates. Declares the
// plug-in's configuration, owns the main object by value, makes and lays out
// the editor's graphics context and forwards host, audio, MIDI and editor
// events to the main object.
// Thread: audio for ProcessBlock, ProcessMidiMsg and host-automation
// OnParamChange; ui for everything else. Owns the main object.
#pragma once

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
  int UnserializeState(const HeapBuffer& chunk, int startPos) override;
  bool IsViewConfigurationSupported(int width, int height) const override;
  void OnViewConfigurationSelected(int width, int height) override;
  void OnIdle() override;

  void ProcessBlock(double** inputs, double** outputs, int nFrames) noexcept override;
  void ProcessMidiMsg(const ikit::IMidiMsg& msg) noexcept override;

  // Test and diagnostics access to the main object (null while building or destroying).
  VELMOR::VelmorThumpkin* Main() const { return mMain; }
  // Plug-in objects built and not yet destroyed (any thread).
  static int LiveInstances();

 private:
  void LayoutEditor(ikit::igfx::IGfx* graphics);

  VELMOR::VelmorThumpkin mMainObject;
  VELMOR::VelmorThumpkin* mMain = nullptr;
};
