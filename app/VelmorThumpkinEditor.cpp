// The main object's editor side: the hub's managers in their construction
// order, the attach of the master plane and the overlays to each new editor,
// the master plane's layout on editor resizes, and the editor steps of the
// idle tick.
// Thread: setup (BuildHub, from Construct); ui for the rest.
#include <algorithm>
#include <memory>

#include "app/VelmorThumpkin.h"
#include "colors/ColorManager.h"
#include "core/MidiEngine.h"
#include "core/SyncEngine.h"
#include "foundation/Logger.h"
#include "graphics/IGfx.h"
#include "host/IKitAPIBase.h"
#include "planes/ImageManager.h"
#include "planes/LayoutManager.h"
#include "planes/PlugMaster.h"
#include "planes/TextEntryHelper.h"
#include "widgets/ContextMenu.h"
#include "widgets/CursorAnimation.h"
#include "widgets/ToolTips.h"

namespace VELMOR {

void VelmorThumpkin::BuildHub(ikit::IKitVST3* plugin, ikit::IKitAPIBase* api, ikit::IKitProcessor* processor,
                              ikit::igfx::IGfxEditorDelegate* delegate) {
  mHub.Plugin = plugin;
  mHub.API = api;
  mHub.Processor = processor;
  mHub.Delegate = delegate;
  mHub.Layout = new LayoutManager(&mHub);
  mHub.Images = new ImageManager();
  Logger::Log("[Thumpkin] VelmorThumpkin::Construct -> Allocating PlugMaster");
  mHub.Master = new PlugMaster(&mHub, "PlugMaster");
  // The overlays right after the master plane, whose rectangle they hang from.
  mHub.CursorHandle = std::make_shared<CursorAnimation>(&mHub, "CursorAnimation");
  mHub.Cursor = mHub.CursorHandle.get();
  mHub.TipsHandle = std::make_shared<ToolTips>(&mHub, "ToolTips");
  mHub.Tips = mHub.TipsHandle.get();
  mHub.MenuHandle = std::make_shared<ContextMenu>(&mHub, "ContextMenu");
  mHub.Menu = mHub.MenuHandle.get();
  // The core's engines and tuning.
  mHub.Sync = Core.Host.Sync.get();
  mHub.Midi = Core.Host.Midi.get();
  mHub.Tune = &Core.Host.Tune;
  mHub.ToolTipCallback = [this](ikit::igfx::IRECT region, std::string text) {
    mHub.Tips->Region = region;
    mHub.Tips->Text = std::move(text);
  };
  mHub.ColorsHandle = std::make_shared<ColorManager>(&mHub);
  mHub.Colors = mHub.ColorsHandle.get();
  // After the idle list exists: the text entry registers its idle step.
  mHub.TextEntry = new TextEntryHelper(&mHub);
  mHub.Master->Action = [this] {
    mHub.Master->ScaledContent = !mHub.Master->ScaledContent;
    OnEditorResize();
  };
  mHub.Master->BoundsCallback = [this] { OnEditorResize(); };
  mHub.ShareManagers();
  mHub.KeyCallback = [this](Plane*, float, float, const ikit::igfx::IKeyPress& key) { return OnKey(key); };
  mHub.FileDropCallback = [this](Plane*, std::vector<std::filesystem::path> paths) {
    Logger::LogWith([&] { return "[Thumpkin] dropped files: " + std::to_string(paths.size()); });
    OnFilesDropped(std::move(paths));
  };
}

void VelmorThumpkin::AttachBackground(ikit::igfx::IGfx*) {
  if (!Core.mConstructed.load()) return;
  mAttachTimeout.Restart(100);
}

void VelmorThumpkin::Attach(ikit::igfx::IGfx* g) {
  if (g == nullptr) return;
  Logger::Log("[Thumpkin] VelmorThumpkin::Attach");
  // Hover reaches the planes (highlights, tooltips, a curve's hovered node)
  // only once the context searches for the control under a resting pointer.
  g->EnableMouseOver(true);
  mHub.Master->Plane.Attach(g, -1);
  // Untagged (-1), at the end of the control list.
  g->AddControl(new PlugMaster::PlugBoundsListener(&mHub), "", -1);
  // The layer markers above it, the lowest layer first; content planes go in
  // at their layer's marker.
  ZI.Attach(g);
  // The main window's planes into their layers.
  AttachMainWindow(g);
  AttachPresetBar(g);
  GlobalPhase.Attach(g, ZI[ZIndexes::kMasterOut].Index());
  // Re-attached on top, in this order, so that the tooltips are topmost.
  for (Plane* overlay : {&mHub.Menu->Plane, &mHub.Cursor->Plane, &mHub.Tips->Plane}) {
    overlay->Remove(g);
    overlay->Attach(g, -1);
  }
  mAttachedGraphics = g;
  mAttached = true;
  OnEditorResize();
  // An open conversion's panels, in their layers (the work area is laid out).
  STD.AttachToEditor();
  SyncButtonsToSettings();
  MainChain->UpdateHideFromTableStates();
  MainChain->UpdateAttachOrder();
  MainChain->UpdateBounds();
}

void VelmorThumpkin::EditorIdle() {
  ikit::igfx::IGfx* g = mHub.Graphics();
  // The editor closed (or another one replaced it): its controls are gone.
  if (mAttachedGraphics != nullptr && g != mAttachedGraphics) {
    mAttachedGraphics = nullptr;
    mAttached = false;
    mHub.TextEntry->Reset();
    mHub.Images->ReleaseAll();
  }
  if (mHub.Cursor != nullptr && mHub.Cursor->Finished) {
    mHub.Cursor->Finished = false;
    if (g != nullptr) mHub.Cursor->Plane.Remove(g);
  }
  // Menus, message boxes and tooltips on screen follow the theme.
  if (g != nullptr) PopupSkin.Update();
  if (mAttachTimeout.IsExpired()) {
    mAttachTimeout.Stop();
    if (g != nullptr) Attach(g);
  }
}

}  // namespace VELMOR
