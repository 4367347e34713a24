// Paragraph building, shaping (HarfBuzz), line breaking (ICU), alignment and
// painting (Cairo) of the 2D kit.
// Thread: ui.
#include "platform/kit/KitParagraph.h"

#include <cairo.h>
#include <hb.h>

#include <algorithm>
#include <cmath>

#include "platform/kit/KitCanvas.h"

namespace kit {
namespace {

// Takes in the control characters below 0x20 as well, so a tab or newline stays in the run it
// follows, is trimmed from the end of a line's width and is never painted.
bool IsSpace(char32_t c) {
  return c < 0x20 || c == U' ' || c == 0x7F || c == 0x85 || c == 0xA0 || c == 0x2028 || c == 0x2029 ||
         c == 0x3000 || (c >= 0x2000 && c <= 0x200B);
}

// The function-local static is made on the first call and then shared by the builders that were
// given no Unicode object.
UnicodePtr DefaultUnicode() {
  static UnicodePtr unicode = Unicode::MakeIcu();
  return unicode;
}

}  // namespace

std::unique_ptr<ParagraphBuilder> ParagraphBuilder::Make(const ParagraphStyle& style, FontCollectionPtr fonts,
                                                         UnicodePtr unicode) {
  auto b = std::unique_ptr<ParagraphBuilder>(new ParagraphBuilder);
  b->mStyle = style;
  b->mFonts = std::move(fonts);
  b->mUnicode = unicode ? std::move(unicode) : DefaultUnicode();
  return b;
}

void ParagraphBuilder::PushStyle(const TextStyle& style) { mStack.push_back(style); }

// A surplus Pop does nothing. The paragraph's own style is not on the stack, so AddText can still
// fall back to it.
void ParagraphBuilder::Pop() {
  if (!mStack.empty()) mStack.pop_back();
}

void ParagraphBuilder::AddText(std::string_view utf8) {
  if (utf8.empty()) return;
  // The top of the stack replaces the style below it as a whole; nothing is inherited field by
  // field.
  const TextStyle& style = mStack.empty() ? mStyle.textStyle : mStack.back();
  const size_t start = mText.size();
  mText.append(utf8);
  // The range keeps a copy of the style, so later pushes and pops leave this text alone. Ranges
  // follow each other without gaps, which Shape's single walk over the characters relies on: "ab"
  // and then a two-byte "é" give [0, 2) and [2, 4).
  mRanges.push_back({start, mText.size(), style});
}

std::unique_ptr<Paragraph> ParagraphBuilder::Build() {
  auto p = std::unique_ptr<Paragraph>(new Paragraph);
  p->mStyle = mStyle;
  // Shape and EmptyLineMetrics use the collection without a null check, so a default one stands in
  // when the builder got none.
  p->mFonts = mFonts ? mFonts : std::make_shared<FontCollection>();
  p->mUnicode = mUnicode;
  p->mText = std::move(mText);
  p->mRanges = std::move(mRanges);
  // Moved-from containers have an unspecified value; clearing them lets the builder collect
  // another text. The style stack is kept.
  mText.clear();
  mRanges.clear();
  return p;
}

// Splits each styled range into runs of one typeface (the style's faces in
// order, then a fallback face for characters none of them has) and shapes them.
void Paragraph::Shape() {
  // Shaping does not depend on the width, so Layout does it once and later calls only break lines
  // again. A second run would append duplicate runs.
  mShaped = true;
  const std::vector<CodePoint> cps = DecodeUtf8(mText);
  size_t cpIndex = 0;
  for (const StyledRange& range : mRanges) {
    std::vector<TypefacePtr> faces;
    if (range.style.typeface) faces.push_back(range.style.typeface);
    for (auto& f : mFonts->FindTypefaces(range.style.fontFamilies, range.style.fontStyle)) faces.push_back(f);
    const std::string preferred = range.style.fontFamilies.empty() ? std::string() : range.style.fontFamilies[0];

    // Choose a face per character; runs break where the face changes.
    std::vector<std::pair<size_t, TypefacePtr>> pieces;  // start byte, face
    // cpIndex carries on from the previous range, so each character is assigned once, to the range
    // that holds its first byte.
    for (; cpIndex < cps.size() && cps[cpIndex].offset < range.end; ++cpIndex) {
      const CodePoint& cp = cps[cpIndex];
      TypefacePtr face;
      if (IsSpace(cp.value) && !pieces.empty()) {
        face = pieces.back().second;  // white space stays in the run it follows
      } else {
        for (const auto& f : faces)
          if (f->HasGlyph(cp.value)) {
            face = f;
            break;
          }
        if (!face) face = mFonts->DefaultFallback(cp.value, range.style.fontStyle, preferred);
        // When even the fallback finds nothing, the first listed face takes the character, and its
        // missing-glyph shape shows.
        if (!face && !faces.empty()) face = faces.front();
      }
      // If face A lacks only the three-byte "漢" and a fallback has it, "ab漢c" gives pieces at
      // bytes 0, 2 and 5, hence the runs [0, 2), [2, 5) and [5, 6).
      if (pieces.empty() || pieces.back().second != face) pieces.push_back({cp.offset, face});
    }
    for (size_t i = 0; i < pieces.size(); ++i) {
      Run run;
      run.start = pieces[i].first;
      run.end = i + 1 < pieces.size() ? pieces[i + 1].first : range.end;
      run.typeface = pieces[i].second;
      run.size = range.style.fontSize;
      run.color = range.style.color;
      // A run without a typeface gets no glyphs, so its text takes up no room on a line.
      if (run.typeface) {
        run.metrics = run.typeface->Metrics(run.size);
        hb_buffer_t* buffer = hb_buffer_create();
        // The whole text is passed with the run as the item: HarfBuzz sees the neighbouring
        // characters as context, and clusters come back as byte offsets into mText, comparable
        // with the line break offsets.
        hb_buffer_add_utf8(buffer, mText.data(), static_cast<int>(mText.size()), static_cast<unsigned>(run.start),
                           static_cast<int>(run.end - run.start));
        // Must precede the guess, which fills in only what is still unset, here script and
        // language. Left-to-right output keeps the clusters rising, as the scan in BreakLines
        // needs.
        hb_buffer_set_direction(buffer, HB_DIRECTION_LTR);
        hb_buffer_guess_segment_properties(buffer);
        hb_shape(run.typeface->HarfBuzzFont(), buffer, nullptr, 0);
        unsigned count = 0;
        const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
        const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &count);
        // Scales font units to pixels: an advance of 1024 in a face of 2048 units per em is 8
        // pixels at size 16.
        const float k = run.size / static_cast<float>(run.typeface->UnitsPerEm());
        for (unsigned g = 0; g < count; ++g) {
          Glyph glyph{};
          glyph.id = info[g].codepoint;
          glyph.cluster = info[g].cluster;
          // Finds the character at the cluster's byte offset; cps is sorted by offset. A ligature
          // is judged by its first character.
          const auto cpAt = std::lower_bound(cps.begin(), cps.end(), glyph.cluster,
                                             [](const CodePoint& c, size_t off) { return c.offset < off; });
          glyph.space = cpAt != cps.end() && IsSpace(cpAt->value);
          // A font may give a newline or tab a glyph with a width; zeroing the advance keeps it
          // from moving the pen.
          const bool control = cpAt != cps.end() && (cpAt->value < 0x20 || cpAt->value == 0x2028 || cpAt->value == 0x2029);
          glyph.advance = control ? 0.f : static_cast<float>(pos[g].x_advance) * k;
          glyph.dx = static_cast<float>(pos[g].x_offset) * k;
          glyph.dy = static_cast<float>(pos[g].y_offset) * k;
          run.glyphs.push_back(glyph);
        }
        hb_buffer_destroy(buffer);
      }
      mRuns.push_back(std::move(run));
    }
  }
  // Flattens the glyphs of all runs, so that a line can be a plain index range even when it spans
  // several runs.
  for (size_t r = 0; r < mRuns.size(); ++r)
    for (size_t g = 0; g < mRuns[r].glyphs.size(); ++g) mGlyphOrder.push_back({r, g});
}

std::vector<Paragraph::BrokenLine> Paragraph::BreakLines(float width) const {
  const std::vector<Unicode::LineBreak> breaks = mUnicode->LineBreaks(mText);
  auto glyphAt = [&](size_t i) -> const Glyph& { return mRuns[mGlyphOrder[i].run].glyphs[mGlyphOrder[i].glyph]; };
  struct Pending {
    size_t beginGlyph = 0, startByte = 0;
    float full = 0.f, visible = 0.f;
    bool empty = true;
  } line;
  std::vector<BrokenLine> built;
  size_t g = 0;
  size_t segStart = 0;
  // The next line begins exactly where this one ends, in glyphs and in bytes, so lines leave no
  // gap between them.
  auto close = [&](size_t endGlyph, size_t endByte, bool hard) {
    built.push_back({{line.beginGlyph, endGlyph}, endByte, hard, line.visible});
    line = Pending{};
    line.beginGlyph = endGlyph;
    line.startByte = endByte;
  };
  for (const Unicode::LineBreak& br : breaks) {
    if (built.size() >= mStyle.maxLines) break;
    const size_t segBeginGlyph = g;
    float full = 0.f, trailing = 0.f;
    while (g < mGlyphOrder.size() && glyphAt(g).cluster < br.offset) {
      const Glyph& gl = glyphAt(g);
      full += gl.advance;
      // Any glyph that is not a space resets the sum, so only the white space at the segment's end
      // remains in it.
      trailing = gl.space ? trailing + gl.advance : 0.f;
      ++g;
    }
    const float visible = full - trailing;
    // Spaces already inside the line count, those ending the new segment do not. At width 100, a
    // line of 50 takes a segment of 55 with 5 trailing, as 50 + 50 fits. A segment too wide for an
    // empty line is placed anyway and overflows. The 0.001 absorbs rounding.
    if (!line.empty && line.full + visible > width + 0.001f) close(segBeginGlyph, segStart, false);
    if (built.size() >= mStyle.maxLines) break;
    line.visible = line.full + visible;
    line.full += full;
    line.empty = false;
    segStart = br.offset;
    if (br.hard) close(g, br.offset, true);
  }
  // Text ending in a newline gets one more, empty line after it, and empty text gets a single
  // empty line, both within maxLines.
  const bool endsWithHardBreak = !built.empty() && built.back().hard && built.back().endByte == mText.size();
  if (built.size() < mStyle.maxLines && (!line.empty || built.empty() || endsWithHardBreak))
    close(g, mText.size(), false);
  return built;
}

FontMetrics Paragraph::EmptyLineMetrics() const {
  if (!mRuns.empty() && mRuns.front().typeface) return mRuns.front().metrics;
  FontMetrics fallback;
  auto faces = mFonts->FindTypefaces(mStyle.textStyle.fontFamilies, mStyle.textStyle.fontStyle);
  // The explicit typeface goes before the families, the same precedence as in Shape.
  if (mStyle.textStyle.typeface) faces.insert(faces.begin(), mStyle.textStyle.typeface);
  if (!faces.empty()) fallback = faces.front()->Metrics(mStyle.textStyle.fontSize);
  return fallback;
}

void Paragraph::Layout(float width) {
  if (!mShaped) Shape();
  mWidth = width;
  mLines.clear();
  mLineMetrics.clear();
  const std::vector<BrokenLine> built = BreakLines(width);

  // Vertical metrics per line from the runs it touches.
  const FontMetrics fallback = EmptyLineMetrics();
  float top = 0.f;
  mLongestLine = 0.f;
  size_t startByte = 0;
  for (const BrokenLine& broken : built) {
    const Line& ln = broken.glyphs;
    float ascent = 0.f, descent = 0.f;
    bool any = false;
    for (size_t k = ln.begin; k < ln.end; ++k) {
      const Run& run = mRuns[mGlyphOrder[k].run];
      // Font ascents are negative above the baseline, line ascents positive. Runs of -10/3 and
      // -14/4 give ascent 14, descent 4 and height 18.
      ascent = any ? std::max(ascent, -run.metrics.ascent) : -run.metrics.ascent;
      descent = any ? std::max(descent, run.metrics.descent) : run.metrics.descent;
      any = true;
    }
    if (!any) {
      ascent = -fallback.ascent;
      descent = fallback.descent;
    }
    LineMetrics m;
    m.startIndex = startByte;
    m.endIndex = broken.endByte;
    m.hardBreak = broken.hard;
    m.width = broken.width;
    m.ascent = ascent;
    m.descent = descent;
    m.height = ascent + descent;
    m.baseline = top + ascent;
    // For width 200 and a line of 120, left is 80 at the right and 40 centred. A line wider than
    // the width gets a negative left there and sticks out.
    switch (mStyle.textAlign) {
      case TextAlign::Right:
      case TextAlign::End: m.left = width - m.width; break;
      case TextAlign::Center: m.left = (width - m.width) * 0.5f; break;
      default: m.left = 0.f; break;
    }
    top += m.height;
    startByte = m.endIndex;
    mLongestLine = std::max(mLongestLine, m.width);
    mLines.push_back(ln);
    mLineMetrics.push_back(m);
  }
  mHeight = top;
}

void Paragraph::Paint(Canvas* canvas, float x, float y) const {
  // Without a prior Layout there are no lines, so nothing is painted.
  if (!canvas || mLines.empty()) return;
  cairo_t* cr = canvas->Native();
  cairo_save(cr);
  cairo_font_options_t* options = cairo_font_options_create();
  // Hinting is off so that glyphs keep the unhinted shapes and fractional positions that shaping
  // worked out.
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  cairo_set_font_options(cr, options);
  cairo_font_options_destroy(options);
  std::vector<cairo_glyph_t> batch;
  for (size_t i = 0; i < mLines.size(); ++i) {
    const LineMetrics& m = mLineMetrics[i];
    float pen = x + m.left;
    const float baseline = y + m.baseline;
    size_t k = mLines[i].begin;
    while (k < mLines[i].end) {
      const size_t runIndex = mGlyphOrder[k].run;
      const Run& run = mRuns[runIndex];
      batch.clear();
      // Gathers the line's glyphs of one run for a single Cairo call. It consumes at least one
      // glyph, so the outer loop advances even when the batch is skipped below.
      for (; k < mLines[i].end && mGlyphOrder[k].run == runIndex; ++k) {
        const Glyph& gl = run.glyphs[mGlyphOrder[k].glyph];
        // HarfBuzz offsets point up while Cairo's y grows downwards, hence the minus. Spaces are
        // not drawn but still move the pen.
        if (!gl.space) batch.push_back({gl.id, pen + gl.dx, baseline - gl.dy});
        pen += gl.advance;
      }
      if (batch.empty() || !run.typeface || !run.typeface->CairoFace()) continue;
      cairo_set_font_face(cr, run.typeface->CairoFace());
      cairo_set_font_size(cr, run.size);
      cairo_set_source_rgba(cr, ColorR(run.color) / 255.0, ColorG(run.color) / 255.0, ColorB(run.color) / 255.0,
                            ColorA(run.color) / 255.0);
      cairo_show_glyphs(cr, batch.data(), static_cast<int>(batch.size()));
    }
  }
  cairo_restore(cr);
}

}  // namespace kit
