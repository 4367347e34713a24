// The class factory: class records, instance creation, host context.
// Thread: setup (the host's main thread).
#include "platform/vst3/PluginFactory.h"

#include <cstring>

#include "platform/vst3/VstText.h"

namespace Steinberg {

namespace {
// An 8-bit field read as text: up to its width, stopping at a NUL.
std::string_view FieldText(const char* field, size_t width) {
  // The width bound matters because a completely filled field has no terminator. The view returned
  // points into the field, so the record must outlive it.
  size_t n = 0;
  while (n < width && field[n] != 0) ++n;
  return {field, n};
}

// The fields the 8-bit and the UTF-16 class records share with the full one.
template <typename Info>
void CopyClassHead(const PClassInfo2& from, Info& to) {
  // The class id is 16 raw bytes that may contain zeros, so it is copied by size and not as a
  // string.
  std::memcpy(to.cid, from.cid, 16);
  to.cardinality = from.cardinality;
  std::memcpy(to.category, from.category, sizeof to.category);
}
}  // namespace

CPluginFactory::CPluginFactory(const PFactoryInfo& info) : mInfo(info) {}

CPluginFactory::~CPluginFactory() = default;

tresult CPluginFactory::queryInterface(const TUID iid, void** obj) {
  if (obj == nullptr) return kInvalidArgument;
  // The four ids share one pointer, since IPluginFactory3 extends the two older interfaces.
  if (IidEqual(iid, IPluginFactory::iid.data) || IidEqual(iid, IPluginFactory2::iid.data) ||
      IidEqual(iid, IPluginFactory3::iid.data) || IidEqual(iid, FUnknown::iid.data)) {
    addRef();
    *obj = static_cast<IPluginFactory3*>(this);
    return kResultOk;
  }
  *obj = nullptr;
  return kNoInterface;
}

// Registration order sets the index seen by the host. Duplicate ids are not rejected;
// createInstance uses the first match. The context pointer is kept as given and passed to the
// create function.
bool CPluginFactory::registerClass(const PClassInfo2& info, CreateFunction create, void* context) {
  if (create == nullptr) return false;
  mClasses.push_back({info, create, context});
  return true;
}

tresult CPluginFactory::getFactoryInfo(PFactoryInfo* info) {
  if (info == nullptr) return kInvalidArgument;
  *info = mInfo;
  return kResultOk;
}

// Returns null outside 0 to size - 1, which callers turn into kInvalidArgument. The pointer refers
// into the vector, so a later registerClass can invalidate it.
const PClassInfo2* CPluginFactory::ClassAt(int32 index) const {
  if (index < 0 || index >= static_cast<int32>(mClasses.size())) return nullptr;
  return &mClasses[static_cast<size_t>(index)].info;
}

tresult CPluginFactory::getClassInfo(int32 index, PClassInfo* info) {
  const PClassInfo2* c = ClassAt(index);
  if (info == nullptr || c == nullptr) return kInvalidArgument;
  CopyClassHead(*c, *info);
  std::memcpy(info->name, c->name, sizeof info->name);
  return kResultOk;
}

tresult CPluginFactory::getClassInfo2(int32 index, PClassInfo2* info) {
  const PClassInfo2* c = ClassAt(index);
  if (info == nullptr || c == nullptr) return kInvalidArgument;
  *info = *c;
  return kResultOk;
}

tresult CPluginFactory::getClassInfoUnicode(int32 index, PClassInfoW* info) {
  const PClassInfo2* found = ClassAt(index);
  if (info == nullptr || found == nullptr) return kInvalidArgument;
  const PClassInfo2& c = *found;
  CopyClassHead(c, *info);
  // Text fields are widened to UTF-16, whereas the category and subcategories stay 8-bit in this
  // record and are copied as bytes.
  CopyUtf8ToUtf16(info->name, 64, FieldText(c.name, sizeof c.name));
  info->classFlags = c.classFlags;
  std::memcpy(info->subCategories, c.subCategories, sizeof info->subCategories);
  CopyUtf8ToUtf16(info->vendor, 64, FieldText(c.vendor, sizeof c.vendor));
  CopyUtf8ToUtf16(info->version, 64, FieldText(c.version, sizeof c.version));
  CopyUtf8ToUtf16(info->sdkVersion, 64, FieldText(c.sdkVersion, sizeof c.sdkVersion));
  return kResultOk;
}

tresult CPluginFactory::createInstance(FIDString cid, FIDString iid, void** obj) {
  if (obj == nullptr) return kInvalidArgument;
  *obj = nullptr;
  // The output is already null by now, so the failures from here on leave no stale pointer with
  // the caller.
  if (cid == nullptr || iid == nullptr) return kInvalidArgument;
  for (const ClassEntry& entry : mClasses) {
    // Both ids arrive typed as strings but are compared as binary ids, not as printable text.
    if (!IidEqual(entry.info.cid, cid)) continue;
    FUnknown* instance = entry.create(entry.context);
    if (instance == nullptr) return kOutOfMemory;
    // For an object born with one reference, a successful query makes it 2 and the release below
    // returns it to 1. If the query is refused, that release drops it to 0 and the object deletes
    // itself.
    const tresult result = instance->queryInterface(iid, obj);
    instance->release();  // the creation reference; the caller keeps the queried one
    if (result != kResultOk) {
      *obj = nullptr;
      return kNoInterface;
    }
    return kResultOk;
  }
  return kNoInterface;
}

tresult CPluginFactory::setHostContext(FUnknown* context) {
  // The new context gains its reference before the old one is released, so setting the same
  // context twice keeps it alive. Null just drops the current one.
  mHostContext.reset(context);
  return kResultOk;
}

}  // namespace Steinberg
