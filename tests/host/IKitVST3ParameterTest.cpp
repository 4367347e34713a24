// Tests of the VST 3 parameter objects over framework parameters and of the
// bypass switch: information record, texts and conversions.
// Thread: ui (the test's main thread).
#include "host/IKitVST3Parameter.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/vst3/VstText.h"

namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;

// The limit of 128 is the length of a String128, so a text without a terminator is not read past
// its array.
std::string Text(const char16* t) { return Utf16ToUtf8(std::u16string_view(t, Utf16Length(t, 128))); }

TEST(VST3Parameter, InformationRecordFollowsTheFrameworkParameter) {
  ikit::IParam gain;
  gain.InitAsDouble("Gain", 0.0, -20.0, 10.0, 0.01, "dB");
  ikit::IParam velocity;
  velocity.InitAsPercent();
  ikit::IParam mode;
  mode.InitAsDouble("Mode", 0, 0, 3, 1, "", ikit::IParam::kFlagCannotAutomate);

  // The object is reference counted: new starts it with one reference and release() gives that up,
  // so it is not deleted directly. The IParam objects are declared earlier and outlive it.
  auto* p = new ikit::IKitVST3Parameter(&gain, 0, 0);
  EXPECT_EQ(p->getInfo().id, 0u);
  EXPECT_EQ(Text(p->getInfo().title), "Gain");
  EXPECT_EQ(Text(p->getInfo().units), "dB");
  EXPECT_EQ(p->getInfo().stepCount, 0);
  EXPECT_EQ(p->getInfo().flags, ParameterInfo::kCanAutomate);
  // The default 0 dB lies 20 above the minimum in a range of 30, hence 20/30.
  EXPECT_NEAR(p->getInfo().defaultNormalizedValue, 20.0 / 30.0, 1e-12);
  EXPECT_NEAR(p->getNormalized(), 20.0 / 30.0, 1e-12);
  // Two decimals follow from the step of 0.01.
  EXPECT_EQ(p->getPrecision(), 2);
  // Plain values outside -20 to 10 are clamped to the ends of the normalized range.
  EXPECT_DOUBLE_EQ(p->toNormalized(100.0), 1.0);
  EXPECT_DOUBLE_EQ(p->toNormalized(-100.0), 0.0);
  EXPECT_DOUBLE_EQ(p->toPlain(1.0), 10.0);
  String128 s{};
  p->toString(0.0, s);
  EXPECT_EQ(Text(s), "-20.00");
  ParamValue n = -1;
  EXPECT_TRUE(p->fromString(u"-5", n));
  // (-5 + 20) / 30 = 0.5.
  EXPECT_NEAR(n, 0.5, 1e-12);
  EXPECT_TRUE(p->isTypeOf("Parameter"));
  EXPECT_TRUE(p->isTypeOf("FObject"));
  // With false the base classes are not searched, and the object's own class is not "Parameter".
  EXPECT_FALSE(p->isTypeOf("Parameter", false));
  p->release();

  auto* v = new ikit::IKitVST3Parameter(&velocity, 1, 0);
  EXPECT_EQ(Text(v->getInfo().units), "%");
  EXPECT_EQ(v->getInfo().stepCount, 100);
  v->release();

  auto* m = new ikit::IKitVST3Parameter(&mode, 2, 0);
  EXPECT_EQ(m->getInfo().flags, 0);  // cannot automate
  m->release();
}

TEST(VST3Parameter, AnEnumeratedParameterIsAListOfItsDisplayTexts) {
  ikit::IParam wave;
  wave.SetType(ikit::IParam::kTypeEnum);  // list type set before initialisation
  wave.InitAsDouble("Wave", 1, 0, 3, 1, "steps", ikit::IParam::kFlagStepped);
  const char* names[] = {"Sine", "Saw", "Square", "Noise"};
  for (int i = 0; i < 4; ++i) wave.SetDisplayText(i, names[i]);

  auto* p = new ikit::IKitVST3Parameter(&wave, 3, 0);
  EXPECT_EQ(p->getInfo().stepCount, 3);
  EXPECT_EQ(p->getInfo().flags, ParameterInfo::kCanAutomate | ParameterInfo::kIsList);
  EXPECT_EQ(Text(p->getInfo().units), "") << "the value has a name, so no unit is shown";
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(names[i]);
    String128 s{};
    // Four entries make three steps, so entry i sits at i/3: "Saw" at 1/3 and "Noise" at 1.
    p->toString(i / 3.0, s);
    EXPECT_EQ(Text(s), names[i]);
    std::u16string typed(Utf8ToUtf16(names[i]));
    ParamValue n = -1;
    EXPECT_TRUE(p->fromString(typed.c_str(), n));
    EXPECT_DOUBLE_EQ(n, i / 3.0);
  }
  ParamValue n = -1;
  // 2 lies inside the plain range but is no display text. The call still succeeds and overwrites
  // the -1 with 0.0, the position of the first entry.
  EXPECT_TRUE(p->fromString(u"2", n));
  EXPECT_EQ(n, 0.0) << "a list never reads a number from an unknown text";
  p->release();
}

TEST(VST3Parameter, TitlesAreConvertedFromUtf8) {
  ikit::IParam p;
  // The three characters outside ASCII take two, three and four bytes in UTF-8. The last one needs
  // a surrogate pair in UTF-16, so a conversion of one unit per character would fail here.
  p.InitAsDouble("Höhe \xE2\x86\x92 \xF0\x9F\x8E\xB5", 0, 0, 1, 0.1);
  auto* vp = new ikit::IKitVST3Parameter(&p, 0, 0);
  const std::u16string expected = u"Höhe → \U0001F3B5";
  EXPECT_EQ(std::u16string(vp->getInfo().title), expected);
  vp->release();
}

TEST(VST3Parameter, BypassSwitch) {
  auto* b = new ikit::IKitVST3BypassParameter();
  EXPECT_EQ(b->getInfo().id, 65536u);
  EXPECT_EQ(Text(b->getInfo().title), "Bypass");
  EXPECT_EQ(b->getInfo().flags, 0x10009);
  EXPECT_EQ(b->getInfo().stepCount, 1);
  EXPECT_EQ(b->getPrecision(), 4);
  // Two texts make one step: 0.0 selects the first and 1.0 the last.
  String128 s{};
  b->toString(0.0, s);
  EXPECT_EQ(Text(s), "off");
  b->toString(1.0, s);
  EXPECT_EQ(Text(s), "on");
  EXPECT_TRUE(b->isTypeOf("StringListParameter"));
  EXPECT_TRUE(b->isTypeOf("Parameter"));
  EXPECT_STREQ(b->isA(), "IKitVST3BypassParameter");
  b->release();
}

}  // namespace
