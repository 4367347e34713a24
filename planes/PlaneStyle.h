// VELMOR::PlaneStyle: how a plane is painted: a rounded rectangle filled
// with a linked colour or gradient, an optional border, an optional image or
// recoloured SVG icon, an optional text, four shades of the fill colour for
// widgets, and the blends of each part. Every plane holds one; widgets hold
// more and paint them directly.
// Thread: ui. A plain value: copied member by member (colours keep their
// links under the colour copy rule), owns its texts; the image is observed.
#pragma once

#include <optional>
#include <string>

#include "graphics/IGraphicsTypes.h"
#include "graphics/IGfxLayer.h"
#include "graphics/IStaticLayer.h"
#include "planes/ImageManager.h"
#include "foundation/VelmorColor.h"

namespace ikit::igfx {
class IGfx;
}

namespace VELMOR {

class PlaneStyle {
 public:
  // Produces SVG text drawn in the given colour (a static text the style
  // does not own).
  using SvgSourceFunction = const char* (*)(const ikit::igfx::IColor*);

  // The plane's default style is (0.1, opaque grey 50, source over at 1).
  explicit PlaneStyle(float cornerRadius = 0.1f, const ikit::igfx::IColor& fill = ikit::igfx::IColor(255, 50, 50, 50),
                      const ikit::igfx::IBlend& fillBlend = ikit::igfx::IBlend(0, 1.f));

  ikit::igfx::IBlend Blend{0, 1.f};       // the owning plane's cached drawing (times its opacity)
  ikit::igfx::IBlend LayerBlend{0, 1.f};  // the style's own layer
  float Scale = 1.f;                      // fill and border in r scaled about its centre
  bool FillOn = true;
  VelmorColor FillColor;
  bool FillFitted = true;  // re-aim the fill gradient over the fill rectangle
  ikit::igfx::IBlend FillBlend;
  float CornerRadius = 0.1f;
  bool RadiusRelative = true;  // a fraction of the shorter side
  bool BorderOn = false;
  float BorderLimit = 0.1f;  // fraction of the shorter side bounding the border inset
  float BorderInset = -1.f;  // negative: the border path lies inside the rectangle
  VelmorColor BorderColor{ikit::igfx::IColor(255, 255, 127, 0)};
  bool BorderFitted = true;
  ikit::igfx::IBlend BorderBlend{0, 1.f};
  float BorderWidth = 1.f;     // units, or thousandths of the editor size when relative
  bool BorderRelative = true;
  ikit::igfx::IStrokeStyle BorderStroke;
  float ContentScale = 1.f;  // text about the centre, image and SVG in size
  std::string Text;
  ikit::igfx::IText TextStyle{14.f, ikit::igfx::IColor(255, 255, 255, 255)};
  float TextSizeFactor = 1.f;
  bool TextStackLines = false;
  std::string TextSeparator;
  VelmorColor TextColor{ikit::igfx::IColor(255, 240, 240, 240)};  // not all zero: the text's colour
  VelmorColor AltTextColor;  // second text colour of widgets
  VelmorColor AltFillColor;  // second fill of widgets
  ikit::igfx::IBlend TextBlend{0, 1.f};
  ImageManager::Image* Image = nullptr;  // not owned
  float ImageScale = 1.f;
  bool ImageStretch = false;
  float ImageAlignY = 0.5f;
  float ImageAlignX = 0.5f;
  ikit::igfx::IBlend ImageBlend{0, 1.f};
  SvgSourceFunction SvgSource = nullptr;
  VelmorColor SvgColor;
  float SvgScale = 1.f;
  VelmorColor Shade50, Shade75, Shade150, Shade200;
  // A value editor's text entry while it is open: fill, text and border of
  // its own, when set (a theme gives them keys of their own).
  std::optional<VelmorColor> EntryFill, EntryText, EntryBorder;
  bool Visible = true;

  // The text entry's colours: its own, else the fill, the text colour and
  // Shade150.
  VelmorColor& EntryFillColor() { return EntryFill ? *EntryFill : FillColor; }
  VelmorColor& EntryTextColor() { return EntryText ? *EntryText : TextColor; }
  VelmorColor& EntryBorderColor() { return EntryBorder ? *EntryBorder : Shade150; }

  // The shades from FillColor's own first stop (not followed along its
  // link), red, green and blue scaled by 0.5, 0.75, 1.5 and 2 and limited to
  // 0 .. 255. Run it again after changing FillColor.
  void UpdateShades();
  // Paints the style into r through a layer of its own (nothing when not
  // Visible): fill, border, image or SVG, text. The layer is kept and drawn
  // again only when something it shows changes (colours as resolved now,
  // sizes, texts, the scales); with an image it is drawn every time.
  void Draw(ikit::igfx::IGfx& g, const ikit::igfx::IRECT& r);
  void DrawFill(ikit::igfx::IGfx& g, const ikit::igfx::IRECT& r);
  void DrawBorder(ikit::igfx::IGfx& g, const ikit::igfx::IRECT& r);
  // The border's stroke width: relative to the golden rectangle fitted into
  // the editor, or absolute; at least 0.5.
  float GetBorderWidth(ikit::igfx::IGfx& g) const;
  // r less the rounded corners and, when asked, the border, about its centre.
  ikit::igfx::IRECT GetContentRect(const ikit::igfx::IRECT& r, bool insideBorder) const;
  // The corner radius for a rectangle (relative or absolute).
  float RadiusFor(const ikit::igfx::IRECT& r) const;
  // Bytes the kept layer of the style takes (for counters).
  size_t LayerBytes() const { return Cache.PixelBytes(); }

 private:
  // Everything the kept layer shows, for r in the context g.
  void AddKey(ikit::igfx::LayerKey& key, ikit::igfx::IGfx& g, const ikit::igfx::IRECT& r);
  void DrawContent(ikit::igfx::IGfx& g, const ikit::igfx::IRECT& r, const ikit::igfx::IRECT& paint);

  ikit::igfx::StaticLayer Cache;  // a copied style starts without one
};

}  // namespace VELMOR
