// The drawing layers' markers.
// Thread: ui.
#include "app/ZIndexes.h"

#include <chrono>
#include <cmath>

#include "foundation/Logger.h"
#include "graphics/IGfx.h"
#include "planes/TextDrawing.h"
#include "planes/Hub.h"
#include "planes/PlugMaster.h"

namespace VELMOR {

const std::array<const char*, ZIndexes::kCount>& ZIndexes::Names() {
  // Entries follow the order of Layer, because Construct pairs Names()[i] with Layers[i]. A name
  // left out would still compile, leaving a null pointer at the end that cannot become a
  // std::string.
  static const std::array<const char*, kCount> names = {"ZI_OPTIONS",       "ZI_MENU",     "ZI_MASTEROUT",
                                                        "ZI_SIDEPANEL",     "ZI_ABOVEWORKAREA",
                                                        "ZI_WORKAREA",      "ZI_UNDERWORKAREA"};
  return names;
}

float ZIndexes::HighlightAlpha(double seconds, float phaseOffset) {
  // Adding one period keeps the sum positive for offsets up to 12 s: at 1 s with offset 2,
  // fmod(11, 12) gives 11, which is dark.
  const double x = std::fmod(seconds - static_cast<double>(phaseOffset) + 12.0, 12.0);
  // fmod keeps the sign of its first argument, so a larger offset needs this wrap: 1 s with offset
  // 20 gives -7, then 5.
  const double t = x < 0.0 ? x + 12.0 : x;
  if (t >= 3.0) return 0.f;
  // A triangle peaking at 1 when t is 1.5; t = 0.75 and t = 2.25 both give 0.5.
  return static_cast<float>((t < 1.5 ? t : 3.0 - t) / 1.5);
}

void ZIndexes::ZIndex::DrawHighlight(ikit::igfx::IGfx& g, const ikit::igfx::IRECT& r) {
  // One time origin for every layer of the program.
  static const auto t0 = std::chrono::steady_clock::now();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  ikit::igfx::IColor c = FillColor;
  // Only the local copy is scaled, so FillColor keeps its full alpha: 184 at factor 0.5 draws with
  // 92.
  c.A = static_cast<int>(std::lround(c.A * HighlightAlpha(seconds, PhaseOffset)));
  g.FillRect(c, r);
  if (Name.empty()) return;
  ikit::igfx::IText text = DefaultTextStyle();
  text.mSize = 0.25f * r.H();
  DrawTextInRect(g, r, Name, text);
}

void ZIndexes::ZIndex::Construct(VELMOR::Hub* hub, const std::string& name) {
  Hub = hub;
  Name = name;
  Marker.ConstructIn(hub, name, nullptr);
  Marker.Style.Visible = false;
  Marker.SetIgnoreMouse(true);
  // Both handlers capture this, so the ZIndex must stay at its address while its marker can call
  // them.
  Plane::Append(Marker.RemoteOnResizeFuncs,
                [this](ikit::igfx::IGfx*, ikit::igfx::IControl*, Plane*, const ikit::igfx::IRECT&) {
                  if (Hub == nullptr || Hub->Master == nullptr) return;
                  if (const LayoutManager::LayoutRect* content = Hub->Master->GetContentRect())
                    Marker.Layout->SetRect(content->Rect, false);
                });
  Plane::Append(Marker.RemoteDrawFuncs,
                [this](ikit::igfx::IGfx* g, ikit::igfx::IControl*, Plane*, const ikit::igfx::IRECT& r) {
                  if (g != nullptr && Highlight) DrawHighlight(*g, r);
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
  // Counting down attaches kUnderWorkArea first and kOptions last, which leaves kOptions topmost.
  for (int i = kCount - 1; i >= 0; --i) Layers[i].Marker.Attach(g, -1);
}

}  // namespace VELMOR
