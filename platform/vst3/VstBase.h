// Our own binary-compatible declarations of the VST 3 base machinery for Linux
// x86_64: basic types, result codes, interface ids, FUnknown, the plug-in base,
// the factory interfaces and records, and the byte stream.
// Thread: any (declarations only). Interfaces have no data and no destructor.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace Steinberg {

using int8 = char;
using uint8 = uint8_t;
using uchar = uint8_t;
using int16 = int16_t;
using uint16 = uint16_t;
using int32 = int32_t;
using uint32 = uint32_t;
using int64 = int64_t;
using uint64 = uint64_t;
using tresult = int32;
using TBool = uint8;
using TSize = int64;
using TPtrInt = uint64;
using char8 = char;
using char16 = char16_t;
using tchar = char16;
using TUID = char[16];
using FIDString = const char*;
using UCoord = int32;

// Result codes with the component-object compatibility switched off, as on
// Linux. Success is 0 for both kResultOk and kResultTrue.
enum : int32 {
  // Failures include both negative and positive values, so compare with kResultOk; a test for less
  // than zero would miss kResultFalse, and a plain boolean test reads success as false.
  kNoInterface = -1,
  kResultOk = 0,
  kResultTrue = kResultOk,
  kResultFalse = 1,
  kInvalidArgument = 2,
  kNotImplemented = 3,
  kInternalError = 4,
  kNotInitialized = 5,
  kOutOfMemory = 6,
};

// A 16-byte interface or class id built from four 32-bit words, each stored
// most-significant byte first (the non-COM order used on Linux).
struct FUID {
  char data[16];
  // Each shift brings one byte to the bottom and the cast keeps those 8 bits: 0x22888DDB becomes
  // 22, 88, 8D, DB. Being constexpr, the ids need no start-up code.
  constexpr FUID(uint32 l1, uint32 l2, uint32 l3, uint32 l4)
      : data{static_cast<char>(l1 >> 24), static_cast<char>(l1 >> 16), static_cast<char>(l1 >> 8),
             static_cast<char>(l1),       static_cast<char>(l2 >> 24), static_cast<char>(l2 >> 16),
             static_cast<char>(l2 >> 8),  static_cast<char>(l2),       static_cast<char>(l3 >> 24),
             static_cast<char>(l3 >> 16), static_cast<char>(l3 >> 8),  static_cast<char>(l3),
             static_cast<char>(l4 >> 24), static_cast<char>(l4 >> 16), static_cast<char>(l4 >> 8),
             static_cast<char>(l4)} {}
  const char* bytes() const { return data; }
  // Lets an id be passed directly where a TUID parameter is expected, since an array parameter is
  // really a pointer.
  operator const char*() const { return data; }
  // The 32 upper-case hex digits of l1..l4.
  void toString(char out[33]) const;
};
static_assert(sizeof(FUID) == 16);

// Both pointers must be non-null and refer to 16 readable bytes. Ids can contain zero bytes, so a
// string comparison would stop too early.
inline bool IidEqual(const void* a, const void* b) { return std::memcmp(a, b, 16) == 0; }

// The order of the virtual methods is the binary contract with the host. A virtual destructor
// would add table entries and shift the slots of derived interfaces, so objects end their life
// through release instead.
class FUnknown {
 public:
  static constexpr FUID iid{0x00000000, 0x00000000, 0xC0000000, 0x00000046};
  // A successful query hands the caller one reference, which it must release. The parameter iid
  // hides the static member of the same name.
  virtual tresult queryInterface(const TUID iid, void** obj) = 0;
  virtual uint32 addRef() = 0;
  virtual uint32 release() = 0;
};

// Its two methods follow the three of FUnknown in the table, so new ones cannot be inserted
// between them.
class IPluginBase : public FUnknown {
 public:
  static constexpr FUID iid{0x22888DDB, 0x156E45AE, 0x8358B348, 0x08190625};
  virtual tresult initialize(FUnknown* context) = 0;
  virtual tresult terminate() = 0;
};

struct PFactoryInfo {
  enum FactoryFlags : int32 {
    kNoFlags = 0,
    kClassesDiscardable = 1,
    kLicenseCheck = 2,
    kComponentNonDiscardable = 8,
    kUnicode = 16,
  };
  char8 vendor[64];
  char8 url[256];
  char8 email[128];
  int32 flags;
};
// The sizes add up without padding: 64 + 256 + 128 = 448 for the texts, plus 4 for flags gives
// 452. The assertions stop the build if a field change breaks the layout shared with the host.
static_assert(sizeof(PFactoryInfo) == 452 && alignof(PFactoryInfo) == 4);
static_assert(offsetof(PFactoryInfo, url) == 64 && offsetof(PFactoryInfo, email) == 320 &&
              offsetof(PFactoryInfo, flags) == 448);

struct PClassInfo {
  static constexpr int32 kManyInstances = 0x7FFFFFFF;
  char cid[16];
  int32 cardinality;
  char8 category[32];
  char8 name[64];
};
static_assert(sizeof(PClassInfo) == 116 && alignof(PClassInfo) == 4);
static_assert(offsetof(PClassInfo, cardinality) == 16 && offsetof(PClassInfo, category) == 20 &&
              offsetof(PClassInfo, name) == 52);

// The first 116 bytes match PClassInfo field for field, and classFlags starts right behind them.
struct PClassInfo2 {
  char cid[16];
  int32 cardinality;
  char8 category[32];
  char8 name[64];
  uint32 classFlags;
  char8 subCategories[128];
  char8 vendor[64];
  char8 version[64];
  char8 sdkVersion[64];
};
static_assert(sizeof(PClassInfo2) == 440 && alignof(PClassInfo2) == 4);
static_assert(offsetof(PClassInfo2, classFlags) == 116 && offsetof(PClassInfo2, subCategories) == 120 &&
              offsetof(PClassInfo2, vendor) == 248 && offsetof(PClassInfo2, version) == 312 &&
              offsetof(PClassInfo2, sdkVersion) == 376);

// The 16-bit name takes 64 * 2 = 128 bytes, which moves classFlags from offset 116 to 52 + 128 =
// 180. Category and subCategories stay 8-bit, so this record cannot be copied from PClassInfo2 as
// a block.
struct PClassInfoW {
  char cid[16];
  int32 cardinality;
  char8 category[32];
  char16 name[64];
  uint32 classFlags;
  char8 subCategories[128];
  char16 vendor[64];
  char16 version[64];
  char16 sdkVersion[64];
};
static_assert(sizeof(PClassInfoW) == 696 && alignof(PClassInfoW) == 4);
static_assert(offsetof(PClassInfoW, name) == 52 && offsetof(PClassInfoW, classFlags) == 180 &&
              offsetof(PClassInfoW, subCategories) == 184 && offsetof(PClassInfoW, vendor) == 312 &&
              offsetof(PClassInfoW, version) == 440 && offsetof(PClassInfoW, sdkVersion) == 568);

class IPluginFactory : public FUnknown {
 public:
  static constexpr FUID iid{0x7A4D811C, 0x52114A1F, 0xAED9D2EE, 0x0B43BF9F};
  virtual tresult getFactoryInfo(PFactoryInfo* info) = 0;
  virtual int32 countClasses() = 0;
  virtual tresult getClassInfo(int32 index, PClassInfo* info) = 0;
  // Although typed as strings, cid and iid point to 16 raw id bytes without a terminating NUL.
  virtual tresult createInstance(FIDString cid, FIDString iid, void** obj) = 0;
};

// Newer factory versions append methods to the older table, so one IPluginFactory3 object can
// serve hosts that know just the earlier interfaces.
class IPluginFactory2 : public IPluginFactory {
 public:
  static constexpr FUID iid{0x0007B650, 0xF24B4C0B, 0xA464EDB9, 0xF00B2ABB};
  virtual tresult getClassInfo2(int32 index, PClassInfo2* info) = 0;
};

class IPluginFactory3 : public IPluginFactory2 {
 public:
  static constexpr FUID iid{0x4555A2AB, 0xC1234E57, 0x9B122910, 0x36878931};
  virtual tresult getClassInfoUnicode(int32 index, PClassInfoW* info) = 0;
  virtual tresult setHostContext(FUnknown* context) = 0;
};

class IBStream : public FUnknown {
 public:
  static constexpr FUID iid{0xC3BF6EA2, 0x30994752, 0x9B6BF990, 0x1EE33E9B};
  // The mode says whether pos counts from the start, the current position or the end of the
  // stream.
  enum IStreamSeekMode : int32 { kIBSeekSet = 0, kIBSeekCur = 1, kIBSeekEnd = 2 };
  virtual tresult read(void* buffer, int32 numBytes, int32* numBytesRead) = 0;
  virtual tresult write(void* buffer, int32 numBytes, int32* numBytesWritten) = 0;
  virtual tresult seek(int64 pos, int32 mode, int64* result) = 0;
  virtual tresult tell(int64* pos) = 0;
};

// Derives from FUnknown rather than IBStream, so a stream's user has to ask for it with
// queryInterface and cope with a refusal.
class ISizeableStream : public FUnknown {
 public:
  static constexpr FUID iid{0x04F9549E, 0xE02F4E6E, 0x87E86A87, 0x47F4E17F};
  virtual tresult getStreamSize(int64& size) = 0;
  virtual tresult setStreamSize(int64 size) = 0;
};

}  // namespace Steinberg
