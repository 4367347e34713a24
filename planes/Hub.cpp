// The hub's defaults, the hand-over of the managers to their shared handles
// and the editor lookups.
// Thread: setup (construction, ShareManagers), ui (lookups).
#include "planes/Hub.h"

#include "graphics/IGfx.h"
#include "host/IKitAPIBase.h"
#include "planes/ImageManager.h"
#include "planes/LayoutManager.h"
#include "planes/PlugMaster.h"
#include "planes/TextEntryHelper.h"

namespace VELMOR {

Hub::Hub()
    : KeyCallback([](Plane*, float, float, const ikit::igfx::IKeyPress&) { return false; }),
      FileDropCallback([](Plane*, std::vector<std::filesystem::path>) {}),
      ToolTipCallback([](ikit::igfx::IRECT, std::string) {}),
      TuningData(this) {}

Hub::~Hub() {
  // The managers go first, the last built first, while every other member
  // (callbacks a manager clears, the pointers its planes read) still lives.
  TextEntryHandle.reset();
  CursorHandle.reset();
  MenuHandle.reset();
  TipsHandle.reset();
  MidiHandle.reset();
  SyncHandle.reset();
  MasterHandle.reset();
  ImagesHandle.reset();
  ColorsHandle.reset();
  LayoutHandle.reset();
}

void Hub::ShareManagers() {
  auto own = [](auto& handle, auto* pointer) {
    if (pointer != nullptr && !handle) handle.reset(pointer);
  };
  own(LayoutHandle, Layout);
  own(ImagesHandle, Images);
  own(MasterHandle, Master);
  own(TextEntryHandle, TextEntry);
}

ikit::igfx::IGfx* Hub::Graphics() const { return API != nullptr ? API->GetUI() : nullptr; }

void Hub::EditorSize(int& width, int& height) const {
  if (ikit::igfx::IGfx* g = Graphics()) {
    width = g->Width();
    height = g->Height();
    return;
  }
  width = API != nullptr && API->GetEditorWidth() > 0 ? API->GetEditorWidth() : 1200;
  height = API != nullptr && API->GetEditorHeight() > 0 ? API->GetEditorHeight() : 500;
}

}  // namespace VELMOR
