// What the paint scheduler and the vertical-blank pacing need from the editor
// window that owns them: its window, its frame check, sizes and scales, the
// text-entry and move state, and the Vulkan soft reset. The editor window's
// graphics context implements it; tests implement it with a fake.
// Thread: ui for every call except PaintWindow (also read by the pacing's
// worker and vertical-blank threads; the handle changes only while the
// pacing is stopped).
#pragma once

#include "graphics/IRECTList.h"
#include "platform/win/Windows.h"

namespace ikit::igfx {

class PaintHost {
 public:
  virtual ~PaintHost() = default;

  // The editor's child window; null while closed.
  virtual HWND PaintWindow() const = 0;

  // Serves a text-entry state other than Idle (cancel, commit, reset to Idle)
  // and returns true, which ends the tick; false while the state is Idle.
  virtual bool ServeTextEntryState() = 0;
  // The window is being moved: ticks paint nothing meanwhile.
  virtual bool IsWindowMoving() const = 0;
  // Applies the window's DPI scale when it differs from the screen scale.
  virtual void SyncScreenScale() = 0;
  // The frame check: fills the dirty rectangles (design units); true when
  // anything is dirty (possibly with no rectangles).
  virtual bool CheckDirty(IRECTList& rects) = 0;
  virtual void SetAllControlsClean() = 0;

  // Editor size in design units and the two scales.
  virtual float EditorWidth() const = 0;
  virtual float EditorHeight() const = 0;
  virtual float DrawScale() const = 0;
  virtual float ScreenScale() const = 0;
  // True while the editor is being resized (paint at once).
  virtual bool IsResizing() const = 0;

  // When the text-entry box exists: validates its rectangle (design units
  // scaled by totalScale, aligned outwards), paints at once and marks the
  // entry Refreshed; returns true. False when there is no box.
  virtual bool ProtectTextEntry(float totalScale) = 0;

  // Vulkan soft reset of the vertical-blank health check.
  virtual bool HasVulkanSwapchain() const = 0;
  virtual bool RecreateVulkanContext() = 0;
};

}  // namespace ikit::igfx
