// The VST 3 editor view: host calls delegated to the plug-in's editor
// delegate; key translation; size negotiation.
// Thread: ui (the host's; user-interface lock taken per call).
#include "host/IKitVST3View.h"

#include <cstring>

#include "graphics/IGestureInfo.h"
#include "graphics/IGfx.h"
#include "host/IKitVST3.h"
#include "host/IKitVST3Tables.h"
#include "platform/win/WinMessageThread.h"

namespace ikit {

using namespace Steinberg;
using UiLock = standin::win::UserInterfaceLockGuard;

namespace {
constexpr int kHostReaper = 1;

bool IsPlatformType(FIDString type) {
  return type != nullptr && std::strcmp(type, IKitVST3View::kPlatformType) == 0;
}
}  // namespace

IKitVST3View::IKitVST3View(IKitVST3& owner) : mOwner(owner) { mOwner.addRef(); }

IKitVST3View::~IKitVST3View() {
  {
    UiLock lock;
    if (mOwner.HasUI()) mOwner.CloseWindow();
    if (mOwner.mEditorView == this) mOwner.mEditorView = nullptr;
  }
  plugFrame.reset();
  mOwner.release();
}

tresult IKitVST3View::queryInterface(const TUID iid, void** obj) {
  if (obj == nullptr) return kInvalidArgument;
  if (QueryAs<IPlugViewContentScaleSupport>(this, iid, obj)) return kResultOk;
  return CPluginView::queryInterface(iid, obj);
}

tresult IKitVST3View::isPlatformTypeSupported(FIDString type) {
  return (mOwner.HasUI() && IsPlatformType(type)) ? kResultTrue : kResultFalse;
}

tresult IKitVST3View::attached(void* parent, FIDString type) {
  if (!mOwner.HasUI() || !IsPlatformType(type)) return kResultFalse;
  UiLock lock;
  if (mOwner.OpenWindow(parent) == nullptr) return kResultFalse;  // the view stays without a window
  CPluginView::attached(parent, type);
  return kResultTrue;
}

tresult IKitVST3View::removed() {
  UiLock lock;
  if (mOwner.HasUI()) mOwner.CloseWindow();
  return CPluginView::removed();
}

tresult IKitVST3View::OnKey(char16 key, int16 keyCode, int16 modifiers, bool down) {
  UiLock lock;
  igfx::IKeyPress press;
  if (mOwner.GetHost() == kHostReaper) {
    // Reaper sends every key to the view; only the space bar is taken.
    if (keyCode != KEY_SPACE) return kResultFalse;
    press = igfx::IKeyPress(" ", 32, (modifiers & kShiftKey) != 0, (modifiers & kCommandKey) != 0,
                            (modifiers & kAlternateKey) != 0);
  } else {
    const vst3::TranslatedKey k = vst3::TranslateKey(key, keyCode, modifiers, nullptr);
    press = igfx::IKeyPress(k.utf8, k.vk, k.shift, k.ctrl, k.alt);
  }
  const bool handled = down ? mOwner.OnKeyDown(press) : mOwner.OnKeyUp(press);
  return handled ? kResultTrue : kResultFalse;
}

tresult IKitVST3View::onKeyDown(char16 key, int16 keyCode, int16 modifiers) { return OnKey(key, keyCode, modifiers, true); }

tresult IKitVST3View::onKeyUp(char16 key, int16 keyCode, int16 modifiers) { return OnKey(key, keyCode, modifiers, false); }

tresult IKitVST3View::getSize(ViewRect* size) {
  if (size == nullptr) return kInvalidArgument;
  UiLock lock;
  if (!mOwner.HasUI()) return kResultFalse;
  *size = ViewRect{0, 0, mOwner.GetEditorWidth(), mOwner.GetEditorHeight()};
  return kResultOk;
}

tresult IKitVST3View::onSize(ViewRect* newSize) {
  if (newSize == nullptr || !mOwner.GetHostResizeEnabled()) return kResultFalse;
  UiLock lock;
  rect = *newSize;
  mOwner.OnParentWindowResize(newSize->getWidth(), newSize->getHeight());
  return kResultOk;
}

tresult IKitVST3View::setFrame(IPlugFrame* frame) {
  UiLock lock;
  return CPluginView::setFrame(frame);
}

tresult IKitVST3View::canResize() {
  return (mOwner.HasUI() && mOwner.GetHostResizeEnabled()) ? kResultTrue : kResultFalse;
}

tresult IKitVST3View::checkSizeConstraint(ViewRect* r) {
  if (r == nullptr) return kInvalidArgument;
  UiLock lock;
  int width = r->getWidth();
  int height = r->getHeight();
  if (!mOwner.ConstrainEditorResize(width, height)) {
    r->right = r->left + width;
    r->bottom = r->top + height;
  }
  return kResultOk;
}

tresult IKitVST3View::setContentScaleFactor(ScaleFactor factor) {
  UiLock lock;
  if (igfx::IGfx* ui = mOwner.GetUI()) ui->ApplyScreenScale(factor);
  return kResultOk;
}

}  // namespace ikit
