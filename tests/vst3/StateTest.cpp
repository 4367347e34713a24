// The host state chunk through getState/setState: round trip, edge cases of
// the length field, short chunks, failing streams, independence of instances.
// Thread: ui (the test's main thread plays the host's).
#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "foundation/StringUtils.h"
#include "samples/SampleLibrary.h"
#include "tests/vst3/Vst3TestSupport.h"

namespace {

using namespace vst3test;

std::vector<uint8> Chunk(int32_t length, const std::string& text, const std::vector<double>& values,
                         int bypass = -1) {
  std::vector<uint8> c(4 + text.size());
  std::memcpy(c.data(), &length, 4);
  std::memcpy(c.data() + 4, text.data(), text.size());
  for (double v : values) {
    uint8 b[8];
    std::memcpy(b, &v, 8);
    c.insert(c.end(), b, b + 8);
  }
  if (bypass >= 0) {
    const int32_t flag = bypass;
    uint8 b[4];
    std::memcpy(b, &flag, 4);
    c.insert(c.end(), b, b + 4);
  }
  return c;
}

std::vector<double> Values(const std::vector<uint8>& chunk) {
  int32_t length = 0;
  std::memcpy(&length, chunk.data(), 4);
  std::vector<double> v(6);
  std::memcpy(v.data(), chunk.data() + 4 + length, 48);
  return v;
}

// The envelope stages publish the knobs' defaults.
const std::vector<double> kDefaults = {0.0, 0.0, 10.0, 50.0, 80.0, 20.0};

TEST(Vst3State, GetStateThenSetStateRoundTripsByteForByte) {
  auto a = MakeInstance();
  ASSERT_TRUE(a);
  ASSERT_EQ(a->controller->setParamNormalized(0, 0.5), kResultOk);  // -5 dB
  tresult r = kResultFalse;
  const std::vector<uint8> first = a->GetState(&r);
  ASSERT_EQ(r, kResultOk);
  ASSERT_GE(first.size(), 56u);
  int32_t length = 0;
  std::memcpy(&length, first.data(), 4);
  EXPECT_EQ(first.size(), 56u + static_cast<size_t>(length));
  EXPECT_DOUBLE_EQ(Values(first)[0], -5.0);  // plain decibels, not normalized

  auto b = MakeInstance();
  ASSERT_TRUE(b);
  ASSERT_EQ(b->SetState(first), kResultOk);
  EXPECT_NEAR(b->controller->getParamNormalized(0), 0.5, 1e-12);
  const std::vector<uint8> second = b->GetState();
  EXPECT_EQ(second, first);  // byte for byte
  EXPECT_EQ(Values(second), Values(first));
  int32_t bypassA = 0, bypassB = 0;
  std::memcpy(&bypassA, first.data() + first.size() - 4, 4);
  std::memcpy(&bypassB, second.data() + second.size() - 4, 4);
  EXPECT_EQ(bypassA, bypassB);
}

TEST(Vst3State, AStateHoldingASampleRoundTripsByteForByteThroughTheIdleStep) {
  // One second of a decaying sine that only compare slot B refers to.
  std::vector<double> kick(48000);
  for (size_t i = 0; i < kick.size(); ++i) kick[i] = std::sin(0.01 * i) * std::exp(-0.0002 * i);
  VELMOR::SampleLibrary library;
  const auto* sample = library.AddSampleData("kick", 48000.0, kick, {});
  const std::string text = VELMOR::Tag("CompareSlot", "0") + library.LibraryToString() +
                           VELMOR::Tag("StateB", VELMOR::Tag("Ref", sample->UniqueID));
  auto a = MakeInstance();
  ASSERT_TRUE(a);
  ASSERT_EQ(a->SetState(Chunk(static_cast<int32_t>(text.size()), text, kDefaults, 0)), kResultOk);
  // The plug-in's own idle step may already have applied it on a busy machine.
  const std::string early = StateText(a->GetState());
  EXPECT_TRUE(early == text || early.find("<StateA><WorkPreset>") != std::string::npos)
      << "a save before the idle step hands back the waiting text";
  ASSERT_TRUE(IdleUntil([&] { return StateText(a->GetState()).find("<StateA><WorkPreset>") != std::string::npos; }))
      << "the idle step applied the text and committed slot A";
  // The idle steps after the load (its render; a device that follows the
  // host's rate) may still commit: save once the state has settled.
  std::vector<uint8> first = a->GetState();
  for (int i = 0; i < 20; ++i) {
    StandInDisplay()->Pump(100);
    std::vector<uint8> again = a->GetState();
    if (again == first) break;
    first = std::move(again);
  }
  EXPECT_NE(StateText(first).find(sample->UniqueID + "</UniqueID>"), std::string::npos) << "the sample is kept";

  auto b = MakeInstance();
  ASSERT_TRUE(b);
  ASSERT_EQ(b->SetState(first), kResultOk);
  // The idle step applies the text; on a busy machine the plug-in's own
  // steps after it (its first render) may take longer than the pump.
  StandInDisplay()->Pump(300);
  EXPECT_TRUE(IdleUntil([&] { return b->GetState() == first; })) << StateText(b->GetState());
}

TEST(Vst3State, ASaveWhileALoadRunsAnswersFromTheLastCompleteState) {
  // A state that takes a while to load: seconds of sample data,
  // which slot B names.
  std::vector<double> data(48000 * 3);
  for (size_t i = 0; i < data.size(); ++i) data[i] = std::sin(0.003 * static_cast<double>(i)) * 0.5;
  VELMOR::SampleLibrary library;
  const auto* sample = library.AddSampleData("long", 48000.0, data, data);
  const std::string text = VELMOR::Tag("CompareSlot", "0") + library.LibraryToString() +
                           VELMOR::Tag("StateB", VELMOR::Tag("Ref", sample->UniqueID));
  const std::vector<uint8> big = Chunk(static_cast<int32_t>(text.size()), text, kDefaults, 0);

  // A host thread saves over and over while another loads. A loaded
  // machine may not run the saving thread at all while the load runs; such
  // a try shows nothing, and the load is tried again on a fresh instance.
  int duringLoad = 0, mixed = 0;
  for (int attempt = 0; attempt < 4 && duringLoad == 0; ++attempt) {
    auto p = MakeInstance();
    ASSERT_TRUE(p);
    const std::vector<uint8> before = p->GetState();
    std::atomic<bool> saving{false}, loading{false}, loaded{false};
    std::atomic<int> during{0};
    std::vector<size_t> others;  // saves neither before nor as handed in
    std::thread saver([&] {
      while (!loaded.load()) {
        const bool started = loading.load();
        const std::vector<uint8> saved = p->GetState();
        saving.store(true);
        if (started && !loaded.load()) {
          ++during;
          // The old state, the new one as handed in while it waits to be
          // applied, or the new one as applied; never a half-loaded one.
          if (saved != before && StateText(saved) != text)
            others.push_back(std::hash<std::string>{}(StateText(saved)));
        }
      }
    });
    while (!saving.load()) std::this_thread::yield();
    loading.store(true);
    const tresult result = p->SetState(big);
    loaded.store(true);
    saver.join();
    ASSERT_EQ(result, kResultOk);
    const std::string after = StateText(p->GetState());
    EXPECT_NE(after.find(sample->UniqueID + "</UniqueID>"), std::string::npos);
    duringLoad += during.load();
    for (size_t h : others) mixed += h != std::hash<std::string>{}(after) ? 1 : 0;
  }
  EXPECT_GT(duringLoad, 0) << "a save while the load ran waited for it";
  EXPECT_EQ(mixed, 0) << "each save during the load is the state before it or the loaded one";
}

TEST(Vst3State, ChunkEdgeCases) {
  const struct {
    const char* name;
    std::vector<uint8> chunk;
    tresult result;
    std::vector<double> expected;
  } cases[] = {
      {"L = 0 restores all values", Chunk(0, "", {-6, 50, 1, 2, 3, 4}, 0), kResultOk, {-6, 50, 1, 2, 3, 4}},
      {"L past the end changes nothing", Chunk(500, "abc", {-6, 50, 1, 2, 3, 4}, 0), kResultFalse, kDefaults},
      {"negative L changes nothing", Chunk(-8, "", {-6, 50, 1, 2, 3, 4}, 0), kResultFalse, kDefaults},
      {"most negative L changes nothing", Chunk(INT32_MIN, "", {-6, 50, 1, 2, 3, 4}, 0), kResultFalse, kDefaults},
      {"largest L changes nothing", Chunk(INT32_MAX, "", {-6, 50, 1, 2, 3, 4}, 0), kResultFalse, kDefaults},
      // A refused chunk changes nothing: the values are not read either.
      {"three values only", Chunk(0, "", {-6, 50, 1}), kResultFalse, kDefaults},
      {"bypass missing", Chunk(0, "", {-6, 50, 1, 2, 3, 4}), kResultFalse, kDefaults},
      {"a byte behind the bypass",
       [] {
         std::vector<uint8> c = Chunk(0, "", {-6, 50, 1, 2, 3, 4}, 0);
         c.push_back(0);
         return c;
       }(),
       kResultFalse, kDefaults},
      {"too short for a length", std::vector<uint8>{1, 0}, kResultFalse, kDefaults},
      {"empty chunk", std::vector<uint8>{}, kResultFalse, kDefaults},
      {"values are clamped", Chunk(0, "", {99, -5, 1, 2, 3, 4}, 1), kResultOk, {10, 0, 1, 2, 3, 4}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto p = MakeInstance();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->SetState(c.chunk), c.result);
    const std::vector<double> values = Values(p->GetState());
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(values[static_cast<size_t>(i)], c.expected[static_cast<size_t>(i)], 1e-9) << i;
  }
}

TEST(Vst3State, MalformedChunkKeepsEarlierValues) {
  auto p = MakeInstance();
  ASSERT_TRUE(p);
  ASSERT_EQ(p->SetState(Chunk(0, "", {-3, 20, 30, 40, 50, 60}, 0)), kResultOk);
  const std::vector<uint8> before = p->GetState();
  EXPECT_EQ(p->SetState(Chunk(1 << 30, "xyz", {-9, 9, 9, 9, 9, 9}, 0)), kResultFalse);
  EXPECT_EQ(p->GetState(), before);
}

// A stream that fails every read after the first `goodReads`.
class FailingStream : public FObject, public IBStream {
 public:
  FailingStream(std::vector<uint8> bytes, int goodReads, bool errorsCarryBytes = false)
      : mBytes(std::move(bytes)), mGoodReads(goodReads), mErrorsCarryBytes(errorsCarryBytes) {}
  tresult queryInterface(const TUID iid, void** obj) override {
    if (QueryAs<IBStream>(this, iid, obj)) return kResultOk;
    return FObject::queryInterface(iid, obj);
  }
  uint32 addRef() override { return FObject::addRef(); }
  uint32 release() override { return FObject::release(); }
  tresult read(void* buffer, int32 n, int32* got) override {
    if (got) *got = 0;
    const bool fail = mGoodReads-- <= 0;
    if (fail && !mErrorsCarryBytes) return kInternalError;
    const int64 left = static_cast<int64>(mBytes.size()) - mPos;
    const int32 k = static_cast<int32>(std::max<int64>(0, std::min<int64>(n, left)));
    std::memcpy(buffer, mBytes.data() + mPos, static_cast<size_t>(k));
    mPos += k;
    if (got) *got = k;
    return fail ? kInternalError : kResultOk;
  }
  tresult write(void*, int32, int32* w) override {
    if (w) *w = 0;
    return kResultFalse;
  }
  tresult seek(int64 pos, int32, int64* result) override {
    mPos = pos;
    if (result) *result = pos;
    return kResultOk;
  }
  tresult tell(int64* pos) override {
    *pos = mPos;
    return kResultOk;
  }

 private:
  std::vector<uint8> mBytes;
  int mGoodReads;
  bool mErrorsCarryBytes;
  int64 mPos = 0;
};

TEST(Vst3State, FailingStreamsAreReportedAsFailures) {
  auto p = MakeInstance();
  ASSERT_TRUE(p);
  // Reading stops at the first failing read; what came before is a short chunk.
  std::string text(300, 'x');
  auto* stream = new FailingStream(Chunk(static_cast<int32_t>(text.size()), text, {-6, 1, 2, 3, 4, 5}, 0), 1);
  EXPECT_EQ(p->component->setState(stream), kResultFalse);
  stream->release();
  EXPECT_EQ(Values(p->GetState()), kDefaults);
  // A stream that refuses writes makes getState fail.
  auto* sink = new FailingStream({}, 0);
  EXPECT_EQ(p->component->getState(sink), kResultFalse);
  sink->release();
  EXPECT_EQ(p->component->setState(nullptr), kInvalidArgument);
}

TEST(Vst3State, WavelabReadsOnAfterReadErrorsThatDeliverBytes) {
  // Every read reports an error but delivers its bytes: WaveLab's chunk is
  // whole (its bypass flag is read from it) and loads; any other host's
  // chunk ends at the first error and is refused with nothing changed.
  const struct {
    std::u16string host;
    tresult result;
    double gain;
  } cases[] = {{u"WaveLab Pro 12", kResultOk, -7.0}, {u"Cubase 13", kResultFalse, 0.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(Utf16ToUtf8(c.host));
    auto p = MakeInstance(true, c.host);
    ASSERT_TRUE(p);
    auto* stream = new FailingStream(Chunk(0, "", {-7, 1, 2, 3, 4, 5}, 0), 0, true);
    EXPECT_EQ(p->component->setState(stream), c.result);
    stream->release();
    EXPECT_DOUBLE_EQ(Values(p->GetState())[0], c.gain);
  }
}

TEST(Vst3State, InstancesKeepTheirOwnState) {
  auto a = MakeInstance();
  auto b = MakeInstance();
  ASSERT_TRUE(a && b);
  ASSERT_EQ(a->SetState(Chunk(0, "", {-10, 10, 20, 30, 40, 50}, 0)), kResultOk);
  EXPECT_EQ(Values(b->GetState()), kDefaults);
  EXPECT_EQ(Values(a->GetState()), (std::vector<double>{-10, 10, 20, 30, 40, 50}));
}

TEST(Vst3State, ControllerStateCallsAreAcceptedAndIgnored) {
  auto p = MakeInstance();
  ASSERT_TRUE(p);
  auto* stream = new MemoryStream();
  EXPECT_EQ(p->controller->getState(stream), kResultOk);
  EXPECT_EQ(stream->bytes().size(), 0u);
  EXPECT_EQ(p->controller->setState(stream), kResultOk);
  EXPECT_EQ(p->controller->setComponentState(stream), kResultOk);
  stream->release();
}

}  // namespace
