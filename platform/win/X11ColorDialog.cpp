// The colour dialog on a display (see X11ColorDialog.h).
// Thread: ui; the dialog's handlers run under the screen table's lock.
#include "platform/win/X11ColorDialog.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "platform/common/StandIn.h"
#include "platform/win/WinUser.h"
#include "platform/win/X11Dialog.h"

namespace standin::win {
namespace {

// Lets the user pick a colour by pointer or by typing, and hands it back to the caller.
// RunScreenColorDialog builds a ColorPicker and gives it to RunScreenDialog; LayOut must set the
// rectangles before Picture or the pointer handlers can use them. The colour is held twice, as
// mRgb and mHsv: an input changes one, the other is derived from it, and Refresh then rewrites the
// field texts. Finish records the outcome, which Done and Accepted report.
enum ColorField { FieldR, FieldG, FieldB, FieldH, FieldS, FieldV, FieldHex, FieldCount };

// Indexed by ColorField, so the order must match. Hue stops at 359 because 360 is the same colour
// as 0. The hex entry is not used: Key and Edit treat that field before they look here.
constexpr std::array<int, FieldCount> kFieldMost = {255, 255, 255, 359, 100, 100, 0};
constexpr std::array<const char16_t*, FieldCount> kFieldNames = {u"R", u"G", u"B", u"H", u"S", u"V", u"#"};

// Right and bottom edges are outside, so rectangles that share an edge, such as mNew and
// mOldSwatch, never both contain a point.
bool InRect(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

// Channels must lie in 0 to 255, or they spill into their neighbours. Example: 255, 128, 0 gives
// 0xFFFF8000.
uint32_t Argb(int r, int g, int b) { return 0xFF000000u | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b); }

// Widens byte by byte, which is right only for 7-bit text such as the digits and hex letters
// passed here.
std::u16string Ascii(const std::string& text) { return std::u16string(text.begin(), text.end()); }

class ColorPicker final : public ScreenDialog {
 public:
  ColorPicker(std::u16string title, COLORREF start) : mTitle(std::move(title)) {
    // A COLORREF keeps red in its lowest byte: 0x000080FF splits into 255, 128, 0.
    mOld = {int(start & 0xFF), int((start >> 8) & 0xFF), int((start >> 16) & 0xFF)};
    mRgb = mOld;
    mHsv = HsvOfRgb(mRgb[0], mRgb[1], mRgb[2]);
    Refresh();
  }

  COLORREF Chosen() const { return RGB(mRgb[0], mRgb[1], mRgb[2]); }
  bool Accepted() const { return mAccepted; }

  // All positions follow from the scale alone, since the two size arguments are ignored. Lengths
  // are rounded one by one: at scale 1.5 the dialog is 705 by 450 pixels.
  void LayOut(float scale, int, int) override {
    const auto px = [scale](float v) { return LONG(std::lround(v * scale)); };
    mScale = scale;
    mWidth = int(px(470));
    mHeight = int(px(300));
    mCaption = RECT{0, 0, mWidth, px(26)};
    mSquare = RECT{px(12), px(38), px(12) + px(200), px(38) + px(200)};
    mHue = RECT{mSquare.right + px(10), mSquare.top, mSquare.right + px(30), mSquare.bottom};
    const LONG left = mHue.right + px(16);
    mNew = RECT{left, mSquare.top, left + px(90), mSquare.top + px(36)};
    mOldSwatch = RECT{mNew.right, mNew.top, mNew.right + px(90), mNew.bottom};
    for (int i = 0; i < 6; ++i) {
      // i / 3 picks the column and i % 3 the row, so R, G, B stand left of H, S, V. At scale 1, S
      // (i = 4) is in column 1, row 1: x = 258 + 96 = 354, y = 74 + 12 + 30 = 116.
      const LONG x = left + (i / 3) * px(96), y = mNew.bottom + px(12) + (i % 3) * px(30);
      mLabels[size_t(i)] = RECT{x, y, x + px(18), y + px(24)};
      mFields[size_t(i)] = RECT{x + px(18), y, x + px(78), y + px(24)};
    }
    const LONG hexY = mNew.bottom + px(12) + 3 * px(30);
    mLabels[FieldHex] = RECT{left, hexY, left + px(18), hexY + px(24)};
    mFields[FieldHex] = RECT{left + px(18), hexY, left + px(114), hexY + px(24)};
    // Cancel is placed first, from the right edge, because OK is positioned relative to it. Index
    // 0 must remain OK: Release accepts on that index.
    mButtons[1] = RECT{mWidth - px(12) - px(84), mHeight - px(12) - px(26), mWidth - px(12), mHeight - px(12)};
    mButtons[0] = RECT{mButtons[1].left - px(8) - px(84), mButtons[1].top, mButtons[1].left - px(8), mButtons[1].bottom};
    // The cached image has the old square's size, so it must be rebuilt after a new layout.
    mSquarePixels.clear();
  }

  DialogPicture Picture() const override {
    DialogPicture p = NewDialogPicture(mWidth, mHeight, mScale);
    const auto add = [&](DialogItem::Kind kind, const RECT& r, std::u16string text = {}, bool hot = false) {
      return &AddDialogItem(p, kind, r, std::move(text), hot);
    };
    add(DialogItem::Caption, mCaption, mTitle.empty() ? u"Colour" : mTitle);
    add(DialogItem::Image, mSquare)->pixels = SquarePixels();
    add(DialogItem::Image, mHue)->pixels = HuePixels();
    add(DialogItem::Image, mNew)->pixels = Flat(mNew, Argb(mRgb[0], mRgb[1], mRgb[2]));
    add(DialogItem::Image, mOldSwatch)->pixels = Flat(mOldSwatch, Argb(mOld[0], mOld[1], mOld[2]));
    // Markers: the picked point in the square, the hue on the bar.
    const LONG mark = std::max<LONG>(3, LONG(std::lround(4 * mScale)));
    // Width minus one puts full saturation on the last pixel column: in a 200 pixel square, s = 1
    // lands 199 pixels from the left. Drag uses the same span in reverse.
    const LONG sx = mSquare.left + LONG(std::lround(mHsv.s * double(mSquare.right - mSquare.left - 1)));
    const LONG sy = mSquare.top + LONG(std::lround((1 - mHsv.v) * double(mSquare.bottom - mSquare.top - 1)));
    add(DialogItem::Frame, RECT{sx - mark, sy - mark, sx + mark + 1, sy + mark + 1}, {}, mHsv.v < 0.5);
    const LONG hy = mHue.top + LONG(std::lround(mHsv.h / 360.0 * double(mHue.bottom - mHue.top - 1)));
    add(DialogItem::Frame, RECT{mHue.left - 2, hy - 2, mHue.right + 2, hy + 3});
    for (int i = 0; i < FieldCount; ++i) {
      add(DialogItem::Label, mLabels[size_t(i)], kFieldNames[size_t(i)]);
      DialogItem* field = add(DialogItem::Field, mFields[size_t(i)], Text(i), i == mFocus);
      if (i == mFocus) {
        field->caret = mCaret;
        // A pending replacement is shown as the whole text selected; otherwise the selection is
        // empty at the caret.
        field->selStart = mReplace ? 0 : mCaret;
        field->selEnd = mReplace ? int(field->text.size()) : mCaret;
      }
    }
    add(DialogItem::Button, mButtons[0], u"OK", true);
    add(DialogItem::Button, mButtons[1], u"Cancel");
    return p;
  }

  // A button is only remembered here and acts on Release. A press in the square or on the hue bar
  // goes straight to Drag, so a plain click already picks a colour.
  bool Press(POINT at, int button, bool) override {
    if (button != 1) return false;
    mPressed = -1;
    mDragging = 0;
    for (int i = 0; i < 2; ++i)
      if (InRect(mButtons[i], at)) mPressed = i;
    for (int i = 0; i < FieldCount; ++i)
      if (InRect(mFields[size_t(i)], at)) {
        Focus(i);
        return true;
      }
    if (InRect(mSquare, at)) mDragging = 1;
    if (InRect(mHue, at)) mDragging = 2;
    return Drag(at);
  }

  bool Drag(POINT at) override {
    if (mDragging == 0) return false;
    // Focus is dropped first so that Refresh rewrites all the fields; a focused one would keep its
    // typed text.
    Focus(-1);
    if (mDragging == 1) {
      // The pointer may leave the square during a drag; clamping holds the value at the nearest
      // edge. At 100 pixels into a 200 pixel square, s is 100 / 199, about 0.503.
      mHsv.s = std::clamp(double(at.x - mSquare.left) / double(mSquare.right - mSquare.left - 1), 0.0, 1.0);
      mHsv.v = 1 - std::clamp(double(at.y - mSquare.top) / double(mSquare.bottom - mSquare.top - 1), 0.0, 1.0);
    } else {
      mHsv.h = std::clamp(double(at.y - mHue.top) / double(mHue.bottom - mHue.top - 1), 0.0, 1.0) * 359.0;
      // The square's image depends on the hue but not on saturation or value, so only this branch
      // discards it.
      mSquarePixels.clear();
    }
    RgbOfHsv(mHsv, mRgb[0], mRgb[1], mRgb[2]);
    Refresh();
    return true;
  }

  bool Release(POINT at) override {
    mDragging = 0;
    const int pressed = mPressed;
    mPressed = -1;
    // Letting go outside the pressed button abandons the click.
    if (pressed < 0 || !InRect(mButtons[pressed], at)) return false;
    Finish(pressed == 0);
    return true;
  }

  bool Key(const X11Key& key, bool shift, bool ctrl) override {
    switch (key.virtualKey) {
      case VK_ESCAPE: Finish(false); return true;
      case VK_RETURN: Finish(true); return true;
      // Tab moves through the 7 fields and wraps. With no focus, Tab gives (-1 + 1 + 7) % 7 = 0,
      // the R field, and Shift+Tab gives (0 - 1 + 7) % 7 = 6, the hex field. Adding FieldCount
      // keeps the left side of % from going negative.
      case 0x09: Focus(((mFocus < 0 ? (shift ? 0 : -1) : mFocus) + (shift ? -1 : 1) + FieldCount) % FieldCount); return true;
      default: break;
    }
    if (mFocus < 0) return false;
    std::u16string& text = mTexts[size_t(mFocus)];
    const int n = int(text.size());
    switch (key.virtualKey) {
      case VK_LEFT: mCaret = std::max(0, mCaret - 1); mReplace = false; return true;
      case VK_RIGHT: mCaret = std::min(n, mCaret + 1); mReplace = false; return true;
      case VK_HOME: mCaret = 0; mReplace = false; return true;
      case VK_END: mCaret = n; mReplace = false; return true;
      case VK_UP:
      case VK_DOWN:
        if (mFocus == FieldHex) return false;
        // The result is clamped, not wrapped: hue 359 stays 359 on Up. An empty field counts as
        // -1, so Up and Down both give 0, and an out-of-range 300 in R becomes 255 on Down.
        Edit(Ascii(std::to_string(std::clamp(Number(text) + (key.virtualKey == VK_UP ? 1 : -1), 0,
                                             kFieldMost[size_t(mFocus)]))));
        return true;
      case VK_BACK:
      case VK_DELETE: {
        std::u16string edited = text;
        int caret = mCaret;
        // With the whole text marked for replacement, either key clears the field. The emptied
        // text is not a valid value, so the colour stays as it was.
        if (mReplace) {
          edited.clear();
          caret = 0;
        } else if (key.virtualKey == VK_BACK && caret > 0) {
          edited.erase(size_t(--caret), 1);
        } else if (key.virtualKey == VK_DELETE && caret < n) {
          edited.erase(size_t(caret), 1);
        }
        Edit(edited, caret);
        return true;
      }
      default: break;
    }
    if (ctrl || key.text.size() != 1) return false;
    const char32_t c = key.text[0];
    const bool hex = mFocus == FieldHex;
    const bool digit = c >= U'0' && c <= U'9';
    const bool hexLetter = (c >= U'a' && c <= U'f') || (c >= U'A' && c <= U'F');
    // Number and std::stoul rely on this filter: neither checks the characters it is given.
    if (!digit && !(hex && hexLetter)) return false;
    std::u16string edited = mReplace ? std::u16string() : text;
    const int at = mReplace ? 0 : mCaret;
    // At most six hex digits or three decimal ones, so Number cannot exceed 999 and cannot
    // overflow.
    if (int(edited.size()) >= (hex ? 6 : 3)) return false;
    edited.insert(size_t(at), 1, char16_t(c));
    Edit(edited, at + 1);
    return true;
  }

  bool Done() const override { return mDone; }
  void Cancel() override { Finish(false); }

 private:
  static int Number(const std::u16string& text) {
    // Expects digits only. Empty text gives -1, which Edit rejects as out of range.
    int value = 0;
    for (char16_t c : text) value = value * 10 + int(c - u'0');
    return text.empty() ? -1 : value;
  }

  std::u16string Text(int field) const { return mTexts[size_t(field)]; }

  // The fields' texts from the colour (the focused one keeps what is typed).
  void Refresh() {
    // Rounding can lift a hue such as 359.6 to 360; the modulo shows it as 0. Saturation and value
    // are shown as percentages.
    const int values[] = {mRgb[0],
                          mRgb[1],
                          mRgb[2],
                          int(std::lround(mHsv.h)) % 360,
                          int(std::lround(mHsv.s * 100)),
                          int(std::lround(mHsv.v * 100))};
    for (int i = 0; i < 6; ++i)
      if (i != mFocus) mTexts[size_t(i)] = Ascii(std::to_string(values[i]));
    if (mFocus != FieldHex) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "%02X%02X%02X", mRgb[0], mRgb[1], mRgb[2]);
      mTexts[FieldHex] = Ascii(hex);
    }
  }

  // Selects the new field's whole text, so the next digit typed replaces it; -1 means no field.
  // Refresh has to follow the change of mFocus: it then resets the field just left, so an
  // unapplied "999" in R turns back into the current red.
  void Focus(int field) {
    mFocus = field;
    mReplace = field >= 0;
    mCaret = field >= 0 ? int(mTexts[size_t(field)].size()) : 0;
    Refresh();
  }

  // A field's new text: applied when it is a valid value.
  void Edit(const std::u16string& text, int caret = -1) {
    // Stored before any check, so half-typed or out-of-range text stays visible while the colour
    // keeps its last valid value.
    mTexts[size_t(mFocus)] = text;
    mCaret = caret < 0 ? int(text.size()) : caret;
    mReplace = false;
    if (mFocus == FieldHex) {
      // Hex takes effect only when complete; a shorter text leaves the colour alone. FF8000 gives
      // 255, 128, 0.
      if (text.size() != 6) return;
      const unsigned long value = std::stoul(std::string(text.begin(), text.end()), nullptr, 16);
      mRgb = {int(value >> 16) & 0xFF, int(value >> 8) & 0xFF, int(value) & 0xFF};
      mHsv = KeepHue(HsvOfRgb(mRgb[0], mRgb[1], mRgb[2]));
    } else {
      const int value = Number(text);
      if (value < 0 || value > kFieldMost[size_t(mFocus)]) return;
      // Relies on R, G and B coming first in ColorField, where they also serve as indexes into
      // mRgb.
      if (mFocus <= FieldB) {
        mRgb[size_t(mFocus)] = value;
        mHsv = KeepHue(HsvOfRgb(mRgb[0], mRgb[1], mRgb[2]));
      } else {
        (mFocus == FieldH ? mHsv.h : mFocus == FieldS ? mHsv.s : mHsv.v) = mFocus == FieldH ? value : value / 100.0;
        RgbOfHsv(mHsv, mRgb[0], mRgb[1], mRgb[2]);
      }
    }
    // A typed value may have changed the hue that the cached image was drawn for.
    mSquarePixels.clear();
    Refresh();
  }

  // A grey has no hue of its own: the one shown stays.
  HsvColor KeepHue(HsvColor hsv) const {
    if (hsv.s == 0 || hsv.v == 0) hsv.h = mHsv.h;
    return hsv;
  }

  std::vector<uint32_t> Flat(const RECT& r, uint32_t argb) const {
    return std::vector<uint32_t>(size_t(r.right - r.left) * size_t(r.bottom - r.top), argb);
  }

  // Built on first use and kept until cleared, so code that changes the hue or the square's size
  // must clear mSquarePixels. Saturation grows to the right and value falls downwards. Dividing by
  // w - 1 and h - 1 makes the edges exact but needs at least two pixels each way.
  const std::vector<uint32_t>& SquarePixels() const {
    if (!mSquarePixels.empty()) return mSquarePixels;
    const int w = int(mSquare.right - mSquare.left), h = int(mSquare.bottom - mSquare.top);
    mSquarePixels.resize(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        int r = 0, g = 0, b = 0;
        RgbOfHsv(HsvColor{mHsv.h, double(x) / double(w - 1), 1 - double(y) / double(h - 1)}, r, g, b);
        mSquarePixels[size_t(y) * size_t(w) + size_t(x)] = Argb(r, g, b);
      }
    return mSquarePixels;
  }

  // One colour per row at full saturation and value, from hue 0 at the top to 359 at the bottom,
  // the range Drag assigns.
  std::vector<uint32_t> HuePixels() const {
    const int w = int(mHue.right - mHue.left), h = int(mHue.bottom - mHue.top);
    std::vector<uint32_t> pixels(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y) {
      int r = 0, g = 0, b = 0;
      RgbOfHsv(HsvColor{double(y) / double(h - 1) * 359.0, 1, 1}, r, g, b);
      std::fill_n(pixels.begin() + std::ptrdiff_t(y) * w, w, Argb(r, g, b));
    }
    return pixels;
  }

  // Sets flags only; nothing is closed here. A later call overrides an earlier outcome.
  void Finish(bool accepted) {
    mAccepted = accepted;
    mDone = true;
  }

  std::u16string mTitle;
  // mOld keeps the starting colour for the comparison swatch, while mRgb is the current colour and
  // the one Chosen returns.
  std::array<int, 3> mOld{}, mRgb{};
  // Kept unrounded beside mRgb, because recomputing it from whole channel values would lose
  // precision, and the hue of a grey altogether.
  HsvColor mHsv;
  std::array<std::u16string, FieldCount> mTexts;
  int mFocus = -1;
  int mCaret = 0;
  bool mReplace = false;
  int mPressed = -1;
  int mDragging = 0;  // 1 square, 2 hue bar
  bool mDone = false;
  bool mAccepted = false;
  float mScale = 1.f;
  int mWidth = 470, mHeight = 300;
  RECT mCaption{}, mSquare{}, mHue{}, mNew{}, mOldSwatch{};
  std::array<RECT, FieldCount> mLabels{}, mFields{};
  RECT mButtons[2]{};
  // Empty means it must be rebuilt. Mutable because Picture is const and fills it through
  // SquarePixels.
  mutable std::vector<uint32_t> mSquarePixels;
};

}  // namespace

HsvColor HsvOfRgb(int r, int g, int b) {
  const double rf = r / 255.0, gf = g / 255.0, bf = b / 255.0;
  const double most = std::max({rf, gf, bf}), least = std::min({rf, gf, bf}), range = most - least;
  HsvColor out;
  out.v = most;
  // Black has no largest channel to divide by, so its saturation is set to 0.
  out.s = most > 0 ? range / most : 0;
  if (range > 0) {
    // The largest channel picks a 120 degree sector and the other two give the offset. 255, 128, 0
    // yields 0.502 * 60, about 30 degrees; 255, 0, 128 yields about -30, which the wrap below
    // turns into 330.
    double h = most == rf ? (gf - bf) / range : most == gf ? 2 + (bf - rf) / range : 4 + (rf - gf) / range;
    h *= 60;
    out.h = h < 0 ? h + 360 : h;
  }
  return out;
}

void RgbOfHsv(const HsvColor& hsv, int& r, int& g, int& b) {
  // The double fmod brings any finite hue into 0 up to but not including 360, so -30 becomes 330
  // and 360 becomes 0. Dividing by 60 gives the sector number for the switch, with sector 5
  // handled by default.
  const double h = std::fmod(std::fmod(hsv.h, 360.0) + 360.0, 360.0) / 60.0;
  const double c = hsv.v * hsv.s;
  const double x = c * (1 - std::abs(std::fmod(h, 2.0) - 1));
  // m is the grey share added to all three channels. Hue 120, s = 1, v = 0.5 gives c = 0.5, x = 0
  // and m = 0, hence 0, 128, 0 after rounding 127.5 up.
  const double m = hsv.v - c;
  double rf = 0, gf = 0, bf = 0;
  switch (int(h)) {
    case 0: rf = c, gf = x; break;
    case 1: rf = x, gf = c; break;
    case 2: gf = c, bf = x; break;
    case 3: gf = x, bf = c; break;
    case 4: rf = x, bf = c; break;
    default: rf = c, bf = x; break;
  }
  r = int(std::lround((rf + m) * 255));
  g = int(std::lround((gf + m) * 255));
  b = int(std::lround((bf + m) * 255));
}

// nullopt means the dialog could not be run, while false means it was cancelled. `color` supplies
// the starting colour and is overwritten only on acceptance.
std::optional<bool> RunScreenColorDialog(HWND owner, const std::u16string& title, COLORREF& color) {
  ColorPicker picker(title, color);
  if (!RunScreenDialog(owner, picker)) return std::nullopt;
  standin::CallLog::Record("x11", picker.Accepted() ? "colour chosen" : "colour dialog cancelled");
  if (picker.Accepted()) color = picker.Chosen();
  return picker.Accepted();
}

}  // namespace standin::win
