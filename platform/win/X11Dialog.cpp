// Dialog windows of the layer's own (see X11Dialog.h).
// Thread: ui; the event handler runs under the screen table's lock.
#include "platform/win/X11Dialog.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <mutex>

#include "platform/common/StandIn.h"
#include "platform/win/WinScreenPopups.h"
#include "platform/win/WinUser.h"
#include "platform/win/X11Popup.h"

namespace standin::win {
namespace {

constexpr auto kRepeatTime = std::chrono::milliseconds(400);
constexpr int kRepeatDistance = 4;

std::atomic<uint32_t> gOpenDialog{0};
std::mutex gPictureLock;
DialogPicture gPicture;

// Without a painter: the parts as plain boxes (text left out), still usable.
std::vector<uint32_t> PlainDialog(const DialogPicture& p) {
  const ScreenPopupColors colors = GetScreenPopupColors();
  std::vector<uint32_t> pixels(size_t(p.width) * size_t(p.height), colors.background);
  auto fill = [&](const RECT& r, uint32_t c) {
    for (LONG y = std::max<LONG>(r.top, 0); y < std::min<LONG>(r.bottom, p.height); ++y)
      for (LONG x = std::max<LONG>(r.left, 0); x < std::min<LONG>(r.right, p.width); ++x)
        pixels[size_t(y) * size_t(p.width) + size_t(x)] = c;
  };
  for (const DialogItem& item : p.items) {
    const RECT& r = item.rect;
    switch (item.kind) {
      case DialogItem::Caption: fill(r, colors.separator); break;
      case DialogItem::Field: fill(r, 0xFFFFFFFFu); break;
      case DialogItem::Panel: fill(r, colors.border); break;
      case DialogItem::Row:
        if (item.hot) fill(r, colors.hotBackground);
        break;
      case DialogItem::Button: fill(r, item.hot ? colors.hotBackground : colors.border); break;
      case DialogItem::Image:
        if (item.pixels.size() == size_t(r.right - r.left) * size_t(r.bottom - r.top))
          for (LONG y = std::max<LONG>(r.top, 0); y < std::min<LONG>(r.bottom, p.height); ++y)
            for (LONG x = std::max<LONG>(r.left, 0); x < std::min<LONG>(r.right, p.width); ++x)
              pixels[size_t(y) * size_t(p.width) + size_t(x)] =
                  item.pixels[size_t(y - r.top) * size_t(r.right - r.left) + size_t(x - r.left)] | 0xFF000000u;
        break;
      default: break;
    }
  }
  return pixels;
}

class DialogSession {
 public:
  explicit DialogSession(ScreenDialog& dialog) : mDialog(dialog) {}

  bool Open(std::shared_ptr<X11Connection> connection, POINT at, int width, int height) {
    if (!OpenModalPopupLocked(
            mPopup, std::move(connection), at, width, height, [this](const xcb_generic_event_t& e) { Handle(e); },
            [this] { Draw(); }))
      return false;
    mPopup->Connection().ResetCompose();
    gOpenDialog = mPopup->Id();
    return true;
  }

  void Close() {
    CloseModalPopupLocked(mPopup);
    gOpenDialog = 0;
  }

 private:
  void Draw() {
    DialogPicture picture = mDialog.Picture();
    std::vector<uint32_t> pixels;
    const ScreenPopupPainter painter = GetScreenPopupPainter();
    if (painter.paintDialog) pixels = painter.paintDialog(picture);
    if (pixels.size() != size_t(picture.width) * size_t(picture.height)) pixels = PlainDialog(picture);
    mPopup->Show(std::move(pixels));
    std::lock_guard<std::mutex> guard(gPictureLock);
    gPicture = std::move(picture);
  }

  POINT Local(int16_t rootX, int16_t rootY) const {
    const RECT box = mPopup->ScreenRect();
    return POINT{rootX - box.left, rootY - box.top};
  }

  void Handle(const xcb_generic_event_t& event) {
    bool changed = false;
    switch (event.response_type & 0x7F) {
      case XCB_EXPOSE: {
        const auto& e = reinterpret_cast<const xcb_expose_event_t&>(event);
        mPopup->Repaint(e.x, e.y, e.width, e.height);
        break;
      }
      case XCB_BUTTON_PRESS: {
        const auto& e = reinterpret_cast<const xcb_button_press_event_t&>(event);
        const POINT at = Local(e.root_x, e.root_y);
        const auto now = std::chrono::steady_clock::now();
        const bool repeat = e.detail == 1 && now - mLastPress < kRepeatTime &&
                            std::abs(at.x - mLastAt.x) <= kRepeatDistance && std::abs(at.y - mLastAt.y) <= kRepeatDistance;
        if (e.detail == 1) {
          mLastPress = repeat ? std::chrono::steady_clock::time_point{} : now;  // a third press starts anew
          mLastAt = at;
        }
        changed = mDialog.Press(at, e.detail, repeat);
        break;
      }
      case XCB_BUTTON_RELEASE: {
        const auto& e = reinterpret_cast<const xcb_button_release_event_t&>(event);
        if (e.detail == 1) changed = mDialog.Release(Local(e.root_x, e.root_y));
        break;
      }
      case XCB_MOTION_NOTIFY: {
        const auto& e = reinterpret_cast<const xcb_motion_notify_event_t&>(event);
        if (e.state & XCB_BUTTON_MASK_1) changed = mDialog.Drag(Local(e.root_x, e.root_y));
        break;
      }
      case XCB_KEY_PRESS: {
        const auto& e = reinterpret_cast<const xcb_key_press_event_t&>(event);
        X11Key key;
        if (!mPopup->Connection().TranslateKey(e.detail, e.state, true, key)) break;
        changed = mDialog.Key(key, (e.state & XCB_MOD_MASK_SHIFT) != 0, (e.state & XCB_MOD_MASK_CONTROL) != 0);
        break;
      }
      default: break;
    }
    if (changed && mPopup) Draw();
  }

  ScreenDialog& mDialog;
  std::unique_ptr<X11Popup> mPopup;
  std::chrono::steady_clock::time_point mLastPress{};
  POINT mLastAt{};
};

}  // namespace

bool RunScreenDialog(HWND owner, ScreenDialog& dialog) {
  std::unique_ptr<DialogSession> session;
  HWND shown = nullptr;
  int fd = -1;
  {
    std::lock_guard<std::mutex> guard(ScreenTableLock());
    shown = MirroredWindowForLocked(owner);
    std::shared_ptr<X11Connection> connection = shown ? ScreenConnectionShowingLocked(shown) : nullptr;
    if (!connection) return false;
    const UINT dpi = GetDpiForWindow(shown);
    const float scale = dpi >= 96 ? float(dpi) / 96.f : 1.f;
    const RECT work = X11WorkArea(*connection);
    dialog.LayOut(scale, int(work.right - work.left), int(work.bottom - work.top));
    const DialogPicture picture = dialog.Picture();
    const POINT at = PlaceModalPopupLocked(shown, picture.width, picture.height, work);
    fd = connection->Fd();
    session = std::make_unique<DialogSession>(dialog);
    if (!session->Open(std::move(connection), at, picture.width, picture.height)) {
      session->Close();
      dialog.Cancel();
      return true;
    }
  }
  standin::CallLog::Record("x11", "dialog shown");
  const auto done = [&] {
    std::lock_guard<std::mutex> guard(ScreenTableLock());
    return dialog.Done();
  };
  RunPopupModalLoop(fd, shown, done, [&] {
    std::lock_guard<std::mutex> guard(ScreenTableLock());
    dialog.Cancel();
  });
  std::lock_guard<std::mutex> guard(ScreenTableLock());
  if (!dialog.Done()) dialog.Cancel();  // its editor or the display went
  session->Close();
  return true;
}

DialogPicture NewDialogPicture(int width, int height, float scale) {
  DialogPicture p;
  p.width = width;
  p.height = height;
  p.scale = scale;
  p.fontPixels = 13.f * scale;
  return p;
}

DialogItem& AddDialogItem(DialogPicture& picture, DialogItem::Kind kind, const RECT& rect, std::u16string text,
                          bool hot) {
  DialogItem item;
  item.kind = kind;
  item.rect = rect;
  item.text = std::move(text);
  item.hot = hot;
  picture.items.push_back(std::move(item));
  return picture.items.back();
}

uint32_t OpenScreenDialogWindow() { return gOpenDialog.load(); }

DialogPicture OpenScreenDialogPicture() {
  std::lock_guard<std::mutex> guard(gPictureLock);
  return gPicture;
}

}  // namespace standin::win
