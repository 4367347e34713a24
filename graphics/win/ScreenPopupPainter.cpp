// Menus on a display drawn with the 2D kit (see ScreenPopupPainter.h).
// Thread: ui.
#include "graphics/win/ScreenPopupPainter.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>

#include "platform/common/ModuleObjects.h"
#include "platform/common/Utf.h"
#include "platform/kit/KitCanvas.h"
#include "platform/kit/KitFontCollection.h"
#include "platform/kit/KitFontMgr.h"
#include "platform/kit/KitImage.h"
#include "platform/kit/KitPaint.h"
#include "platform/kit/KitParagraph.h"
#include "platform/kit/KitPath.h"
#include "platform/kit/KitSurface.h"

namespace ikit::igfx {
namespace {

using standin::win::MenuGeometry;
using standin::win::MenuMetrics;
using standin::win::MenuRow;
using standin::win::ScreenPopupColors;

// A module object: kept to the end (popups may show at exit), freed when
// the host is done with the module.
constinit standin::ModuleObject<kit::FontCollectionPtr> gPopupFonts;
// Builds the collection inside the lambda, on the first request; later calls get a pointer to the
// same one. The holder is given a heap-allocated shared pointer, not the collection itself, so a
// paragraph that keeps its own reference shares ownership.
kit::FontCollectionPtr PopupFonts() {
  return gPopupFonts.Get([] {
    auto collection = std::make_shared<kit::FontCollection>();
    collection->SetDefaultFontManager(kit::FontMgr::RefDefault());
    collection->EnableFontFallback();
    return new kit::FontCollectionPtr(std::move(collection));
  });
}

// Shapes one line of text for both measuring and painting, so a width computed here matches what
// is later drawn. The size is used as given, so callers apply the display scale first; callers
// that only measure pass opaque black, as the colour has no effect on the width.
std::unique_ptr<kit::Paragraph> PopupLine(const std::u16string& text, float size, uint32_t color) {
  kit::ParagraphStyle style;
  style.maxLines = 1;
  auto builder = kit::ParagraphBuilder::Make(style, PopupFonts());
  kit::TextStyle ts;
  ts.color = color;
  ts.fontSize = size;
  ts.fontFamilies = {"Roboto", "sans-serif"};
  builder->PushStyle(ts);
  builder->AddText(utf::Utf16ToUtf8(text));
  builder->Pop();
  auto paragraph = builder->Build();
  // One million pixels is far wider than a real line, so the text is neither wrapped nor cut by
  // the one-line limit, and GetLongestLine gives its natural width.
  paragraph->Layout(1e6f);
  return paragraph;
}

// The right and bottom edges are exclusive, as usual for a RECT: {1, 1, 99, 49} fills 98 by 48
// pixels. With antialiasing off, whole-pixel edges stay hard and neighbouring fills do not blend.
void PopupFill(kit::Canvas& canvas, const RECT& r, uint32_t color) {
  kit::Paint paint;
  paint.SetColor(color);
  paint.antiAlias = false;
  canvas.DrawRect(kit::Rect::MakeLTRB(float(r.left), float(r.top), float(r.right), float(r.bottom)), paint);
}

// Rounds up so that a menu sized from this is never narrower than its text: 41.2 pixels gives 42.
int PopupTextWidth(const std::u16string& text, float fontSize) {
  return int(std::ceil(PopupLine(text, fontSize, 0xFF000000u)->GetLongestLine()));
}

// Paints in layers: the border colour everywhere, the background inside it, then for each row its
// highlight, text and marks. Row rectangles are in pixels of this picture. A hotRow that matches
// no index, such as -1, highlights nothing.
std::vector<uint32_t> PopupPaintMenu(const MenuGeometry& geometry, int hotRow, float scale, const MenuMetrics& metrics,
                                const ScreenPopupColors& colors) {
  std::vector<uint32_t> pixels(size_t(geometry.width) * size_t(geometry.height), colors.border);
  // The surface draws straight into the vector's memory, so the vector must not be resized while
  // the surface lives. Rows are packed without padding: a picture 200 pixels wide has 800 bytes
  // per row.
  kit::SurfacePtr surface =
      kit::Surface::WrapPixels(geometry.width, geometry.height, pixels.data(), size_t(geometry.width) * 4);
  if (!surface) return pixels;
  kit::Canvas& canvas = *surface->GetCanvas();
  // At least one pixel, so the frame survives small scales: a metric of 1 gives 2 pixels at scale
  // 1.5 and still 1 at scale 0.4, where rounding alone would give 0.
  const int border = std::max(1, int(std::lround(float(metrics.border) * scale)));
  PopupFill(canvas, RECT{border, border, geometry.width - border, geometry.height - border}, colors.background);
  const float fontSize = metrics.fontSize * scale;
  const float check = float(metrics.checkColumn) * scale;
  const float arrow = float(metrics.arrowColumn) * scale;
  for (size_t i = 0; i < geometry.rows.size(); ++i) {
    const MenuRow& row = geometry.rows[i];
    if (row.separator) {
      // The line starts at the row's middle and is as thick as the menu border: a row from 10 to
      // 18 with border 1 fills pixel row 14. It stops short of both row ends by 4 scaled pixels.
      const LONG mid = (row.rect.top + row.rect.bottom) / 2;
      PopupFill(canvas, RECT{row.rect.left + LONG(4 * scale), mid, row.rect.right - LONG(4 * scale), mid + border},
           colors.separator);
      continue;
    }
    // A disabled row under the pointer keeps the plain background and the disabled ink. The ink
    // chosen here also colours the tick and the arrow, so they always match the text.
    const bool hot = int(i) == hotRow && row.selectable;
    if (hot) PopupFill(canvas, row.rect, colors.hotBackground);
    const uint32_t ink = !row.selectable ? colors.disabledText : hot ? colors.hotText : colors.text;
    const auto text = PopupLine(row.text, fontSize, ink);
    const float height = float(row.rect.bottom - row.rect.top);
    // The text starts after the check column even in unchecked rows, which keeps all labels
    // aligned. It is centred vertically: a 16-pixel line in a 24-pixel row starts 4 pixels down.
    text->Paint(&canvas, float(row.rect.left) + check, float(row.rect.top) + (height - text->GetHeight()) / 2);
    kit::Paint mark;
    mark.SetColor(ink);
    const float cy = float(row.rect.top) + height / 2;
    if (row.checked) {
      // A tick in the check column.
      kit::Path tick;
      // With a 20-pixel check column at left 0 and scale 1, cx is 10 and u is 3.5: the stroke runs
      // from x 6.5 down to about 8.8, then up to 13.85, staying inside the column.
      const float cx = float(row.rect.left) + check / 2, u = 3.5f * scale;
      tick.MoveTo(cx - u, cy);
      tick.LineTo(cx - u / 3, cy + u * 0.8f);
      tick.LineTo(cx + u * 1.1f, cy - u);
      mark.style = kit::PaintStyle::Stroke;
      mark.strokeWidth = 1.6f * scale;
      canvas.DrawPath(tick, mark);
    }
    if (row.submenu) {
      // A small triangle pointing right.
      kit::Path tri;
      // The triangle is centred in the arrow column, which is measured back from the row's right
      // edge. At scale 1 it is 3.5 pixels wide and 7 high.
      const float x = float(row.rect.right) - arrow / 2, u = 3.5f * scale;
      tri.MoveTo(x - u / 2, cy - u);
      tri.LineTo(x + u / 2, cy);
      tri.LineTo(x - u / 2, cy + u);
      tri.Close();
      mark.style = kit::PaintStyle::Fill;
      canvas.DrawPath(tri, mark);
    }
  }
  // The surface is let go before the pixels are changed directly, so nothing still draws into the
  // buffer that is handed to the caller.
  surface.reset();
  // The kit draws premultiplied; the window shows opaque pixels.
  for (uint32_t& p : pixels) p |= 0xFF000000u;
  return pixels;
}

// Width of a text up to a position, trailing blanks counted (a bar after it
// measured and taken off).
float PopupPrefixWidth(const std::u16string& text, size_t end, float size)
{
  // A line's measured width can leave out trailing blanks, which would keep the caret still after
  // a typed space. For "ab " this measures "ab |" and subtracts "|". An end of 0 gives 0.
  const std::u16string bar = u"|";
  return PopupLine(text.substr(0, end) + bar, size, 0xFF000000u)->GetLongestLine() -
         PopupLine(bar, size, 0xFF000000u)->GetLongestLine();
}

// Where an edit box's text starts: after the padding, aligned, or scrolled
// left so that the caret shows.
float PopupEditTextLeft(const standin::win::EditPicture& p)
{
  // The scroll offset is computed from the caret alone and not stored, so painting and hit testing
  // agree as long as they get the same picture. Alignment counts only while the text fits.
  const float pad = 3.f * p.scale;
  // The index is clamped to the text, so a caret outside it measures as the nearest end.
  const auto at = [&](int index) { return PopupPrefixWidth(p.text, size_t(std::clamp(index, 0, int(p.text.size()))), p.fontPixels); };
  const float textWidth = at(int(p.text.size()));
  const float room = float(p.width) - 2 * pad;
  if (textWidth <= room)
  {
    if (p.align == 2) return float(p.width) - pad - textWidth;
    if (p.align == 1) return (float(p.width) - textWidth) / 2;
    return pad;
  }
  // In a box 100 wide at scale 1, pad is 3 and room 94. A caret 120 pixels into the text gives a
  // left of -23, so it shows at 97, the inner right edge. A caret at 50 needs no scrolling and the
  // left stays 3.
  return pad - std::max(0.f, at(p.caret) - room);
}

// The boundary nearest to x (each prefix measured as the box draws it).
int PopupEditIndexAt(const standin::win::EditPicture& p, int x)
{
  // Measures every boundary, the end included, from the same left edge the painter uses. With
  // boundaries at 3, 11 and 19, x 8 gives index 1. At x 7 the first two tie, and the strict
  // comparison below keeps the earlier one, 0.
  const float left = PopupEditTextLeft(p);
  int best = 0;
  float bestDistance = 1e9f;
  for (size_t i = 0; i <= p.text.size(); ++i)
  {
    // A surrogate pair is one character.
    if (i > 0 && i < p.text.size() && p.text[i] >= 0xDC00 && p.text[i] <= 0xDFFF) continue;
    const float distance = std::abs(left + PopupPrefixWidth(p.text, i, p.fontPixels) - float(x));
    if (distance < bestDistance)
    {
      bestDistance = distance;
      best = int(i);
    }
  }
  return best;
}

// A single-line edit box: white field, thin border, the selection behind
// the text, the caret while focused; scrolled so that the caret shows.
std::vector<uint32_t> PopupPaintEdit(const standin::win::EditPicture& p)
{
  // The order of drawing matters: the selection goes under the text, the caret over it, and the
  // border last so that it covers text scrolled beneath the edge.
  std::vector<uint32_t> pixels(size_t(p.width) * size_t(p.height), 0xFFFFFFFFu);
  kit::SurfacePtr surface = kit::Surface::WrapPixels(p.width, p.height, pixels.data(), size_t(p.width) * 4);
  if (!surface) return pixels;
  kit::Canvas& canvas = *surface->GetCanvas();
  const size_t n = p.text.size();
  const auto at = [&](int index) { return PopupPrefixWidth(p.text, size_t(std::clamp(index, 0, int(n))), p.fontPixels); };
  const float x = PopupEditTextLeft(p);
  const auto line = PopupLine(p.text, p.fontPixels, 0xFF000000u);
  const float top = (float(p.height) - line->GetHeight()) / 2;
  // An empty or reversed selection draws nothing; the start has to lie before the end.
  if (p.selEnd > p.selStart)
  {
    kit::Paint selection;
    selection.SetColor(p.focused ? 0xFF9CC3F0u : 0xFFD6D6D6u);
    canvas.DrawRect(kit::Rect::MakeLTRB(x + at(p.selStart), top, x + at(p.selEnd), top + line->GetHeight()), selection);
  }
  line->Paint(&canvas, x, top);
  if (p.focused)
  {
    kit::Paint caret;
    caret.SetColor(0xFF000000u);
    caret.antiAlias = false;
    // Rounded down to a whole pixel so that the bar is sharp. Its width follows whole scale steps:
    // 1 pixel at scale 1.5, 2 at scale 2, and never less than 1.
    const float cx = std::floor(x + at(p.caret));
    canvas.DrawRect(kit::Rect::MakeLTRB(cx, top, cx + std::max(1.f, std::floor(p.scale)), top + line->GetHeight()), caret);
  }
  kit::Paint border;
  border.SetColor(0xFF7A7A7Au);
  border.style = kit::PaintStyle::Stroke;
  border.antiAlias = false;
  // The half-pixel inset runs the line through the centres of the outermost pixels, so a one-pixel
  // stroke is not cut off by the picture's edge.
  canvas.DrawRect(kit::Rect::MakeLTRB(0.5f, 0.5f, float(p.width) - 0.5f, float(p.height) - 0.5f), border);
  surface.reset();
  for (uint32_t& v : pixels) v |= 0xFF000000u;
  return pixels;
}

// A popup's picture being painted: every pixel starts in the border colour
// and the inside, a border of one pixel per scale step in, is filled with the
// background. `Canvas()` is null when the pixels could not be wrapped.
class FramedPicture
{
public:
  // Members are initialised in the order they are declared, not the order listed here: `pixels`
  // must stay declared before `mSurface`, which wraps its memory. That order also destroys the
  // surface before the buffer.
  FramedPicture(LONG width, LONG height, float scale, const ScreenPopupColors& colors)
    : pixels(size_t(width) * size_t(height), colors.border),
      border(std::max<LONG>(1, LONG(std::lround(scale)))),
      mSurface(kit::Surface::WrapPixels(width, height, pixels.data(), size_t(width) * 4))
  {
    if (mSurface)
      PopupFill(*mSurface->GetCanvas(), RECT{border, border, width - border, height - border}, colors.background);
  }

  kit::Canvas* Canvas() { return mSurface ? mSurface->GetCanvas() : nullptr; }

  // The finished picture, every pixel opaque.
  std::vector<uint32_t> Finish()
  {
    // Ends the painting: the surface goes first, then the pixels are moved out. Afterwards
    // Canvas() returns null and a canvas reference taken earlier must not be used.
    mSurface.reset();
    for (uint32_t& v : pixels) v |= 0xFF000000u;
    return std::move(pixels);
  }

  std::vector<uint32_t> pixels;
  const LONG border;

private:
  kit::SurfacePtr mSurface;
};

// A message box: caption bar, the text lines, the buttons (the default one
// in the highlight colour).
std::vector<uint32_t> PopupPaintMessageBox(const standin::win::MessageBoxPicture& p)
{
  const ScreenPopupColors colors = standin::win::GetScreenPopupColors();
  FramedPicture picture(p.width, p.height, p.scale, colors);
  // Without a canvas the caller still gets a buffer of the full size, filled with the border
  // colour only.
  if (picture.Canvas() == nullptr) return std::move(picture.pixels);
  kit::Canvas& canvas = *picture.Canvas();
  const LONG border = picture.border;
  PopupFill(canvas, RECT{border, border, p.width - border, p.captionBar.bottom}, colors.separator);
  const auto caption = PopupLine(p.caption, p.fontPixels, colors.hotText);
  caption->Paint(&canvas, float(p.textLeft), (float(p.captionBar.bottom) - caption->GetHeight()) / 2);
  // Lines sit at a fixed pitch, whatever their own height: with textTop 40 and lineHeight 18 the
  // third line starts at 76. They are not wrapped here, so the lines must arrive already broken.
  for (size_t i = 0; i < p.lines.size(); ++i)
    PopupLine(p.lines[i], p.fontPixels, colors.text)
      ->Paint(&canvas, float(p.textLeft), float(p.textTop + int(i) * p.lineHeight));
  // Buttons and labels are parallel lists, so each button needs a label at the same index. A
  // defaultButton that matches no index leaves all of them in the plain colours.
  for (size_t i = 0; i < p.buttons.size(); ++i)
  {
    const RECT& r = p.buttons[i];
    const bool chosen = int(i) == p.defaultButton;
    PopupFill(canvas, r, chosen ? colors.hotBackground : colors.border);
    const auto label = PopupLine(p.buttonLabels[i], p.fontPixels, chosen ? colors.hotText : colors.text);
    label->Paint(&canvas, float(r.left) + (float(r.right - r.left) - label->GetLongestLine()) / 2,
                 float(r.top) + (float(r.bottom - r.top) - label->GetHeight()) / 2);
  }
  return picture.Finish();
}

// A tooltip: its background, a border of one pixel per scale step and the
// text wrapped at the widest line allowed.
standin::win::TooltipImage PopupPaintTooltip(const std::u16string& text, int maxWidth, float scale,
                                             const ScreenPopupColors& colors)
{
  // No line limit is set here, unlike in PopupLine, so the text can wrap at the layout width.
  kit::ParagraphStyle style;
  auto builder = kit::ParagraphBuilder::Make(style, PopupFonts());
  kit::TextStyle ts;
  ts.color = colors.tipText;
  ts.fontSize = 12.f * scale;
  ts.fontFamilies = {"Roboto", "sans-serif"};
  builder->PushStyle(ts);
  builder->AddText(utf::Utf16ToUtf8(text));
  builder->Pop();
  auto paragraph = builder->Build();
  const float pad = std::round(5.f * scale);
  // The padding comes off both sides before wrapping: a maxWidth of 300 at scale 1.5 has a pad of
  // 8 and leaves 284. The floor of 1 keeps the width positive when maxWidth is smaller than the
  // padding.
  paragraph->Layout(std::max(1.f, float(maxWidth) - 2 * pad));
  standin::win::TooltipImage image;
  // The picture shrinks to the longest wrapped line instead of taking all of maxWidth: 120.3
  // pixels of text with a pad of 8 gives 137.
  image.width = std::max(1, int(std::ceil(paragraph->GetLongestLine() + 2 * pad)));
  image.height = std::max(1, int(std::ceil(paragraph->GetHeight() + 2 * std::round(3.f * scale))));
  image.pixels.assign(size_t(image.width) * size_t(image.height), colors.tipBorder);
  kit::SurfacePtr surface =
    kit::Surface::WrapPixels(image.width, image.height, image.pixels.data(), size_t(image.width) * 4);
  if (!surface) return image;
  kit::Canvas& canvas = *surface->GetCanvas();
  const LONG border = std::max<LONG>(1, LONG(std::lround(scale)));
  PopupFill(canvas, RECT{border, border, image.width - border, image.height - border}, colors.tipBackground);
  paragraph->Paint(&canvas, pad, (float(image.height) - paragraph->GetHeight()) / 2);
  surface.reset();
  for (uint32_t& v : image.pixels) v |= 0xFF000000u;
  return image;
}

// A dialog of the layer's own: border and background, then each part in
// the skin's popup colours (fields as the edit box draws them).
std::vector<uint32_t> PopupPaintDialog(const standin::win::DialogPicture& p)
{
  using standin::win::DialogItem;
  const ScreenPopupColors colors = standin::win::GetScreenPopupColors();
  FramedPicture picture(p.width, p.height, p.scale, colors);
  if (picture.Canvas() == nullptr) return std::move(picture.pixels);
  kit::Canvas& canvas = *picture.Canvas();
  const LONG border = picture.border;
  // Clips to the item's rectangle, so long text is cut instead of running into its neighbours;
  // Save and Restore keep that clip from affecting later items. `left` is ignored when centring,
  // and centred text wider than the rectangle loses both ends.
  const auto textAt = [&](const std::u16string& text, const RECT& r, uint32_t ink, float left, bool centre) {
    const auto line = PopupLine(text, p.fontPixels, ink);
    const float width = float(r.right - r.left);
    const float x = centre ? float(r.left) + (width - line->GetLongestLine()) / 2 : float(r.left) + left;
    canvas.Save();
    canvas.ClipRect(kit::Rect::MakeLTRB(float(r.left), float(r.top), float(r.right), float(r.bottom)));
    line->Paint(&canvas, x, float(r.top) + (float(r.bottom - r.top) - line->GetHeight()) / 2);
    canvas.Restore();
  };
  const float pad = 6.f * p.scale;
  // Items are painted in list order, later ones over earlier ones, so a panel has to come before
  // whatever sits on it.
  for (const DialogItem& item : p.items)
  {
    const RECT& r = item.rect;
    const int w = int(r.right - r.left), h = int(r.bottom - r.top);
    // Empty and inverted rectangles are dropped before w and h are converted to unsigned sizes for
    // buffers, where a negative value would become huge.
    if (w <= 0 || h <= 0) continue;
    switch (item.kind)
    {
      case DialogItem::Caption:
        // The bar is kept inside the dialog's border on the left, top and right, even when the
        // item's rectangle reaches the picture's edge. The text is still placed by the unclamped
        // rectangle.
        PopupFill(canvas, RECT{std::max(r.left, border), std::max(r.top, border), std::min<LONG>(r.right, p.width - border), r.bottom},
                  colors.separator);
        textAt(item.text, r, colors.hotText, 2 * pad, false);
        break;
      case DialogItem::Label: textAt(item.text, r, item.dim ? colors.disabledText : colors.text, 0, false); break;
      case DialogItem::Panel:
        PopupFill(canvas, r, item.hot ? colors.hotBackground : colors.separator);
        // The second fill, inset by the border, leaves the first one visible as a frame.
        PopupFill(canvas, RECT{r.left + border, r.top + border, r.right - border, r.bottom - border}, colors.background);
        break;
      case DialogItem::Row:
        if (item.hot) PopupFill(canvas, r, colors.hotBackground);
        textAt(item.text, r, item.hot ? colors.hotText : colors.text, pad, false);
        break;
      case DialogItem::Button:
        PopupFill(canvas, r, item.hot ? colors.hotBackground : colors.separator);
        textAt(item.text, r, item.hot ? colors.hotText : colors.text, 0, true);
        break;
      case DialogItem::Field:
      {
        // A field is painted as a separate picture with its own origin and then copied into place,
        // so its scrolling and clipping work as in a standalone edit box. Here `hot` means
        // focused: it turns on the caret and the stronger selection colour.
        standin::win::EditPicture edit;
        edit.width = w;
        edit.height = h;
        edit.text = item.text;
        edit.selStart = item.selStart;
        edit.selEnd = item.selEnd;
        edit.caret = item.caret;
        edit.focused = item.hot;
        edit.fontPixels = p.fontPixels;
        edit.scale = p.scale;
        const std::vector<uint32_t> field = PopupPaintEdit(edit);
        if (kit::ImagePtr image = kit::Image::MakeRasterCopy(w, h, field.data(), size_t(w) * 4))
          canvas.DrawImage(*image, float(r.left), float(r.top));
        break;
      }
      case DialogItem::Image:
        // The pixel count must match the rectangle exactly, since the copy reads w times h pixels
        // and is drawn unscaled. Otherwise the item draws nothing.
        if (item.pixels.size() == size_t(w) * size_t(h))
          if (kit::ImagePtr image = kit::Image::MakeRasterCopy(w, h, item.pixels.data(), size_t(w) * 4))
            canvas.DrawImage(*image, float(r.left), float(r.top));
        break;
      case DialogItem::Frame:
      {
        kit::Paint frame;
        frame.SetColor(item.hot ? colors.hotText : colors.text);
        frame.style = kit::PaintStyle::Stroke;
        frame.strokeWidth = std::max(1.f, std::round(p.scale));
        frame.antiAlias = false;
        canvas.DrawRect(kit::Rect::MakeLTRB(float(r.left) + 0.5f, float(r.top) + 0.5f, float(r.right) - 0.5f,
                                            float(r.bottom) - 0.5f), frame);
        break;
      }
    }
  }
  return picture.Finish();
}

} // namespace

standin::win::ScreenPopupPainter KitScreenPopupPainter()
{
  // The painting functions are local to this source, so this table of function pointers is how the
  // window layer reaches them.
  standin::win::ScreenPopupPainter painter;
  painter.textWidth = &PopupTextWidth;
  painter.paintMenu = &PopupPaintMenu;
  painter.paintEdit = &PopupPaintEdit;
  painter.editIndexAt = &PopupEditIndexAt;
  painter.paintMessageBox = &PopupPaintMessageBox;
  painter.paintTooltip = &PopupPaintTooltip;
  painter.paintDialog = &PopupPaintDialog;
  return painter;
}

void InstallScreenPopupPainter()
{
  // The static object is shared by all calls, so opening further editor windows does not install
  // the painter again.
  static constinit standin::ModuleOnce once;
  once.Run([] { standin::win::SetScreenPopupPainter(KitScreenPopupPainter()); });
}

} // namespace ikit::igfx
