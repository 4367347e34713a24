// Paragraph text of the 2D kit: styles, a builder that collects styled UTF-8
// text, and a paragraph that shapes it (HarfBuzz), breaks it into lines at
// the given width (ICU), aligns the lines and paints its glyphs (Cairo).
// Thread: ui. A paragraph owns its shaped glyphs and
// shares the typefaces and the font collection.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/kit/KitFontCollection.h"
#include "platform/kit/KitGeometry.h"
#include "platform/kit/KitTypeface.h"
#include "platform/kit/KitUnicode.h"

namespace kit {

class Canvas;

enum class TextAlign { Left, Right, Center, Justify, Start, End };
enum class TextDirection { Rtl, Ltr };

struct TextStyle {
  Color color = kBlack;
  float fontSize = 14.f;
  std::vector<std::string> fontFamilies;
  FontStyle fontStyle;
  TypefacePtr typeface;  // used before the families when set
};

struct ParagraphStyle {
  TextStyle textStyle;
  TextAlign textAlign = TextAlign::Start;
  TextDirection textDirection = TextDirection::Ltr;
  size_t maxLines = std::numeric_limits<size_t>::max();  // unlimited
};

struct LineMetrics {
  size_t startIndex = 0;  // bytes of the text
  size_t endIndex = 0;
  bool hardBreak = false;
  float left = 0.f;       // after alignment
  float width = 0.f;      // without trailing white space
  float ascent = 0.f;     // positive, above the baseline
  float descent = 0.f;
  float baseline = 0.f;   // from the paragraph's top
  float height = 0.f;
};

class Paragraph {
 public:
  // Breaks lines at `width` (text longer than a line is not cut) and aligns them.
  void Layout(float width);
  float GetMaxWidth() const { return mWidth; }
  float GetHeight() const { return mHeight; }
  float GetLongestLine() const { return mLongestLine; }
  size_t LineNumber() const { return mLines.size(); }
  const std::vector<LineMetrics>& GetLineMetrics() const { return mLineMetrics; }
  // Paints the laid-out glyphs with the paragraph's top-left at (x, y).
  void Paint(Canvas* canvas, float x, float y) const;

 private:
  friend class ParagraphBuilder;
  struct Glyph {
    uint32_t id;
    size_t cluster;  // byte offset of its first character
    float advance;   // in pixels of the run's size
    float dx, dy;
    bool space;      // white space or a control character: not painted, not counted at line ends
  };
  struct Run {
    size_t start, end;
    TypefacePtr typeface;
    float size;
    Color color;
    FontMetrics metrics;
    std::vector<Glyph> glyphs;
  };
  struct StyledRange {
    size_t start, end;
    TextStyle style;
  };
  struct GlyphRef {
    size_t run, glyph;
  };
  struct Line {
    size_t begin, end;  // range of mGlyphOrder
  };

  // A line as the breaking leaves it: its glyphs, the byte its text ends
  // at, whether a hard break ends it and its width without trailing spaces.
  struct BrokenLine {
    Line glyphs;
    size_t endByte;
    bool hard;
    float width;
  };

  void Shape();
  // Greedy filling: a segment (text between two break opportunities) goes
  // on the current line when its width without trailing white space still
  // fits; at most mStyle.maxLines lines.
  std::vector<BrokenLine> BreakLines(float width) const;
  // The vertical metrics of a line without glyphs: the first run's, else
  // the paragraph style's font's.
  FontMetrics EmptyLineMetrics() const;

  ParagraphStyle mStyle;
  FontCollectionPtr mFonts;
  UnicodePtr mUnicode;
  std::string mText;
  std::vector<StyledRange> mRanges;
  std::vector<Run> mRuns;
  std::vector<GlyphRef> mGlyphOrder;  // every glyph in text order
  bool mShaped = false;

  float mWidth = 0.f;
  float mHeight = 0.f;
  float mLongestLine = 0.f;
  std::vector<Line> mLines;
  std::vector<LineMetrics> mLineMetrics;
};

class ParagraphBuilder {
 public:
  static std::unique_ptr<ParagraphBuilder> Make(const ParagraphStyle& style, FontCollectionPtr fonts,
                                                UnicodePtr unicode = nullptr);
  void PushStyle(const TextStyle& style);
  void Pop();
  void AddText(std::string_view utf8);
  std::unique_ptr<Paragraph> Build();

 private:
  ParagraphStyle mStyle;
  FontCollectionPtr mFonts;
  UnicodePtr mUnicode;
  std::vector<TextStyle> mStack;
  std::string mText;
  std::vector<Paragraph::StyledRange> mRanges;
};

}  // namespace kit
