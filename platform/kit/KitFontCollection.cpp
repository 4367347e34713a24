// Typeface provider and font collection of the kit's paragraphs.
// Thread: ui.
#include "platform/kit/KitFontCollection.h"

#include <cstdlib>

namespace kit {
namespace {

// Finds typefaces by family name and style. The provider files faces under lower-case family names
// and picks the nearest style; the collection asks mAssets, then mDefault, and remembers the
// answer for each family and style.
std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Lower is closer. For weight 400 upright, a 700 upright scores 300 and a 400 of another slant
// 1000, so the bold wins.
int StyleDistance(FontStyle a, FontStyle b) {
  return std::abs(a.weight - b.weight) + (a.slant == b.slant ? 0 : 1000) + 100 * std::abs(a.width - b.width);
}

}  // namespace

size_t TypefaceFontProvider::RegisterTypeface(TypefacePtr typeface, const std::string& familyName) {
  if (!typeface) return 0;
  auto& faces = mFamilies[Lower(familyName.empty() ? typeface->FamilyName() : familyName)];
  // Registering the same face again adds nothing and returns the unchanged count.
  for (const auto& f : faces)
    if (f == typeface) return faces.size();
  faces.push_back(std::move(typeface));
  return faces.size();
}

TypefacePtr TypefaceFontProvider::MatchFamilyStyle(const std::string& family, FontStyle style) const {
  auto it = mFamilies.find(Lower(family));
  if (it == mFamilies.end() || it->second.empty()) return nullptr;
  TypefacePtr best;
  int bestDistance = 0;
  for (const auto& f : it->second) {
    const int d = StyleDistance(f->Style(), style);
    // On a tie the face registered first stays.
    if (!best || d < bestDistance) {
      best = f;
      bestDistance = d;
    }
  }
  return best;
}

std::vector<TypefacePtr> FontCollection::FindTypefaces(const std::vector<std::string>& families, FontStyle style) {
  std::vector<TypefacePtr> found;
  for (const std::string& family : families) {
    const auto key = std::make_tuple(Lower(family), style.weight, style.width, static_cast<int>(style.slant));
    TypefacePtr tf;
    auto it = mCache.find(key);
    if (it != mCache.end()) {
      tf = it->second;
    } else {
      if (mAssets) tf = mAssets->MatchFamilyStyle(family, style);
      if (!tf && mDefault) tf = mDefault->MatchFamilyStyle(family, style);
      // A miss is stored too, as null, so a face registered later is not found while that entry
      // remains.
      mCache[key] = tf;
    }
    if (tf) found.push_back(tf);
  }
  // Runs only when no requested family matched, and its result is not cached.
  if (found.empty() && mDefault) {
    // The system's default face (fontconfig's choice for "sans-serif").
    if (TypefacePtr tf = mDefault->MatchFamilyStyleCharacter("sans-serif", style, U'a')) found.push_back(tf);
  }
  return found;
}

TypefacePtr FontCollection::DefaultFallback(char32_t character, FontStyle style, const std::string& preferredFamily) {
  // Gives null when fallback is off or there is no default manager.
  if (!mFallback || !mDefault) return nullptr;
  return mDefault->MatchFamilyStyleCharacter(preferredFamily, style, character);
}

}  // namespace kit
