// Text and fonts of the renderer: registering fonts as kit typefaces (kept in
// the process-wide TypefaceCache), single-line text measured and drawn with
// the registered typeface, multi-line text laid out by family name through
// the renderer's font collection.
// Thread: ui. The TypefaceCache lock is held for every registration and
// single-line layout, because the records' typefaces are read under it.
#include <algorithm>
#include <mutex>

#include "graphics/IGfxSkia.h"
#include "graphics/TypefaceCache.h"
#include "platform/kit/KitParagraph.h"
#include "platform/kit/KitUnicode.h"

namespace ikit::igfx {
namespace {

// Made once by the first renderer, kept for the life of the process.
kit::FontMgrPtr ProcessFontMgr()
{
  static std::once_flag once;
  static kit::FontMgrPtr manager;
  std::call_once(once, [] { manager = kit::FontMgr::RefDefault(); });
  return manager;
}

// Made once by the first multi-line text.
kit::UnicodePtr ProcessUnicode()
{
  static std::once_flag once;
  static kit::UnicodePtr unicode;
  std::call_once(once, [] { unicode = kit::Unicode::MakeIcu(); });
  return unicode;
}

kit::Color TextColor(const IText& text, const IBlend* blend)
{
  int alpha = text.mFGColor.A;
  if (blend) alpha = std::clamp(static_cast<int>(static_cast<float>(alpha) * blend->mWeight), 0, 255);
  return kit::ColorARGB(static_cast<unsigned>(alpha), static_cast<unsigned>(text.mFGColor.R),
                        static_cast<unsigned>(text.mFGColor.G), static_cast<unsigned>(text.mFGColor.B));
}

} // namespace

SharedResourceCache<SkiaFontRecord>& TypefaceCache()
{
  static SharedResourceCache<SkiaFontRecord> cache;
  return cache;
}

void IGfxSkia::InitFonts()
{
  auto lock = TypefaceCache().Lock();
  TypefaceCache().Retain();
  if (!mText.fontCollection)
  {
    mText.fontMgr = ProcessFontMgr();
    mText.typefaceProvider = std::make_shared<kit::TypefaceFontProvider>();
    mText.fontCollection = std::make_shared<kit::FontCollection>();
    mText.fontCollection->SetAssetFontManager(mText.typefaceProvider);
    mText.fontCollection->SetDefaultFontManager(mText.fontMgr);
    mText.fontCollection->EnableFontFallback();
  }
}

void IGfxSkia::ReleaseFonts()
{
  if (mText.fontCollection) mText.fontCollection->ClearCaches();
  {
    auto lock = TypefaceCache().Lock();
    TypefaceCache().Release();
  }
  mText.typefaceProvider.reset();
  mText.fontCollection.reset();
  mText.fontMgr.reset();
}

bool IGfxSkia::RegisterFont(const char* fontID, void* platformFont)
{
  auto lock = TypefaceCache().Lock();
  if (SkiaFontRecord* record = TypefaceCache().Find(fontID, 1.0))
  {
    if (mText.typefaceProvider) mText.typefaceProvider->RegisterTypeface(record->typeface, record->familyName.Get());
    return true;
  }
  auto* font = static_cast<PlatformFont*>(platformFont);
  if (!font || !mText.fontMgr) return false;
  std::unique_ptr<FontFileData> data = font->ReadFontFile();
  if (!data || data->bytes.Size() <= 0 || data->faceIndex < 0 || !data->info.IsValid()) return false;
  // The typeface is made from the face the record names (a collection's
  // second face is not its first).
  kit::DataPtr bytes = kit::MakeDataCopy(data->bytes.Get(), static_cast<size_t>(data->bytes.Size()));
  kit::TypefacePtr typeface = mText.fontMgr->MakeFromData(bytes, data->faceIndex);
  if (!typeface) return false;
  auto record = std::make_unique<SkiaFontRecord>();
  record->data = std::move(data);
  record->typeface = typeface;
  record->familyName.Set(typeface->FamilyName().c_str());
  SkiaFontRecord* added = TypefaceCache().Add(std::move(record), fontID, 1.0);
  if (mText.typefaceProvider) mText.typefaceProvider->RegisterTypeface(typeface, added->familyName.Get());
  return true;
}

// Lays out one line of text in the style's registered typeface and places
// its box in the bounds by the style's alignments. Null when the style's
// font was never registered. The caller holds the TypefaceCache lock.
static std::unique_ptr<kit::Paragraph> LayoutSingleLine(const kit::FontCollectionPtr& fonts, const IText& text,
                                                        const char* str, const IRECT& bounds, kit::Color color,
                                                        IRECT& box)
{
  SkiaFontRecord* record = TypefaceCache().Find(text.mFont, 1.0);
  if (!record || !fonts) return nullptr;
  kit::ParagraphStyle paragraphStyle;
  paragraphStyle.maxLines = 1;
  kit::TextStyle style;
  style.fontSize = text.mSize;
  style.typeface = record->typeface;
  style.fontFamilies = {record->familyName.Get()};
  style.color = color;
  auto builder = kit::ParagraphBuilder::Make(paragraphStyle, fonts);
  builder->PushStyle(style);
  builder->AddText(str ? str : "");
  builder->Pop();
  std::unique_ptr<kit::Paragraph> paragraph = builder->Build();
  paragraph->Layout(10000.f);
  const float w = paragraph->GetLongestLine();
  const float h = paragraph->GetHeight();
  float x = bounds.L;
  float y = bounds.T;
  switch (text.mAlign)
  {
    case kAlignCenter: x = (bounds.L + bounds.R) / 2.f - w / 2.f; break;
    case kAlignFar: x = bounds.R - w; break;
    default: break;
  }
  switch (text.mVAlign)
  {
    case kVAlignMiddle: y = (bounds.T + bounds.B) / 2.f - h / 2.f; break;
    case kVAlignBottom: y = bounds.B - h; break;
    default: break;
  }
  box = IRECT(x, y, x + w, y + h);
  return paragraph;
}

float IGfxSkia::BackendMeasureText(const IText& text, const char* str, IRECT& bounds)
{
  auto lock = TypefaceCache().Lock();
  IRECT box;
  if (!LayoutSingleLine(mText.fontCollection, text, str, bounds, kit::kBlack, box)) return 0.f;
  const IRECT passedIn = bounds;
  bounds = box;
  double tx = 0.0, ty = 0.0;
  CalculateTextRotation(text, passedIn, bounds, tx, ty);
  bounds = IRECT(bounds.L + float(tx), bounds.T + float(ty), bounds.R + float(tx), bounds.B + float(ty));
  return bounds.W();
}

void IGfxSkia::BackendDrawText(const IText& text, const char* str, const IRECT& bounds, const IBlend* blend)
{
  auto lock = TypefaceCache().Lock();
  IRECT r = bounds;
  std::unique_ptr<kit::Paragraph> paragraph =
      LayoutSingleLine(mText.fontCollection, text, str, bounds, TextColor(text, blend), r);
  if (!paragraph) return;
  SaveTransform();
  TranslateTransform(r.L, r.T);
  if (text.mAngle != 0.f)
  {
    // The rotation turns about the box's top-left (the origin here), so it
    // is worked out for the box placed at the origin; worked out for the box
    // where it lies, the turned text would land away from its bounds.
    const IRECT atOrigin(0.f, 0.f, r.W(), r.H());
    IRECT rotated = atOrigin;
    double tx = 0.0, ty = 0.0;
    CalculateTextRotation(text, atOrigin, rotated, tx, ty);
    TranslateTransform(float(tx), float(ty));
    mTransform.Rotate(text.mAngle);
    PathSetTransform(mTransform);
  }
  if (mCanvas) paragraph->Paint(mCanvas, 0.f, 0.f);
  RestoreTransform();
}

void IGfxSkia::DrawMultiLineText(const IText& text, const char* str, const IRECT& bounds, const IBlend* blend)
{
  if (!mText.fontCollection) return;
  kit::ParagraphStyle paragraphStyle;
  switch (text.mAlign)
  {
    case kAlignCenter: paragraphStyle.textAlign = kit::TextAlign::Center; break;
    case kAlignFar: paragraphStyle.textAlign = kit::TextAlign::Right; break;
    default: paragraphStyle.textAlign = kit::TextAlign::Left; break;
  }
  auto builder = kit::ParagraphBuilder::Make(paragraphStyle, mText.fontCollection, ProcessUnicode());
  kit::TextStyle style;
  style.color = TextColor(text, blend);
  // "Roboto-Regular" is the family "Roboto": the id up to its first '-'.
  const std::string font = text.mFont;
  style.fontFamilies = {font.substr(0, font.find('-'))};
  style.fontSize = text.mSize * 0.9f;
  style.fontStyle = kit::FontStyle{};
  builder->PushStyle(style);
  builder->AddText(str ? str : "");
  builder->Pop();
  std::unique_ptr<kit::Paragraph> paragraph = builder->Build();
  paragraph->Layout(bounds.W());
  float y = 0.f;
  if (text.mVAlign == kVAlignMiddle)
    y = (bounds.H() - paragraph->GetHeight()) * 0.5f;
  else if (text.mVAlign == kVAlignBottom)
    y = bounds.H() - paragraph->GetHeight();
  if (!mCanvas) return;
  mCanvas->Save();
  mCanvas->Translate(bounds.L, bounds.T + y);
  paragraph->Paint(mCanvas, 0.f, 0.f);
  mCanvas->Restore();
}

} // namespace ikit::igfx
