// Loading platform fonts through GDI and the module's resources.
// Thread: ui.
#include "graphics/win/WinFontLoading.h"

#include <string>

#include "graphics/WinResourceLookup.h"
#include "platform/common/Utf.h"

namespace ikit::igfx {
namespace {

}  // namespace

// Makes GDI fonts from an installed family, from bytes in memory, or from a file or module
// resource, and keeps handle copies by id. The file loader only finds the bytes and passes them to
// the memory loader, which registers them with GDI and then creates a font by the family name read
// from those bytes. Registration has to come first because GDI finds a face by name. The loaders
// return null on failure.
std::unique_ptr<WinFont> LoadSystemPlatformFont(const char* fontName, int style) {
  HFONT font = CreateVerifiedFont(fontName, style == 1 ? FW_BOLD : FW_NORMAL, style == 2, false, true);
  if (!font) return nullptr;
  return std::make_unique<WinFont>(font, style == 1 ? "Bold" : style == 2 ? "Italic" : "Regular", true);
}

std::unique_ptr<WinFont> LoadMemoryPlatformFont(const char* fontID, const void* data, int dataSize) {
  auto lock = InstalledFontCache().Lock();
  if (!data || dataSize <= 0) return nullptr;
  DWORD count = 0;
  HANDLE registration =
      AddFontMemResourceEx(const_cast<void*>(data), static_cast<DWORD>(dataSize), nullptr, &count);
  if (!registration) return nullptr;
  // The name and style come from face 0 of the bytes; macStyle bit 1 is bold, 2 italic, 4
  // underline, so 3 asks for FW_BOLD with italic.
  const FontFaceInfo face(data, static_cast<size_t>(dataSize), 0);
  const uint16_t macStyle = face.mMacStyle;
  // Does not require an installed family, since GDI leaves fonts registered from memory out of
  // enumeration.
  HFONT font = CreateVerifiedFont(face.mFamily.Get(), (macStyle & 1) ? FW_BOLD : FW_NORMAL, (macStyle & 2) != 0,
                                  (macStyle & 4) != 0, false);
  if (!font) {
    // The cache does not own the registration yet, so it is undone by hand here.
    RemoveFontMemResourceEx(registration);
    return nullptr;
  }
  InstalledFontCache().Add(std::make_unique<MemoryFontRegistration>(registration), fontID, 1.0);
  return std::make_unique<WinFont>(font, "", false);
}

std::unique_ptr<WinFont> LoadFilePlatformFont(const char* fontID, const char* fileNameOrResID, HINSTANCE module) {
  // LoadMemoryPlatformFont takes this lock again on the same thread, so the lock must allow
  // nesting.
  auto lock = InstalledFontCache().Lock();
  HeapString location;
  switch (FindWinResource(fileNameOrResID, "ttf", location, module)) {
    case kAbsolutePath: {
      const std::u16string path = utf::Utf8ZToUtf16(location.Get());
      HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
      if (file == INVALID_HANDLE_VALUE) return nullptr;
      std::unique_ptr<WinFont> font;
      HANDLE mapping = CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
      if (mapping) {
        const void* view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0);
        if (view) {
          const DWORD size = GetFileSize(file, nullptr);
          if (size != INVALID_FILE_SIZE && size < 0x7FFFFFFFu)
            font = LoadMemoryPlatformFont(fontID, view, static_cast<int>(size));
          // Unmapping is fine even after success: GDI made its own copy of the bytes.
          UnmapViewOfFile(view);
        }
        CloseHandle(mapping);
      }
      CloseHandle(file);
      return font;
    }
    case kWinBinary: {
      int size = 0;
      const void* bytes = LoadWinResource(location.Get(), "ttf", size, module);
      if (!bytes) return nullptr;
      return LoadMemoryPlatformFont(fontID, bytes, size);
    }
    default:
      return nullptr;
  }
}

void CachePlatformFontHandle(const char* fontID, const PlatformFont* font) {
  if (!font || !font->GetFontHandle()) return;
  auto lock = PlatformFontCache().Lock();
  // The first copy kept under an id stays; later fonts with that id are ignored.
  if (PlatformFontCache().Find(fontID, 1.0)) return;
  LOGFONTW lf{};
  if (GetObjectW(font->GetFontHandle(), sizeof(LOGFONTW), &lf) == 0) return;
  HFONT copy = CreateFontIndirectW(&lf);
  if (!copy) return;
  PlatformFontCache().Add(std::make_unique<KeptFontHandle>(copy), fontID, 1.0);
}

HFONT FindCachedPlatformFont(const char* fontID) {
  auto lock = PlatformFontCache().Lock();
  KeptFontHandle* kept = PlatformFontCache().Find(fontID, 1.0);
  // The cache still owns the returned handle, so callers must not delete it.
  return kept ? kept->font : nullptr;
}

}  // namespace ikit::igfx
