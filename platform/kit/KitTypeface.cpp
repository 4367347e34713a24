// Typefaces of the 2D kit over FreeType (faces for Cairo) and HarfBuzz
// (shaping and metrics, read from the same bytes).
// Thread: any (creation takes the process-wide FreeType lock); see the header.
#include "platform/kit/KitTypeface.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ot.h>
#include <hb.h>

#include <atomic>
#include <mutex>
#include <new>

namespace kit {
namespace {

struct FreeTypeLibrary {
  std::mutex lock;
  FT_Library library = nullptr;
};

// In static storage and never destroyed, its FreeType library with it: Cairo
// may hold faces made from it past static destruction, and past the
// module's exit (its font caches let go of them only when they overflow).
FreeTypeLibrary& FreeType() {
  alignas(FreeTypeLibrary) static unsigned char storage[sizeof(FreeTypeLibrary)];
  static FreeTypeLibrary* const lib = [] {
    auto* l = new (storage) FreeTypeLibrary;
    FT_Init_FreeType(&l->library);
    return l;
  }();
  return *lib;
}

// Cairo owns the FreeType face once the Cairo face exists: it is released with it.
const cairo_user_data_key_t kFaceKey{};

std::atomic<int> gFacesHeldByCairo{0};

void ReleaseFtFace(void* face) {
  {
    FreeTypeLibrary& ft = FreeType();
    std::lock_guard<std::mutex> guard(ft.lock);
    FT_Done_Face(static_cast<FT_Face>(face));
  }
  gFacesHeldByCairo.fetch_sub(1);
}

}  // namespace

DataPtr MakeDataCopy(const void* bytes, size_t size) {
  const auto* p = static_cast<const uint8_t*>(bytes);
  return std::make_shared<const std::vector<uint8_t>>(p, p + (p ? size : 0));
}

TypefacePtr Typeface::MakeFromData(DataPtr data, int faceIndex) {
  if (!data || data->empty() || faceIndex < 0) return nullptr;
  FreeTypeLibrary& ft = FreeType();
  FT_Face face = nullptr;
  {
    std::lock_guard<std::mutex> guard(ft.lock);
    if (!ft.library) return nullptr;
    if (FT_New_Memory_Face(ft.library, data->data(), static_cast<FT_Long>(data->size()), faceIndex, &face) != 0)
      return nullptr;
  }
  TypefacePtr tf(new Typeface);
  tf->mData = data;
  tf->mFaceIndex = faceIndex;
  tf->mFamily = face->family_name ? face->family_name : "";
  tf->mStyleName = face->style_name ? face->style_name : "";
  tf->mStyle.weight = (face->style_flags & FT_STYLE_FLAG_BOLD) ? 700 : 400;
  tf->mStyle.slant = (face->style_flags & FT_STYLE_FLAG_ITALIC) ? FontSlant::Italic : FontSlant::Upright;
  tf->mUnitsPerEm = face->units_per_EM > 0 ? face->units_per_EM : 1000;
  tf->mFtFace = face;

  hb_blob_t* blob = hb_blob_create(reinterpret_cast<const char*>(data->data()), static_cast<unsigned>(data->size()),
                                   HB_MEMORY_MODE_READONLY, nullptr, nullptr);
  hb_face_t* hbFace = hb_face_create(blob, static_cast<unsigned>(faceIndex));
  hb_blob_destroy(blob);
  tf->mHbFont = hb_font_create(hbFace);
  hb_face_destroy(hbFace);
  hb_ot_font_set_funcs(tf->mHbFont);
  // Positions in font units; the layout scales them by size / units per em.
  hb_font_set_scale(tf->mHbFont, tf->mUnitsPerEm, tf->mUnitsPerEm);

  tf->mCairoFace = cairo_ft_font_face_create_for_ft_face(face, 0);
  gFacesHeldByCairo.fetch_add(1);
  if (cairo_font_face_set_user_data(tf->mCairoFace, &kFaceKey, face, ReleaseFtFace) != CAIRO_STATUS_SUCCESS) {
    cairo_font_face_destroy(tf->mCairoFace);
    tf->mCairoFace = nullptr;
    ReleaseFtFace(face);
    tf->mFtFace = nullptr;
    return nullptr;
  }
  return tf;
}

int Typeface::FacesHeldByCairo() { return gFacesHeldByCairo.load(); }

bool Typeface::LetCairoReleaseHeldFaces() {
  if (FacesHeldByCairo() <= 0) return true;
  // Cairo keeps the last scaled fonts nobody holds (256 of them) with their
  // faces, and lets the oldest go as newer ones are dropped: scaled fonts of
  // a face that calls none of our code (a user font face without callbacks,
  // which also reads no font and loses nothing), each at a size of its own,
  // made and dropped, push ours out.
  constexpr int kMostPushes = 1024;
  cairo_font_face_t* own = cairo_user_font_face_create();
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_matrix_t ctm;
  cairo_matrix_init_identity(&ctm);
  for (int i = 0; i < kMostPushes && FacesHeldByCairo() > 0; ++i) {
    cairo_matrix_t size;
    const double scale = 1.0 + 0.125 * i;
    cairo_matrix_init_scale(&size, scale, scale);
    cairo_scaled_font_destroy(cairo_scaled_font_create(own, &size, &ctm, options));
  }
  cairo_font_options_destroy(options);
  cairo_font_face_destroy(own);
  return FacesHeldByCairo() <= 0;
}

Typeface::~Typeface() {
  if (mHbFont) hb_font_destroy(mHbFont);
  // Releases the FreeType face through its user data when Cairo lets the face go.
  if (mCairoFace) cairo_font_face_destroy(mCairoFace);
}

bool Typeface::HasGlyph(char32_t codePoint) const {
  hb_codepoint_t glyph = 0;
  return hb_font_get_nominal_glyph(mHbFont, codePoint, &glyph) && glyph != 0;
}

FontMetrics Typeface::Metrics(float size) const {
  hb_font_extents_t e{};
  hb_font_get_h_extents(mHbFont, &e);
  const float k = size / static_cast<float>(mUnitsPerEm);
  FontMetrics m;
  m.ascent = -static_cast<float>(e.ascender) * k;
  m.descent = -static_cast<float>(e.descender) * k;
  m.leading = static_cast<float>(e.line_gap) * k;
  return m;
}

}  // namespace kit
