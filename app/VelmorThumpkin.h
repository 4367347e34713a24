// VELMOR::VelmorThumpkin: the main object, the editor side of the plug-in
// core (ThumpkinCore: host link, host parameters, chains, state, playback);
// the plug-in class holds both, the core first. It is built over the running
// core (which it constructs alone first when nobody did): the hub and its
// managers in their fixed order (layout, images, master plane, the overlays
// cursor animation, tooltips and context menu, engines, colours, text entry),
// its state hooks over the core's, the chains' views over the core's chain
// models and the editor's parts, then takes what the core holds; registers the
// skin colours with the default theme and links the tooltip's and the device
// frames' colours to them, attaches the master plane and the overlays to each
// new editor with the overlays on top, lays the master plane out when the
// editor is resized, and runs the idle step in its fixed order (idle
// callbacks, the attach, the note envelope, the initial sound or one queued
// state text per tick, the loaded velocity, one-shot tasks, the wave-table
// switch and both chains' idle and render steps, the commit of a user's
// edit); no step throws to the timer. The editor side is the main window, its
// planes and view ports, menus, the options, presets and range selector, the
// wave-table switch, the sample conversion and the themes.
// Thread: setup for Construct and the destructor; ui for OnIdle, the editor
// and the state. Owns the skin colours and shared styles (MainLook) and every
// part of the editor side; observes the core.
#pragma once

#include <array>
#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "app/EditorContext.h"
#include "app/GlobalPhaseHandle.h"
#include "app/MainButtons.h"
#include "app/MainFrameHost.h"
#include "app/MainIcons.h"
#include "app/MainWindow.h"
#include "app/MasterOutPanel.h"
#include "app/NoteEnvelopePanel.h"
#include "app/OptionsTable.h"
#include "app/RangeSelector.h"
#include "app/RangeSelectorHost.h"
#include "app/SharedStyles.h"
#include "app/ViewPort.h"
#include "app/ZIndexes.h"
#include "convert/SampleToDevices.h"
#include "core/AudioStreamer.h"
#include "core/ThumpkinCore.h"
#include "engine/DeviceManager.h"
#include "graphics/IGestureInfo.h"
#include "planes/Hub.h"
#include "planes/Timeout.h"
#include "presets/PresetManager.h"
#include "skin/SkinLinks.h"
#include "skin/SkinTable.h"
#include "wavetables/WaveTableSwitch.h"

namespace ikit {
class IKitVST3;
class IKitAPIBase;
class IKitProcessor;
namespace igfx {
class IGfx;
class IGfxEditorDelegate;
}
}  // namespace ikit

namespace VELMOR {

// The skin colours that the theme writes and the widgets link to, and the
// plane styles that planes, panels and devices copy when built. A base of the
// main object, so that they are built before the hub and outlive everything
// linked to them.
struct MainLook {
  SkinColors Skin;
  ScreenPopupSkin PopupSkin;  // the window layer's own windows in the skin's colours
  SharedStyles Styles;
};

class VelmorThumpkin : public MainLook {
 public:
  using DeviceManager = VELMOR::DeviceManager;
  using ThumpkinDevice = VELMOR::ThumpkinDevice;
  using WaveTableSwitch = VELMOR::WaveTableSwitch;

  // The editor side of `core`, which outlives it.
  explicit VelmorThumpkin(ThumpkinCore& core);
  ~VelmorThumpkin();
  VelmorThumpkin(const VelmorThumpkin&) = delete;
  VelmorThumpkin& operator=(const VelmorThumpkin&) = delete;

  // The editor side over the running core (the core alone is constructed
  // first when it is not yet); a second call changes nothing. The plug-in
  // passes itself as plug-in, API base and editor delegate, and its
  // processor base.
  void Construct(ikit::IKitVST3* plugin, ikit::IKitAPIBase* api, ikit::IKitProcessor* processor,
                 ikit::igfx::IGfxEditorDelegate* delegate, bool isReload);
  void OnIdle();
  // Registers every skin colour key against its member of Skin and applies
  // the default theme (run by Construct, before any editor exists).
  void SetupColors();
  // Width at least 600; height at least 250 and at most the width. True when
  // the request already fits; otherwise the corrected size is written back.
  bool ConstrainEditorResize(int& width, int& height) const;
  // The same for an editor on `g`'s screen (null: the default screen).
  static bool ConstrainEditorSize(int& width, int& height, const ikit::igfx::IGfx* g);
  // The layout step for a new editor: restarts the 100 ms attach timeout; the
  // idle step attaches once it expires.
  void AttachBackground(ikit::igfx::IGfx* graphics);
  // Once per opening of an editor: the master plane and a bounds listener
  // (at the end of the control list), then the context menu, the cursor
  // animation and the tooltips re-attached on top in that order.
  void Attach(ikit::igfx::IGfx* graphics);
  // The editor was resized: the master plane takes the editor less a bottom
  // strip of 0.075 x its smaller side; the main window is laid out in it.
  void OnEditorResize();

  // ---- Main window layout (MainWindowLayout.cpp) ----
  // The master area (work area and device table) and the output panel in
  // the PlugMaster's content rectangle.
  void ApplyEditorRect(const IRECT& content);
  // Every part of the work area again (only while attached).
  void UpdateWorkAreaBounds();
  // The side panel, the options panel, the work area and the device
  // managers' screen records.
  void SidePanelLayout();
  void LayoutOutputPanel();
  // The options panel's page tabs and the presets page beside them.
  void LayoutOptionsPanel();
  void PlacePresetPage();
  // The side panel and a view fitted to the data again.
  void RelayoutMainPanels();
  double GetLayoutUnit() const;
  IRECT ContentRect() const;
  // The waveform view's scale (normalised to the render peak while the
  // limiter is on) and the gain adjuster's scale.
  void UpdateGainScaling();
  // The active view port's grid: shown while the grid is on and no EQ is
  // selected, recomputed from the spacing when asked.
  void UpdateGridLines(bool recompute);
  void SetAutomaticScaling(bool on);
  // The key-snap button and every oscillator of the main chain.
  void SetKeySnap(bool on);
  bool GetKeySnap() const { return Core.State.Settings.KeySnap; }
  int GetLengthMode() const { return Core.State.Settings.LengthMode ? 1 : 0; }
  void SetLengthMode(int mode);
  // Opens or closes the options panel (on its presets page).
  void SetPresetPanelOpen(bool open);
  // The options panel's presets page (true) or config page.
  void SetSidePanelButtons(bool presets);
  // The shown chain's devices fade to 0.1 while the options are open and take
  // their controls' opacity again when they close.
  void SetControlDrawWeightForAllDevices();
  // A drag on a device's panel: a drag of the view (pressed with the right
  // button) pans the work area's view port; any other redraws the main
  // chain's device drawings.
  void ForwardDragToViewPort(ikit::igfx::IControl* control, const IRECT& r, float x, float y, float dx, float dy,
                             const ikit::igfx::IMouseMod& mod, bool viewDrag);
  void UpdateDecibelScale();
  // The buttons that show settings take the settings' values (after a load).
  void SyncButtonsToSettings();
  // The shortest rendered range of the selected samplers of the main chain,
  // in samples with 2 decimals; "-" when no sampler is selected.
  std::string ShortestRenderLengthText() const;

  // The view port of the chain shown (the designer's while the wave-table
  // switch is on).
  ViewPort& ActiveViewPort() { return mDesignerShown ? WTDVP : CDCVP; }
  // ---- Keys and dropped files (EditorCommands.cpp) ----
  // A key no plane used: device clipboard, deletion and selection of the
  // main chain; the preset list's arrows while the options are open. True
  // when it was used.
  bool OnKey(const ikit::igfx::IKeyPress& key);
  // The first dropped audio file (IsAudioFileName) that reads becomes a
  // library sample for the sampler under the pointer (a new one at the end
  // otherwise), and the range selector opens on it; a file the readers
  // refuse is reported (ReportRefusedFile). Files of other names are skipped.
  void OnFilesDropped(std::vector<std::filesystem::path> paths);
  // The same with the pointer at (x, y).
  void DropFilesAt(const std::vector<std::filesystem::path>& paths, float x, float y);
  // An audio file the user chose (browser, clipboard, drop) that did not
  // load: logged, and its reason shown to the user in a message box over the
  // editor at the next idle tick (RefusedFileIdle). The last one counts.
  void ReportRefusedFile(const std::filesystem::path& file, const std::string& reason);
  // The message waiting for the next idle tick; empty when none.
  const std::string& RefusedFileMessage() const { return mRefusedFileMessage; }
  // The range selector over a sampler, on screen when an editor is attached.
  void OpenRangeSelector(SampleLibrary::Sample* sample, ThumpkinDevice* sampler, bool samplerTakesIt);

  // The plug-in core this is the editor side of (the plug-in class holds
  // both).
  ThumpkinCore& Core;
  // The editor side's services, handed to every part of it (it points at
  // the core's engines and tuning); built first, it outlives the parts.
  Hub mHub;
  // The two chains' views on screen (their device managers, over the
  // core's chain models); everything on screen that shows a chain goes
  // before them.
  std::shared_ptr<DeviceManager> MainChain;    // the main chain's view
  DeviceManager DesignerChain{Core.DesignerModel};  // the designer chain's view
  // What the editor's parts are built with.
  const EditorContext Context{Core, mHub, Skin, Styles, Icons, MainChain, DesignerChain};
  bool mAttached = false;
  float mWindowWidth = 1200.f;
  float mWindowHeight = 500.f;
  Timeout mAttachTimeout;
  ZIndexes ZI;  // the seven drawing layers
  // What the chains' frames ask of this instance (handed to both managers).
  MainFrameHost FrameHostOfMain{*this};
  // Moves the editor between the two chains; built after both. The chains'
  // screen parts, view ports and state hooks are not wired yet.
  WaveTableSwitch TableSwitch;
  // The preset page, bar and attribute panel; its style outlives it.
  PlaneStyle PresetStyle;
  PresetManager Presets;
  // The main window's planes and the two view ports (the main chain's, the
  // designer chain's).
  MainWindow Window;
  MainIcons Icons{mHub, Skin, Window.MainButtonStyle};
  MainButtons Buttons{Context, Window};  // the side menu's and the options panel's buttons
  ViewPort CDCVP, WTDVP;
  NoteEnvelopePanel EnvelopePanel;  // opened from the output panel's switch
  MasterOutPanel Output{Context, EnvelopePanel};
  // Picks a range of a sampler's sample (opened by the sampler's range
  // button and by a dropped audio file).
  RangeSelector Range;
  // Turns a sampler's sound into an oscillator chain (SampleConversion.cpp);
  // it edits the main chain, so it is built after it and cancelled before it goes.
  SampleToDevices STD;
  // The vertical pitch axis beside the work area ("KeyboardPixelBridge"):
  // it draws nothing and ignores the mouse; its margin is the height of the
  // grid's label band.
  DataPixelBridge KPB;
  // Whether the editor is being resized, as the graphics context said at the
  // work area's last drawing, and the watch that tells when that changes.
  bool EditorResizing = false;
  struct ResizeWatch {
    const bool* Watched = nullptr;
    bool Last = false;
    void Attach(const bool* flag) {
      Watched = flag;
      Last = flag != nullptr && *flag;
    }
    // True once per change of the watched flag.
    bool Changed() {
      if (Watched == nullptr || *Watched == Last) return false;
      Last = *Watched;
      return true;
    }
  } Watch_IsResizeing;
  double ViewScale = 200.0;          // the active view's waveform scale
  double GainAdjusterScale = 200.0;  // the gain adjuster's scale
  // What the preset manager adds to the options panel (installed by it).
  std::function<void(bool)> PresetPanelChanged = [](bool) {};
  std::function<void(bool)> PresetPageShown = [](bool) {};
  std::function<void()> SlotSelectedByUser = [] {};
  // The range selector's sample preview.
  AudioStreamer::Player Preview;
  // The range selector's links, looks, opening and idle step.
  RangeSelectorHost RangeHost{Context, Range, Preview};
  // The options page's settings table and the debug menu.
  OptionsTables Options{Context};
  // The options' follow-up steps: the window is laid out at the new scaling;
  // both view ports take the zoom direction; the wheel-zoom settings step
  // (view ports' wheel zoom, the zoom speed row shown only with it on).
  void UIScalingChanged();
  void InvertZoomChanged();
  void WheelZoomSettingsStep();
  // Splits the layout (a device area beside the side menu, Window.SplitFactor
  // side-menu widths wide) or joins it again; both view ports keep showing
  // the same data at the same pixels, the designer's view is fitted anew
  // (not for a state save's round trip through the unsplit layout).
  void SyncViewPortRanges(bool open, bool fitDesigner = true);
  // One owner of the split (Window.DeviceSplit or Window.ConversionSplit) asks
  // for it or lets it go; the layout follows what the owners want.
  void SplitFor(bool& owner, bool open);
  // The zoom options into both chains' screens and every device's own views.
  void ApplyZoomOptionsToDevices();
  // The deferred resize to the stored window size (false, to be run again,
  // while no editor is attached); queued on the idle tasks by a state that
  // brings a window size (EditorResize.cpp).
  bool EditorResizeStep();
  void RequestEditorSize(float width, float height);
  std::function<bool()> mEditorResizeTask = [this] { return EditorResizeStep(); };
  int mRequestedWidth = 1200, mRequestedHeight = 500;
  // A sampler the range selector's finish asked to convert to devices, held
  // weakly until its render is out (it may be deleted or loaded over first).
  std::weak_ptr<ThumpkinDevice> ConvertAfterRender;
  // No render of the main chain is due or running: the sampler's output may
  // be read on this thread.
  bool SamplerOutputSettled(const ThumpkinDevice& sampler) const;
  // The global phase-start handle over the work area.
  GlobalPhaseHandle GlobalPhase{Context, CDCVP};
  // The 41 factory presets (the preset manager's provider).
  static std::vector<HardcodePreset> GetHardcodePresets();

 private:
  // One idle step, guarded as the core's are.
  template <class Step>
  static void Guarded(const char* name, Step&& step) {
    ThumpkinCore::Guarded(name, std::forward<Step>(step));
  }
  // The hub's members in their construction order.
  void BuildHub(ikit::IKitVST3* plugin, ikit::IKitAPIBase* api, ikit::IKitProcessor* processor,
                ikit::igfx::IGfxEditorDelegate* delegate);
  // Construct's steps after the hub: the skin colours and shared styles; the
  // state's hooks, the host state and the default configuration; the chains
  // with their view ports and the playback; the editor's parts
  // (EditorParts.cpp) in their fixed order.
  void ApplySkin();
  void ConnectState();
  void BuildChains();
  void BuildEditorParts();
  // What each part is handed (EditorParts.cpp).
  WaveTableSwitch::MainLinks SwitchLinks();
  MainButtons::Links ButtonLinks();
  MasterOutPanel::Links OutputLinks();
  RangeSelectorHost::Links RangeLinks();
  OptionsTables::Links OptionLinks();
  // Construct's last step: what the running core holds reaches the editor
  // side (VelmorThumpkinState.cpp).
  void TakeCoreState();
  // The editor steps of the idle tick: the finished cursor animation, the
  // attach once its timeout expired, the forgetting of a closed editor.
  void EditorIdle();
  // Step 6: host stage changes reach the envelope's knobs and curve.
  void EnvelopeIdle();

  // ---- Main window construction (MainPlanes.cpp, MainButtons*.cpp) ----
  void BuildMainStyles();
  void SetupPlanes();
  void SetupEnvelopePanel();
  // Shows the message of a refused file while an editor is open.
  void RefusedFileIdle();
  void SetupSampleToDevices();
  // The conversion's panels in the skin's "UI.STD" colours.
  void LinkConversionSkin();
  void SetupKeyboardBridge();
  // Step 17: the conversion's requests and its state machine.
  void SampleToDevicesIdle();
  void SetupViewPorts();
  void ConstructBackGround();
  void AttachMainWindow(ikit::igfx::IGfx* g);
  void AttachSideMenu(ikit::igfx::IGfx* g);
  // One chain's planes and view port on screen, the other's off.
  void ShowChain(bool designer);
  void FillDeviceScreen(DeviceManager& chain);
  VelmorColor* SkinColor(const char* key);
  void LinkColor(VelmorColor& color, const char* key);
  void DrawStyledBackground(ikit::igfx::IGfx& g, const IRECT& r, float opacity, float alpha);
  void DrawMenuBackdrop(ikit::igfx::IGfx& g, const IRECT& r);
  void DrawAboutScreen(ikit::igfx::IGfx& g, const IRECT& r);
  // A press on the about plane beside its credits opens the product page.
  void AboutPressed(float x, float y);
  // The credits strip under the about plane, and its place: the about
  // drawing's credits band while collapsed, the middle of the plane expanded.
  void SetupCredits();
  void PlaceCredits(bool collapsed);
  void DrawWorkAreaOverlay(ikit::igfx::IGfx& g);
  void ViewLoopLengthChanged(double samples);
  void InstallStateHooks();
  // The device managers' screen records and links to the main window.
  void LinkChainsToWindow();
  // Presets (VelmorThumpkinPresets.cpp).
  void SetupPresets();
  void ShowPresetPage(bool shown);
  void AttachPresetBar(ikit::igfx::IGfx* g);
  void PresetIdle();
  void InstallPresetSettings(PlugState::Hooks& h);
  void ApplyPresetSetting(std::string_view key);
  bool mPresetPageAttached = false;
  // Side effects of one global setting just read into State.Settings.
  void ApplySetting(std::string_view key);
  // The kick-length fields show the length (no notification).
  void ViewLoopLengthSet(double samples);

  bool mConstructed = false;  // Construct ran
  // The core's state hooks as they were before the editor side's went over
  // them; put back when it goes.
  PlugState::Hooks mCoreHooks;
  CoreDeviceHost::RefusedFunction mCoreFileRefused;
  ikit::igfx::IGfx* mAttachedGraphics = nullptr;  // the editor the planes are attached to
  bool mDesignerShown = false;  // the designer chain's view port is the active one
  std::string mRefusedFileMessage;  // ReportRefusedFile's, until shown
};

}  // namespace VELMOR
