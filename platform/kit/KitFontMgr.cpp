// Font manager of the 2D kit on fontconfig.
// Thread: any (one lock per manager).
#include "platform/kit/KitFontMgr.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>

#include "platform/common/Ascii.h"
#include "platform/common/FileBytes.h"
#include "platform/common/UncountedLeaks.h"

namespace kit {
namespace {

// fontconfig's one-time initialisation, which loses a little memory while it
// parses its configuration (see UncountedLeaks.h).
bool LoadFontconfig() {
  // A named local, so it lives until the return and spans the FcInit call; an unnamed temporary
  // would be gone before FcInit ran.
  const standin::UncountedLeaks initialisation;
  return FcInit() == FcTrue;
}

// Builds the search pattern both matchers start from. The caller owns the result and must destroy
// it. An empty family is left out, so the search then goes by style and whatever else the caller
// adds.
FcPattern* MakePattern(const std::string& family, FontStyle style) {
  FcPattern* p = FcPatternCreate();
  if (!family.empty()) FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  // fontconfig has its own weight scale: OpenType 400 becomes 80 and 700 becomes 200.
  FcPatternAddInteger(p, FC_WEIGHT, FcWeightFromOpenType(style.weight));
  FcPatternAddInteger(p, FC_SLANT, style.slant == FontSlant::Upright ? FC_SLANT_ROMAN
                                   : style.slant == FontSlant::Italic ? FC_SLANT_ITALIC
                                                                      : FC_SLANT_OBLIQUE);
  return p;
}

// A font can carry several family names, so the values are tried by index until fontconfig reports
// no more. The name points into the pattern and is not freed here.
bool HasFamily(FcPattern* font, const std::string& family) {
  FcChar8* name = nullptr;
  for (int k = 0; FcPatternGetString(font, FC_FAMILY, k, &name) == FcResultMatch; ++k)
    if (standin::EqualNoCaseAscii(reinterpret_cast<const char*>(name), family)) return true;
  return false;
}

}  // namespace

FontMgrPtr FontMgr::RefDefault() {
  // The constructor is private, which rules out make_shared. Initialisation of a static local is
  // thread-safe, so concurrent first calls still make one manager.
  static FontMgrPtr instance(new FontMgr);
  return instance;
}

TypefacePtr FontMgr::MakeFromData(DataPtr data, int faceIndex) const { return Typeface::MakeFromData(data, faceIndex); }

// Runs with mLock already held by the public matchers. It must not lock again, since std::mutex is
// not recursive.
TypefacePtr FontMgr::Load(const std::string& path, int index) {
  // The index is part of the key because one font collection file holds several faces.
  auto key = std::make_pair(path, index);
  auto it = mLoaded.find(key);
  if (it != mLoaded.end()) return it->second;
  auto read = standin::ReadFileBytes(path);
  if (!read) return nullptr;
  auto bytes = std::make_shared<std::vector<uint8_t>>(std::move(*read));
  TypefacePtr tf = Typeface::MakeFromData(std::move(bytes), index);
  // Only successes are cached: a file that could not be read or parsed is tried again on the next
  // request.
  if (tf) mLoaded[key] = tf;
  return tf;
}

TypefacePtr FontMgr::MatchFamilyStyle(const std::string& family, FontStyle style) {
  std::lock_guard<std::mutex> guard(mLock);
  // A failed initialisation leaves mReady false, so the next call tries again.
  if (!mReady) mReady = LoadFontconfig();
  if (!mReady || family.empty()) return nullptr;
  FcPattern* pattern = MakePattern(family, style);
  // Both substitutions must come before the match: the first applies the user's configuration
  // rules, the second fills in properties still unset.
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  TypefacePtr tf;
  // FcFontMatch returns the nearest font even when the family is not installed, so the name is
  // checked here. A generic name such as "sans-serif", resolved to DejaVu Sans, therefore gives
  // null.
  if (match && HasFamily(match, family)) {
    FcChar8* file = nullptr;
    int index = 0;
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
      FcPatternGetInteger(match, FC_INDEX, 0, &index);
      // The path belongs to the match pattern, so loading has to happen before that pattern is
      // destroyed.
      tf = Load(reinterpret_cast<const char*>(file), index);
    }
  }
  if (match) FcPatternDestroy(match);
  return tf;
}

TypefacePtr FontMgr::MatchFamilyStyleCharacter(const std::string& family, FontStyle style, char32_t character) {
  std::lock_guard<std::mutex> guard(mLock);
  if (!mReady) mReady = LoadFontconfig();
  if (!mReady) return nullptr;
  FcPattern* pattern = MakePattern(family, style);
  FcCharSet* chars = FcCharSetCreate();
  FcCharSetAddChar(chars, static_cast<FcChar32>(character));
  // The pattern keeps its own reference to the set, so the local one can be dropped right after.
  FcPatternAddCharSet(pattern, FC_CHARSET, chars);
  FcCharSetDestroy(chars);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  // FcFalse turns trimming off: fonts that add no new characters stay in the list, ordered by
  // closeness to the pattern.
  FcFontSet* set = FcFontSort(nullptr, pattern, FcFalse, nullptr, &result);
  FcPatternDestroy(pattern);
  TypefacePtr tf;
  if (set) {
    for (int i = 0; i < set->nfont && !tf; ++i) {
      FcCharSet* has = nullptr;
      // The character in the pattern only influences the order, so each candidate's coverage still
      // has to be checked.
      if (FcPatternGetCharSet(set->fonts[i], FC_CHARSET, 0, &has) != FcResultMatch ||
          !FcCharSetHasChar(has, static_cast<FcChar32>(character)))
        continue;
      FcChar8* file = nullptr;
      int index = 0;
      if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) != FcResultMatch) continue;
      FcPatternGetInteger(set->fonts[i], FC_INDEX, 0, &index);
      tf = Load(reinterpret_cast<const char*>(file), index);
      // The loaded face has the last word on the character. Resetting tf lets the loop go on to
      // the next candidate; the rejected face stays in mLoaded.
      if (tf && !tf->HasGlyph(character)) tf.reset();
    }
    FcFontSetDestroy(set);
  }
  return tf;
}

std::vector<std::string> FontMgr::FamilyNames() {
  std::lock_guard<std::mutex> guard(mLock);
  if (!mReady) mReady = LoadFontconfig();
  std::vector<std::string> names;
  if (!mReady) return names;
  // An empty pattern selects every installed font, and the object set limits the answer to family
  // names.
  FcPattern* pattern = FcPatternCreate();
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
  FcFontSet* set = FcFontList(nullptr, pattern, objects);
  if (set) {
    for (int i = 0; i < set->nfont; ++i) {
      FcChar8* name = nullptr;
      if (FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &name) == FcResultMatch)
        names.emplace_back(reinterpret_cast<const char*>(name));
    }
    FcFontSetDestroy(set);
  }
  FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  // std::unique removes only adjacent duplicates, so sorting comes first. Regular and bold files
  // of one family otherwise leave its name twice.
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

}  // namespace kit
