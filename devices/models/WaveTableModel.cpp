// The model half of a device's wave table. Thread: ui (see WaveTableModel.h).
#include "devices/models/WaveTableModel.h"

#include <memory>
#include <utility>

#include "devices/models/DistortionDevice.h"
#include "devices/models/OscillatorDevice.h"
#include "devices/models/WaveSelectorDevice.h"
#include "foundation/StringUtils.h"
#include "render/ChainModel.h"

namespace VELMOR {

// Keeps a device's wave table sorted and updated, turns it and its 3D view into text and back, and
// lets designed waves be rendered in a designer chain. KeepWaveTableModels wraps the creators of
// the two device types that have a table, so that a new device gets its model and DesignInChain at
// once. From then on the table's callbacks load a wave's designer text into the chain and fetch
// the cycle that RenderDesigner produces. Code that changes the waves directly, or reads them
// through the static ReadStateText, has to call TableChanged afterwards.
WaveTableModel::WaveTableModel(SampleLibrary* library, Start start) {
  // With no library given, the table points at a member of this same object, so the model must
  // stay where it was built; its copy operations are deleted.
  table.Library = library != nullptr ? library : &ownLibrary;
  StartTable(table);
  table.SnapToFullWave = false;
  TableChanged();
  // The three starting waves are thrown away again here, since LoadDistortionTable clears the
  // table before filling it and then updates it once more.
  if (start == Start::Distortion) {
    view.rotX = 20.0;
    view.rotY = 145.0;
    view.cameraZoom = 1.35;
    view.MirrorX = true;
    LoadDistortionTable();
  }
}

// Neither sorts nor updates the table; the caller does that afterwards.
void WaveTableModel::StartTable(WaveTable& table) {
  table.Clear();
  table.CreateWave(0.0, kWaveSine, kDefaultNoiseSeed);
  table.CreateWave(0.5, kWaveSquare, kDefaultNoiseSeed);
  table.CreateWave(1.0, kWaveTriangle, kDefaultNoiseSeed);
}

// Takes only position and WFT from each default entry; the other options stay as CreateWave sets
// them.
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
  // Text without this element counts as a successful read that changes nothing.
  if (element == nullptr) return true;
  bool read = true;
  if (const StorageItem* waves = element->Find("WaveTable", false)) read = table.StringToTable(*waves, text);
  // The view is read even when the table text failed, so a false result speaks of the waves alone.
  if (const StorageItem* shown = element->Find("3DView", false)) view.ReadViewState(shown->GetContent(text, false));
  return read;
}

// The read's result is dropped: a damaged table text leaves the waves as they were, and the update
// runs either way.
void WaveTableModel::ReadTableState(const StorageItem& item, std::string_view text) {
  if (item.Find("WaveTableEditorGUI", false) == nullptr) return;
  (void)ReadStateText(table, view, item, text);
  TableChanged();
  TableChanged();
}

// Sorting comes first, so that Update works on the waves in their final order.
void WaveTableModel::TableChanged() {
  table.SortWaves();
  table.Update();
}

void WaveTableModel::DesignInChain(ThumpkinDevice& device) {
  // The device's chain owns it: the callbacks (held by the device's model)
  // never outlive it, and the designer chain is asked for at each call (a
  // pair of chains forgets the one that goes first).
  const auto designer = [&device]() -> ChainModel* {
    // The cast gives null both for a device without a chain and for a chain of another type, so
    // callers need just one check.
    auto* chain = dynamic_cast<ChainModel*>(device.chain);
    return chain != nullptr ? chain->Designer : nullptr;
  };
  if (ChainModel* chain = designer()) {
    // The process thread is stopped before the length it renders with is changed.
    chain->TerminateProcessThread();
    chain->SignalLength = kDesignerLength;
  }
  mCallbacks.LoadDesignerChain = [this, &device, designer](const std::string& text, WaveTableWave* wave) {
    const StorageItem root = StorageProcessor::Process(text);
    ChainModel* chain = designer();
    if (const StorageItem* element = root.Find("OSCWaveDesigner"); element != nullptr && chain != nullptr) {
      // Set before the devices are read, and held weakly, so the chain does not keep the device
      // alive.
      chain->Owner = device.weak_from_this();
      (void)chain->StringToDevices(element->GetContent(text));
      // Without a wave, the selectors keep the options that came with the text.
      if (wave != nullptr) OptionsIntoSelectors(*chain, *wave);
    }
    TableChanged();
  };
  mCallbacks.GetDesignerOutput = [designer] {
    ChainModel* chain = designer();
    return chain != nullptr ? RenderDesigner(*chain) : std::vector<double>();
  };
  // The table gets a copy; mCallbacks stays behind so that HandBackCallbacks can restore it.
  table.Callbacks = mCallbacks;
}

// The pointers are borrowed and hold only as long as the chain keeps these devices.
std::vector<WaveSelectorDevice*> WaveTableModel::SwitchedOnSelectors(const ChainModel& designer) {
  std::vector<WaveSelectorDevice*> selectors;
  for (ThumpkinDevice* device : designer.GetListedDevices())
    if (device != nullptr && device->type == ThumpkinDevice::WaveSelector && device->DeviceIsOn)
      if (auto* selector = device->As<WaveSelectorDevice>()) selectors.push_back(selector);
  return selectors;
}

void WaveTableModel::OptionsIntoSelectors(const ChainModel& designer, const WaveTableWave& wave) {
  std::vector<WaveSelectorDevice*> selectors = SwitchedOnSelectors(designer);
  for (auto it = selectors.rbegin(); it != selectors.rend(); ++it) {
    // The options go in before the markers are recomputed, because the markers depend on
    // WaveBlend: with a range of 0.25 to 0.75 and a blend of 0.1 they belong at 0.30 and 0.70.
    CopyWaveOptions(wave, (*it)->grab.wave);
    (*it)->grab.UpdateBlendMarkers(0);
    (*it)->needsUpdate = true;
  }
}

// Position, WFT and sample are not copied, so the target keeps its own place and source.
void WaveTableModel::CopyWaveOptions(const WaveTableWave& from, WaveTableWave& to) {
  to.NormalizeWave = from.NormalizeWave;
  to.ZeroOffset = from.ZeroOffset;
  to.Invert = from.Invert;
  to.WaveBlend = from.WaveBlend;
  to.Symmetric = from.Symmetric;
  to.SymmetryUseLeft = from.SymmetryUseLeft;
  to.NoiseSeed = from.NoiseSeed;
}

std::vector<double> WaveTableModel::RenderDesigner(ChainModel& designer) {
  designer.TerminateProcessThread();
  designer.processor.RenderNow();
  // The same selector a finished render takes its wave from, so that a
  // wave rebuilt from its designer text is the wave that was designed.
  const std::vector<WaveSelectorDevice*> selectors = SwitchedOnSelectors(designer);
  if (selectors.empty()) return {};
  WaveSelectorDevice* selector = selectors.back();
  // Brings the finished cycle from the processing part back to the device; without it grabbedCycle
  // would still hold an earlier render.
  selector->OnRenderFinished();
  return selector->grabbedCycle;
}

namespace {

// `made`, with each new device of type D keeping a model half that designs
// in its chain's designer chain.
template <class D>
DeviceKind::Creator KeepingTableModel(DeviceKind::Creator made) {
  return [made = std::move(made)](DeviceHost* host, DeviceChain* chain) {
    std::shared_ptr<ThumpkinDevice> device = made(host, chain);
    // A creator may return null or another type; such a result is passed on untouched.
    if (auto* kept = device != nullptr ? device->As<D>() : nullptr) {
      kept->KeepTableModel();
      kept->tableModel->DesignInChain(*kept);
    }
    return device;
  };
}

}  // namespace

DeviceKinds KeepWaveTableModels(DeviceKinds kinds) {
  for (DeviceKind& kind : kinds.list) {
    // Kinds without a creator are left so, as a wrapper would call an empty function.
    if (!kind.create) continue;
    if (kind.type == ThumpkinDevice::Oscillator)
      kind.create = KeepingTableModel<OscillatorDevice>(std::move(kind.create));
    else if (kind.type == ThumpkinDevice::Distortion)
      kind.create = KeepingTableModel<DistortionDevice>(std::move(kind.create));
  }
  return kinds;
}

const WaveTableModel* TableModelOf(const ThumpkinDevice& device) {
  if (const auto* oscillator = device.As<OscillatorDevice>()) return oscillator->tableModel.get();
  if (const auto* distortion = device.As<DistortionDevice>()) return distortion->tableModel.get();
  return nullptr;
}

}  // namespace VELMOR
