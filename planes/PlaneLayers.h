// The cached drawing of an attached plane: LayerStack, the list of finished
// layers a plane control owns, and CachedLayer, the record of which entry
// holds the plane's last drawing and whether it must be rebuilt.
// Thread: ui (inside a paint and the plane's redraw requests). The control
// owns its stack (shared pointer); the record only refers to it (weak) and
// points at one of its entries, which never move.
#pragma once

#include <list>
#include <memory>

#include "graphics/IGfxLayer.h"
#include "planes/RectHelpers.h"

namespace ikit::igfx {
class IGfx;
}

namespace VELMOR {

struct LayerStack {
  std::list<ikit::igfx::ILayerPtr> Layers;
};

struct CachedLayer {
  IRECT Bounds = NoRect();               // rectangle the last layer was begun over
  std::weak_ptr<LayerStack> StackRef;    // the stack that holds the layer
  ikit::igfx::ILayerPtr* Entry = nullptr;  // the stack entry holding this plane's layer
  bool Begun = false;                    // begun by Begin, not yet ended
  bool Dirty = false;                    // a redraw was requested: rebuild the layer

  void Bind(const std::shared_ptr<LayerStack>& stack) { StackRef = stack; }
  // The held layer, or null when the stack is gone or no entry exists.
  ikit::igfx::ILayerPtr* Layer() const;
  // True when the content must be drawn now (a new layer was begun over r);
  // false when the cached layer is still valid and is to be reused.
  bool Begin(ikit::igfx::IGfx& g, const IRECT& r);
  // Ends a begun layer; it replaces the one held in the entry.
  void End(ikit::igfx::IGfx& g);
  // A redraw request: rebuild at the next Begin; with a context at hand the
  // held layer is marked invalid at once instead.
  void Invalidate(ikit::igfx::IGfx* g);
  // The held layer exists and is valid for the context's current scales.
  bool IsValid(ikit::igfx::IGfx& g) const;
};

}  // namespace VELMOR
