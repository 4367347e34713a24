// A device's wave table as its frame's link holds it (over the device's
// model half of the table when it keeps one): the device's model sees it
// through this interface (its state text, its render copy, the designer
// chain's callbacks, the editor window).
// Thread: ui. Owns nothing.
#pragma once

#include <string>

#include "foundation/Storage.h"
#include "render/RenderTable.h"

namespace VELMOR {

class WaveTableEditorGUI;

class DeviceTableLink {
 public:
  virtual ~DeviceTableLink() = default;
  // The editor's state text (the device's table element's content), and its reader.
  virtual std::string TableState() = 0;
  virtual void ReadTableState(const StorageItem& item, const std::string& text) = 0;
  // The table's render copy, and whether a copy is still the table's.
  virtual WaveTableRenderTable RenderTable() = 0;
  virtual bool RenderTableCurrent(const WaveTableRenderTable& copy) = 0;
  // Binds the table's callbacks and the designer chain to this device.
  virtual void InitCallbacks() = 0;
  virtual WaveTableEditorGUI& Window() = 0;
};

}  // namespace VELMOR
