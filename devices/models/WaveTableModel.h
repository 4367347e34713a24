// VELMOR::WaveTableModel: the model half of an oscillator's or a wave-table
// distortion's wave table, which the device keeps while it lives, frame or
// not: the table (its waves, read and written as the "WaveTableEditorGUI"
// element with the 3D view's turn and zoom), the render copy the device
// plays, and a sample library for a device whose host has none. The plug-in
// core gives one to every such device its chains build
// (KeepWaveTableModels), so that an instance without an editor renders and
// saves the tables it loaded; the device's wave-table link on screen, when
// one is built, edits this table and shows it in its window. A model its
// device's chain made also renders the table's designed waves in the
// chain's designer chain while no link binds them (DesignInChain), as the
// link renders them.
// Thread: ui. Owns the table, the view record, the own library and the
// callbacks it hands back; the host's library and the device's chains are
// observed.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "foundation/Storage.h"
#include "render/DeviceKind.h"
#include "render/RenderTable.h"
#include "render/View3DState.h"
#include "render/WaveTable.h"
#include "samples/SampleLibrary.h"

namespace VELMOR {

class ChainModel;
class ThumpkinDevice;
class WaveSelectorDevice;

class WaveTableModel {
 public:
  enum class Start { Oscillator, Distortion };
  static constexpr int kDesignerLength = 4096;  // samples the designer chain renders

  // A new device's table in `library` (null: the model's own): a sine at 0,
  // a square at 0.5 and a triangle at 1; a distortion's then holds the six
  // waves of a new distortion, seen from its own angle.
  WaveTableModel(SampleLibrary* library, Start start);
  WaveTableModel(const WaveTableModel&) = delete;
  WaveTableModel& operator=(const WaveTableModel&) = delete;

  // A new table's waves: a sine at 0, a square at 0.5 and a triangle at 1.
  static void StartTable(WaveTable& table);
  // "WaveTableEditorGUI" holding "WaveTable" (the table text) and "3DView",
  // and its reader (the table's waves and snap setting and the view; the
  // caller updates the table afterwards): false, with the table unchanged,
  // when the table text inside it is damaged; missing parts keep what they had.
  static std::string StateText(const WaveTable& table, const View3DState& view);
  static bool ReadStateText(WaveTable& table, View3DState& view, const StorageItem& item, std::string_view text);

  // The device's table element's content, and its reader (as the editor
  // window updates the table after a read: twice).
  std::string TableState() const { return StateText(table, view); }
  void ReadTableState(const StorageItem& item, std::string_view text);
  // After a change of the waves: re-sorted and updated.
  void TableChanged();
  // The table of a new distortion.
  void LoadDistortionTable();

  WaveTableRenderTable RenderTable() { return table.GetRenderTable(); }
  bool RenderTableCurrent(const WaveTableRenderTable& copy) const { return table.IsRenderTableCurrent(&copy); }

  // The table's callbacks into the designer chain of `device`'s chain (its
  // owner), looked up at each call: a designer text is loaded into it for
  // the device, rendered there now, and the last switched-on selector's
  // cycle is the wave, as the device's link on screen does it (a wave whose
  // sample is missing is rendered again so); without a designer chain a
  // designed wave reads as a silent cycle. The designer chain renders one
  // cycle's length from now on. A link on screen replaces the callbacks
  // while it lives and hands them back (HandBackCallbacks) when it goes.
  void DesignInChain(ThumpkinDevice& device);
  void HandBackCallbacks() { table.Callbacks = mCallbacks; }

  // What the device's designer chain and its link on screen share: the
  // switched-on wave selectors among its listed devices, in order; a wave's
  // options into each of them (from the last to the first); the options a
  // wave and a selector's grabbed wave share; and a render of the chain now,
  // giving the last switched-on selector's cycle (empty without one).
  static std::vector<WaveSelectorDevice*> SwitchedOnSelectors(const ChainModel& designer);
  static void OptionsIntoSelectors(const ChainModel& designer, const WaveTableWave& wave);
  static void CopyWaveOptions(const WaveTableWave& from, WaveTableWave& to);
  static std::vector<double> RenderDesigner(ChainModel& designer);

  SampleLibrary ownLibrary;  // used when the host has no library
  WaveTable table;
  View3DState view;

 private:
  WaveTableCallbacks mCallbacks;  // none until DesignInChain
};

// The kinds with the oscillator's and the distortion's creators giving each
// new device its wave table's model half, which designs in the device's
// chain's designer chain.
DeviceKinds KeepWaveTableModels(DeviceKinds kinds);
// The model half an oscillator or a distortion keeps (null for another
// device, or one its kinds did not give one).
const WaveTableModel* TableModelOf(const ThumpkinDevice& device);

}  // namespace VELMOR
