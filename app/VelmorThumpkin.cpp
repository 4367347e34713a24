// The main object: construction of the core and the editor side in their
// fixed order, the idle step and the editor's size limits.
// Thread: setup and ui (see VelmorThumpkin.h).
#include "app/VelmorThumpkin.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>

#include "app/DefaultLayout.h"
#include "core/InitialPreset.h"
#include "core/MidiEngine.h"
#include "core/SyncEngine.h"
#include "foundation/Files.h"
#include "foundation/Logger.h"
#include "foundation/StringUtils.h"
#include "frames/DeviceTypes.h"
#include "graphics/IGfx.h"
#include "graphics/IGfxEditorDelegate.h"
#include "graphics/win/ShellFiles.h"
#include "host/IKitAPIBase.h"
#include "host/IKitProcessor.h"
#include "planes/WorkArea.h"
#include "skin/SkinLinks.h"
#include "skin/SkinSetup.h"
#include "widgets/DebugDraw.h"

namespace VELMOR {

VelmorThumpkin::VelmorThumpkin(ThumpkinCore& core) : Core(core) {
  mAttachTimeout.Stop();
  Core.ViewLoopLengthSet = [this](double samples) { ViewLoopLengthSet(samples); };
}

VelmorThumpkin::~VelmorThumpkin() {
  // Both render workers stop before anything they render from goes.
  Core.StopRenders();
  // Then the conversion's task (the created devices stay in the chain).
  STD.Cancel();
  // The core keeps running without anything of this side.
  Core.ViewLoopLengthSet = [](double) {};
  if (mConstructed) {
    // What the screen kept of the state goes back to the core's records
    // before its hooks answer for them again.
    for (int i = 0; i < 2; ++i) {
      const ViewPort& vp = i == 0 ? CDCVP : WTDVP;
      Core.ViewPorts[static_cast<size_t>(i)].Time = vp.Data.Current;
      Core.ViewPorts[static_cast<size_t>(i)].Amplitude = vp.Scale.Current;
    }
    Core.ReadWaveEdit(TableSwitch.StateToString());
    Core.State.hooks = mCoreHooks;
    for (ChainModel* chain : {&Core.MainModel, &Core.DesignerModel})
      chain->OnOverview = [](const std::vector<double>&) {};
    Core.Devices.OnFileRefused = mCoreFileRefused;
    Core.Playback.Preview.store(nullptr, std::memory_order_release);
    auto& tasks = Core.Host.Tune.Tasks;
    tasks.erase(std::remove(tasks.begin(), tasks.end(), &mEditorResizeTask), tasks.end());
  }
}

void VelmorThumpkin::Construct(ikit::IKitVST3* plugin, ikit::IKitAPIBase* api, ikit::IKitProcessor* processor,
                               ikit::igfx::IGfxEditorDelegate* delegate, bool) {
  Logger::LogWith([&] {
    return std::string("[Thumpkin] VelmorThumpkin::Construct CALLED. CONSTRUCTED: ") + (mConstructed ? "1" : "0");
  });
  if (mConstructed) return;
  Logger::Log("[Thumpkin] VelmorThumpkin::Construct Start (Proceeding)");
  // The core alone first, when nobody built it yet: the editor side is
  // built over a running core.
  if (!Core.IsConstructed()) Core.Construct(api, processor);
  // Device, wave and colour copies go to the system's clipboard from here on.
  UseWindowClipboard();
  Logger::Log("[Thumpkin] VelmorThumpkin::Construct -> Allocating HUB");
  BuildHub(plugin, api, processor, delegate);
  Logger::Log("[Thumpkin] Construct");
  if (delegate != nullptr) delegate->SetEditorSizeLimits(340, 8092, 170, 8092);
  Logger::Log("[Thumpkin] VelmorThumpkin::Construct -> LoadByName");
  mHub.Layout->Table.clear();
  // The log keeps its steps in their order; the core declared the
  // parameters when it was built.
  Logger::Log("[Thumpkin] VelmorThumpkin::PreConstruct -> InitParams");
  Logger::Log("[Thumpkin] VelmorThumpkin::Construct -> ZI.Construct");
  ZI.Construct(&mHub);
  Logger::Log("[Thumpkin] VelmorThumpkin::Construct -> ZI.Construct Done");
  FillDefaultLayout(mHub.Layout->Table);
  Logger::Log("[Thumpkin] VelmorThumpkin::Construct -> Layout Definitions Done");
  Logger::Log("[Thumpkin] VelmorThumpkin::Construct -> Watch_IsResizeing.Attach");
  Watch_IsResizeing.Attach(&EditorResizing);
  ApplySkin();
  ConnectState();
  BuildChains();
  BuildEditorParts();
  TakeCoreState();
  mConstructed = true;
  Logger::Log("[Thumpkin] END OF CONSTRUCTOR");
}

void VelmorThumpkin::ApplySkin() {
  Logger::Log("[Thumpkin] VelmorThumpkin::Construct -> SetupColors");
  SetupColors();
  LinkToolTipSkin(*mHub.Tips, Skin);
  PopupSkin.Link(Skin);
  Styles.Fill(Skin);
}

void VelmorThumpkin::ConnectState() {
  // The state hooks reach the chains only when they run, after Construct.
  Logger::Log("[Thumpkin] VelmorThumpkin::Construct -> STATE.Construct");
  // The editor side's hooks over some of the core's (kept, to be put
  // back when the editor side goes).
  mCoreHooks = Core.State.hooks;
  InstallStateHooks();
  Logger::Log("[Thumpkin] VelmorThumpkin::Construct -> SAVE.Construct Done");
  Styles.FillAutomation();
  Logger::Log("[Thumpkin] VelmorThumpkin::Construct -> VT_DBGMENU.Construct");
}

void VelmorThumpkin::BuildChains() {
  // Over the core's chain models.
  mCoreFileRefused = Core.Devices.OnFileRefused;
  Core.Devices.OnFileRefused = [this](const std::filesystem::path& file, const std::string& reason) {
    ReportRefusedFile(file, reason);
  };
  // The view ports first: the chains' devices are built on their time axes.
  MainChain = std::make_shared<DeviceManager>(Core.MainModel);
  // The skin before the chains' first devices: their lanes link by key,
  // their controls' background is the device controls panel's.
  for (DeviceManager* chain : {MainChain.get(), &DesignerChain}) {
    chain->LazyFrames = true;  // no frames without an editor
    chain->DeviceParts = ThumpkinDeviceParts();
    LinkDeviceScreenSkin(chain->Screen, Skin);
    chain->Screen.ControlsPanelStyle = Styles.DeviceControlsStyle;
  }
  Logger::Log("[Thumpkin] VelmorThumpkin::Construct -> CDCVP/WTDVP.Construct");
  SetupViewPorts();
  // Each manager shows the devices its chain holds already, as a tree read
  // shows them; the main chain's wave-table links bind the designer
  // chain's view as they are built.
  Logger::Log("[Thumpkin] VelmorThumpkin::Construct -> CDC->Construct");
  MainChain->HoldBackBehind(DesignerChain);
  MainChain->Adopt(&FrameHostOfMain, &mHub, Styles.DeviceManagerStyle(), ThumpkinDeviceFrames());
  Logger::Log("[Thumpkin] VelmorThumpkin::Construct -> WTD.Construct");
  DesignerChain.Adopt(&FrameHostOfMain, &mHub, Styles.DeviceManagerStyle(), ThumpkinDeviceFrames());
  Core.Playback.Preview.store(&Preview, std::memory_order_release);
}

void VelmorThumpkin::SetupColors() { SetupSkinColors(*mHub.Colors, Skin); }

void VelmorThumpkin::OpenRangeSelector(SampleLibrary::Sample* sample, ThumpkinDevice* sampler, bool samplerTakesIt) {
  RangeHost.Open(sample, sampler, samplerTakesIt);
}

void VelmorThumpkin::OnIdle() {
  // 1. The hub's idle callbacks, in registration order.
  for (auto& callback : mHub.IdleCallbacks)
    if (callback) Guarded("idle callback", callback);
  // 2.
  if (!Core.mConstructed.load()) {
    Logger::Log("[Thumpkin] OnIdle -> Not Constructed");
    return;
  }
  // 3. A new editor is attached once its delay ran out.
  Guarded("attach", [this] { EditorIdle(); });
  Logger::Log("[Thumpkin] OnIdle");
  // 6. The note envelope follows the host's stages.
  Guarded("note envelope", [this] { EnvelopeIdle(); });
  // 7. The initial sound, or one queued host text.
  Guarded("state", [this] { Core.StateIdle(); });
  // The preset manager's step, then the preset load it asked for.
  Guarded("presets", [this] { PresetIdle(); });
  // 8. A loaded velocity sensitivity reaches the host again.
  Core.VelocityIdle();
  // 9. One-shot tasks wait until the audio side has seen the host's time information.
  Core.TasksIdle();
  // The range selector's finished tasks.
  Guarded("range selector", [this] { RangeHost.OnIdle(); });
  // 12. The kick length follows the tempo and the sample rate.
  Guarded("loop length", [this] { Core.LoopLengthIdle(); });
  // 13. The switch, the designer chain and the main chain.
  Guarded("wave-table switch", [this] { TableSwitch.OnIdle(); });
  Guarded("designer chain", [this] { DesignerChain.OnIdle(); });
  Guarded("main chain", [this] { MainChain->OnIdle(); });
  // The debug table's list shows only while debug drawing is on.
  if (Options.DebugTable.Plane.Hidden == DebugDrawSwitch) Options.DebugTable.Plane.Hide(!DebugDrawSwitch);
  // 14, 15. The designer chain renders one cycle; its render goes first.
  DesignerChain.Chain.SignalLength = Core.kDesignerSignalLength;
  Guarded("designer render", [this] {
    if (DesignerChain.GetUserInteracted()) DesignerChain.Chain.processor.RequestRender();
    DesignerChain.Chain.processor.Process();
  });
  Guarded("main render", [this] { MainChain->Chain.processor.Process(); });
  // 16. A change the user made: the work preset is altered, the sound committed.
  Guarded("user edit", [this] { Core.UserEditIdle([this] { return MainChain->GetUserInteracted(); }); });
  // The render an edit asked for starts in the tick that noticed the edit.
  if (MainChain->Chain.processor.RenderRequested) Guarded("edit render", [this] { MainChain->Chain.processor.Process(); });
  // 17. The sample-to-devices conversion.
  Guarded("sample to devices", [this] { SampleToDevicesIdle(); });
  // Last (its box runs idle ticks of its own): a file that did not load.
  Guarded("refused file", [this] { RefusedFileIdle(); });
}

void VelmorThumpkin::EnvelopeIdle() {
  // The panel opens or closes as its switch asked.
  EnvelopePanel.OnIdle(mAttached ? mHub.Graphics() : nullptr, ZI[ZIndexes::kOptions].Index());
  Core.EnvelopeHostIdle();
}

bool VelmorThumpkin::ConstrainEditorResize(int& width, int& height) const {
  return ConstrainEditorSize(width, height, mHub.Graphics());
}

bool VelmorThumpkin::ConstrainEditorSize(int& width, int& height, const ikit::igfx::IGfx* g) {
  int w = width < 600 ? 600 : width;
  int h = std::max(std::min(width, height), 250);
  // At most 95 % of the screen's work area.
  int areaW = 0, areaH = 0;
  GetWorkAreaSize(areaW, areaH, g != nullptr ? g->GetScreenScale() : 0.f);
  if (areaW > 0 && areaH > 0) {
    w = std::min(w, static_cast<int>(std::trunc(static_cast<float>(areaW) * 0.95f)));
    h = std::min(h, static_cast<int>(std::trunc(static_cast<float>(areaH) * 0.95f)));
  }
  const bool fits = w == width && h == height;
  width = w;
  height = h;
  return fits;
}

}  // namespace VELMOR
