// Message boxes on an X11 display (see X11MessageBox.h).
// Thread: ui; the event handler runs under the screen table's lock.
#include "platform/win/X11MessageBox.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <mutex>

#include "platform/win/WinDialogs.h"
#include "platform/win/WinScreenPopups.h"
#include "platform/win/WinUser.h"
#include "platform/win/X11Menu.h"
#include "platform/win/X11ModalPopup.h"

namespace standin::win {
namespace {

// Lays out, draws and answers message boxes. RunScreenMessageBox builds a BoxKind on the stack and
// hands it to RunModalPopup, which drives it through the ModalPopupKind overrides. Layout fills
// one picture that painting, hit testing and keys then share, so LayOut has to come first. The
// button table for the type is the common source of labels and answers, and an index means the
// same button in the table and in the picture. The id of the box's window is kept in an atomic so
// that it can be read from outside.
std::atomic<uint32_t> gOpenBox{0};

bool InBox(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

std::vector<std::u16string> Lines(const std::u16string& text) {
  // Starts with one line, so an empty text still takes up a line. Carriage returns are dropped, so
  // "a\r\nb" gives two lines, as "a\nb" does.
  std::vector<std::u16string> lines(1);
  for (char16_t c : text) {
    if (c == u'\n') lines.emplace_back();
    else if (c != u'\r') lines.back() += c;
  }
  return lines;
}

// Lays the box out at a scale: caption bar, text lines, buttons at the
// bottom right.
MessageBoxPicture LayOutBox(const std::u16string& text, const std::u16string& caption, UINT type, float s,
                         const ScreenPopupPainter& painter, const RECT& work) {
  MessageBoxPicture p;
  p.scale = s;
  p.fontPixels = 13.f * s;
  p.caption = caption;
  p.lines = Lines(text);
  const auto width = [&](const std::u16string& t) {
    return painter.textWidth ? painter.textWidth(t, p.fontPixels) : int(float(t.size()) * p.fontPixels * 0.55f);
  };
  // Each measure is rounded by itself, and the positions below are sums of these whole pixels.
  const int pad = int(std::lround(16 * s)), bar = int(std::lround(26 * s)), line = int(std::lround(19 * s));
  const int bw = int(std::lround(84 * s)), bh = int(std::lround(26 * s)), gap = int(std::lround(8 * s));
  for (const MessageBoxButton& b : MessageBoxButtons(type)) p.buttonLabels.push_back(b.label);
  const int buttons = int(p.buttonLabels.size());
  int w = std::max(int(std::lround(280 * s)), width(caption) + 2 * pad);
  for (const std::u16string& l : p.lines) w = std::max(w, width(l) + 2 * pad);
  // The widest of the minimum, the caption, the text and the button row wins. At scale 1, three
  // buttons need 3 × 84 + 2 × 8 + 2 × 16 = 300, more than the minimum of 280.
  w = std::max(w, buttons * bw + (buttons - 1) * gap + 2 * pad);
  // Leaves 40 pixels of the work area free, but the limit itself never falls below 200.
  w = std::min<int>(w, std::max<int>(int(work.right - work.left) - 40, 200));
  p.width = w;
  p.captionBar = RECT{0, 0, w, bar};
  p.textLeft = pad;
  p.textTop = bar + pad;
  p.lineHeight = line;
  // At scale 1 with one text line, the text starts at 26 + 16 = 42, the buttons at 42 + 19 + 16 =
  // 77, and the height is 77 + 26 + 16 = 119.
  const int buttonTop = p.textTop + int(p.lines.size()) * line + pad;
  p.height = buttonTop + bh + pad;
  // The row of buttons ends one pad from the right edge: with a width of 280 and one button, x is
  // 280 − 16 − 84 = 180.
  int x = w - pad - buttons * bw - (buttons - 1) * gap;
  for (int i = 0; i < buttons; ++i, x += bw + gap) p.buttons.push_back(RECT{x, buttonTop, x + bw, buttonTop + bh});
  return p;
}

// Without a painter: the bar, the field and the buttons as plain boxes.
std::vector<uint32_t> PlainBox(const MessageBoxPicture& p) {
  std::vector<uint32_t> pixels(size_t(p.width) * size_t(p.height), 0xFFF0F0F0u);
  auto fill = [&](const RECT& r, uint32_t c) {
    // Clipped to the picture, so a rectangle reaching past its edge cannot write outside the
    // buffer.
    for (LONG y = std::max<LONG>(r.top, 0); y < std::min<LONG>(r.bottom, p.height); ++y)
      for (LONG x = std::max<LONG>(r.left, 0); x < std::min<LONG>(r.right, p.width); ++x)
        pixels[size_t(y) * size_t(p.width) + size_t(x)] = c;
  };
  fill(p.captionBar, 0xFF30343Au);
  for (size_t i = 0; i < p.buttons.size(); ++i)
    fill(p.buttons[i], int(i) == p.defaultButton ? 0xFF3B6EA8u : 0xFFC8C8C8u);
  return pixels;
}

// A message box as a kind of modal window: a click on a button (pressed
// and released over it) answers it, keys move or answer the default button.
class BoxKind final : public ModalPopupKind {
 public:
  BoxKind(const std::u16string& text, const std::u16string& caption, UINT type)
      : mText(text), mCaption(caption), mType(type), mPainter(GetScreenPopupPainter()) {}

  SIZE LayOut(float scale, const RECT& work) override {
    mPicture = LayOutBox(mText, mCaption, mType, scale, mPainter, work);
    return SIZE{mPicture.width, mPicture.height};
  }

  std::vector<uint32_t> Paint() override {
    std::vector<uint32_t> pixels;
    if (mPainter.paintMessageBox) pixels = mPainter.paintMessageBox(mPicture);
    // Covers both a missing painter, which leaves the vector empty, and a painter that returned
    // the wrong size.
    if (pixels.size() != size_t(mPicture.width) * size_t(mPicture.height)) pixels = PlainBox(mPicture);
    return pixels;
  }

  bool Press(POINT at, int, bool) override {
    // Cleared first, so a press beside the buttons leaves nothing for the release to answer.
    mPressed = -1;
    for (size_t i = 0; i < mPicture.buttons.size(); ++i)
      if (InBox(mPicture.buttons[i], at)) mPressed = int(i);
    return false;
  }

  bool Release(POINT at, int) override {
    // The release must be over the same button as the press; sliding off before letting go takes
    // the click back.
    if (mPressed >= 0 && InBox(mPicture.buttons[size_t(mPressed)], at))
      Finish(MessageBoxButtons(mType)[size_t(mPressed)].id);
    mPressed = -1;
    return false;
  }

  bool Drag(POINT) override { return false; }

  // Returns true only where the picture changed, that is when the default button moved.
  bool Key(const X11Key& key, bool shift, bool) override {
    const std::vector<MessageBoxButton> buttons = MessageBoxButtons(mType);
    const int n = int(buttons.size());
    if (key.virtualKey == VK_ESCAPE) {
      Finish(MessageBoxEscapeAnswer(mType));
    } else if (key.virtualKey == VK_RETURN || key.virtualKey == VK_SPACE) {
      Finish(buttons[size_t(mPicture.defaultButton)].id);
    } else if (key.virtualKey == VK_LEFT || key.virtualKey == VK_RIGHT || key.virtualKey == 0x09) {
      const int step = key.virtualKey == VK_LEFT || shift ? -1 : 1;
      // Adding n keeps the value from going negative: with 3 buttons, Left from 0 gives (0 − 1 +
      // 3) % 3 = 2, the last one. A single button stays at 0.
      mPicture.defaultButton = (mPicture.defaultButton + step + n) % n;
      return true;
    }
    return false;
  }

  bool Composes() const override { return false; }
  bool Done() const override { return mDone; }
  // Ending the box from outside gives the same answer as Escape, so the caller gets an id that
  // fits the box type.
  void Cancel() override { Finish(MessageBoxEscapeAnswer(mType)); }
  void ShownIn(uint32_t window) override { gOpenBox = window; }
  int Answer() const { return mAnswer; }

 private:
  void Finish(int answer) {
    mAnswer = answer;
    mDone = true;
  }

  // References, not copies: the caller's strings must outlive this object. They do in
  // RunScreenMessageBox, which returns only after the modal run.
  const std::u16string& mText;
  const std::u16string& mCaption;
  UINT mType;
  ScreenPopupPainter mPainter;
  MessageBoxPicture mPicture;
  int mPressed = -1;
  bool mDone = false;
  int mAnswer = IDCANCEL;
};

}  // namespace

std::vector<MessageBoxButton> MessageBoxButtons(UINT type) {
  // The low four bits select the button set; icon and other flags lie above them. MB_YESNO with a
  // warning icon is 0x34, and 0x34 & 0xF is 4, MB_YESNO.
  switch (type & 0xF) {
    case MB_OKCANCEL: return {{IDOK, u"OK"}, {IDCANCEL, u"Cancel"}};
    case MB_YESNOCANCEL: return {{IDYES, u"Yes"}, {IDNO, u"No"}, {IDCANCEL, u"Cancel"}};
    case MB_YESNO: return {{IDYES, u"Yes"}, {IDNO, u"No"}};
    default: return {{IDOK, u"OK"}};
  }
}

// Must name a button that MessageBoxButtons offers for the same type: Yes/No has no Cancel, so
// Escape means No, and a lone OK answers OK.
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
  BoxKind kind(text, caption, type);
  // False becomes nullopt, which keeps a box that was not run apart from one that was answered.
  if (!RunModalPopup(owner, kind, "message box")) return std::nullopt;
  return kind.Answer();
}

}  // namespace standin::win
