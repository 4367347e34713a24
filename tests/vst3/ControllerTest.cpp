// The component and edit controller as a host sees them: parameters, units,
// buses, interfaces, MIDI mapping, channel context, initialisation.
// Thread: ui (the test's main thread).
#include <algorithm>
#include <cstring>

#include "platform/vst3/AttributeList.h"
#include "tests/vst3/Vst3TestSupport.h"

namespace {

using namespace vst3test;

// The parameter list has two blocks: indices 0 to 5 are the plug-in's own parameters, whose tag
// equals their index, and indices 6 to 135 are 130 controller parameters, which gives 6 + 130 =
// 136. Hosts store automation and states by tag, so moving a parameter within the first block
// breaks this test.
TEST(Vst3Controller, PublishesSixParametersAndTheControllerParameters) {
  auto p = MakeInstance();
  ASSERT_TRUE(p);
  ASSERT_EQ(p->controller->getParameterCount(), 136);
  const char* names[] = {"Gain", "Velocity Sensitivity", "Attack", "Decay", "Sustain", "Release"};
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(names[i]);
    ParameterInfo info{};
    ASSERT_EQ(p->controller->getParameterInfo(i, info), kResultOk);
    EXPECT_EQ(info.id, static_cast<ParamID>(i));
    EXPECT_EQ(Text16(info.title), names[i]);
    EXPECT_EQ(info.unitId, 0);
    // Masked on purpose: other flag bits may be set as well, but each of the six has to be
    // automatable.
    EXPECT_EQ(info.flags & ParameterInfo::kCanAutomate, ParameterInfo::kCanAutomate);
  }
  ParameterInfo info{};
  ASSERT_EQ(p->controller->getParameterInfo(1, info), kResultOk);
  EXPECT_EQ(Text16(info.units), "%");
  ASSERT_EQ(p->controller->getParameterInfo(0, info), kResultOk);
  // The normalized default is the distance from the bottom of the range: (0 + 20) / (10 + 20) =
  // 2/3.
  EXPECT_NEAR(info.defaultNormalizedValue, 2.0 / 3.0, 1e-12);  // 0 dB in -20..10

  // Samples of the controller block. Tag and index stay 65532 apart, so index 13 has tag 65545 and
  // index 135 has tag 65667. Pitch Bend is the one row that does not rest at 0, because its
  // neutral position is the middle of the range.
  const struct {
    int index;
    ParamID tag;
    // Compared character by character, so the trailing space in "Sostenuto " belongs to the
    // expected title.
    const char* title;
    double defaultValue;
  } controllers[] = {
      {6, 65538, "BankSel.MSB", 0.0},     {13, 65545, "MainVolume", 0.0},
      {72, 65604, "Sostenuto ", 0.0},     {133, 65665, "PolyModeOn", 0.0},
      {134, 65666, "Channel Aftertouch", 0.0}, {135, 65667, "Pitch Bend", 0.5},
  };
  for (const auto& c : controllers) {
    SCOPED_TRACE(c.title);
    ASSERT_EQ(p->controller->getParameterInfo(c.index, info), kResultOk);
    EXPECT_EQ(info.id, c.tag);
    EXPECT_EQ(Text16(info.title), c.title);
    EXPECT_EQ(Text16(info.units), "");
    EXPECT_EQ(info.stepCount, 0);
    // No flag at all, so unlike the first six these are not offered for automation; they exist as
    // targets for the MIDI mapping.
    EXPECT_EQ(info.flags, 0);
    // Unit 3 is the channel unit "CH1" from the unit test below, while the plug-in's own
    // parameters sit in unit 0, the root.
    EXPECT_EQ(info.unitId, 3);
    EXPECT_DOUBLE_EQ(info.defaultNormalizedValue, c.defaultValue);
  }
  // All 130 controller titles in order.
  for (int k = 0; k < 130; ++k) {
    ASSERT_EQ(p->controller->getParameterInfo(6 + k, info), kResultOk);
    // Tags rise by one without a gap, up to 65538 + 129 = 65667 at index 135. The MIDI mapping
    // test relies on the same run of tags.
    EXPECT_EQ(info.id, 65538u + static_cast<ParamID>(k));
  }
  // One past the last valid index.
  EXPECT_NE(p->controller->getParameterInfo(136, info), kResultOk);
}

// Units are fetched by index but linked by id, and the ids are not consecutive (0, 2, 3), so the
// two must not be mixed up. Following the parent ids gives one chain: CH1 under MIDI CCs under
// Root, whose parent -1 means none.
TEST(Vst3Controller, UnitsRootMidiCcsAndChannelOne) {
  auto p = MakeInstance();
  ASSERT_TRUE(p);
  IPtr<IUnitInfo> units = QueryFrom<IUnitInfo>(p->component);
  ASSERT_TRUE(units);
  ASSERT_EQ(units->getUnitCount(), 3);
  const struct {
    int32 id, parent;
    const char* name;
  } expected[] = {{0, -1, "Root"}, {2, 0, "MIDI CCs"}, {3, 2, "CH1"}};
  for (int i = 0; i < 3; ++i) {
    UnitInfo u{};
    ASSERT_EQ(units->getUnitInfo(i, u), kResultOk);
    EXPECT_EQ(u.id, expected[i].id);
    EXPECT_EQ(u.parentUnitId, expected[i].parent);
    EXPECT_EQ(Text16(u.name), expected[i].name);
    EXPECT_EQ(u.programListId, -1);
  }
  EXPECT_EQ(units->getProgramListCount(), 0);
  String128 name{};
  // Program names are answered for list id 65537 even though the list count is 0. Any change to
  // the count has to leave this call working.
  EXPECT_EQ(units->getProgramName(65537, 0, name), kResultTrue);
  EXPECT_EQ(Text16(name), "empty");
  EXPECT_EQ(units->getProgramName(65537, 5, name), kResultTrue);
  // The buffer still held "empty" from the call before, so an empty text here shows that an index
  // without a name succeeds and overwrites the old content.
  EXPECT_EQ(Text16(name), "");
  EXPECT_EQ(units->getProgramName(1, 0, name), kResultFalse);
  ProgramListInfo list{};
  // With a list count of 0, even index 0 is out of range.
  EXPECT_EQ(units->getProgramListInfo(0, list), kResultFalse);
}

TEST(Vst3Controller, FourBuses) {
  auto p = MakeInstance();
  ASSERT_TRUE(p);
  const struct {
    int32 media, dir;
    const char* name;
    int32 channels;
  } buses[] = {{kAudio, kInput, "Input", 2}, {kAudio, kOutput, "Output", 2},
               {kEvent, kInput, "MIDI Input", 1}, {kEvent, kOutput, "MIDI Output", 1}};
  for (const auto& b : buses) {
    SCOPED_TRACE(b.name);
    // Each pairing of media type and direction has exactly one bus, which is why index 0 is the
    // only one asked for below.
    ASSERT_EQ(p->component->getBusCount(b.media, b.dir), 1);
    BusInfo info{};
    ASSERT_EQ(p->component->getBusInfo(b.media, b.dir, 0, info), kResultOk);
    EXPECT_EQ(Text16(info.name), b.name);
    EXPECT_EQ(info.channelCount, b.channels);
    EXPECT_EQ(info.busType, kMain);
    EXPECT_EQ(info.flags, BusInfo::kDefaultActive);
    EXPECT_EQ(info.mediaType, b.media);
    EXPECT_EQ(info.direction, b.dir);
  }
  // Starts as a value other than stereo, so the comparison passes only if the call wrote its
  // result.
  SpeakerArrangement arr = 0;
  ASSERT_EQ(p->processor->getBusArrangement(kOutput, 0, arr), kResultOk);
  EXPECT_EQ(arr, SpeakerArr::kStereo);
}

// A controller number maps to tag 65538 + number: 7 gives 65545, 128 (aftertouch) gives 65666 and
// 129 (pitch bend) gives 65667. Only bus 0 with channel 0 is mapped, and numbers outside 0 to 129,
// negative ones included, are refused.
TEST(Vst3Controller, MidiControllerAssignment) {
  auto p = MakeInstance();
  ASSERT_TRUE(p);
  IPtr<IMidiMapping> mapping = QueryFrom<IMidiMapping>(p->component);
  ASSERT_TRUE(mapping);
  const struct {
    int32 bus;
    int16 channel, controller;
    bool mapped;
    ParamID tag;
  } cases[] = {{0, 0, 7, true, 65545},    {0, 0, 0, true, 65538},     {0, 0, 128, true, 65666},
               {0, 0, 129, true, 65667},  {0, 1, 7, false, 0},        {1, 0, 7, false, 0},
               {0, 0, 130, false, 0},     {0, 0, -1, false, 0},       {0, 0, 1000, false, 0},
               {0, 0, 131, false, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.controller);
    // A value that is no expected tag, so a mapped row passes only when the call has stored one.
    // For refused rows the content of the id is left open.
    ParamID id = 12345;
    const tresult r = mapping->getMidiControllerAssignment(c.bus, c.channel, c.controller, id);
    EXPECT_EQ(r, c.mapped ? kResultTrue : kResultFalse);
    if (c.mapped) {
      EXPECT_EQ(id, c.tag);
    }
  }
}

// The same object answers for component, processor and edit controller, so a host can start from
// any of these interfaces and reach the others.
TEST(Vst3Controller, InterfacesAnsweredAndRefused) {
  auto p = MakeInstance();
  ASSERT_TRUE(p);
  const FUID answered[] = {FUnknown::iid,         IPluginBase::iid,         IComponent::iid,
                           IAudioProcessor::iid,  IProcessContextRequirements::iid,
                           IEditController::iid,  IEditController2::iid,    IUnitInfo::iid,
                           IMidiMapping::iid,     ChannelContext::IInfoListener::iid};
  for (const FUID& id : answered) {
    void* obj = nullptr;
    EXPECT_EQ(p->component->queryInterface(id.data, &obj), kResultOk);
    ASSERT_NE(obj, nullptr);
    // A successful query hands over a reference; without this release the instance would outlive
    // the test.
    static_cast<FUnknown*>(obj)->release();
  }
  // Preset to a non-null value so that the null check after the refusal proves the out pointer was
  // cleared.
  void* obj = reinterpret_cast<void*>(1);
  EXPECT_EQ(p->component->queryInterface(IConnectionPoint::iid.data, &obj), kNoInterface);
  EXPECT_EQ(obj, nullptr);
  // The view is a separate object, obtained through the controller's createView and not by a query
  // on the component.
  EXPECT_EQ(p->component->queryInterface(IPlugView::iid.data, &obj), kNoInterface);
  IPtr<IProcessContextRequirements> req = QueryFrom<IProcessContextRequirements>(p->component);
  EXPECT_EQ(req->getProcessContextRequirements(), 0u);
  IPtr<IEditController2> c2 = QueryFrom<IEditController2>(p->component);
  EXPECT_EQ(c2->setKnobMode(kLinearMode), kResultOk);
  EXPECT_EQ(c2->openHelp(0), kResultFalse);
  EXPECT_EQ(c2->openAboutBox(0), kResultFalse);
  char cid[16];
  // Component and controller are one object, so there is no separate controller class for the host
  // to create.
  EXPECT_NE(p->component->getControllerClassId(cid), kResultOk);
}

// MakeInstance hands over an instance that is already initialized, so the first call here is the
// second one for the object. It must be refused without touching what was published; otherwise
// parameters and buses would be added twice.
TEST(Vst3Controller, SecondInitializeIsRefused) {
  auto p = MakeInstance();
  ASSERT_TRUE(p);
  EXPECT_EQ(p->component->initialize(static_cast<IHostApplication*>(p->host)), kResultFalse);
  EXPECT_EQ(p->controller->getParameterCount(), 136);
  // terminate then initialize publishes everything again.
  EXPECT_EQ(p->component->terminate(), kResultOk);
  EXPECT_EQ(p->controller->getParameterCount(), 0);
  EXPECT_EQ(p->component->initialize(static_cast<IHostApplication*>(p->host)), kResultOk);
  EXPECT_EQ(p->controller->getParameterCount(), 136);
  // Exactly 1 after the second round: terminate has to drop the buses too, or initialize would
  // append to the old ones.
  EXPECT_EQ(p->component->getBusCount(kEvent, kInput), 1);
}

TEST(Vst3Controller, HostNameIsAskedOnce) {
  auto p = MakeInstance();
  ASSERT_TRUE(p);
  // The call log goes into one local first, so that begin and end belong to the same container.
  EXPECT_EQ([&] { const auto c = vst3host::CallsOf(p->host->calls); return std::count(c.begin(), c.end(), "getName"); }(), 1);
}

// Tag 65537 lies directly below the first controller tag, 65538, and 999 falls in the gap between
// the two blocks, so both are refused. Reading an unknown tag reports no error but returns 0.0.
TEST(Vst3Controller, SetParamNormalizedUpdatesParameterAndRefusesUnknownTags) {
  auto p = MakeInstance();
  ASSERT_TRUE(p);
  EXPECT_EQ(p->controller->setParamNormalized(65537, 0.5), kResultFalse);
  EXPECT_EQ(p->controller->setParamNormalized(999, 0.5), kResultFalse);
  EXPECT_EQ(p->controller->setParamNormalized(0, 0.5), kResultOk);
  EXPECT_DOUBLE_EQ(p->controller->getParamNormalized(0), 0.5);
  EXPECT_EQ(p->controller->setParamNormalized(0, 7.0), kResultOk);
  EXPECT_DOUBLE_EQ(p->controller->getParamNormalized(0), 1.0);  // clamped
  EXPECT_EQ(p->controller->setParamNormalized(65545, 0.25), kResultOk);
  EXPECT_DOUBLE_EQ(p->controller->getParamNormalized(65545), 0.25);
  EXPECT_DOUBLE_EQ(p->controller->getParamNormalized(424242), 0.0);
  // Host-side edits are never echoed back to the host.
  for (const auto& call : vst3host::CallsOf(p->handler->calls)) EXPECT_EQ(call.rfind("performEdit", 0), std::string::npos);
}

// Gain converts linearly as plain = -20 + 30 * normalized, so 0.5 gives -5, and the typed text
// "-5" gives 15 / 30 = 0.5. Plain values outside -20 to 10 are clamped to the ends, so 100 becomes
// 1.0 and -100 becomes 0.0.
TEST(Vst3Controller, ParameterTextsAndConversions) {
  auto p = MakeInstance();
  ASSERT_TRUE(p);
  String128 text{};
  ASSERT_EQ(p->controller->getParamStringByValue(0, 0.0, text), kResultTrue);
  EXPECT_EQ(Text16(text), "-20.00");
  ASSERT_EQ(p->controller->getParamStringByValue(0, 1.0, text), kResultTrue);
  EXPECT_EQ(Text16(text), "10.00");
  ParamValue n = -1;
  // A writable array, because the interface takes the text through a non-const pointer.
  char16 typed[] = u"-5";
  ASSERT_EQ(p->controller->getParamValueByString(0, typed, n), kResultTrue);
  EXPECT_NEAR(n, 0.5, 1e-12);
  EXPECT_DOUBLE_EQ(p->controller->normalizedParamToPlain(0, 0.5), -5.0);
  EXPECT_DOUBLE_EQ(p->controller->plainParamToNormalized(0, 100.0), 1.0);
  EXPECT_DOUBLE_EQ(p->controller->plainParamToNormalized(0, -100.0), 0.0);
  EXPECT_EQ(p->controller->getParamStringByValue(424242, 0.0, text), kResultFalse);
}

TEST(Vst3Controller, ChannelContextLengthsAreChecked) {
  auto p = MakeInstance();
  ASSERT_TRUE(p);
  IPtr<ChannelContext::IInfoListener> listener = QueryFrom<ChannelContext::IInfoListener>(p->component);
  ASSERT_TRUE(listener);
  EXPECT_EQ(listener->setChannelContextInfos(nullptr), kResultFalse);

  // The size asked for follows from the length key, not from the stored text: (length + 1) * 2
  // bytes, for UTF-16 units plus a terminator. Length 5 gives 12 and length 0 gives 2. Lengths are
  // capped at 1024 before the multiplication, so 1 << 40 gives 2050 and cannot overflow the 32-bit
  // size. A negative length makes no request.
  const struct {
    const char* name;
    int64 length;
    bool setsName;
    uint32 largestRequest;  // bytes asked for the name
  } cases[] = {
      {"exact length", 5, true, 12},
      {"negative length", -3, false, 0},
      {"huge length is capped", 1LL << 40, true, (1024 + 1) * 2},
      {"zero length", 0, true, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto* list = new HostAttributeList();
    list->setInt(ChannelContext::kChannelNameLengthKey, c.length);
    list->setString(ChannelContext::kChannelNameKey, u"Kick 1");
    list->setInt(ChannelContext::kChannelColorKey, 0xFF102030);
    // A bad length never fails the whole call; every row is accepted.
    EXPECT_EQ(listener->setChannelContextInfos(list), kResultTrue);
    EXPECT_EQ(list->largestStringRequest(), c.largestRequest);
    list->release();
  }
  // Without a length key the name is not read at all.
  auto* list = new HostAttributeList();
  list->setString(ChannelContext::kChannelNameKey, u"ignored");
  EXPECT_EQ(listener->setChannelContextInfos(list), kResultTrue);
  EXPECT_EQ(list->largestStringRequest(), 0u);
  list->release();
}

TEST(Vst3Controller, ProcessorAnswers) {
  auto p = MakeInstance();
  ASSERT_TRUE(p);
  EXPECT_EQ(p->processor->canProcessSampleSize(kSample32), kResultTrue);
  EXPECT_EQ(p->processor->canProcessSampleSize(kSample64), kResultTrue);
  // Neither of the two defined sample sizes, which are 0 and 1.
  EXPECT_EQ(p->processor->canProcessSampleSize(2), kResultFalse);
  EXPECT_EQ(p->processor->getLatencySamples(), 0u);
  EXPECT_EQ(p->processor->getTailSamples(), 0u);
  // The 7 stands in the sample size field; setup has to apply the same check as
  // canProcessSampleSize.
  ProcessSetup bad{kRealtime, 7, 512, 48000.0};
  EXPECT_EQ(p->processor->setupProcessing(bad), kResultFalse);

  SpeakerArrangement stereo = SpeakerArr::kStereo, mono = SpeakerArr::kMono;
  SpeakerArrangement two[2] = {SpeakerArr::kStereo, SpeakerArr::kStereo};
  // An accepted arrangement takes effect at once: the output bus below reports 1 channel, and 2
  // again after the switch back to stereo.
  EXPECT_EQ(p->processor->setBusArrangements(&mono, 1, &mono, 1), kResultTrue);
  BusInfo info{};
  ASSERT_EQ(p->component->getBusInfo(kAudio, kOutput, 0, info), kResultOk);
  EXPECT_EQ(info.channelCount, 1);
  // Two reasons for a refusal: a bus count other than one output, and an output layout that
  // differs from the input's.
  EXPECT_EQ(p->processor->setBusArrangements(&mono, 1, two, 2), kResultFalse);
  EXPECT_EQ(p->processor->setBusArrangements(&mono, 1, &stereo, 1), kResultFalse);
  EXPECT_EQ(p->processor->setBusArrangements(&stereo, 1, &stereo, 1), kResultTrue);
  ASSERT_EQ(p->component->getBusInfo(kAudio, kOutput, 0, info), kResultOk);
  EXPECT_EQ(info.channelCount, 2);
}

// The answer to a request for two outputs depends on the host's name. For the first two hosts the
// call reports success although the plug-in keeps its single output bus; for the last the same
// request is refused.
TEST(Vst3Controller, HostsThatDictateTheirLayoutAreAccepted) {
  const struct {
    std::u16string host;
    tresult twoOutputs;
  } cases[] = {{u"Ardour", kResultTrue}, {u"Mixbus32C", kResultTrue}, {u"Bitwig Studio", kResultFalse}};
  for (const auto& c : cases) {
    SCOPED_TRACE(Utf16ToUtf8(c.host));
    // The name has to be given at creation, since the plug-in asks the host for it only once.
    auto p = MakeInstance(true, c.host);
    ASSERT_TRUE(p);
    SpeakerArrangement stereo = SpeakerArr::kStereo;
    SpeakerArrangement two[2] = {SpeakerArr::kStereo, SpeakerArr::kStereo};
    EXPECT_EQ(p->processor->setBusArrangements(&stereo, 1, two, 2), c.twoOutputs);
    EXPECT_EQ(p->component->getBusCount(kAudio, kOutput), 1);  // nothing changed
  }
}

}  // namespace
