// What the wave-table switch needs of a device that owns a wave table (the
// oscillator and the wave-table distortion): its editor window and the
// installation of its table's five callbacks. Such a device's frame derives
// from DeviceFrame and from this interface; the switch finds the device in
// the main chain by its type and reaches the interface by a cross cast of
// its frame.
// Thread: ui. Owns nothing.
#pragma once

namespace VELMOR {

class WaveTableEditorGUI;

class WaveTableDevice {
 public:
  virtual ~WaveTableDevice() = default;
  // The device's window, which owns its wave table.
  virtual WaveTableEditorGUI& WaveTableWindow() = 0;
  // Installs EditWave, OnDesignerRendered, GetDesignerChain,
  // LoadDesignerChain and GetDesignerOutput on the device's table.
  virtual void InitWaveTableCallbacks() = 0;
};

}  // namespace VELMOR
