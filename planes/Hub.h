// VELMOR::Hub: the context object of one plug-in instance, handed to every
// user-interface class: the plug-in objects of the host binding, the tuning,
// the shared managers (layout, colours, images, master plane, sync and MIDI
// engines, tooltips, context menu, cursor animation, text entry), the idle
// callbacks, the key, file-drop and tooltip callbacks, and the last pointer
// state any plane saw.
// Thread: setup (filled by the main object's Construct); afterwards written
// on ui only. The engine pointers are also read on audio (set before it runs,
// never changed). Owns its own tuning and, through the shared handles, the
// managers; the raw pointers only observe.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Tuning.h"
#include "foundation/IMouseMod.h"
#include "foundation/IRECT.h"
#include "graphics/IGestureInfo.h"

namespace ikit {
class IKitVST3;
class IKitAPIBase;
class IKitProcessor;
namespace igfx {
class IGfx;
class IGfxEditorDelegate;
}  // namespace igfx
}  // namespace ikit

namespace VELMOR {

class LayoutManager;
class ColorManager;
class ImageManager;
class PlugMaster;
class SyncEngine;
class MidiEngine;
class ToolTips;
class ContextMenu;
class CursorAnimation;
class TextEntryHelper;
class Plane;

class Hub {
 public:
  using KeyFunction = std::function<bool(Plane*, float x, float y, const ikit::igfx::IKeyPress&)>;
  using FileDropFunction = std::function<void(Plane*, std::vector<std::filesystem::path>)>;
  using ToolTipFunction = std::function<void(ikit::igfx::IRECT, std::string)>;

  // Empty handles and idle list, zero pointer state, the three default
  // callbacks (key: not handled; file drop and tooltip: discard).
  Hub();
  // Releases the managers before anything else.
  ~Hub();
  Hub(const Hub&) = delete;
  Hub& operator=(const Hub&) = delete;

  // The plug-in objects; set by the main object right after construction.
  ikit::IKitVST3* Plugin = nullptr;
  ikit::IKitAPIBase* API = nullptr;  // graphics context and configured editor size
  ikit::IKitProcessor* Processor = nullptr;
  ikit::igfx::IGfxEditorDelegate* Delegate = nullptr;
  // The hub's own tuning; the main object points it at its core's.
  Tuning* Tune = &TuningData;

  // The managers, observed; they never change after Construct. The sync
  // and MIDI engines are the plug-in core's (the main object sets them).
  LayoutManager* Layout = nullptr;
  ColorManager* Colors = nullptr;
  ImageManager* Images = nullptr;
  PlugMaster* Master = nullptr;
  SyncEngine* Sync = nullptr;
  MidiEngine* Midi = nullptr;
  ToolTips* Tips = nullptr;
  ContextMenu* Menu = nullptr;
  CursorAnimation* Cursor = nullptr;
  TextEntryHelper* TextEntry = nullptr;

  // The owners of the managers, in the same order; nobody reads through
  // them. The hub's destructor releases them first, in reverse order (the
  // text entry first, the layout manager, the tree's root, last), while its
  // other members still live.
  std::shared_ptr<LayoutManager> LayoutHandle;
  std::shared_ptr<ColorManager> ColorsHandle;
  std::shared_ptr<ImageManager> ImagesHandle;
  std::shared_ptr<PlugMaster> MasterHandle;
  std::shared_ptr<SyncEngine> SyncHandle;
  std::shared_ptr<MidiEngine> MidiHandle;
  std::shared_ptr<ToolTips> TipsHandle;
  std::shared_ptr<ContextMenu> MenuHandle;
  std::shared_ptr<CursorAnimation> CursorHandle;
  std::shared_ptr<TextEntryHelper> TextEntryHandle;

  // Run first thing on every idle tick, in order, editor open or not. Only
  // appended to.
  std::vector<std::function<void()>> IdleCallbacks;

  // The last plane mouse event: modifiers and position in design units.
  ikit::igfx::IMouseMod MouseMod;
  float MouseX = 0.f;
  float MouseY = 0.f;

  // Called when no plane consumed a key; answers whether it was handled.
  KeyFunction KeyCallback;
  // Files dropped onto a plane.
  FileDropFunction FileDropCallback;
  // A plane with a tooltip text, on every mouse-over: its rectangle and text.
  ToolTipFunction ToolTipCallback;
  // The plane that last received a mouse-over; kept when the pointer leaves.
  Plane* HoveredPlane = nullptr;
  // Plays the cursor animation over a rectangle. The animation (a widget,
  // a layer above the planes) installs it when it is built, so that planes
  // such as the Variable can play it; empty until then.
  std::function<void(const ikit::igfx::IRECT&)> PlayCursorAnimation;

  // Makes the handles of the managers this folder defines (layout, images,
  // master plane, text entry) own them, once, after all exist. The managers
  // of the layers above (colours, engines, tooltips, context menu, cursor
  // animation) are made shared by the main object, which sets both pointer
  // and handle; their handles are left alone here.
  void ShareManagers();

  // The open editor's graphics context; null while no editor is open.
  ikit::igfx::IGfx* Graphics() const;
  // The editor's size in design units: the graphics context's while one
  // exists, else the configured size (1200 x 500 without an API base).
  void EditorSize(int& width, int& height) const;

 private:
  Tuning TuningData;
};

}  // namespace VELMOR
