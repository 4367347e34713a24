// Message boxes on an X11 display (see X11MessageBox.h).
// Thread: ui; the event handler runs under the screen table's lock.
#include "platform/win/X11MessageBox.h"

#include <poll.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <mutex>

#include "platform/common/StandIn.h"
#include "platform/win/WinDialogs.h"
#include "platform/win/WinMessageThread.h"
#include "platform/win/WinScreen.h"
#include "platform/win/WinScreenPopups.h"
#include "platform/win/WinUser.h"
#include "platform/win/X11Menu.h"
#include "platform/win/X11Popup.h"

namespace standin::win {
namespace {

std::atomic<uint32_t> gOpenBox{0};

bool InBox(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

std::vector<std::u16string> Lines(const std::u16string& text) {
  std::vector<std::u16string> lines(1);
  for (char16_t c : text) {
    if (c == u'\n') lines.emplace_back();
    else if (c != u'\r') lines.back() += c;
  }
  return lines;
}

// Lays the box out at a scale: caption bar, text lines, buttons at the
// bottom right.
MessageBoxPicture LayOut(const std::u16string& text, const std::u16string& caption, UINT type, float s,
                         const ScreenPopupPainter& painter, const RECT& work) {
  MessageBoxPicture p;
  p.scale = s;
  p.fontPixels = 13.f * s;
  p.caption = caption;
  p.lines = Lines(text);
  const auto width = [&](const std::u16string& t) {
    return painter.textWidth ? painter.textWidth(t, p.fontPixels) : int(float(t.size()) * p.fontPixels * 0.55f);
  };
  const int pad = int(std::lround(16 * s)), bar = int(std::lround(26 * s)), line = int(std::lround(19 * s));
  const int bw = int(std::lround(84 * s)), bh = int(std::lround(26 * s)), gap = int(std::lround(8 * s));
  for (const MessageBoxButton& b : MessageBoxButtons(type)) p.buttonLabels.push_back(b.label);
  const int buttons = int(p.buttonLabels.size());
  int w = std::max(int(std::lround(280 * s)), width(caption) + 2 * pad);
  for (const std::u16string& l : p.lines) w = std::max(w, width(l) + 2 * pad);
  w = std::max(w, buttons * bw + (buttons - 1) * gap + 2 * pad);
  w = std::min<int>(w, std::max<int>(int(work.right - work.left) - 40, 200));
  p.width = w;
  p.captionBar = RECT{0, 0, w, bar};
  p.textLeft = pad;
  p.textTop = bar + pad;
  p.lineHeight = line;
  const int buttonTop = p.textTop + int(p.lines.size()) * line + pad;
  p.height = buttonTop + bh + pad;
  int x = w - pad - buttons * bw - (buttons - 1) * gap;
  for (int i = 0; i < buttons; ++i, x += bw + gap) p.buttons.push_back(RECT{x, buttonTop, x + bw, buttonTop + bh});
  return p;
}

// Without a painter: the bar, the field and the buttons as plain boxes.
std::vector<uint32_t> PlainBox(const MessageBoxPicture& p) {
  std::vector<uint32_t> pixels(size_t(p.width) * size_t(p.height), 0xFFF0F0F0u);
  auto fill = [&](const RECT& r, uint32_t c) {
    for (LONG y = std::max<LONG>(r.top, 0); y < std::min<LONG>(r.bottom, p.height); ++y)
      for (LONG x = std::max<LONG>(r.left, 0); x < std::min<LONG>(r.right, p.width); ++x)
        pixels[size_t(y) * size_t(p.width) + size_t(x)] = c;
  };
  fill(p.captionBar, 0xFF30343Au);
  for (size_t i = 0; i < p.buttons.size(); ++i)
    fill(p.buttons[i], int(i) == p.defaultButton ? 0xFF3B6EA8u : 0xFFC8C8C8u);
  return pixels;
}

class BoxSession {
 public:
  BoxSession(UINT type, MessageBoxPicture picture, ScreenPopupPainter painter)
      : mType(type), mPicture(std::move(picture)), mPainter(std::move(painter)) {}

  bool Open(std::shared_ptr<X11Connection> connection, POINT at) {
    if (!OpenModalPopupLocked(
            mPopup, std::move(connection), at, mPicture.width, mPicture.height,
            [this](const xcb_generic_event_t& e) { Handle(e); }, [this] { Draw(); }))
      return false;
    gOpenBox = mPopup->Id();
    return true;
  }

  void Close() {
    CloseModalPopupLocked(mPopup);
    gOpenBox = 0;
  }

  bool Done() const { return mDone.load(); }
  int Answer() const { return mAnswer; }
  void Finish(int answer) {
    mAnswer = answer;
    mDone = true;
  }

 private:
  void Draw() {
    std::vector<uint32_t> pixels;
    if (mPainter.paintMessageBox) pixels = mPainter.paintMessageBox(mPicture);
    if (pixels.size() != size_t(mPicture.width) * size_t(mPicture.height)) pixels = PlainBox(mPicture);
    mPopup->Show(std::move(pixels));
  }

  void Handle(const xcb_generic_event_t& event) {
    const std::vector<MessageBoxButton> buttons = MessageBoxButtons(mType);
    switch (event.response_type & 0x7F) {
      case XCB_EXPOSE: {
        const auto& e = reinterpret_cast<const xcb_expose_event_t&>(event);
        mPopup->Repaint(e.x, e.y, e.width, e.height);
        break;
      }
      case XCB_BUTTON_PRESS: {
        const auto& e = reinterpret_cast<const xcb_button_press_event_t&>(event);
        const RECT box = mPopup->ScreenRect();
        mPressed = -1;
        for (size_t i = 0; i < mPicture.buttons.size(); ++i)
          if (InBox(mPicture.buttons[i], POINT{e.root_x - box.left, e.root_y - box.top})) mPressed = int(i);
        break;
      }
      case XCB_BUTTON_RELEASE: {
        const auto& e = reinterpret_cast<const xcb_button_release_event_t&>(event);
        const RECT box = mPopup->ScreenRect();
        if (mPressed >= 0 && InBox(mPicture.buttons[size_t(mPressed)], POINT{e.root_x - box.left, e.root_y - box.top}))
          Finish(buttons[size_t(mPressed)].id);
        mPressed = -1;
        break;
      }
      case XCB_KEY_PRESS: {
        const auto& e = reinterpret_cast<const xcb_key_press_event_t&>(event);
        X11Key key;
        if (!mPopup->Connection().TranslateKey(e.detail, e.state, false, key)) break;
        const int n = int(buttons.size());
        if (key.virtualKey == VK_ESCAPE) {
          Finish(MessageBoxEscapeAnswer(mType));
        } else if (key.virtualKey == VK_RETURN || key.virtualKey == VK_SPACE) {
          Finish(buttons[size_t(mPicture.defaultButton)].id);
        } else if (key.virtualKey == VK_LEFT || key.virtualKey == VK_RIGHT || key.virtualKey == 0x09) {
          const int step = key.virtualKey == VK_LEFT || (e.state & 1) ? -1 : 1;
          mPicture.defaultButton = (mPicture.defaultButton + step + n) % n;
          Draw();
        }
        break;
      }
      default: break;
    }
  }

  UINT mType;
  MessageBoxPicture mPicture;
  ScreenPopupPainter mPainter;
  std::unique_ptr<X11Popup> mPopup;
  int mPressed = -1;
  std::atomic<bool> mDone{false};
  int mAnswer = IDCANCEL;
};

}  // namespace

std::vector<MessageBoxButton> MessageBoxButtons(UINT type) {
  switch (type & 0xF) {
    case MB_OKCANCEL: return {{IDOK, u"OK"}, {IDCANCEL, u"Cancel"}};
    case MB_YESNOCANCEL: return {{IDYES, u"Yes"}, {IDNO, u"No"}, {IDCANCEL, u"Cancel"}};
    case MB_YESNO: return {{IDYES, u"Yes"}, {IDNO, u"No"}};
    default: return {{IDOK, u"OK"}};
  }
}

int MessageBoxEscapeAnswer(UINT type) {
  switch (type & 0xF) {
    case MB_OKCANCEL:
    case MB_YESNOCANCEL: return IDCANCEL;
    case MB_YESNO: return IDNO;
    default: return IDOK;
  }
}

uint32_t OpenScreenMessageBoxWindow() { return gOpenBox.load(); }

std::optional<int> RunScreenMessageBox(HWND owner, const std::u16string& text, const std::u16string& caption,
                                       UINT type) {
  std::unique_ptr<BoxSession> session;
  HWND shown = nullptr;
  int fd = -1;
  {
    std::lock_guard<std::mutex> guard(ScreenTableLock());
    shown = MirroredWindowForLocked(owner);
    std::shared_ptr<X11Connection> connection = shown ? ScreenConnectionShowingLocked(shown) : nullptr;
    if (!connection) return std::nullopt;
    const UINT dpi = GetDpiForWindow(shown);
    const float scale = dpi >= 96 ? float(dpi) / 96.f : 1.f;
    const RECT work = X11WorkArea(*connection);
    MessageBoxPicture picture = LayOut(text, caption, type, scale, GetScreenPopupPainter(), work);
    const POINT at = PlaceModalPopupLocked(shown, picture.width, picture.height, work);
    fd = connection->Fd();
    session = std::make_unique<BoxSession>(type, std::move(picture), GetScreenPopupPainter());
    if (!session->Open(std::move(connection), at)) {
      session->Close();
      return MessageBoxEscapeAnswer(type);
    }
  }
  standin::CallLog::Record("x11", "message box shown");
  RunPopupModalLoop(fd, shown, [&] { return session->Done(); },
                    [&] { session->Finish(MessageBoxEscapeAnswer(type)); });
  std::lock_guard<std::mutex> guard(ScreenTableLock());
  session->Close();
  return session->Done() ? session->Answer() : MessageBoxEscapeAnswer(type);
}

}  // namespace standin::win
