// The wave-table switch's mode machine: the idle step, opening and closing
// the designer chain, stepping through a table's custom waves, and the
// "WaveTableEditState" element.
// Thread: ui (see WaveTableSwitch.h).
#include <optional>

#include "core/WaveEditState.h"
#include "foundation/Storage.h"
#include "foundation/StringUtils.h"
#include "planes/Hub.h"
#include "wavetables/WaveTableDevice.h"
#include "wavetables/WaveTableEditorGUI.h"
#include "wavetables/WaveTableSwitch.h"

namespace VELMOR {

// Moves the editor between the two chains, steps the edited wave, and saves or restores the edit
// state. An idle step validates the target, performs a pending step, updates button visibility and
// then opens or closes at most once. OpenRequest and CloseRequest live for one idle step and are
// cleared at its end whether or not they led to anything. Open and Close share one adjuster, so
// each stores the text of the mode being left before it reads that of the mode being entered.
void WaveTableSwitch::OnIdle() {
  const bool valid = IsEditTargetValid();
  if (valid && StepRequest) {
    StepRequest = false;
    StepEditedWave(StepForward);
  }
  const bool shown = valid && !Main.PresetManagerOpen();
  const bool arrows = shown && WTSwitch.GetState() == 1;
  // Hidden equal to shown means the button is in the wrong state, so Hide is called only on a
  // change. For example, shown true with Hidden true leads to Hide(false).
  if (WTSwitch.Hidden == shown) WTSwitch.Hide(!shown);
  for (Button* arrow : {&WTPrev, &WTNext})
    if (arrow->Hidden == arrows) arrow->Hide(!arrows);

  const bool attached = DesignerChainAttached();
  // Without a target there is nothing to design, so a shown designer chain is closed and a pending
  // opening is cancelled.
  if (!valid) {
    if (attached) CloseRequest = true;
    OpenRequest = false;
  }
  // If both requests are set, the attached chain decides: detached opens, attached closes.
  if (OpenRequest && !attached) Open();
  else if (CloseRequest && attached) Close();
  // A request that found the chain already in the wanted state is dropped.
  OpenRequest = false;
  CloseRequest = false;
}

// Selects the last listed device of each of the two types. With three WaveDesigner devices the
// third is selected, and a type with no device is skipped.
void WaveTableSwitch::SelectDesignerOutputs() {
  if (Main.DesignerChain == nullptr) return;
  for (ThumpkinDevice::Type type : {ThumpkinDevice::WaveSelector, ThumpkinDevice::WaveDesigner}) {
    ThumpkinDevice* last = nullptr;
    for (ThumpkinDevice* device : Main.DesignerChain->GetListedDevices())
      if (device != nullptr && device->type == type) last = device;
    if (last != nullptr) Main.DesignerChain->SelectDevice(last, true);
  }
}

void WaveTableSwitch::InitTargetCallbacks() {
  for (const std::weak_ptr<ThumpkinDevice>& target : {EditedOscillator, EditedDistortion})
    if (WaveTableDevice* device = TableDeviceOf(target.lock().get())) device->InitWaveTableCallbacks();
}

void WaveTableSwitch::ShowChain(bool designer) {
  Main.ShowChain(designer);
  Main.SyncViewPortRanges(false);
  Main.ActivateViewPort(designer);
}

// The flag is cleared before the hook runs, so a nested call from within CommitState would not
// commit again.
void WaveTableSwitch::CommitIfChanged() {
  if (!Changed) return;
  Changed = false;
  Main.CommitState();
}

// Without graphics only ApplyEditorRect runs. OnIdle still drops the request afterwards, so the
// opening is not retried by itself.
void WaveTableSwitch::Open() {
  CloseRequest = false;
  if (Hub != nullptr && Hub->Graphics() != nullptr) {
    ShowChain(true);
    WTPrev.Hide(false);
    WTNext.Hide(false);
    InitTargetCallbacks();
    if (WaveTableEditorGUI* window = EditedWindow()) window->Table.Callbacks.EditWave(&window->Table, EditedWavePtr());
    if (DrawAdjusterSettings* adjuster = Main.MasterAdjuster) {
      // Must come before ReadState, which overwrites the same adjuster; otherwise the main edit
      // settings would be lost.
      Main.MainEditAdjusterText = adjuster->WriteState();
      const StorageItem root = StorageProcessor::Process(Main.DesignerAdjusterText);
      adjuster->ReadState(root, Main.DesignerAdjusterText);
      // Set after ReadState so that a stored off state cannot win in designer mode.
      adjuster->IsOn = true;
    }
    SelectDesignerOutputs();
    CommitIfChanged();
    Main.RequestMainRender();
  }
  Main.ApplyEditorRect();
}

void WaveTableSwitch::Close() {
  OpenRequest = false;
  if (Hub != nullptr && Hub->Graphics() != nullptr) {
    ShowChain(false);
    CommitIfChanged();
    if (DrawAdjusterSettings* adjuster = Main.MasterAdjuster) {
      // The reverse of the swap in Open: the designer text is saved first, then the main text is
      // read back. IsOn is not forced here.
      Main.DesignerAdjusterText = adjuster->WriteState();
      const StorageItem root = StorageProcessor::Process(Main.MainEditAdjusterText);
      adjuster->ReadState(root, Main.MainEditAdjusterText);
    }
    Main.RequestMainRender();
  }
  // Closing may itself be the result of a lost target. Checking again keeps the selection below
  // from picking a device that has left the chain.
  IsEditTargetValid();
  if (Main.MainChain != nullptr) {
    ThumpkinDevice* oscillator = EditedOscillator.lock().get();
    Main.MainChain->SelectDevice(oscillator != nullptr ? oscillator : EditedDistortion.lock().get(), true);
  }
  Main.ApplyEditorRect();
}

// Relies on IsEditTargetValid having sorted the table, so the steps follow wave position. Waves of
// other kinds are passed over, and a current wave that is not custom ends the call.
void WaveTableSwitch::StepEditedWave(bool forward) {
  if (WTSwitch.GetState() != 1 || !IsEditTargetValid()) return;
  WaveTableEditorGUI* window = EditedWindow();
  const std::shared_ptr<WaveTable::Wave> current = EditedWave.lock();
  if (window == nullptr || !current) return;
  WaveTable& table = window->Table;
  std::vector<WaveTable::WavePtr> custom;
  for (const WaveTable::WavePtr& wave : table.Waves)
    if (wave && wave->WFT == kWaveCustom) custom.push_back(wave);
  const auto it = std::find(custom.begin(), custom.end(), current);
  if (it == custom.end()) return;
  const int count = static_cast<int>(custom.size());
  // Wraps at both ends. With three custom waves, forward from 2 gives 3 and then 0, and backward
  // from 0 gives -1 and then 2. A single wave leads back to itself and is loaded again.
  int k = static_cast<int>(it - custom.begin()) + (forward ? 1 : -1);
  if (k < 0) k += count;
  if (k >= count) k -= count;

  // Both process threads are ended before the target and the designer chain's content change
  // beneath them.
  if (Main.DesignerChain != nullptr) Main.DesignerChain->TerminateProcessThread();
  if (Main.MainChain != nullptr) Main.MainChain->TerminateProcessThread();
  // A shared pointer keeps the wave alive through the callbacks, even if one of them changes the
  // table.
  const WaveTable::WavePtr next = custom[static_cast<size_t>(k)];
  EditedWave = next;
  table.Callbacks.LoadDesignerChain(next->WaveDesignerStorage, next.get());
  InitTargetCallbacks();
  table.Callbacks.EditWave(&table, next.get());
  SelectDesignerOutputs();
  // Commits directly, since an arrow click does not set Changed.
  Main.CommitState();
}

std::string WaveTableSwitch::StateToString() {
  WaveEditState state;
  state.Device = GetEditedDeviceIndex();
  state.Wave = state.Device != -1 ? GetEditedWaveIndex(EditedDevice()) : -1;
  // Drops a stale target before the type is read. If the device is there but its wave is gone,
  // Wave is -1 and no DeviceType is written.
  IsEditTargetValid();
  if (ThumpkinDevice* device = EditedDevice()) state.DeviceType = static_cast<int>(device->type);
  state.DesignerOpen = WTSwitch.GetState() == 1;
  return state.Text();
}

bool WaveTableSwitch::StringToState(std::string_view text) {
  // Every number is read before anything changes.
  const std::optional<WaveEditState> read = WaveEditState::Read(text);
  if (!read) return false;
  const int t = read->Device, u = read->Wave;

  // Text without a type keeps the present one, which then chooses the device list below.
  if (read->DeviceType) DeviceType = *read->DeviceType;
  // If either index is -1, the present target is kept and just the type and the mode are applied.
  if (t != -1 && u != -1) {
    EditedOscillator.reset();
    EditedDistortion.reset();
    EditedWave.reset();
    if (DeviceType == ThumpkinDevice::Oscillator || DeviceType == ThumpkinDevice::Distortion) {
      const auto kind = static_cast<ThumpkinDevice::Type>(DeviceType);
      const std::vector<ThumpkinDevice*> list = DevicesOf(kind);
      // Leaves before the mode is read. With two oscillators, index 2 returns here and the switch
      // keeps its state. A wave index past the end only leaves the target empty, and the mode is
      // still applied.
      if (t < 0 || static_cast<size_t>(t) >= list.size()) return true;  // the target stays cleared
      ThumpkinDevice* device = list[static_cast<size_t>(t)];
      // The table is its frame's, which a device has only once an editor
      // showed it: a target read with no editor open builds that one.
      if (Main.MainChain != nullptr) Main.MainChain->FrameFor(*device);
      WaveTableDevice* owner = TableDeviceOf(device);
      WaveTable::WavePtr wave;
      if (owner != nullptr) {
        const WaveTable& table = owner->WaveTableWindow().Table;
        if (u >= 0 && static_cast<size_t>(u) < table.Waves.size()) wave = table.Waves[static_cast<size_t>(u)];
      }
      if (wave) {
        if (kind == ThumpkinDevice::Oscillator) EditedOscillator = device->weak_from_this();
        else EditedDistortion = device->weak_from_this();
        EditedWave = wave;
        const StorageItem stored = StorageProcessor::Process(wave->WaveDesignerStorage);
        const std::string chain = stored.GetChildContent(wave->WaveDesignerStorage, "OSCWaveDesigner");
        // A wave without stored designer text leaves the designer chain as it is.
        if (Main.DesignerChain != nullptr && !chain.empty()) Main.DesignerChain->StringToDevices(chain);
      }
    }
  }
  // Goes through the same requests as a click but leaves Changed alone, so restoring a state does
  // not commit it again.
  if (read->DesignerOpen) {
    const bool open = *read->DesignerOpen;
    WTSwitch.SetState(open ? 1 : 0);
    if (open)
      OpenRequest = true;
    else CloseRequest = true;
  }
  return true;
}

}  // namespace VELMOR
