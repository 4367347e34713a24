// Platform fonts of the window layer: a GDI font handle that can hand back
// its font file's bytes (WinFont), the verified creation of GDI fonts, and
// the two process-wide font caches: fonts installed privately from memory
// and copies of the handles the text-entry box uses.
// Thread: ui. Lock order: InstalledFontCache before
// PlatformFontCache. A WinFont owns its handle; the caches own their entries.
#pragma once

#include <memory>

#include "graphics/PlatformFont.h"
#include "graphics/SharedResourceCache.h"
#include "platform/win/Windows.h"

namespace ikit::igfx {

class WinFont : public PlatformFont {
 public:
  // Takes ownership of `font` (deleted with DeleteObject). `styleName` is
  // "Regular", "Bold" or "Italic" for system fonts, empty for memory fonts.
  WinFont(HFONT font, const char* styleName, bool systemFont);
  ~WinFont() override;

  HFONT GetFontHandle() const override { return mFont; }
  const char* GetStyleName() const { return mStyleName.Get(); }
  // The font file's bytes as GDI returns them (the whole collection for a
  // TTC) with the face that matches the font's style; face index -1 and an
  // invalid face when GDI cannot return the bytes.
  std::unique_ptr<FontFileData> ReadFontFile() override;

 private:
  HFONT mFont;
  HeapString mStyleName;
};

// One font installed privately from memory; removing the entry uninstalls it.
struct MemoryFontRegistration {
  explicit MemoryFontRegistration(HANDLE h) : handle(h) {}
  ~MemoryFontRegistration() {
    if (handle) RemoveFontMemResourceEx(handle);
  }
  HANDLE handle;
};

// A kept copy of a GDI font handle, deleted with the entry.
struct KeptFontHandle {
  explicit KeptFontHandle(HFONT f) : font(f) {}
  ~KeptFontHandle() {
    if (font) DeleteObject(font);
  }
  HFONT font;
};

SharedResourceCache<MemoryFontRegistration>& InstalledFontCache();
SharedResourceCache<KeptFontHandle>& PlatformFontCache();
// A window's use of both caches, taken in the lock order (installed, then platform).
void RetainWindowFontCaches();
void ReleaseWindowFontCaches();

// The enumeration callback of CreateVerifiedFont: -1 for the first font, so
// that EnumFontFamiliesExW answers -1 exactly when the family exists.
int FontFamilyExistsProc(const LOGFONTW* font, const TEXTMETRICW* metrics, DWORD fontType, LPARAM param);

// A GDI font of exactly that face (UTF-8 name, cut at 31 characters), or null
// when GDI chose another face or, with `requireInstalled`, the family is not
// an installed system family.
HFONT CreateVerifiedFont(const char* faceName, LONG weight, bool italic, bool underline, bool requireInstalled);

}  // namespace ikit::igfx
