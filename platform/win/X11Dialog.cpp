// Dialog windows of the layer's own (see X11Dialog.h).
// Thread: ui; the event handler runs under the screen table's lock.
#include "platform/win/X11Dialog.h"

#include <algorithm>
#include <atomic>
#include <mutex>

#include "platform/win/WinScreenPopups.h"
#include "platform/win/X11ModalPopup.h"

namespace standin::win {
namespace {

// Zero until a dialog reports its window through ShownIn. Atomic, so it can be read without a
// lock.
std::atomic<uint32_t> gOpenDialog{0};
// Guards gPicture, which Paint replaces and OpenScreenDialogPicture copies.
std::mutex gPictureLock;
DialogPicture gPicture;

// Without a painter: the parts as plain boxes (text left out), still usable.
std::vector<uint32_t> PlainDialog(const DialogPicture& p) {
  const ScreenPopupColors colors = GetScreenPopupColors();
  // One word per pixel, row by row from the top, starting as plain background. Items are drawn in
  // list order, so later ones cover earlier ones.
  std::vector<uint32_t> pixels(size_t(p.width) * size_t(p.height), colors.background);
  // Right and bottom are exclusive. Clipping to the picture keeps a rectangle that sticks out from
  // writing outside the buffer.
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
        // An image whose pixel count does not match its rectangle is skipped, since the index
        // below would run out of range. The source position counts from the unclipped corner: with
        // r.left = -2, column 0 of the picture shows column 2 of the image. Alpha is forced to
        // opaque.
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

// A dialog as a kind of modal window: its picture through the painter hook
// (plain boxes without one), kept for tests; presses, drags and keys as the
// dialog takes them, releases of button 1 only.
class DialogKind final : public ModalPopupKind {
 public:
  explicit DialogKind(ScreenDialog& dialog) : mDialog(dialog) {}

  SIZE LayOut(float scale, const RECT& work) override {
    // The layout has to come first, because the size returned is taken from the picture it
    // produces.
    mDialog.LayOut(scale, int(work.right - work.left), int(work.bottom - work.top));
    const DialogPicture picture = mDialog.Picture();
    return SIZE{picture.width, picture.height};
  }

  std::vector<uint32_t> Paint() override {
    DialogPicture picture = mDialog.Picture();
    std::vector<uint32_t> pixels;
    const ScreenPopupPainter painter = GetScreenPopupPainter();
    if (painter.paintDialog) pixels = painter.paintDialog(picture);
    // One test covers both a missing painter, which leaves `pixels` empty, and a painter that
    // returns the wrong size.
    if (pixels.size() != size_t(picture.width) * size_t(picture.height)) pixels = PlainDialog(picture);
    // Locked only once painting is finished, so readers never wait for the painter. The picture is
    // moved away here and must not be used afterwards.
    std::lock_guard<std::mutex> guard(gPictureLock);
    gPicture = std::move(picture);
    return pixels;
  }

  bool Press(POINT at, int button, bool repeat) override { return mDialog.Press(at, button, repeat); }
  // Releases of other buttons are reported as not handled and never reach the dialog.
  bool Release(POINT at, int button) override { return button == 1 && mDialog.Release(at); }
  bool Drag(POINT at) override { return mDialog.Drag(at); }
  bool Key(const X11Key& key, bool shift, bool ctrl) override { return mDialog.Key(key, shift, ctrl); }
  bool Composes() const override { return true; }
  bool Done() const override { return mDialog.Done(); }
  void Cancel() override { mDialog.Cancel(); }
  void ShownIn(uint32_t window) override { gOpenDialog = window; }

 private:
  ScreenDialog& mDialog;
};

}  // namespace

bool RunScreenDialog(HWND owner, ScreenDialog& dialog) {
  // `kind` only refers to the dialog, so the caller's object has to live until the modal run
  // returns.
  DialogKind kind(dialog);
  return RunModalPopup(owner, kind, "dialog");
}

DialogPicture NewDialogPicture(int width, int height, float scale) {
  DialogPicture p;
  p.width = width;
  p.height = height;
  p.scale = scale;
  // Text grows with the scale: at 1.5 it is 19.5 pixels.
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
  // Lets the caller fill in further fields, such as an image's pixels. Use the reference before
  // adding another item, which may move the stored ones.
  return picture.items.back();
}

uint32_t OpenScreenDialogWindow() { return gOpenDialog.load(); }

DialogPicture OpenScreenDialogPicture() {
  // The copy is made under the lock, so the caller gets a complete picture that later paints do
  // not change.
  std::lock_guard<std::mutex> guard(gPictureLock);
  return gPicture;
}

}  // namespace standin::win
