// The model half of a device's wave table. Thread: ui (see WaveTableModel.h).
#include "devices/models/WaveTableModel.h"

#include <memory>
#include <utility>

#include "devices/models/DistortionDevice.h"
#include "devices/models/OscillatorDevice.h"
#include "foundation/StringUtils.h"

namespace VELMOR {

WaveTableModel::WaveTableModel(SampleLibrary* library, Start start) {
  table.Library = library != nullptr ? library : &ownLibrary;
  StartTable(table);
  table.SnapToFullWave = false;
  TableChanged();
  if (start == Start::Distortion) {
    view.rotX = 20.0;
    view.rotY = 145.0;
    view.cameraZoom = 1.35;
    view.MirrorX = true;
    LoadDistortionTable();
  }
}

void WaveTableModel::StartTable(WaveTable& table) {
  table.Clear();
  table.CreateWave(0.0, kWaveSine, kDefaultNoiseSeed);
  table.CreateWave(0.5, kWaveSquare, kDefaultNoiseSeed);
  table.CreateWave(1.0, kWaveTriangle, kDefaultNoiseSeed);
}

void WaveTableModel::LoadDistortionTable() {
  table.Clear();
  for (const WaveTableRenderWave& wave : DistortionDevice::DefaultTable().Entries)
    table.CreateWave(wave.Pos, wave.WFT, kDefaultNoiseSeed);
  table.SnapToFullWave = false;
  TableChanged();
}

std::string WaveTableModel::StateText(const WaveTable& table, const View3DState& view) {
  return Tag("WaveTableEditorGUI", Tag("WaveTable", table.TableToString()) + Tag("3DView", view.WriteViewState()));
}

bool WaveTableModel::ReadStateText(WaveTable& table, View3DState& view, const StorageItem& item,
                                   std::string_view text) {
  const StorageItem* element = item.Find("WaveTableEditorGUI", false);
  if (element == nullptr) return true;
  bool read = true;
  if (const StorageItem* waves = element->Find("WaveTable", false)) read = table.StringToTable(*waves, text);
  if (const StorageItem* shown = element->Find("3DView", false)) view.ReadViewState(shown->GetContent(text, false));
  return read;
}

void WaveTableModel::ReadTableState(const StorageItem& item, std::string_view text) {
  if (item.Find("WaveTableEditorGUI", false) == nullptr) return;
  (void)ReadStateText(table, view, item, text);
  TableChanged();
  TableChanged();
}

void WaveTableModel::TableChanged() {
  table.SortWaves();
  table.Update();
}

DeviceKinds KeepWaveTableModels(DeviceKinds kinds) {
  for (DeviceKind& kind : kinds.list) {
    if (!kind.create) continue;
    if (kind.type == ThumpkinDevice::Oscillator) {
      kind.create = [made = std::move(kind.create)](DeviceHost* host, DeviceChain* chain) {
        std::shared_ptr<ThumpkinDevice> device = made(host, chain);
        if (auto* oscillator = device != nullptr ? device->As<OscillatorDevice>() : nullptr)
          oscillator->KeepTableModel();
        return device;
      };
    } else if (kind.type == ThumpkinDevice::Distortion) {
      kind.create = [made = std::move(kind.create)](DeviceHost* host, DeviceChain* chain) {
        std::shared_ptr<ThumpkinDevice> device = made(host, chain);
        if (auto* distortion = device != nullptr ? device->As<DistortionDevice>() : nullptr)
          distortion->KeepTableModel();
        return device;
      };
    }
  }
  return kinds;
}

}  // namespace VELMOR
