// IText: a text style (font name, size, colours, angle, alignment).
// Thread: any (plain value type). Owns nothing; the font name is copied into a fixed field.
#pragma once

#include "foundation/IColor.h"
#include "foundation/IGraphicsConstants.h"

#include <cstring>

namespace ikit::igfx {

enum EAlign : int { kAlignNear = 0, kAlignCenter = 1, kAlignFar = 2 };
enum EVAlign : int { kVAlignTop = 0, kVAlignMiddle = 1, kVAlignBottom = 2 };

constexpr int kMaxFontNameBytes = 64; // including the terminating NUL

struct IText
{
  char mFont[kMaxFontNameBytes] = {};
  float mSize = kDefaultTextSize;
  IColor mFGColor = kDefaultTextColor;
  IColor mTextEntryBGColor = kDefaultTextEntryBackgroundColor;
  IColor mTextEntryFGColor = kDefaultTextEntryForegroundColor;
  float mAngle = 0.f; // degrees
  int mAlign = kAlignCenter;
  int mVAlign = kVAlignMiddle;

  // A null font gives "Roboto-Regular"; a name longer than 63 bytes is cut to 63 bytes so
  // that the field always stays terminated.
  IText(float size = kDefaultTextSize, const IColor& color = kDefaultTextColor, const char* font = nullptr,
        int align = kAlignCenter, int valign = kVAlignMiddle, float angle = 0.f,
        const IColor& entryBackground = kDefaultTextEntryBackgroundColor,
        const IColor& entryForeground = kDefaultTextEntryForegroundColor)
    : mSize(size), mFGColor(color), mTextEntryBGColor(entryBackground), mTextEntryFGColor(entryForeground),
      mAngle(angle), mAlign(align), mVAlign(valign)
  {
    SetFont(font);
  }

  void SetFont(const char* font)
  {
    const char* name = font ? font : kDefaultFontName;
    std::strncpy(mFont, name, kMaxFontNameBytes - 1);
    mFont[kMaxFontNameBytes - 1] = '\0';
  }
};

} // namespace ikit::igfx
