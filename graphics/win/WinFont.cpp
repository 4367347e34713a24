// Platform fonts, verified GDI font creation and the window layer's font caches.
// Thread: ui.
#include "graphics/win/WinFont.h"
#include "platform/common/Utf.h"


#include <cstring>
#include <string>

namespace ikit::igfx {
namespace {

// The tag "ttcf" as GetFontData takes it: the four bytes in file order.
DWORD CollectionTag() {
  DWORD tag = 0;
  std::memcpy(&tag, "ttcf", 4);
  return tag;
}

}  // namespace

WinFont::WinFont(HFONT font, const char* styleName, bool systemFont) : PlatformFont(systemFont), mFont(font) {
  mStyleName.Set(styleName ? styleName : "");
}

WinFont::~WinFont() {
  if (mFont) DeleteObject(mFont);
}

std::unique_ptr<FontFileData> WinFont::ReadFontFile() {
  auto data = std::make_unique<FontFileData>();
  HDC dc = CreateCompatibleDC(nullptr);
  if (!dc) return data;
  HGDIOBJ previous = SelectObject(dc, mFont);
  const DWORD size = GetFontData(dc, 0, 0, nullptr, 0);
  if (size != GDI_ERROR && size > 0 && size < 0x7FFFFFFFu) {
    data->bytes.Resize(static_cast<int>(size));
    void* buffer = data->bytes.Get();
    DWORD read = GetFontData(dc, CollectionTag(), 0, buffer, size);
    if (read == GDI_ERROR) read = GetFontData(dc, 0, 0, buffer, size);
    if (read == size) {
      // The face: the first with a style name that matches ours (any, for a
      // font from memory, whose own style name is empty).
      int index = 0;
      for (;; ++index) {
        FontFaceInfo face(buffer, size, index);
        if (!face.IsValid()) {
          index = -1;
          break;
        }
        const char* style = face.mStyle.Get();
        if (*style && (mStyleName.GetLength() == 0 || std::strcmp(style, mStyleName.Get()) == 0)) break;
      }
      data->faceIndex = index;
      if (index >= 0) data->info = FontFaceInfo(data->bytes.Get(), size, index);
    }
  }
  if (previous) SelectObject(dc, previous);
  DeleteDC(dc);
  return data;
}

SharedResourceCache<MemoryFontRegistration>& InstalledFontCache() {
  static SharedResourceCache<MemoryFontRegistration> cache;
  return cache;
}

SharedResourceCache<KeptFontHandle>& PlatformFontCache() {
  static SharedResourceCache<KeptFontHandle> cache;
  return cache;
}

void RetainWindowFontCaches() {
  auto installed = InstalledFontCache().Lock();
  auto platform = PlatformFontCache().Lock();
  InstalledFontCache().Retain();
  PlatformFontCache().Retain();
}

void ReleaseWindowFontCaches() {
  auto installed = InstalledFontCache().Lock();
  auto platform = PlatformFontCache().Lock();
  InstalledFontCache().Release();
  PlatformFontCache().Release();
}

int FontFamilyExistsProc(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM) { return -1; }

HFONT CreateVerifiedFont(const char* faceName, LONG weight, bool italic, bool underline, bool requireInstalled) {
  HDC dc = GetDC(nullptr);
  if (!dc) return nullptr;
  LOGFONTW lf{};
  lf.lfWeight = weight;
  lf.lfItalic = italic ? 1 : 0;
  lf.lfUnderline = underline ? 1 : 0;
  lf.lfStrikeOut = 0;
  lf.lfCharSet = DEFAULT_CHARSET;
  lf.lfOutPrecision = OUT_TT_PRECIS;
  const std::u16string wide = utf::Utf8ZToUtf16(faceName);
  // Copied like wcsncpy into the 32-character field: longer names are cut
  // (and, unlike wcsncpy, always terminated).
  for (size_t i = 0; i < wide.size() && i < LF_FACESIZE - 1; ++i) lf.lfFaceName[i] = wide[i];

  HFONT font = nullptr;
  if (!requireInstalled || EnumFontFamiliesExW(dc, &lf, FontFamilyExistsProc, 0, 0) == -1) {
    font = CreateFontIndirectW(&lf);
    if (font) {
      HGDIOBJ previous = SelectObject(dc, font);
      char16_t chosen[64] = {};
      GetTextFaceW(dc, 64, chosen);
      if (previous) SelectObject(dc, previous);
      if (utf::Utf16ZToUtf8(chosen) != (faceName ? faceName : "")) {
        // GDI substituted another face: refuse rather than draw with it.
        DeleteObject(font);
        font = nullptr;
      }
    }
  }
  ReleaseDC(nullptr, dc);
  return font;
}

}  // namespace ikit::igfx
