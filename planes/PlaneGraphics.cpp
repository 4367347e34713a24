// The plane control: forwarding of control events to the plane, input
// filters, drops and keys to the hub, the dirty state of the cached layer.
// Thread: ui. Owns its layer stack.
#include "planes/PlaneGraphics.h"

#include <filesystem>
#include <string>
#include <vector>

#include "foundation/Files.h"
#include "graphics/IGfx.h"
#include "planes/Hub.h"
#include "planes/Plane.h"

namespace VELMOR {

using ikit::igfx::IMouseMod;

PlaneGraphics::PlaneGraphics(Plane* plane, const IRECT& r, int paramIdx)
    : IControl(r, paramIdx), Owner(plane), Stack(std::make_shared<LayerStack>()) {
  mHide = plane->Hidden;
  SetDirty(false, -1);
  Cache.Bind(Stack);
  if (paramIdx == -1) SetValue(plane->Value, 0);
  else plane->Value = GetValue(0);
  SetIgnoreMouse(plane->IgnoreMouse);
  SetDblAsSingleClick(plane->DblAsSingleClick);
  SetIgnoreLeftButton(plane->SkipOnLeftButton);
  SetIgnoreRightButton(plane->SkipOnRightButton);
  SetIgnoreWheel(plane->SkipOnWheel);
  SetExcludedFromHoverSearch(plane->SkipOnHover);
}

PlaneGraphics::~PlaneGraphics() {
  if (Owner != nullptr) {
    if (Owner->Control == this) Owner->Control = nullptr;
    if (Owner->Layout && Owner->Layout->Control == this) Owner->Layout->Control = nullptr;
  }
  if (Stack) Stack->Layers.clear();
}

void PlaneGraphics::MarkDirtyIfAttached() {
  if (GetUI() != nullptr) SetDirty(false, -1);
}

void PlaneGraphics::OnMouseDown(float x, float y, const IMouseMod& mod) {
  if (Owner == nullptr || Owner->Disabled) return;
  Owner->Mod = mod;
  Owner->MouseDown(this, mRECT, x, y, mod);
  MarkDirtyIfAttached();
}

void PlaneGraphics::OnMouseUp(float x, float y, const IMouseMod&) {
  if (Owner == nullptr || Owner->Disabled) return;
  // Release callbacks see the modifiers of the press or the last drag.
  const IMouseMod pressed = Owner->Mod;
  Owner->MouseUp(this, mRECT, x, y, pressed);
  MarkDirtyIfAttached();
}

void PlaneGraphics::OnMouseDrag(float x, float y, float dx, float dy, const IMouseMod& mod) {
  if (Owner == nullptr || Owner->Disabled || WheelMark) {
    // The drag right after a wheel step is dropped so that the drag does not jump.
    WheelMark = false;
    return;
  }
  Owner->Mod = mod;
  Owner->MouseDrag(this, mRECT, x, y, dx, dy, mod);
  MarkDirtyIfAttached();
}

void PlaneGraphics::OnMouseDoubleClick(float x, float y, const IMouseMod& mod) {
  if (Owner == nullptr || Owner->Disabled) return;
  Owner->Mod = mod;
  Owner->MouseDouble(this, mRECT, x, y, mod);
  MarkDirtyIfAttached();
}

void PlaneGraphics::OnMouseWheel(float x, float y, const IMouseMod& mod, float d) {
  if (Owner == nullptr || Owner->Disabled) return;
  if (GetUI() != nullptr && GetUI()->GetControlInTextEntry() != nullptr) return;
  WheelMark = true;
  Owner->Mod = mod;
  if (mod.L || mod.R) {
    Owner->Mod.L = false;
    Owner->Mod.R = false;
    return;
  }
  Owner->MouseWheel(this, mRECT, x, y, d, mod);
  MarkDirtyIfAttached();
}

bool PlaneGraphics::OnKeyDown(float x, float y, const ikit::igfx::IKeyPress& key) {
  if (Owner == nullptr) return false;
  Owner->KeyHandled = false;
  if (Owner->Disabled) return true;
  Owner->OnKeyDown(GetUI(), this, x, y, key);
  if (Owner->KeyHandled) return true;
  VELMOR::Hub* hub = Owner->Hub;
  return hub != nullptr && hub->KeyCallback ? hub->KeyCallback(Owner, x, y, key) : false;
}

void PlaneGraphics::OnMouseOver(float x, float y, const IMouseMod& mod) {
  if (Owner == nullptr || Owner->Disabled) return;
  Owner->Mod = mod;
  Owner->MouseOver(this, mRECT, x, y, mod);
  if (!mMouseIsOver) {
    mMouseIsOver = true;
    SetDirty(false, -1);
  }
}

void PlaneGraphics::OnMouseOut() {
  // The framework's mouse-is-over flag stays set until the rectangle changes.
  if (Owner == nullptr || Owner->Disabled) return;
  Owner->OnMouseOut(GetUI(), this, mRECT);
}

void PlaneGraphics::OnDrop(const char* text) {
  if (Owner == nullptr || Owner->Disabled || text == nullptr) return;
  std::vector<std::filesystem::path> paths = ExtractExistingPaths(text);
  if (Owner->Hub != nullptr && Owner->Hub->FileDropCallback) Owner->Hub->FileDropCallback(Owner, std::move(paths));
}

void PlaneGraphics::OnDropList(const std::vector<const char*>& list) {
  if (Owner == nullptr || Owner->Disabled) return;
  std::vector<std::filesystem::path> paths;
  paths.reserve(list.size());
  for (const char* path : list)
    if (path != nullptr) paths.push_back(Utf8ToPath(path));
  if (Owner->Hub != nullptr && Owner->Hub->FileDropCallback) Owner->Hub->FileDropCallback(Owner, std::move(paths));
}

void PlaneGraphics::OnRescale() {
  if (Owner != nullptr) Owner->OnRescale(GetUI(), this, mRECT);
}

void PlaneGraphics::OnResize() {
  if (Owner != nullptr) Owner->OnResize(GetUI(), this, mRECT);
}

void PlaneGraphics::Draw(ikit::igfx::IGfx& g) {
  if (Owner != nullptr) Owner->Draw(&g, this, mRECT);
}

bool PlaneGraphics::IsDirty() {
  // A hidden control draws nothing: it waits for being shown (which marks it
  // dirty) instead of repainting its area every frame.
  ikit::igfx::IGfx* g = GetUI();
  if (Owner == nullptr || mHide || g == nullptr) return mDirty;
  // A redraw requested without a context asks for one frame; the layer is
  // marked invalid now, so that the request is served even when the plane
  // keeps no layer or is not drawn in that frame.
  if (Cache.Dirty) {
    Cache.Invalidate(g);
    mDirty = true;
  }
  if (Owner->AlwaysRedraw) mDirty = true;
  if (Owner->RedrawWhile && Owner->RedrawWhile(*g)) {
    if (Owner->Cached) Cache.Invalidate(g);
    mDirty = true;
  }
  return mDirty;
}

}  // namespace VELMOR
