// Fonts for the kit's paragraphs: a typeface provider holding the fonts an
// editor registered under family names, and a font collection that resolves
// family names through the provider first, then the system font manager, and
// finds fallback faces for characters the chosen faces lack.
// Thread: ui (no locks). Both share their typefaces.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "platform/kit/KitFontMgr.h"
#include "platform/kit/KitTypeface.h"

namespace kit {

class TypefaceFontProvider {
 public:
  // Registers the typeface under `familyName` (its own family name when empty).
  // Returns the number of typefaces registered under that family.
  size_t RegisterTypeface(TypefacePtr typeface, const std::string& familyName = {});
  // The registered face of the family (compared without case) closest to the style.
  TypefacePtr MatchFamilyStyle(const std::string& family, FontStyle style) const;
  size_t CountFamilies() const { return mFamilies.size(); }

 private:
  std::map<std::string, std::vector<TypefacePtr>> mFamilies;  // by lower-case family
};
using TypefaceFontProviderPtr = std::shared_ptr<TypefaceFontProvider>;

class FontCollection {
 public:
  void SetAssetFontManager(TypefaceFontProviderPtr provider) { mAssets = std::move(provider); ClearCaches(); }
  void SetDefaultFontManager(FontMgrPtr manager) { mDefault = std::move(manager); ClearCaches(); }
  void EnableFontFallback() { mFallback = true; }
  void DisableFontFallback() { mFallback = false; }
  bool FontFallbackEnabled() const { return mFallback; }
  void ClearCaches() { mCache.clear(); }

  // The faces for the families in order (assets before system fonts); when
  // none matches, the system's default face so that text always has a font.
  std::vector<TypefacePtr> FindTypefaces(const std::vector<std::string>& families, FontStyle style);
  // A face with the character, when fallback is enabled; null otherwise.
  TypefacePtr DefaultFallback(char32_t character, FontStyle style, const std::string& preferredFamily);

 private:
  TypefaceFontProviderPtr mAssets;
  FontMgrPtr mDefault;
  bool mFallback = false;
  std::map<std::tuple<std::string, int, int, int>, TypefacePtr> mCache;
};
using FontCollectionPtr = std::shared_ptr<FontCollection>;

}  // namespace kit
