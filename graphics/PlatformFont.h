// Fonts as the window layer hands them to the renderer: the platform font
// (a GDI font handle that can return its file's bytes), the bytes with the
// chosen face, and the face's information read in place from the bytes.
// Thread: ui. FontFileData owns its bytes; a
// FontFaceInfo points into bytes owned by someone else.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "foundation/HeapBuffer.h"
#include "platform/win/WinTypes.h"

namespace ikit::igfx {

// One face of a TrueType/OpenType file or collection. Every offset and length
// read from the bytes is checked against their size: a face whose directory
// or required tables ("head", "name", "hhea") lie outside the bytes is invalid.
class FontFaceInfo {
 public:
  FontFaceInfo() = default;
  FontFaceInfo(const void* bytes, size_t size, int faceIndex);

  // True when the face's directory and its "head", "name" and "hhea" tables were found.
  bool IsValid() const { return mDirectory != nullptr && mHeadOffset && mNameOffset && mHheaOffset; }
  // Name `nameId` of the name table: the Microsoft Unicode US-English record
  // (UTF-16 big-endian, converted to UTF-8) when `microsoft`, else the
  // Macintosh Roman record (bytes as they are); empty when there is none.
  HeapString GetNameString(int nameId, bool microsoft) const;

  const uint8_t* mDirectory = nullptr;  // the face's table directory inside the bytes
  uint32_t mHeadOffset = 0;
  uint32_t mNameOffset = 0;
  uint32_t mHheaOffset = 0;
  uint32_t mFdscOffset = 0;
  HeapString mFamily;
  HeapString mStyle;
  uint16_t mMacStyle = 0;
  uint16_t mUnitsPerEm = 0;
  int16_t mAscender = 0;
  int16_t mDescender = 0;
  int16_t mLineGap = 0;

 private:
  const uint8_t* mBytes = nullptr;
  size_t mSize = 0;
  uint32_t mNameLength = 0;
};

struct FontFileData {
  FontFaceInfo info;
  HeapBuffer bytes;
  int32_t faceIndex = -1;  // -1 when no face was chosen
};

class PlatformFont {
 public:
  explicit PlatformFont(bool systemFont) : mSystemFont(systemFont) {}
  virtual ~PlatformFont() = default;
  PlatformFont(const PlatformFont&) = delete;
  PlatformFont& operator=(const PlatformFont&) = delete;

  virtual HFONT GetFontHandle() const { return nullptr; }
  // The font file's bytes and chosen face; the base gives an empty record.
  virtual std::unique_ptr<FontFileData> ReadFontFile() { return std::make_unique<FontFileData>(); }
  bool IsSystem() const { return mSystemFont; }

 protected:
  bool mSystemFont;
};

}  // namespace ikit::igfx
