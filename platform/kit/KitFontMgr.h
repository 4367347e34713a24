// Font manager of the 2D kit: the system's fonts through fontconfig, and
// typefaces made from font bytes in memory.
// Thread: any; a lock guards fontconfig and the typeface cache. Owns the
// typefaces it made from system font files (shared with their users).
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/kit/KitTypeface.h"

namespace kit {

class FontMgr;
using FontMgrPtr = std::shared_ptr<FontMgr>;

class FontMgr {
 public:
  // The process-wide system font manager, made on first use.
  static FontMgrPtr RefDefault();

  // A typeface of face `faceIndex` of the bytes; null when they hold none.
  TypefacePtr MakeFromData(DataPtr data, int faceIndex) const;
  // The installed face of that family (compared without case) closest to the
  // style; null when no installed font has the family.
  TypefacePtr MatchFamilyStyle(const std::string& family, FontStyle style);
  // An installed face, preferably of the family, that has the character;
  // null when none has it.
  TypefacePtr MatchFamilyStyleCharacter(const std::string& family, FontStyle style, char32_t character);
  // The installed family names, sorted.
  std::vector<std::string> FamilyNames();

 private:
  FontMgr() = default;
  TypefacePtr Load(const std::string& path, int index);

  std::mutex mLock;
  bool mReady = false;
  std::map<std::pair<std::string, int>, TypefacePtr> mLoaded;  // by file and face index
};

}  // namespace kit
