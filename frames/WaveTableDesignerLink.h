// A device's wave-table link (the oscillator's and the distortion's): the
// device's wave table (its model half, the device's own when the device
// keeps one, else the link's) with the view of its 3D scene, the editor window that
// shows them (built when a frame first asks for it), and the callbacks that
// tie the table's custom waves to the designer chain (the main object's second device manager,
// which renders a wave designer and a wave selector at 4096 samples). A
// wave opened for design takes the chain's text as its designer text; every
// finished designer render with a valid edit target stores the last
// switched-on selector's cycle as a "WaveTableWave" sample at 48000 Hz and
// points the wave at it; a wave whose sample is missing is rendered again
// from its designer text by the same rule.
// Thread: ui (the designer's synchronous render runs on the calling thread).
// Owns the scene, the window and, for a device that keeps no model half of
// its table, that half (the table and a sample library for a device whose
// host has none); the manager builds it with the device (its frame,
// when one is built, shares it); the device, the designer chain, the host's
// library and its wave-table switch (no edit target without one: finished
// designer renders change no wave) are observed. The designer
// chain's hooks hold the device weakly and do nothing once it is gone.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "devices/models/DeviceTableLink.h"
#include "devices/models/WaveTableModel.h"
#include "engine/DeviceManager.h"
#include "render/ThumpkinDevice.h"
#include "samples/SampleLibrary.h"
#include "wavetables/WaveTableEditorGUI.h"

namespace VELMOR {

class WaveSelectorDevice;
class WaveTableSwitch;

class WaveTableDesignerLink : public DeviceTableLink {
 public:
  static constexpr int kDesignerLength = WaveTableModel::kDesignerLength;
  static constexpr double kDesignedRate = 48000.0;

  // Takes the device's model half of its table (`kept`), else starts one of
  // its own as a new device's (`start`); the scene takes the model's view.
  // Keeps the window's name `windowName` and points the device's `slot` at
  // the link (cleared again by the destructor, which hands the scene's view
  // back to the model).
  WaveTableDesignerLink(ThumpkinDevice& device, DeviceManager& manager, const std::string& windowName,
                        DeviceTableLink** slot, WaveTableModel* kept, WaveTableModel::Start start);
  ~WaveTableDesignerLink() override;

  // OscillatorTableLink.
  std::string TableState() override;
  void ReadTableState(const StorageItem& item, const std::string& text) override;
  WaveTableRenderTable RenderTable() override;
  bool RenderTableCurrent(const WaveTableRenderTable& copy) override;
  void InitCallbacks() override;
  // The editor window over the table and the scene, built at the first call.
  WaveTableEditorGUI& Window() override;
  bool WindowBuilt() const { return mWindow != nullptr; }
  // Links the window's colours and its strip's to the skin colours under
  // `prefix` ("Devices.OSC.WaveTable." or "Devices.Distortion.WaveTable.").
  void ApplyWaveTableEditorStyle(const std::string& prefix);

  // Re-binds the designer chain's user edits to this device.
  void InitEditCallbacks();
  void OpenWaveDesigner(WaveTable* table, WaveTableWave* wave);
  // The designer chain's tree as an "OSCWaveDesigner" element.
  std::string GetWaveDesignerText();
  void LoadWaveDesignerText(const std::string& text, WaveTableWave* wave);
  // Renders the designer chain now and returns the last switched-on wave
  // selector's cycle (2048 values); empty without one.
  std::vector<double> RenderWaveDesigner();
  // A finished designer render: the edited wave takes the cycle.
  void TakeDesignedWave();

  // The designer chain's last switched-on wave selector; null without one.
  WaveSelectorDevice* LastSelector() const;

  ThumpkinDevice& device;
  DeviceManager& manager;  // the device's frame's

 private:
  std::unique_ptr<WaveTableModel> mOwnModel;  // without the device's

 public:
  WaveTableModel& model;
  WaveTable& table;          // the model's
  Simple3D scene;            // the 3D view's angles and zoom (and, with a window, its objects)
  bool waveEdited = false;   // the wave table's edited flag

 private:
  DeviceManager* Designer() const;
  SampleLibrary* Library();
  WaveTableSwitch* Switch() const;
  // Runs `call` while the device lives.
  std::function<void()> WhileAlive(void (WaveTableDesignerLink::*call)());

 protected:
  // After a change of the table: the window's update, else the table's own.
  void TableChanged();

 private:
  // The window's callbacks into the device.
  void InitWindowCallbacks();
  DeviceTableLink** slot;
  std::string windowName;
  std::unique_ptr<WaveTableEditorGUI> mWindow;
};

// The link of class L the manager built with the device (DeviceParts), else
// a new one of the caller's own.
template <class L>
std::shared_ptr<L> LinkOf(typename L::Model& device, DeviceManager& manager) {
  if (std::shared_ptr<void> part = manager.PartOf(&device)) return std::static_pointer_cast<L>(part);
  return std::make_shared<L>(device, manager);
}

}  // namespace VELMOR
