// Typefaces of the 2D kit: one face of a font file held in memory, shaped
// with HarfBuzz and drawn by Cairo through FreeType.
// Thread: any to make one; shaping and drawing with one typeface run on
// one thread at a time (the user-interface thread). Owns its font bytes
// (shared), its HarfBuzz font, its FreeType face and Cairo font face.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

typedef struct hb_font_t hb_font_t;
typedef struct _cairo_font_face cairo_font_face_t;

namespace kit {

// Font file bytes shared by the typefaces made of them.
using DataPtr = std::shared_ptr<const std::vector<uint8_t>>;
DataPtr MakeDataCopy(const void* bytes, size_t size);

enum class FontSlant { Upright, Italic, Oblique };

struct FontStyle {
  int weight = 400;  // 100..900; 400 normal, 700 bold
  int width = 5;     // 1..9; 5 normal
  FontSlant slant = FontSlant::Upright;
  bool operator==(const FontStyle&) const = default;
};

// Vertical metrics of a typeface at a size, in the size's units; ascent is
// negative (above the baseline), descent positive.
struct FontMetrics {
  float ascent = 0.f;
  float descent = 0.f;
  float leading = 0.f;
};

class Typeface;
using TypefacePtr = std::shared_ptr<Typeface>;

class Typeface {
 public:
  // Face `faceIndex` of the bytes; null when they hold no such face.
  static TypefacePtr MakeFromData(DataPtr data, int faceIndex);
  // Any thread: how many Cairo font faces made here Cairo still holds. Its
  // font caches keep faces past their typeface, and letting one go calls
  // this library's code to release the FreeType face.
  static int FacesHeldByCairo();
  // Any thread, once no typeface or drawing of this library is left: pushes
  // the faces Cairo keeps out of its font caches, so that Cairo releases
  // them now. True when it holds none afterwards.
  static bool LetCairoReleaseHeldFaces();
  ~Typeface();
  Typeface(const Typeface&) = delete;
  Typeface& operator=(const Typeface&) = delete;

  const std::string& FamilyName() const { return mFamily; }
  const std::string& StyleName() const { return mStyleName; }
  FontStyle Style() const { return mStyle; }
  int FaceIndex() const { return mFaceIndex; }
  int UnitsPerEm() const { return mUnitsPerEm; }
  bool HasGlyph(char32_t codePoint) const;
  FontMetrics Metrics(float size) const;

  // For the kit's text layout and drawing.
  hb_font_t* HarfBuzzFont() const { return mHbFont; }
  cairo_font_face_t* CairoFace() const { return mCairoFace; }

 private:
  Typeface() = default;

  DataPtr mData;
  int mFaceIndex = 0;
  std::string mFamily;
  std::string mStyleName;
  FontStyle mStyle;
  int mUnitsPerEm = 1000;
  hb_font_t* mHbFont = nullptr;
  void* mFtFace = nullptr;  // FT_Face, kept alive while Cairo uses it
  cairo_font_face_t* mCairoFace = nullptr;
};

}  // namespace kit
