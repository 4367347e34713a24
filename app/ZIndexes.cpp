// The drawing layers' markers.
// Thread: ui.
#include "app/ZIndexes.h"

#include "foundation/Logger.h"
#include "planes/Hub.h"
#include "planes/PlugMaster.h"

namespace VELMOR {

const std::array<const char*, ZIndexes::kCount>& ZIndexes::Names() {
  static const std::array<const char*, kCount> names = {"ZI_OPTIONS",       "ZI_MENU",     "ZI_MASTEROUT",
                                                        "ZI_SIDEPANEL",     "ZI_ABOVEWORKAREA",
                                                        "ZI_WORKAREA",      "ZI_UNDERWORKAREA"};
  return names;
}

void ZIndexes::ZIndex::Construct(VELMOR::Hub* hub, const std::string& name) {
  Hub = hub;
  Name = name;
  Marker.ConstructIn(hub, name, nullptr);
  Marker.Style.Visible = false;
  Marker.SetIgnoreMouse(true);
  Plane::Append(Marker.RemoteOnResizeFuncs,
                [this](ikit::igfx::IGfx*, ikit::igfx::IControl*, Plane*, const ikit::igfx::IRECT&) {
                  if (Hub == nullptr || Hub->Master == nullptr) return;
                  if (const LayoutManager::LayoutRect* content = Hub->Master->GetContentRect())
                    Marker.Layout->SetRect(content->Rect, false);
                });
}

void ZIndexes::Construct(VELMOR::Hub* hub) {
  Logger::Log("[Thumpkin] zIndexes::Construct Start");
  for (int i = 0; i < kCount; ++i) {
    if (i == kUnderWorkArea) Logger::Log("[Thumpkin] zIndexes::Construct -> UNDERWORKAREA");
    Layers[i].Construct(hub, Names()[i]);
  }
  Logger::Log("[Thumpkin] zIndexes::Construct End");
}

void ZIndexes::Attach(ikit::igfx::IGfx* g) {
  for (int i = kCount - 1; i >= 0; --i) Layers[i].Marker.Attach(g, -1);
}

}  // namespace VELMOR
