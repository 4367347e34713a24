// The cached layer of a plane: begin, end, invalidate.
// Thread: ui. Owns nothing; the layers belong to the control's stack.
#include "planes/PlaneLayers.h"

#include "graphics/IGfx.h"

namespace VELMOR {

ikit::igfx::ILayerPtr* CachedLayer::Layer() const {
  if (Entry == nullptr || StackRef.expired()) return nullptr;
  return Entry;
}

bool CachedLayer::IsValid(ikit::igfx::IGfx& g) const {
  ikit::igfx::ILayerPtr* layer = Layer();
  return layer != nullptr && g.IsLayerValid(*layer);
}

bool CachedLayer::Begin(ikit::igfx::IGfx& g, const IRECT& r) {
  Begun = true;
  std::shared_ptr<LayerStack> stack = StackRef.lock();
  if (Entry == nullptr && stack) {
    stack->Layers.emplace_back();
    Entry = &stack->Layers.back();
  }
  if (Dirty) {
    if (stack && Entry != nullptr && g.IsLayerValid(*Entry)) (*Entry)->Invalidate();
    Dirty = false;
  }
  if (stack && Entry != nullptr && g.IsLayerValid(*Entry)) {
    Begun = false;
    return false;
  }
  Bounds = r;
  g.BeginLayer(nullptr, r, false);
  return true;
}

void CachedLayer::End(ikit::igfx::IGfx& g) {
  if (!Begun) return;
  Begun = false;
  ikit::igfx::ILayerPtr finished = g.EndLayer();
  if (ikit::igfx::ILayerPtr* entry = Layer()) *entry = std::move(finished);
}

void CachedLayer::Invalidate(ikit::igfx::IGfx* g) {
  Dirty = true;
  if (g == nullptr) return;
  // Marked at once; a missing or already invalid layer is rebuilt anyway.
  if (ikit::igfx::ILayerPtr* layer = Layer(); layer != nullptr && g->IsLayerValid(*layer)) (*layer)->Invalidate();
  Dirty = false;
}

}  // namespace VELMOR
