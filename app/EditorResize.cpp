// The deferred editor resize: a window size that a loaded state brought is
// applied once an editor is open and attached, at most 95 % of the screen's
// work area and within the editor's own limits.
// Thread: ui.
#include <algorithm>
#include <cmath>
#include <string>

#include "app/VelmorThumpkin.h"
#include "foundation/Logger.h"
#include "graphics/IGfx.h"
#include "planes/WorkArea.h"

namespace VELMOR {

bool VelmorThumpkin::EditorResizeStep() {
  ikit::igfx::IGfx* g = mHub.Graphics();
  if (g == nullptr || !mAttached) return false;
  int w = mRequestedWidth, h = mRequestedHeight;
  Logger::LogWith([&] {
    return "[Thumpkin] FuncStack_EditorResize: requested " + std::to_string(w) + "x" + std::to_string(h);
  });
  int areaW = 0, areaH = 0;
  GetWorkAreaSize(areaW, areaH, g->GetScreenScale());
  if (areaW > 0 && areaH > 0) {
    w = std::min(static_cast<int>(std::trunc(0.95 * areaW)), w);
    h = std::min(static_cast<int>(std::trunc(0.95 * areaH)), h);
  }
  ConstrainEditorResize(w, h);
  Logger::LogWith([&] {
    return "[Thumpkin] FuncStack_EditorResize: final " + std::to_string(w) + "x" + std::to_string(h) +
           " platformScale=" + std::to_string(g->GetScreenScale());
  });
  g->ResizeEditor(w, h, 1.f, true);
  return true;
}

void VelmorThumpkin::RequestEditorSize(float width, float height) {
  if (!(width >= 1.f && height >= 1.f && width < 1e6f && height < 1e6f)) return;
  mRequestedWidth = static_cast<int>(width);
  mRequestedHeight = static_cast<int>(height);
  auto& tasks = mHub.Tune->Tasks;
  if (std::find(tasks.begin(), tasks.end(), &mEditorResizeTask) == tasks.end()) tasks.push_back(&mEditorResizeTask);
}

}  // namespace VELMOR
