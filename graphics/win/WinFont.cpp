// Platform fonts, verified GDI font creation and the window layer's font caches.
// Thread: the user-interface thread.
#include "graphics/win/WinFont.h"

#include <cstring>
#include <string>

namespace ikit::igfx {
namespace {

std::u16string ToWide(const char* text) {
  std::u16string out;
  const std::string s = text ? text : "";
  for (size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    uint32_t c = b;
    size_t n = 1;
    auto cont = [&](size_t k) { return static_cast<uint32_t>(static_cast<unsigned char>(s[i + k]) & 0x3F); };
    if (b >= 0xF0 && i + 3 < s.size()) {
      c = ((b & 0x07u) << 18) | (cont(1) << 12) | (cont(2) << 6) | cont(3);
      n = 4;
    } else if (b >= 0xE0 && i + 2 < s.size()) {
      c = ((b & 0x0Fu) << 12) | (cont(1) << 6) | cont(2);
      n = 3;
    } else if (b >= 0xC0 && i + 1 < s.size()) {
      c = ((b & 0x1Fu) << 6) | cont(1);
      n = 2;
    }
    if (c >= 0x10000) {
      c -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (c >> 10));
      out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    } else {
      out += static_cast<char16_t>(c);
    }
    i += n;
  }
  return out;
}

std::string ToUtf8(const char16_t* wide) {
  std::string out;
  for (const char16_t* p = wide; p && *p; ++p) {
    uint32_t c = *p;
    if (c >= 0xD800 && c < 0xDC00 && p[1] >= 0xDC00 && p[1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (p[1] - 0xDC00);
      ++p;
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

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
  const std::u16string wide = ToWide(faceName);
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
      if (ToUtf8(chosen) != (faceName ? faceName : "")) {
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
