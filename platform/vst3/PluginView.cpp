// The plug-in view base: rectangle, parent window and host frame.
// Thread: ui (the host's).
#include "platform/vst3/PluginView.h"

namespace Steinberg {

CPluginView::CPluginView(const ViewRect* r) {
  // A null r keeps the rectangle that the member's own initialisation gave.
  if (r) rect = *r;
}

CPluginView::~CPluginView() = default;

tresult CPluginView::queryInterface(const TUID iid, void** obj) {
  if (obj == nullptr) return kInvalidArgument;
  if (QueryAs<IPlugView>(this, iid, obj)) return kResultOk;
  // FObject is a base as well, so FUnknown is answered explicitly through the IPlugView base;
  // repeated queries then give the same pointer, which identity comparison relies on.
  if (IidEqual(iid, FUnknown::iid.data)) {
    addRef();
    *obj = static_cast<IPlugView*>(this);
    return kResultOk;
  }
  *obj = nullptr;
  return kNoInterface;
}

tresult CPluginView::attached(void* parent, FIDString type) {
  systemWindow = parent;
  return kResultOk;
}

tresult CPluginView::removed() {
  systemWindow = nullptr;
  return kResultOk;
}

tresult CPluginView::getSize(ViewRect* size) {
  if (size == nullptr) return kInvalidArgument;
  *size = rect;
  return kResultOk;
}

tresult CPluginView::onSize(ViewRect* newSize) {
  // A null size keeps the old rectangle and still reports success.
  if (newSize) rect = *newSize;
  return kResultTrue;
}

tresult CPluginView::setFrame(IPlugFrame* frame) {
  // Passing null here drops the frame held so far.
  plugFrame.reset(frame);
  return kResultTrue;
}

}  // namespace Steinberg
