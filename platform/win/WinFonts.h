// GDI fonts of the Win32 stand-in: fonts installed privately from memory,
// logical fonts matched against those and the system's fonts (fontconfig),
// the chosen face's name, and the font file's bytes (GetFontData).
// Thread: any; one lock guards the installed fonts and font objects.
#pragma once

#include "platform/win/WinGdi.h"
#include "platform/win/WinTypes.h"

constexpr int LF_FACESIZE = 32;
constexpr LONG FW_DONTCARE = 0;
constexpr LONG FW_NORMAL = 400;
constexpr LONG FW_BOLD = 700;
constexpr BYTE DEFAULT_CHARSET = 1;
constexpr BYTE OUT_TT_PRECIS = 4;
constexpr DWORD GDI_ERROR = 0xFFFFFFFFu;
constexpr DWORD TRUETYPE_FONTTYPE = 4;

struct LOGFONTW {
  LONG lfHeight;
  LONG lfWidth;
  LONG lfEscapement;
  LONG lfOrientation;
  LONG lfWeight;
  BYTE lfItalic;
  BYTE lfUnderline;
  BYTE lfStrikeOut;
  BYTE lfCharSet;
  BYTE lfOutPrecision;
  BYTE lfClipPrecision;
  BYTE lfQuality;
  BYTE lfPitchAndFamily;
  WCHAR lfFaceName[LF_FACESIZE];
};
static_assert(sizeof(LOGFONTW) == 92, "LOGFONTW is 92 bytes");

// The metrics handed to enumeration callbacks (only the fields read here).
struct TEXTMETRICW {
  LONG tmHeight;
  LONG tmAscent;
  LONG tmDescent;
  LONG tmWeight;
  BYTE tmItalic;
};

using FONTENUMPROCW = int (*)(const LOGFONTW* font, const TEXTMETRICW* metrics, DWORD fontType, LPARAM param);

// Installs the fonts of a font file (or collection) privately for the process.
// The bytes are copied. Returns null for bytes that are no font; *count gets
// the number of faces. Private fonts are not enumerated by EnumFontFamiliesExW.
HANDLE AddFontMemResourceEx(LPVOID fontBytes, DWORD size, LPVOID reserved, DWORD* count);
BOOL RemoveFontMemResourceEx(HANDLE registration);

// A logical font. Like GDI it always picks some face: the private fonts of
// that family first, then the system's best match (which may be another family).
HFONT CreateFontIndirectW(const LOGFONTW* font);
// Calls `proc` for each installed system family named by font->lfFaceName
// (all families when it is empty); returns the callback's last answer, 1 when
// it was never called.
int EnumFontFamiliesExW(HDC dc, LOGFONTW* font, FONTENUMPROCW proc, LPARAM param, DWORD flags);
// The family name of the face chosen for the DC's font; returns the number of
// characters copied including the terminating 0 (the needed count for a null buffer).
int GetTextFaceW(HDC dc, int count, LPWSTR faceName);
// Bytes of the DC's font file: table 0 is the whole file, the tag "ttcf" the
// whole collection (GDI_ERROR for a single font), any other tag that table.
// The tag is the four bytes in file order read as a little-endian DWORD.
DWORD GetFontData(HDC dc, DWORD table, DWORD offset, LPVOID buffer, DWORD size);

namespace standin::win {

int LiveFontCount();
int InstalledFontRegistrationCount();

}  // namespace standin::win
