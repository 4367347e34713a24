// VELMOR::WaveTableEditorGUI: the editor window of one wave table. Every
// oscillator and every wave-table distortion owns one, and the window owns
// the device's table, so the table, its editing surface and its stored text
// travel together. Its planes: a background, the 3D view with four view
// sliders, the editor strip, the snap, copy and paste buttons, the settings
// panel, and the wave preview that the owning device also draws.
// The window holds no sound logic: it keeps the 3D objects, the preview and
// the panels in step with the table, carries the morph position the device
// plays, and writes the table and the 3D view as one state element.
// Thread: ui. Owns the table, the strip, the buttons, the sliders, the panel
// and the scene (whose two marker objects it shares); the hub and the
// library are observed.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "devices/models/WaveTableModel.h"
#include "foundation/Storage.h"
#include "foundation/VelmorColor.h"
#include "graphics/IGraphicsTypes.h"
#include "planes/Plane.h"
#include "render/WaveTable.h"
#include "samples/SampleLibrary.h"
#include "wavetables/WaveSettingsPanel.h"
#include "wavetables/WaveTableEditor.h"
#include "widgets/Button.h"
#include "widgets/Simple3D.h"
#include "widgets/SliderUI.h"

namespace VELMOR {

class Hub;

class WaveTableEditorGUI {
 public:
  using WaveGUI = WaveSettingsPanel;

  // Kinds of the 3D objects.
  static constexpr int32_t kCopyKind = 0, kWaveKind = 1, kMorphKind = 2, kHoverKind = 3;
  // Points per 3D line and per preview.
  static constexpr int kLinePoints = 256;

  // A window over a table and a 3D scene of its own.
  WaveTableEditorGUI();
  // A window over a table and a scene kept by its owner (a device's
  // wave-table link, which has them read and written without a window):
  // Construct leaves their waves and settings as they are.
  WaveTableEditorGUI(WaveTable& table, Simple3D& scene);
  WaveTableEditorGUI(const WaveTableEditorGUI&) = delete;
  WaveTableEditorGUI& operator=(const WaveTableEditorGUI&) = delete;

  // Builds the planes (names start with `name`). With a library, a table of
  // the window's own starts with a sine at 0, a square at 0.5 and a
  // triangle at 1 (StartTable).
  void Construct(VELMOR::Hub* hub, const std::string& name, SampleLibrary* library);
  // After any change of the table's waves or options: re-sort, Update, the
  // 3D objects and markers, redraws.
  void UpdateWaveTable();
  // Attaches the planes at fixed z-indices from base; Detach removes them.
  void Attach(ikit::igfx::IGfx* g, int base);
  void Detach(ikit::igfx::IGfx* g);
  // The morph position clamped to 0..1; the marker and the preview follow.
  void SetMorphPosition(double position);
  // The wave at the morph position as a 256-point line in rect; default
  // colour the strip's HoverColor, default width 0.05 size units.
  void DrawRemoteWave(ikit::igfx::IGfx& g, const IRECT& rect, const ikit::igfx::IColor* color = nullptr,
                      const float* width = nullptr);
  // "WaveTableEditorGUI" holding "WaveTable" (the table text) and "3DView".
  std::string StateToString() const { return WaveTableModel::StateText(Table, Scene); }
  // Reads that element back. False, with the table unchanged, when the
  // table text inside it is damaged; missing parts keep what they had.
  bool StringToState(const StorageItem& item, std::string_view text);
  // Lays every plane out from GetBounds.
  void UpdateBounds();
  // The clipboard probe (every tenth call) and the strip's idle step.
  void OnIdle();

  // 3D view (WaveTableView3D.cpp).
  // Rebuilds the scene from the table and the sliders; with DeferScene set
  // and the view not attached, only marks it for EnsureScene.
  void Build3DObjects();
  // Builds the scene now when a change left it to be built (its drawings
  // call it first).
  void EnsureScene();
  void UpdateMorphWave();
  void UpdateHoverWave();
  void Remote3DFunctions();
  void Draw3D(ikit::igfx::IGfx& g, const IRECT& rect);
  bool SlidersVisible();

  VELMOR::Hub* Hub = nullptr;
  bool DragRotate = false;
  bool DragZoom = false;
  VelmorColor BackgroundColor{ikit::igfx::IColor(255, 0x0e, 0x0b, 0x25)};
  Plane View3D;

 private:
  std::unique_ptr<WaveTable> mOwnTable;  // without an owner's table
  std::unique_ptr<Simple3D> mOwnScene;

 public:
  Simple3D& Scene;
  // Set before Construct by an owner that keeps the editor without a window
  // most of the time (a device's editor): the scene is then built when it is
  // first drawn, not at every state read. Off: built at once.
  bool DeferScene = false;
  bool SceneStale = false;
  Plane RemoteWaveView;
  Plane BGPlane;
  WaveTable& Table;
  WaveTableEditor Strip;
  bool ShowMorphWave = true;
  double ScaleX = 1.0, ScaleY = 0.33, ScaleZ = 1.0;
  SliderUI CopiesSlider, RSlider, GSlider, BSlider;
  VelmorColor ControlColor{ikit::igfx::IColor(255, 0x1a, 0x15, 0x3e)};  // the buttons' fill
  VelmorColor SliderColor{ikit::igfx::IColor(255, 0x1a, 0x15, 0x3e)};   // the 3D view's sliders
  VelmorColor SettingsFillColor{ikit::igfx::IColor(255, 0x11, 0x0d, 0x2b)};
  VelmorColor SettingsBorderColor{ikit::igfx::IColor(255, 0x78, 0x77, 0x87)};
  VelmorColor HoverWaveColor{ikit::igfx::IColor(255, 255, 255, 255)};
  Button CopyButton, PasteButton, SnapButton;
  WaveGUI Settings;
  std::function<IRECT()> GetBounds = [] { return IRECT(0.f, 0.f, 100.f, 100.f); };
  double MaxCopies = 300.0;
  std::array<double, 3> SceneCenter{0.5, 0.0, 0.5};
  std::shared_ptr<Simple3D::Object3D> MorphWave, HoverWave;
  double MorphPosition = 0.5;
  int64_t SliderShowTime = 0;   // ms
  int64_t SliderTouchTime = 0;  // ns of the steady clock
  int32_t IdleCount = 0;
  float PasteGlow = 0.f;
  bool PasteHighlight = false;  // the paste button lit: a table waits on the clipboard

 private:
  void ConstructButtons(const std::string& name);
  void ConstructSliders(const std::string& name);
  void ToggleSnap();
  // The line of 256 points at a table position (the preview's reads).
  void FillLine(Simple3D::Object3D& object, double position, int snapMode) const;
  void ShowTip(const Plane& plane, const char* text, float x, float y);
  void DrawButtonIcon(ikit::igfx::IGfx& g, Button& button, const char* icon, const IRECT& rect);
};

}  // namespace VELMOR
