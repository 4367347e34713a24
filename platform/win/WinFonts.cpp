// GDI fonts of the Win32 stand-in: private fonts from memory (faces read with
// FreeType), system fonts through fontconfig, logical font objects.
// Thread: any; one mutex guards registrations, font objects and FreeType.
#include "platform/win/WinFonts.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/common/Ascii.h"
#include "platform/common/FileBytes.h"
#include "platform/common/ModuleObjects.h"
#include "platform/common/StandIn.h"
#include "platform/common/UncountedLeaks.h"
#include "platform/common/Utf.h"
#include "platform/win/WinFontsInternal.h"

namespace {

using Bytes = std::shared_ptr<const std::vector<uint8_t>>;

// One face a logical font can be made of.
struct Face {
  Bytes bytes;       // the whole font file (null for a system face not read yet)
  std::string path;  // file of a system face
  // The face's number within its file, needed to find its tables when the file is a collection.
  int index = 0;
  std::string family;
  bool bold = false;
  bool italic = false;
};

// The address of this object is the handle that AddFontMemResourceEx returns. The faces share the
// bytes, so the file's data is held once however many faces it has.
struct Registration {
  Bytes bytes;
  std::vector<Face> faces;
};

// Holds its own copy of the face, and with it a reference to the bytes, so the font keeps working
// after its registration is removed. The requested logFont is kept as given, even when the face
// found differs from it.
struct FontObject {
  LOGFONTW logFont{};
  Face face;
  bool stock = false;
};

struct FontState {
  FontState() = default;
  FontState(const FontState&) = delete;
  FontState& operator=(const FontState&) = delete;
  // Fontconfig stays set up: the host's own code may use it.
  ~FontState() {
    for (Registration* r : registrations) delete r;
    // The stock fonts are in this set too, so they are deleted here; deleting systemFont and
    // guiFont separately would free them twice.
    for (const void* font : fonts) delete static_cast<const FontObject*>(font);
    if (freetype != nullptr) FT_Done_FreeType(freetype);
  }
  std::mutex lock;
  FT_Library freetype = nullptr;
  bool fontconfigReady = false;
  std::vector<Registration*> registrations;  // in installation order
  // The live font objects, stock ones included. A GDI handle counts as a font only if its address
  // is in here.
  std::set<const void*> fonts;
  FontObject* systemFont = nullptr;  // the two stock fonts, made when first asked for
  FontObject* guiFont = nullptr;
};

// A module object: never destroyed at exit (stock fonts point into it),
// freed when the host is done with the module.
constinit standin::ModuleObject<FontState> gFonts;
FontState& State() { return gFonts.Get(); }

// Lock held. The faces of a font file; empty when FreeType does not read it.
std::vector<Face> ReadFaces(FontState& s, const Bytes& bytes) {
  std::vector<Face> faces;
  // FreeType starts on first use. If that fails, the handle stays null and the next call tries
  // again.
  if (!s.freetype && FT_Init_FreeType(&s.freetype) != 0) return faces;
  FT_Face face = nullptr;
  // Index -1 opens no particular face; it only checks the format and reports how many faces the
  // file holds. FreeType reads from the caller's memory without copying it, so the bytes must
  // outlive the face.
  if (FT_New_Memory_Face(s.freetype, bytes->data(), static_cast<FT_Long>(bytes->size()), -1, &face) != 0)
    return faces;
  const long count = face->num_faces;
  FT_Done_Face(face);
  for (long i = 0; i < count && i < 64; ++i) {
    // A face that cannot be read is skipped. Positions in the result can therefore differ from
    // numbers in the file, which is why the index is stored with each face. At most 64 faces are
    // looked at.
    if (FT_New_Memory_Face(s.freetype, bytes->data(), static_cast<FT_Long>(bytes->size()), i, &face) != 0) continue;
    Face f;
    f.bytes = bytes;
    f.index = static_cast<int>(i);
    // FreeType may have no family name for a face, and building a string from null is undefined. A
    // face stored with an empty name is not found by ResolveFace, which searches only for
    // non-empty names.
    f.family = face->family_name ? face->family_name : "";
    f.bold = (face->style_flags & FT_STYLE_FLAG_BOLD) != 0;
    f.italic = (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
    FT_Done_Face(face);
    faces.push_back(std::move(f));
  }
  return faces;
}

// Lock held.
void EnsureFontconfig(FontState& s) {
  if (s.fontconfigReady) return;
  const standin::UncountedLeaks initialisation;  // fontconfig loses a little while it loads its configuration
  // Stays false when initialisation fails, so the next request tries again.
  s.fontconfigReady = FcInit() == FcTrue;
}

// Lock held. Every family name of the system's fonts named `family`
// (case-insensitively); all families when `family` is empty.
std::vector<std::string> SystemFamilies(FontState& s, const std::string& family) {
  std::vector<std::string> found;
  EnsureFontconfig(s);
  if (!s.fontconfigReady) return found;
  FcPattern* pattern = FcPatternCreate();
  // Without a family the pattern stays empty, and an empty pattern matches every font.
  if (!family.empty()) FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
  FcFontSet* set = FcFontList(nullptr, pattern, objects);
  if (set) {
    for (int i = 0; i < set->nfont; ++i) {
      FcChar8* name = nullptr;
      for (int k = 0; FcPatternGetString(set->fonts[i], FC_FAMILY, k, &name) == FcResultMatch; ++k) {
        const std::string n = reinterpret_cast<const char*>(name);
        // One font can carry several family names, so those that differ from the requested one are
        // filtered out here. The duplicate test is exact: spellings that differ only in case are
        // both kept.
        if ((family.empty() || standin::EqualNoCaseAscii(n, family)) && std::find(found.begin(), found.end(), n) == found.end()) {
          found.push_back(n);
          if (family.empty()) break;
        }
      }
    }
    FcFontSetDestroy(set);
  }
  FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  return found;
}

// Lock held. The system's best face for the request; its family is the one
// fontconfig actually chose (which is another family when it substituted).
bool MatchSystemFace(FontState& s, const std::string& family, bool bold, bool italic, Face& out) {
  EnsureFontconfig(s);
  if (!s.fontconfigReady) return false;
  FcPattern* pattern = FcPatternCreate();
  if (!family.empty()) FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  // FcFontMatch expects both substitutions to have been made: the first applies the configured
  // rules and aliases, the second fills in values the request left open.
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  if (!match) return false;
  FcChar8* file = nullptr;
  FcChar8* name = nullptr;
  int index = 0;
  int weight = FC_WEIGHT_REGULAR;
  int slant = FC_SLANT_ROMAN;
  bool ok = FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch;
  if (ok) {
    // The strings belong to the match pattern, so they are copied before it is destroyed below.
    out.path = reinterpret_cast<const char*>(file);
    FcPatternGetInteger(match, FC_INDEX, 0, &index);
    FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
    FcPatternGetInteger(match, FC_SLANT, 0, &slant);
    out.index = index;
    // The flags describe the face that was found, not the request: a bold request answered with a
    // regular face is recorded as not bold.
    out.bold = weight >= FC_WEIGHT_DEMIBOLD;
    out.italic = slant != FC_SLANT_ROMAN;
    out.family.clear();
    for (int k = 0; FcPatternGetString(match, FC_FAMILY, k, &name) == FcResultMatch; ++k) {
      const std::string n = reinterpret_cast<const char*>(name);
      // The first name is the fallback, replaced if another of the face's names equals the
      // request. A request for "Foo" answered by a face named "Bar" and "foo" is recorded as
      // "foo"; if only "Bar" is there, the substitution stays visible.
      if (k == 0) out.family = n;
      if (!family.empty() && standin::EqualNoCaseAscii(n, family)) {
        out.family = n;
        break;
      }
    }
  }
  FcPatternDestroy(match);
  return ok;
}

// Lock held.
Face ResolveFace(FontState& s, const LOGFONTW& lf) {
  // The length is bounded because the name field is a fixed array that may be filled without a
  // terminator.
  const std::string family = utf::Utf16ZToUtf8(lf.lfFaceName, LF_FACESIZE);
  // Weights are reduced to two classes: 500 counts as regular, 600 and above as bold.
  const bool bold = lf.lfWeight >= 600;
  const bool italic = lf.lfItalic != 0;
  if (!family.empty()) {
    const Face* best = nullptr;
    int bestScore = -1;
    for (const Registration* r : s.registrations) {
      for (const Face& f : r->faces) {
        if (!standin::EqualNoCaseAscii(f.family, family)) continue;
        // Weight counts more than slant. For a bold italic request, bold upright scores 2, regular
        // italic 1 and bold italic 3. A face that matches in neither scores 0 and still beats the
        // initial -1, so an installed family wins over the system's fonts whatever its styles.
        const int score = (f.bold == bold ? 2 : 0) + (f.italic == italic ? 1 : 0);
        // The strict comparison keeps the first of equal faces, so the font installed earlier
        // wins.
        if (score > bestScore) {
          best = &f;
          bestScore = score;
        }
      }
    }
    if (best) return *best;
  }
  Face face;
  // With no system match the font is still made, under the name "System" and without a file;
  // GetFontData then has no bytes to give and answers GDI_ERROR.
  if (!MatchSystemFace(s, family, bold, italic, face)) face.family = "System";
  return face;
}

// Lock held. The bytes of a face, reading a system face's file on first use.
const Bytes& FaceBytes(Face& face) {
  if (!face.bytes && !face.path.empty()) {
    // A failed read leaves the bytes null, so the file is tried again at the next request. The
    // bytes are cached in this font object only; another font with the same face reads the file
    // itself.
    if (auto bytes = standin::ReadFileBytes(face.path))
      face.bytes = std::make_shared<std::vector<uint8_t>>(std::move(*bytes));
  }
  return face.bytes;
}

uint32_t ReadU32(const std::vector<uint8_t>& b, size_t at) {
  // Font files store numbers with the high byte first: 00 01 00 00 reads as 65536. There is no
  // bounds check, so the caller must make sure that at + 3 lies within the data.
  return (uint32_t(b[at]) << 24) | (uint32_t(b[at + 1]) << 16) | (uint32_t(b[at + 2]) << 8) | b[at + 3];
}

// The byte range of one table of a face, bounds-checked; false when absent.
bool FindTable(const std::vector<uint8_t>& b, int faceIndex, uint32_t tagInFileOrder, size_t& start, size_t& length) {
  if (b.size() < 12) return false;
  size_t dir = 0;
  if (std::memcmp(b.data(), "ttcf", 4) == 0) {
    // A collection has a 12-byte header followed by one 4-byte directory offset for each face, so
    // the offset of face 2 is at 12 + 8 = 20. The face count at byte 8 is checked as well as the
    // file size.
    const size_t entry = 12 + 4 * static_cast<size_t>(faceIndex);
    if (b.size() < 12 || entry + 4 > b.size() || static_cast<uint32_t>(faceIndex) >= ReadU32(b, 8)) return false;
    dir = ReadU32(b, entry);
  }
  if (dir + 12 > b.size()) return false;
  const size_t count = (size_t(b[dir + 4]) << 8) | b[dir + 5];
  for (size_t i = 0; i < count; ++i) {
    // The records follow the directory's 12-byte header at 16 bytes each: the third one (i = 2)
    // starts at dir + 44.
    const size_t rec = dir + 12 + 16 * i;
    if (rec + 16 > b.size()) return false;
    uint32_t tag = 0;
    // The tag is copied in file order instead of going through ReadU32, because GetFontData's
    // callers pass it with its characters in memory order; swapping the bytes would make every
    // lookup miss on a little-endian machine.
    std::memcpy(&tag, &b[rec], 4);
    if (tag != tagInFileOrder) continue;
    // Table offsets count from the start of the file even inside a collection, so dir is not
    // added.
    start = ReadU32(b, rec + 8);
    length = ReadU32(b, rec + 12);
    // The first test keeps the subtraction from wrapping, and subtracting avoids a sum of start
    // and length that could overflow.
    return start <= b.size() && length <= b.size() - start;
  }
  return false;
}

FontObject* FindFont(FontState& s, const void* object) {
  // The address is only compared with the set and not followed, so handles of other kinds and
  // deleted fonts can be asked about. The caller holds the lock, and the result is good only while
  // it does.
  return s.fonts.count(object) ? static_cast<FontObject*>(const_cast<void*>(object)) : nullptr;
}

}  // namespace

HANDLE AddFontMemResourceEx(LPVOID fontBytes, DWORD size, LPVOID, DWORD* count) {
  standin::CallLog::Record("win", "AddFontMemResourceEx " + std::to_string(size));
  // Cleared first, so that each failing return below reports no fonts.
  if (count) *count = 0;
  if (auto scripted = standin::Faults::Take("AddFontMemResourceEx"); scripted && *scripted == 0) return nullptr;
  if (!fontBytes || size == 0) return nullptr;
  const auto* p = static_cast<const uint8_t*>(fontBytes);
  // The data is copied, so the caller may release its buffer once this returns.
  auto bytes = std::make_shared<const std::vector<uint8_t>>(p, p + size);
  FontState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  std::vector<Face> faces = ReadFaces(s, bytes);
  if (faces.empty()) return nullptr;
  auto* r = new Registration{bytes, std::move(faces)};
  s.registrations.push_back(r);
  if (count) *count = static_cast<DWORD>(r->faces.size());
  return r;
}

BOOL RemoveFontMemResourceEx(HANDLE registration) {
  standin::CallLog::Record("win", "RemoveFontMemResourceEx");
  FontState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  // The handle is only compared here; it is not followed until it has been found in the list.
  auto it = std::find(s.registrations.begin(), s.registrations.end(), static_cast<Registration*>(registration));
  if (it == s.registrations.end()) return FALSE;
  delete *it;  // fonts made from it keep the bytes through their shared reference
  s.registrations.erase(it);
  return TRUE;
}

HFONT CreateFontIndirectW(const LOGFONTW* font) {
  if (!font) return nullptr;
  standin::CallLog::Record("win", "CreateFontIndirectW " + utf::Utf16ZToUtf8(font->lfFaceName, LF_FACESIZE));
  if (auto scripted = standin::Faults::Take("CreateFontIndirectW"); scripted && *scripted == 0) return nullptr;
  FontState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  auto* object = new FontObject;
  object->logFont = *font;
  // The face is chosen now and stays: a private font must be installed before the logical font is
  // created, and one installed later does not change existing objects.
  object->face = ResolveFace(s, *font);
  s.fonts.insert(object);
  return reinterpret_cast<HFONT>(object);
}

int EnumFontFamiliesExW(HDC, LOGFONTW* font, FONTENUMPROCW proc, LPARAM param, DWORD) {
  if (!font || !proc) return 0;
  const std::string family = utf::Utf16ZToUtf8(font->lfFaceName, LF_FACESIZE);
  standin::CallLog::Record("win", "EnumFontFamiliesExW " + family);
  std::vector<std::string> families;
  {
    FontState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    // Only the names are gathered under the lock. The callbacks run after it is released, because
    // one that creates a font would lock the same non-recursive mutex again.
    families = SystemFamilies(s, family);
  }
  int answer = 1;
  for (const std::string& name : families) {
    LOGFONTW lf = *font;
    // Clearing the whole field and copying at most LF_FACESIZE - 1 units leaves the name
    // terminated. The other fields stay as the caller passed them, so the weight reported is the
    // requested one.
    std::memset(lf.lfFaceName, 0, sizeof(lf.lfFaceName));
    const std::u16string wide = utf::Utf8ToUtf16(name);
    std::copy_n(wide.begin(), std::min<size_t>(wide.size(), LF_FACESIZE - 1), lf.lfFaceName);
    TEXTMETRICW metrics{};
    metrics.tmWeight = lf.lfWeight;
    answer = proc(&lf, &metrics, TRUETYPE_FONTTYPE, param);
    // A callback stops the enumeration by returning 0. The last callback's answer is the result,
    // or 1 when no family was found.
    if (answer == 0) break;
  }
  return answer;
}

int GetTextFaceW(HDC dc, int count, LPWSTR faceName) {
  // Fetched before the font lock is taken, so that the lock is not held across the call into the
  // device context code.
  HGDIOBJ selected = standin::win::SelectedFont(dc);
  FontState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  FontObject* font = FindFont(s, selected);
  if (!font) return 0;
  const std::u16string wide = utf::Utf8ToUtf16(font->face.family);
  // A null buffer asks for the size needed, terminator included: 6 for "Arial".
  if (!faceName) return static_cast<int>(wide.size() + 1);
  if (count <= 0) return 0;
  // One unit is reserved for the terminator. With count 4, "Arial" becomes "Ari" and the result is
  // 4.
  const size_t n = std::min<size_t>(wide.size(), static_cast<size_t>(count - 1));
  std::copy_n(wide.begin(), n, faceName);
  faceName[n] = 0;
  return static_cast<int>(n + 1);
}

DWORD GetFontData(HDC dc, DWORD table, DWORD offset, LPVOID buffer, DWORD size) {
  standin::CallLog::Record("win", "GetFontData " + std::to_string(table));
  // Any scripted value is returned as the result here, whereas in the other calls only a scripted
  // 0 has an effect.
  if (auto scripted = standin::Faults::Take("GetFontData"); scripted) return static_cast<DWORD>(*scripted);
  HGDIOBJ selected = standin::win::SelectedFont(dc);
  FontState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  FontObject* font = FindFont(s, selected);
  if (!font) return GDI_ERROR;
  const Bytes& bytes = FaceBytes(font->face);
  if (!bytes || bytes->empty()) return GDI_ERROR;
  const std::vector<uint8_t>& b = *bytes;
  size_t start = 0;
  size_t length = b.size();
  uint32_t ttcf = 0;
  // Built by copying the characters, so that it has the same byte order as the tags callers pass
  // and FindTable compares.
  std::memcpy(&ttcf, "ttcf", 4);
  if (table == ttcf) {
    if (b.size() < 4 || std::memcmp(b.data(), "ttcf", 4) != 0) return GDI_ERROR;
  } else if (table != 0 && !FindTable(b, font->face.index, table, start, length)) {
    return GDI_ERROR;
  }
  // An offset equal to the length is allowed and yields 0 bytes. The test also keeps the
  // subtraction below from wrapping.
  if (offset > length) return GDI_ERROR;
  const size_t available = length - offset;
  // Without a buffer or with size 0 the call only asks how much is left from the offset on;
  // callers use this to size their buffer.
  if (!buffer || size == 0) return static_cast<DWORD>(available);
  // A read near the end is shortened: for a table of 100 bytes, offset 90 and size 20 copy 10
  // bytes and answer 10.
  const size_t n = std::min<size_t>(available, size);
  std::memcpy(buffer, b.data() + start + offset, n);
  return static_cast<DWORD>(n);
}

namespace standin::win {

int LiveFontCount() {
  FontState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  // Stock fonts are left out: they are made on demand and cannot be deleted, so counting them
  // would make a caller that frees all its fonts look as if it had kept some.
  int n = 0;
  for (const void* f : s.fonts)
    if (!static_cast<const FontObject*>(f)->stock) ++n;
  return n;
}

int InstalledFontRegistrationCount() {
  FontState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  return static_cast<int>(s.registrations.size());
}

namespace detail {

bool IsFontObject(const void* object) {
  FontState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  return FindFont(s, object) != nullptr;
}

bool DeleteFontObject(void* object) {
  FontState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  FontObject* font = FindFont(s, object);
  // Stock fonts are shared and remembered in their slots; deleting one would leave the slot
  // pointing at freed memory.
  if (!font || font->stock) return false;
  s.fonts.erase(object);
  delete font;
  return true;
}

int CopyLogFont(const void* object, int size, void* buffer) {
  FontState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  FontObject* font = FindFont(s, object);
  if (!font) return 0;
  if (!buffer) return static_cast<int>(sizeof(LOGFONTW));
  // A size of zero or less copies nothing, and a smaller buffer gets only the first part of the
  // structure. The result is the number of bytes written.
  const size_t n = std::min<size_t>(sizeof(LOGFONTW), size > 0 ? static_cast<size_t>(size) : 0);
  std::memcpy(buffer, &font->logFont, n);
  return static_cast<int>(n);
}

HGDIOBJ StockFont(int which) {
  FontState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  // A reference to the slot, so the object made below is remembered and later calls return the
  // same handle. Any value other than DEFAULT_GUI_FONT selects the system font's slot.
  FontObject*& slot = which == DEFAULT_GUI_FONT ? s.guiFont : s.systemFont;
  if (!slot) {
    slot = new FontObject;
    slot->stock = true;
    slot->logFont.lfWeight = FW_NORMAL;
    // The stock face has a name but no path or bytes: GetTextFaceW answers "System", while
    // GetFontData answers GDI_ERROR.
    slot->face.family = "System";
    // Entering it in the set is what makes the other functions accept the handle as a font, and
    // what gets it freed with the state.
    s.fonts.insert(slot);
  }
  return slot;
}

}  // namespace detail
}  // namespace standin::win
