// The VST 3 editor view: host calls delegated to the plug-in's editor
// delegate; key translation; size negotiation.
// Thread: ui (the host's; user-interface lock taken per call).
#include "host/IKitVST3View.h"

#include <cmath>
#include <cstring>

#include "graphics/IGestureInfo.h"
#include "graphics/IGfx.h"
#include "host/IKitVST3.h"
#include "host/IKitVST3Tables.h"
#include "platform/win/WinDisplay.h"
#include "platform/win/WinMessageThread.h"

namespace ikit {

using namespace Steinberg;
using UiLock = standin::win::UserInterfaceLockGuard;

namespace {
constexpr int kHostReaper = 1;

bool IsPlatformType(FIDString type) {
  return type != nullptr && std::strcmp(type, IKitVST3View::kPlatformType) == 0;
}

// The host's content scale as the display DPI of its window (96 = 100 %).
UINT DpiOfScale(float scale) { return UINT(std::lround(double(scale) * 96.0)); }
}  // namespace

IKitVST3View::IKitVST3View(IKitVST3& owner) : mOwner(owner) { mOwner.addRef(); }

IKitVST3View::~IKitVST3View() {
  CloseEditor();
  {
    UiLock lock;
    if (mOwner.mEditorView == this) mOwner.mEditorView = nullptr;
  }
  plugFrame.reset();
  mOwner.release();
}

void IKitVST3View::StartPump() {
  if (mPump) return;
  IPtr<Linux::IRunLoop> loop = QueryFrom<Linux::IRunLoop>(plugFrame.get());
  if (!loop) return;
  IPtr<RunLoopPump> pump(new RunLoopPump(), false);
  if (pump->Start(loop.get())) mPump = pump;
}

void IKitVST3View::StopPump() {
  if (!mPump) return;
  mPump->Stop();
  mPump.reset();
}

void IKitVST3View::CloseEditor() {
  // The host stops watching the display connection before it closes.
  if (mPump) mPump->Watch(nullptr);
  {
    UiLock lock;
    if (mOwner.HasUI()) mOwner.CloseWindow();
  }
  StopPump();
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
  StartPump();  // before the window opens: from now on the host's thread pumps
  UiLock lock;
  if (mContentScale > 0.f) standin::win::SetHostWindowDpi(parent, DpiOfScale(mContentScale));
  void* window = mOwner.OpenWindow(parent);
  if (window == nullptr) {
    StopPump();
    return kResultFalse;  // the view stays without a window
  }
  CPluginView::attached(parent, type);
  if (mPump) mPump->Watch(window);
  return kResultTrue;
}

tresult IKitVST3View::removed() {
  CloseEditor();
  UiLock lock;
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
  const tresult result = CPluginView::setFrame(frame);
  // A frame given after attached: its run loop takes over from then on. A
  // frame taken away (hosts do so before removed) leaves the pump to removed.
  if (frame && getSystemWindow() && !mPump) {
    StartPump();
    if (mPump) mPump->Watch(mOwner.GetUI() ? mOwner.GetUI()->GetWindow() : nullptr);
  }
  return result;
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
  if (!std::isfinite(factor) || factor < 0.25f || factor > 8.f) return kInvalidArgument;
  UiLock lock;
  // The scale becomes the DPI of the host's window, so that the editor keeps
  // it (the layer follows its window's DPI) and opens with it next time.
  mContentScale = factor;
  const UINT dpi = DpiOfScale(factor);
  if (getSystemWindow()) standin::win::SetHostWindowDpi(getSystemWindow(), dpi);
  if (igfx::IGfx* ui = mOwner.GetUI()) ui->ApplyScreenScale(dpi == 96 ? 1.f : float(dpi) / 96.f);
  return kResultOk;
}

}  // namespace ikit
