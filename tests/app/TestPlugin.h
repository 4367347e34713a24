// The plug-in the main object's tests run it in: API base and processor in
// one object, host notifications recorded, and an offscreen editor that the
// main object lays out as the plug-in class does.
// Thread: ui (the test's main thread). Owns the main object and the editor.
#pragma once

#include <vector>

#include "app/VelmorThumpkin.h"
#include "graphics/IGfxSkia.h"
#include "host/IKitAPIBase.h"
#include "host/IKitProcessor.h"
#include "platform/common/StandIn.h"

namespace apptest {

inline ikit::PluginConfig Config() {
  ikit::PluginConfig c;
  c.paramCount = 6;
  c.presetCount = 1;
  c.channelIoSpec = "1-1 2-2";
  c.showsEditor = true;
  c.editorWidth = 1200;
  c.editorHeight = 500;
  return c;
}

class Plugin : public ikit::IKitAPIBase, public ikit::IKitProcessor {
 public:
  Plugin() : IKitAPIBase(Config()), IKitProcessor(Config()) {
    SetEditorSize(1200, 500);
    SetGraphicsFactory([this] {
      auto* g = new ikit::igfx::IGfxSkia(*this, 1200, 500, 60, 1.f);
      g->MakeRasterDrawingSurface();
      return g;
    });
    SetLayoutFunction([this](ikit::igfx::IGfx* g) { main.AttachBackground(g); });
    main.Construct(nullptr, this, this, this, false);
  }
  ~Plugin() override { CloseWindow(); }
  bool SendMidiMsg(const ikit::IMidiMsg&) noexcept override { return true; }
  void InformHostOfParamChange(int idx, double) override { informed.push_back(idx); }
  void BeginInformHostOfParamChange(int idx) override { begun.push_back(idx); }
  void EndInformHostOfParamChange(int idx) override { ended.push_back(idx); }
  // Opens an editor and runs the idle tick that attaches the planes (the
  // manual test clock must be on).
  ikit::igfx::IGfx* OpenEditor() {
    OpenWindow(nullptr);
    LayoutUI(GetUI());
    standin::Clock::AdvanceMs(100);
    main.OnIdle();
    return GetUI();
  }

  std::vector<int> informed;
  std::vector<int> begun, ended;  // host gestures
  VELMOR::ThumpkinCore core;
  VELMOR::VelmorThumpkin main{core};
};

// The plug-in whose idle timer ticks run the main object's idle step, as
// the plug-in class's do (CreateTimer starts it; a pump delivers the ticks).
class TickingPlugin : public Plugin {
 public:
  void OnIdle() override {
    ++ticks;
    main.OnIdle();
  }
  int ticks = 0;
};

}  // namespace apptest
