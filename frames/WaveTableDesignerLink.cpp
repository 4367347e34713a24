// A device's wave-table link. Thread: ui (see WaveTableDesignerLink.h).
#include "frames/WaveTableDesignerLink.h"

#include "devices/models/SamplerDevice.h"
#include "devices/models/WaveSelectorDevice.h"
#include "engine/DeviceManager.h"
#include "foundation/Storage.h"
#include "foundation/StringUtils.h"
#include "wavetables/WaveTableSwitch.h"

namespace VELMOR {

// The initialisers depend on the order of the members in the class: mOwnModel comes before model,
// and model before table, because each is used to bind the next. With a kept model, mOwnModel
// stays null, which the destructor later reads as "the model is the device's".
WaveTableDesignerLink::WaveTableDesignerLink(ThumpkinDevice& owner, DeviceManager& deviceManager,
                                             const std::string& name, DeviceTableLink** tableSlot, WaveTableModel* kept,
                                             WaveTableModel::Start start)
    : device(owner),
      manager(deviceManager),
      mOwnModel(kept != nullptr ? nullptr : std::make_unique<WaveTableModel>(owner.Host().Library(), start)),
      model(kept != nullptr ? *kept : *mOwnModel),
      table(model.table),
      slot(tableSlot),
      windowName(name) {
  // The cast assigns only the view part of the scene; the rest of Simple3D is left as constructed.
  static_cast<View3DState&>(scene) = model.view;
  if (slot != nullptr) *slot = this;
  InitCallbacks();
}

// The callbacks are installed last because InitWindowCallbacks dereferences mWindow. Until the
// first call mWindow is null, and the other methods test it and work on the table directly, so
// they do not build a window.
WaveTableEditorGUI& WaveTableDesignerLink::Window() {
  if (mWindow) return *mWindow;
  mWindow = std::make_unique<WaveTableEditorGUI>(table, scene);
  // Most devices' editors are never opened: their 3D scene waits for a drawing.
  mWindow->DeferScene = true;
  mWindow->Construct(manager.Hub, windowName, Library());
  InitWindowCallbacks();
  return *mWindow;
}

void WaveTableDesignerLink::TableChanged() {
  if (mWindow) {
    mWindow->UpdateWaveTable();
    return;
  }
  table.SortWaves();
  table.Update();
}

WaveTableDesignerLink::~WaveTableDesignerLink() {
  // The device's model half outlives the link: it keeps the view and
  // takes its own callbacks back (none into the link).
  model.view = scene;
  // Needed only for a model the device keeps: its table's callbacks capture this link. A model of
  // the link's own is destroyed with it.
  if (!mOwnModel) model.HandBackCallbacks();
  // The constructor overwrites the slot without asking, so a newer link may already be in it; only
  // the link's own entry is cleared.
  if (slot != nullptr && *slot == this) *slot = nullptr;
}

DeviceManager* WaveTableDesignerLink::Designer() const {
  return manager.Designer;
}

// Falls back to the model's library, so callers always get a library and need no null check.
SampleLibrary* WaveTableDesignerLink::Library() {
  SampleLibrary* main = device.Host().Library();
  return main != nullptr ? main : &model.ownLibrary;
}

WaveTableSwitch* WaveTableDesignerLink::Switch() const { return manager.Instance().TableSwitch(); }

// The lock does more than test: held keeps the device alive until the call has returned.
std::function<void()> WaveTableDesignerLink::WhileAlive(void (WaveTableDesignerLink::*call)()) {
  std::weak_ptr<ThumpkinDevice> alive = device.weak_from_this();
  return [alive, this, call] {
    if (std::shared_ptr<ThumpkinDevice> held = alive.lock()) (this->*call)();
  };
}

std::string WaveTableDesignerLink::TableState() { return WaveTableModel::StateText(table, scene); }

void WaveTableDesignerLink::ReadTableState(const StorageItem& item, const std::string& text) {
  if (mWindow) {
    (void)mWindow->StringToState(item, text);
    return;
  }
  // Without a window, an item that lacks this element leaves the table and the scene untouched.
  if (item.Find("WaveTableEditorGUI", false) == nullptr) return;
  (void)WaveTableModel::ReadStateText(table, scene, item, text);
  // As the window updates it after a read: twice.
  TableChanged();
  TableChanged();
}

WaveTableRenderTable WaveTableDesignerLink::RenderTable() { return table.GetRenderTable(); }

bool WaveTableDesignerLink::RenderTableCurrent(const WaveTableRenderTable& copy) {
  return table.IsRenderTableCurrent(&copy);
}

void WaveTableDesignerLink::InitCallbacks() {
  if (DeviceManager* designer = Designer()) {
    // Stopped first, so that the chain's processing thread is not at work while its length and its
    // render hook are replaced.
    designer->TerminateProcessThread();
    designer->Chain.SignalLength = kDesignerLength;
    designer->Chain.OnRenderFinished = WhileAlive(&WaveTableDesignerLink::TakeDesignedWave);
  }
  if (mWindow) InitWindowCallbacks();
  InitEditCallbacks();
  // These callbacks capture the link itself, while a kept model's table outlives it; this is why
  // the destructor has the model take its callbacks back.
  WaveTableCallbacks& callbacks = table.Callbacks;
  callbacks.EditWave = [this](WaveTable* table, WaveTableWave* wave) { OpenWaveDesigner(table, wave); };
  callbacks.GetDesignerChain = [this] { return GetWaveDesignerText(); };
  callbacks.LoadDesignerChain = [this](const std::string& text, WaveTableWave* wave) { LoadWaveDesignerText(text, wave); };
  callbacks.GetDesignerOutput = [this] { return RenderWaveDesigner(); };
  callbacks.OnDesignerRendered = [this] { TakeDesignedWave(); };
}

void WaveTableDesignerLink::InitWindowCallbacks() {
  mWindow->Strip.OnEdited = [this] { device.interacted = true; };
  // A changed table needs both steps: the window shows it anew, and the device is marked for an
  // update.
  mWindow->Strip.OnTableChanged = [this] {
    mWindow->UpdateWaveTable();
    device.needsUpdate = true;
  };
}

// The chain has one such hook, so the link that calls this last receives the user's edits. The
// edit is only noted here; TakeDesignedWave passes it on to the device when a render has finished.
void WaveTableDesignerLink::InitEditCallbacks() {
  if (DeviceManager* designer = Designer()) {
    std::weak_ptr<ThumpkinDevice> alive = device.weak_from_this();
    designer->Chain.OnUserInteraction = [alive, this] {
      if (alive.lock()) waveEdited = true;
    };
  }
}

// The edit target is set first, so that the renders that follow find their wave. This method loads
// only the default chain, and only for a wave without designer text. With a null wave it just
// takes over the edit hook and asks for an update.
void WaveTableDesignerLink::OpenWaveDesigner(WaveTable*, WaveTableWave* wave) {
  DeviceManager* designer = Designer();
  if (designer == nullptr) return;
  if (WaveTableSwitch* target = Switch()) target->SetEditTarget(&device, wave);
  if (wave != nullptr && wave->WaveDesignerStorage.empty()) {
    designer->Chain.Owner = device.weak_from_this();
    designer->LoadDefaultDeviceChain();
    // The default chain's first render belongs to no wave yet; the switch
    // installs the callbacks again when it moves the designer here.
    designer->Chain.OnRenderFinished = [] {};
    // Stored at once, so that opening the same wave again finds a text and does not load the
    // default chain over it.
    wave->WaveDesignerStorage = GetWaveDesignerText();
  }
  InitEditCallbacks();
  // Comes after any loading, because the options go into the selectors of the chain as it now
  // stands.
  if (wave != nullptr) WaveTableModel::OptionsIntoSelectors(designer->Chain, *wave);
  designer->SetAllDevicesNeedsUpdate();
}

// Swaps the outer element: what lies inside "TH-Devices" is wrapped in "OSCWaveDesigner" instead,
// the form LoadWaveDesignerText looks for. If that element is absent or empty, the whole tree is
// wrapped. Without a designer the result is an empty element, not an empty string.
std::string WaveTableDesignerLink::GetWaveDesignerText() {
  DeviceManager* designer = Designer();
  if (designer == nullptr) return Tag("OSCWaveDesigner", "");
  const std::string tree = designer->DevicesToString();
  const StorageItem root = StorageProcessor::Process(tree);
  const StorageItem* devices = root.Find("TH-Devices");
  const std::string content = devices != nullptr ? devices->GetContent(tree) : std::string();
  return Tag("OSCWaveDesigner", content.empty() ? tree : content);
}

void WaveTableDesignerLink::LoadWaveDesignerText(const std::string& text, WaveTableWave* wave) {
  DeviceManager* designer = Designer();
  const StorageItem root = StorageProcessor::Process(text);
  // Without the element or without a designer the chain stays as it is; the table is still
  // refreshed at the end.
  if (const StorageItem* element = root.Find("OSCWaveDesigner"); element != nullptr && designer != nullptr) {
    designer->Chain.Owner = device.weak_from_this();
    (void)designer->StringToDevices(element->GetContent(text));
    if (wave != nullptr) WaveTableModel::OptionsIntoSelectors(designer->Chain, *wave);
  }
  TableChanged();
}

WaveSelectorDevice* WaveTableDesignerLink::LastSelector() const {
  const DeviceManager* designer = Designer();
  if (designer == nullptr) return nullptr;
  const std::vector<WaveSelectorDevice*> selectors = WaveTableModel::SwitchedOnSelectors(designer->Chain);
  return selectors.empty() ? nullptr : selectors.back();
}

std::vector<double> WaveTableDesignerLink::RenderWaveDesigner() {
  DeviceManager* designer = Designer();
  if (designer == nullptr) return {};
  return WaveTableModel::RenderDesigner(designer->Chain);
}

void WaveTableDesignerLink::TakeDesignedWave() {
  WaveTableSwitch* target = Switch();
  // The designer serves one edited wave at a time, so a render counts only for the link whose
  // device is the current target. The others return before touching their table.
  if (target == nullptr || !target->IsEditTargetValid() || target->EditedDevice() != &device) return;
  // Consumed once: a render after a user's edit marks the device as changed by hand, a render from
  // mere loading does not.
  if (waveEdited) {
    waveEdited = false;
    device.interacted = true;
  }
  WaveTableWave* wave = target->EditedWavePtr();
  WaveSelectorDevice* selector = LastSelector();
  // If one of these is missing the wave keeps its sample, options and designer text, but the table
  // is still updated below.
  if (wave != nullptr && selector != nullptr && !selector->grabbedCycle.empty()) {
    // The options are copied before ApplyOptions, which has to work with the new ones. The
    // designer text is taken in the same step, so that cycle, options and text describe one state
    // of the chain.
    WaveTableModel::CopyWaveOptions(selector->grab.wave, *wave);
    wave->WaveDesignerStorage = GetWaveDesignerText();
    SampleLibrary::Sample cycle;  // one channel; equal cycles share one sample
    cycle.FileName = "WaveTableWave";
    cycle.SampleRate = kDesignedRate;
    cycle.Channels.push_back(selector->grabbedCycle);
    // Must follow the filling of the fields and precede AddSample, or equal cycles could not be
    // recognised as one sample.
    cycle.UpdateId();
    // On null the wave keeps its earlier source sample.
    if (SampleLibrary::Sample* sample = Library()->AddSample(cycle)) {
      wave->SetSourceSample(sample);
      wave->ApplyOptions();
    }
  }
  table.SortWaves();
  table.Update();
  device.needsUpdate = true;
  TableChanged();
}

// Goes through Window(), so applying the style builds the window if there is none yet.
void WaveTableDesignerLink::ApplyWaveTableEditorStyle(const std::string& prefix) {
  const DeviceScreen& screen = manager.Screen;
  WaveTableEditorGUI& editor = Window();
  WaveTableEditor& strip = editor.Strip;
  // The hover menu: fill, border and the hovered row, a border all round.
  PlaneStyle& menu = strip.MenuStyle;
  menu.BorderOn = true;
  menu.RadiusRelative = true;
  menu.CornerRadius = 0.1f;
  // The noise seed's field over its menu entry: value, bar, fill and entry.
  PlaneStyle& seed = strip.NoiseSeedField.Style;
  // The links are made to the addresses of the window's own colours. The optional entry colours
  // hold no value at first, so emplace creates one whose address can be taken.
  screen.LinkSkin(prefix, {{&editor.BackgroundColor, "Expanded.BG"},
                           {&editor.SettingsFillColor, "Settings.BG"},
                           {&editor.SettingsBorderColor, "Frame.Border"},
                           {&editor.SliderColor, "Slider"},
                           {&editor.HoverWaveColor, "3DHighlight"},
                           {&strip.FrameColor, "Frame.Border"},
                           {&strip.CursorColor, "Cursor.Line"},
                           {&strip.WaveLineColor, "Wave.Line"},
                           {&strip.WaveCopiesColor, "Wave.Copies"},
                           {&strip.HoverColor, "MorphedWave"},
                           {&strip.ShapeWaveColor, "Bar.ProgrammaticWave"},
                           {&strip.CustomWaveColor, "Bar.DesignerWave"},
                           {&menu.FillColor, "Menu.BG"},
                           {&menu.BorderColor, "Menu.Border"},
                           {&menu.Shade50, "Menu.Highlight"},
                           {&seed.TextColor, "Seed.Text"},
                           {&seed.Shade150, "Seed.Slider"},
                           {&seed.FillColor, "Seed.BG"},
                           {&seed.EntryText.emplace(), "Seed.TE.Color"},
                           {&seed.EntryFill.emplace(), "Seed.TE.BG"},
                           {&seed.EntryBorder.emplace(), "Seed.TE.Border"}});
  // The wave settings rows: their texts, and their entries' (where the
  // device's skin has a key for them).
  for (const std::weak_ptr<VarTable::Var>& weak : editor.Settings.Vars)
    if (const std::shared_ptr<VarTable::Var> row = weak.lock(); row && row->Variable) {
      PlaneStyle& style = row->Variable->Style;
      screen.LinkSkin(prefix, {{&style.TextColor, "Settings.Text"}});
      // The prefix is joined to the key as it is, so it must end with its dot:
      // "Devices.OSC.WaveTable." gives "Devices.OSC.WaveTable.WaveOptions.TE.Text". Where the skin
      // has no such key, EntryText is left as it was instead of being given an unlinked colour.
      if (VelmorColor* entryText = screen.SkinColor(prefix + "WaveOptions.TE.Text"))
        style.EntryText.emplace().SetLink(entryText);
    }
}

}  // namespace VELMOR
