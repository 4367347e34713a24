// The wave-table switch (VelmorThumpkin::WaveTableSwitch): the control
// between the preset bar and the device table that moves the main window
// between main edit mode (the main chain) and wave-designer mode (the
// designer chain, which renders one cycle for a custom wave of an
// oscillator's or a distortion's table). It shows a 3D thumbnail of the
// wave being designed; its two arrows step to the previous or next custom
// wave of the same table. It remembers the edit target (a device of the
// main chain and one wave of its table), drops it once either is gone, and
// keeps the edit state in the plug-in state ("WaveTableEditState").
//
//   click on the switch   toggles the mode: a request for the next idle step
//   click on an arrow     a step request for the next idle step
//   idle step             checks the target, carries out the requests
// Thread: ui. Owns its three buttons and the thumbnail; the hub, both
// chains, the target device and the target wave are observed (the device
// and the wave weakly, checked on every use).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/DeviceManager.h"
#include "foundation/VelmorColor.h"
#include "render/ThumpkinDevice.h"
#include "render/WaveTable.h"
#include "widgets/Button.h"
#include "widgets/DrawAdjuster.h"
#include "widgets/Simple3D.h"

namespace VELMOR {

class Hub;
class WaveTableDevice;
class WaveTableEditorGUI;

class WaveTableSwitch {
 public:
  static constexpr const char* kSwitchTip = "Switches between WaveDesigner and Main Edit mode";

  // What the switch uses of the main object; each hook does nothing (or
  // answers the neutral value) until the main object installs it.
  struct MainLinks {
    DeviceManager* MainChain = nullptr;  // the main chain
    DeviceManager* DesignerChain = nullptr;  // the designer chain
    // Attaches the planes of one chain and detaches the other's (designer
    // true: DesignerChain shown).
    std::function<void(bool designer)> ShowChain = [](bool) {};
    // Makes a chain's view port the active one and asks the next idle step
    // to show it and hide the other.
    std::function<void(bool designer)> ActivateViewPort = [](bool) {};
    std::function<void(bool sidePanelOpen)> SyncViewPortRanges = [](bool) {};
    std::function<void()> ApplyEditorRect = [] {};
    std::function<void()> CommitState = [] {};
    std::function<void()> RequestMainRender = [] {};
    std::function<IRECT()> PresetBarRect = [] { return IRECT(); };
    std::function<bool()> MainMenuShown = [] { return false; };
    std::function<bool()> PresetManagerOpen = [] { return false; };
    VelmorColor* AccentColor = nullptr;  // "#16d2bc" without one
    DrawAdjusterSettings* MasterAdjuster = nullptr;  // the master oscillogram switch
    std::string MainEditAdjusterText;  // the adjuster in each mode; empty at first
    std::string DesignerAdjusterText;
  };

  WaveTableSwitch();
  WaveTableSwitch(const WaveTableSwitch&) = delete;
  WaveTableSwitch& operator=(const WaveTableSwitch&) = delete;

  // Builds the three buttons and their callbacks; the links are taken over.
  void Construct(VELMOR::Hub* hub, MainLinks links);
  // Places WTSwitch from the preset bar to the shown device table; the
  // arrows follow through its resize callback.
  void UpdateBounds();
  // The mode machine (see the top of this file).
  void OnIdle();
  // The target still exists (device in the main chain, wave in its table);
  // otherwise it is cleared. Sorts the target table by position.
  bool IsEditTargetValid();
  // Makes a device's wave the target: what its table's EditWave does.
  // When the designer chain is not attached, the switch turns on and asks to
  // open. A wave that is not in the device's table clears the target.
  void SetEditTarget(ThumpkinDevice* device, WaveTable::Wave* wave);
  void ClearEditTarget();
  // "WaveTableEditState" with DeviceType (with a target), CEWT, CEW and
  // WaveDesignerIsOpen.
  std::string StateToString();
  // Reads that element (or a text holding it). False, with nothing changed,
  // when one of its numbers cannot be read; indexes beyond the chain or the
  // table clear the target as described in the source.
  bool StringToState(std::string_view text);
  void StepEditedWave(bool forward);
  int GetEditedDeviceIndex() const;
  int GetEditedWaveIndex(ThumpkinDevice* device) const;
  // The target device, its interface and its window; null without a target.
  ThumpkinDevice* EditedDevice() const;
  WaveTableEditorGUI* EditedWindow() const;
  WaveTable::Wave* EditedWavePtr() const { return EditedWave.lock().get(); }
  // Whether the designer chain's planes are on screen.
  bool DesignerChainAttached();

  void DrawSwitch(ikit::igfx::IGfx& g, Plane& plane, const IRECT& rect);
  void DrawArrow(ikit::igfx::IGfx& g, Plane& plane, const IRECT& rect, float angle);

  VELMOR::Hub* Hub = nullptr;
  MainLinks Main;
  Button WTSwitch, WTPrev, WTNext;
  bool Changed = false;
  float FrameRadius = 0.f;
  bool OpenRequest = false;
  bool CloseRequest = false;
  bool StepRequest = false;
  bool StepForward = false;
  int32_t DeviceType = 0;
  std::weak_ptr<ThumpkinDevice> EditedOscillator;
  std::weak_ptr<ThumpkinDevice> EditedDistortion;
  std::weak_ptr<WaveTable::Wave> EditedWave;
  Simple3D::Object3D Thumbnail;

 private:
  // The main chain's devices of a type, as listed.
  std::vector<ThumpkinDevice*> DevicesOf(ThumpkinDevice::Type type) const;
  // The frame of a main chain device through which its table is edited; null without one.
  WaveTableDevice* TableDeviceOf(ThumpkinDevice* device) const;
  void Open();
  void Close();
  // InitWaveTableCallbacks of the target device.
  void InitTargetCallbacks();
  // One chain's planes and view port shown, the other's hidden.
  void ShowChain(bool designer);
  // CommitState once after a change the user made with the switch.
  void CommitIfChanged();
  // WTPrev on the left fifth of the switch, WTNext on the right fifth.
  void PlaceArrows();
  void SelectDesignerOutputs();
  void LoadDesignerText(const WaveTable::Wave& wave);
  ikit::igfx::IColor Accent() const;
};

}  // namespace VELMOR
