// The bundle's entry points and factory, as a host sees them: module counting,
// factory and class records byte by byte, instance creation.
// Thread: ui (the test's main thread).
#include <dlfcn.h>

#include <cstring>

#include "tests/vst3/Vst3TestSupport.h"

namespace {

using namespace vst3test;

// Looks the names up in the loaded module itself, as a host's loader does. The first list has to
// be found unmangled, so these functions need C linkage.
TEST(Vst3Factory, OnlyTheEntryPointsAreExported) {
  void* handle = Bundle().handle();
  ASSERT_NE(handle, nullptr);
  for (const char* name : {"GetPluginFactory", "ModuleEntry", "ModuleExit", "InitDll", "ExitDll"}) {
    SCOPED_TRACE(name);
    EXPECT_NE(dlsym(handle, name), nullptr);
  }
  // Internal names stay hidden, so plug-ins in one host process cannot clash.
  for (const char* name : {"_ZN9Steinberg7FObject6addRefEv", "_ZN4ikit11IKitAPIBase14LookupHostCodeEPKc",
                           "_ZN6VELMOR9SaveState11UnserializeEPKhlRi", "_Z14GetTickCount64v"}) {
    // These are mangled C++ names, because dlsym compares the raw spelling in the symbol table.
    // Renaming such a function or changing its parameters changes the string, and the check would
    // then pass without testing anything.
    SCOPED_TRACE(name);
    EXPECT_EQ(dlsym(handle, name), nullptr);
  }
}

TEST(Vst3Factory, FactoryInfoBytes) {
  IPluginFactory* factory = Bundle().factory();
  ASSERT_NE(factory, nullptr);
  PFactoryInfo info;
  // Filled with a non-zero pattern so that the padding check below fails if the factory writes
  // only the text and its terminator. "Velmor" takes bytes 0 to 5, and bytes 6 to 63 must be zero.
  std::memset(&info, 0x5A, sizeof info);
  ASSERT_EQ(factory->getFactoryInfo(&info), kResultOk);
  EXPECT_EQ(Text8(info.vendor, 64), "Velmor");
  for (size_t i = 6; i < 64; ++i) EXPECT_EQ(info.vendor[i], 0) << "vendor padding at " << i;
  EXPECT_FALSE(Text8(info.url, 256).empty());
  EXPECT_FALSE(Text8(info.email, 128).empty());
  EXPECT_EQ(info.flags, 16);
  EXPECT_EQ(factory->countClasses(), 1);
}

// The same class is described through three generations of the factory interface, and the records
// have to agree on id, name and category.
TEST(Vst3Factory, ClassInfoBytes) {
  IPluginFactory* factory = Bundle().factory();
  ASSERT_NE(factory, nullptr);
  PClassInfo c{};
  ASSERT_EQ(factory->getClassInfo(0, &c), kResultOk);
  const unsigned char prefix[8] = {0x0D, 0xE7, 0xAE, 0xF2, 0xDE, 0x00, 0x4E, 0x4F};
  EXPECT_EQ(std::memcmp(c.cid, prefix, 8), 0);
  // The class id is 16 raw bytes without a terminator, so the second half is read with an explicit
  // length. Hosts find the plug-in again by this id, so changing it would orphan saved projects.
  EXPECT_EQ(std::string(c.cid + 8, 8), "VlmrTMPK");
  EXPECT_EQ(c.cardinality, 0x7FFFFFFF);
  EXPECT_EQ(Text8(c.category, 32), "Audio Module Class");
  EXPECT_EQ(Text8(c.name, 64), "Thumpkin Demo");
  // One class means index 0 is the only valid one. The refused calls must also leave the record
  // alone, because its id is compared with the second record below.
  EXPECT_NE(factory->getClassInfo(1, &c), kResultOk);
  EXPECT_NE(factory->getClassInfo(-1, &c), kResultOk);

  IPtr<IPluginFactory2> f2 = QueryFrom<IPluginFactory2>(factory);
  ASSERT_TRUE(f2);
  PClassInfo2 c2{};
  ASSERT_EQ(f2->getClassInfo2(0, &c2), kResultOk);
  EXPECT_EQ(std::memcmp(c2.cid, c.cid, 16), 0);
  EXPECT_EQ(c2.classFlags, 2u);
  EXPECT_EQ(Text8(c2.subCategories, 128), "Instrument");
  // The vendor stays empty in the class record; the factory record carries it.
  EXPECT_EQ(Text8(c2.vendor, 64), "");
  EXPECT_EQ(Text8(c2.version, 64), "2.8.2");
  EXPECT_EQ(Text8(c2.sdkVersion, 64), "VST 3.7.14");
  EXPECT_EQ(c2.cardinality, 0x7FFFFFFF);

  IPtr<IPluginFactory3> f3 = QueryFrom<IPluginFactory3>(factory);
  ASSERT_TRUE(f3);
  PClassInfoW cw{};
  ASSERT_EQ(f3->getClassInfoUnicode(0, &cw), kResultOk);
  EXPECT_EQ(std::u16string(cw.name), u"Thumpkin Demo");
  EXPECT_EQ(std::u16string(cw.version), u"2.8.2");
  EXPECT_EQ(std::u16string(cw.sdkVersion), u"VST 3.7.14");
  EXPECT_EQ(Text8(cw.category, 32), "Audio Module Class");
  EXPECT_EQ(Text8(cw.subCategories, 128), "Instrument");
  EXPECT_EQ(cw.classFlags, 2u);
  EXPECT_EQ(f3->setHostContext(nullptr), kResultOk);
}

// Fixed-size fields behave as with strncpy: text that fills the field has no terminator, longer
// text is cut, and shorter text is padded with zeros to the end. Readers therefore have to stop at
// the field's size as well as at a NUL.
TEST(Vst3Factory, FullTextFieldsKeepNoTerminatingNul) {
  char field[8];
  std::memset(field, 0x5A, sizeof field);
  CopyFixed8(field, sizeof field, "12345678");
  EXPECT_EQ(std::string(field, 8), "12345678");
  CopyFixed8(field, sizeof field, "1234567890");
  EXPECT_EQ(std::string(field, 8), "12345678");
  CopyFixed8(field, sizeof field, "abc");
  // The length 8 keeps the embedded zeros in the expected string. The field still held "12345678",
  // so the zeros must come from the copy.
  EXPECT_EQ(std::string(field, 8), std::string("abc\0\0\0\0\0", 8));
}

TEST(Vst3Factory, SecondGetPluginFactoryAddsOneReference) {
  IPluginFactory* first = Bundle().factory();
  ASSERT_NE(first, nullptr);
  // addRef returns the new count, so subtracting 1 gives the count before the probe; the release
  // then undoes the probe.
  const uint32 before = first->addRef() - 1;
  first->release();
  IPluginFactory* second = Bundle().getPluginFactory();
  EXPECT_EQ(second, first);
  const uint32 after = first->addRef() - 1;
  first->release();
  EXPECT_EQ(after, before + 1);
  // Returns the reference that the second call handed out, leaving the shared factory's count as
  // it was for later tests.
  second->release();
}

TEST(Vst3Factory, FactoryAnswersItsInterfacesOnly) {
  IPluginFactory* factory = Bundle().factory();
  const FUID ids[] = {FUnknown::iid, IPluginFactory::iid, IPluginFactory2::iid, IPluginFactory3::iid};
  for (const FUID& id : ids) {
    void* obj = nullptr;
    EXPECT_EQ(factory->queryInterface(id.data, &obj), kResultOk);
    ASSERT_NE(obj, nullptr);
    static_cast<FUnknown*>(obj)->release();
  }
  void* obj = reinterpret_cast<void*>(1);
  EXPECT_EQ(factory->queryInterface(IComponent::iid.data, &obj), kNoInterface);
  EXPECT_EQ(obj, nullptr);
}

// The count runs 1, 2, 3, 2, 1, 0, -1, 0, 1. Exit reports failure only when it falls below 0,
// while init succeeds even from -1. The module is shared by the tests, so the sequence has to end
// at the 1 it started with.
TEST(Vst3Factory, InitDllAndExitDllCount) {
  vst3host::PluginModule& m = Bundle();
  ASSERT_NE(m.initDll, nullptr);
  ASSERT_NE(m.exitDll, nullptr);
  // The host's ModuleEntry counted once already.
  EXPECT_TRUE(m.initDll());
  EXPECT_TRUE(m.initDll());
  EXPECT_TRUE(m.exitDll());
  EXPECT_TRUE(m.exitDll());
  EXPECT_TRUE(m.exitDll());   // back to 0
  EXPECT_FALSE(m.exitDll());  // below 0
  EXPECT_TRUE(m.initDll());   // -1 -> 0
  EXPECT_TRUE(m.moduleEntry(nullptr));  // ModuleEntry counts like InitDll: back to 1
}

TEST(Vst3Factory, CreateInstanceRefusesUnknownClassesAndInterfaces) {
  IPluginFactory* factory = Bundle().factory();
  char unknown[16] = {};
  void* obj = reinterpret_cast<void*>(1);
  EXPECT_EQ(factory->createInstance(unknown, IComponent::iid.data, &obj), kNoInterface);
  EXPECT_EQ(obj, nullptr);
  obj = reinterpret_cast<void*>(1);
  // Here the class is known but the interface is not one the instance answers, so creation fails
  // and the out pointer is cleared.
  EXPECT_EQ(factory->createInstance(ThumpkinCid(), IPlugView::iid.data, &obj), kNoInterface);
  EXPECT_EQ(obj, nullptr);
  ASSERT_EQ(factory->createInstance(ThumpkinCid(), IAudioProcessor::iid.data, &obj), kResultOk);
  auto* processor = static_cast<IAudioProcessor*>(obj);
  // The creation reference was dropped: the caller holds exactly one.
  EXPECT_EQ(processor->addRef(), 2u);
  EXPECT_EQ(processor->release(), 1u);
  // The count reaches 0 here, so the pointer must not be used afterwards.
  EXPECT_EQ(processor->release(), 0u);
}

// Writes to one instance and reads the other: b must still show the gain default of 2/3, which
// would fail if parameter values were kept in static or shared storage.
TEST(Vst3Factory, TwoInstancesAreIndependentObjects) {
  auto a = MakeInstance();
  auto b = MakeInstance();
  ASSERT_TRUE(a && b);
  EXPECT_NE(a->component, b->component);
  ASSERT_EQ(a->controller->setParamNormalized(0, 0.0), kResultOk);
  EXPECT_DOUBLE_EQ(a->controller->getParamNormalized(0), 0.0);
  EXPECT_NEAR(b->controller->getParamNormalized(0), 2.0 / 3.0, 1e-12);
}

}  // namespace
