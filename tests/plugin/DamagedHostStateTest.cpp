// Damaged host states through the plug-in's VST 3 halves as a host calls
// them (the plug-in's own factory, setState, getState, offline notes): each
// row is a state built from a factory preset with one kind of damage, and
// says what plays after it (its kick, sounding and finite, or the kick that
// played before), what getState gives, what setState answers and what the
// plug-in's read report (its log lines) names.
// Thread: ui (the test's main thread plays the host's threads in turn).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "core/PresetDocument.h"
#include "plugin/ThumpkinDemo.h"
#include "plugin/ThumpkinFactory.h"
#include "presets/FactoryPresets.h"
#include "tools/vst3host/Playing.h"
#include "tools/vst3host/PluginModule.h"

namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;
using Chunk = std::vector<uint8>;

// ---------------------------------------------------------------------------
// Chunks: a 32-bit length, the text, six doubles, the bypass flag.

std::string TextOf(const Chunk& chunk) {
  int32_t length = 0;
  if (chunk.size() < 4) return {};
  std::memcpy(&length, chunk.data(), 4);
  if (length <= 0 || chunk.size() < 4 + static_cast<size_t>(length)) return {};
  return std::string(reinterpret_cast<const char*>(chunk.data()) + 4, static_cast<size_t>(length));
}

// `chunk` with its text replaced (the length follows), the rest kept.
Chunk WithText(const Chunk& chunk, const std::string& text) {
  int32_t length = 0;
  std::memcpy(&length, chunk.data(), 4);
  Chunk out(4 + text.size());
  const auto n = static_cast<int32_t>(text.size());
  std::memcpy(out.data(), &n, 4);
  std::memcpy(out.data() + 4, text.data(), text.size());
  out.insert(out.end(), chunk.begin() + 4 + length, chunk.end());
  return out;
}

// `chunk` with only its length field changed.
Chunk WithLength(Chunk chunk, int32_t length) {
  std::memcpy(chunk.data(), &length, 4);
  return chunk;
}

// The content of the first element `key` of a text (empty when none).
std::string Element(const std::string& text, const std::string& key) {
  const size_t from = text.find("<" + key + ">");
  if (from == std::string::npos) return {};
  const size_t start = from + key.size() + 2;
  const size_t end = text.find("</" + key + ">", start);
  return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// The device tags of a text in text order ("TH-OSC TH-ENV ...").
std::string Devices(const std::string& text) {
  static const std::regex tag("<(TH-(OSC|WD|WS|ENV|EQ|SMPLR|PTCH|SAT|CLIP|DIST|TOOL|ROOM|DSPR|MB|FILT))>");
  std::string devices;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), tag); it != std::sregex_iterator(); ++it)
    devices += (devices.empty() ? "" : " ") + (*it)[1].str();
  return devices;
}

// `text` with the `nth` (1-based) `from` replaced by `to` (each one when nth is 0).
std::string Replaced(std::string text, const std::string& from, const std::string& to, int nth = 1) {
  size_t at = 0;
  for (int seen = 0; (at = text.find(from, at)) != std::string::npos;) {
    if (nth == 0 || ++seen == nth) {
      text.replace(at, from.size(), to);
      if (nth != 0) return text;
      at += to.size();
    } else {
      at += from.size();
    }
  }
  EXPECT_EQ(nth, 0) << "no " << from << " to replace";
  return text;
}

// ---------------------------------------------------------------------------
// An instance made by the plug-in's factory, initialised as a host does.

// The factory, held by the test that makes instances (the module's objects
// go when it and every instance are released, as the entry tests expect).
IPluginFactory* gFactory = nullptr;
IPluginFactory* Factory() { return gFactory; }

struct Instance {
  Instance() {
    PClassInfo info{};
    EXPECT_EQ(Factory()->getClassInfo(0, &info), kResultOk);
    std::string error;
    EXPECT_TRUE(plugin.Create(Factory(), info.cid, &error)) << error;
    EXPECT_EQ(plugin.Initialize(), kResultOk);
    demo = dynamic_cast<ThumpkinDemo*>(plugin.component);
    EXPECT_NE(demo, nullptr);
    (void)Kick();  // past the start-up fade: later kicks of one sound are alike
  }
  Chunk Get() { return plugin.GetState(); }
  tresult Set(const Chunk& chunk) { return plugin.SetState(chunk); }
  // Note 36 rendered offline (the render of the loaded sound is waited
  // for); both channels one after the other.
  std::vector<float> Kick() {
    vst3host::HostTransport transport;
    if (plugin.Prepare(transport.sampleRate, transport.block, kSample32, kOffline) != kResultOk) return {};
    const auto out = vst3host::PlayNotes(plugin, transport, 12000, {{0, 36, 1.f}, {6000, 36, 0.f}});
    plugin.Unprepare();
    std::vector<float> both;
    for (const auto& channel : out) both.insert(both.end(), channel.begin(), channel.end());
    return both;
  }
  const std::vector<std::string>& Report() const { return demo->Core()->State.LastReadReport; }

  vst3host::PluginInstance plugin;
  ThumpkinDemo* demo = nullptr;
};

// The host chunk of a factory preset's sound in slot A, as getState gives
// it; of the start sound for "start sound".
Chunk PresetChunk(const std::string& name) {
  if (name == "start sound") return Instance().Get();
  std::string state;
  for (const VELMOR::HardcodePreset& preset : VELMOR::FactoryPresets())
    if (preset.Name == name) state = VELMOR::PresetDocument::Read(preset.Text).State;
  EXPECT_FALSE(state.empty()) << name;
  Instance maker;
  const Chunk fresh = maker.Get();
  EXPECT_EQ(maker.Set(WithText(fresh, "<CompareSlot>0</CompareSlot><StateA>" + state + "</StateA>")), kResultOk);
  return maker.Get();
}

std::string Lines(const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& line : lines) all += line.substr(0, 200) + "\n";
  return all;
}

float Peak(const std::vector<float>& samples) {
  float peak = 0.f;
  for (float s : samples) peak = std::max(peak, std::abs(s));
  return peak;
}

bool AllFinite(const std::vector<float>& samples) {
  return std::all_of(samples.begin(), samples.end(), [](float s) { return std::isfinite(s); });
}

// ---------------------------------------------------------------------------
// The rows.

enum class Plays { ItsKick, ThePreviousKick };
enum class Saves {
  AsBefore,       // getState gives the chunk it gave before, byte for byte
  TheSlotAsSent,  // slot A's text as the host sent it (the sound that stayed is not saved over it)
  WhatRead,       // the devices read (`devices`), and `holds` in slot A
};

struct Row {
  const char* name;
  const char* preset;
  std::function<Chunk(const Chunk&)> damage;
  tresult answer;
  Plays plays;
  Saves saves;
  std::string devices;              // WhatRead: the devices of the saved slot A
  std::string holds;                // WhatRead: a text the saved slot A holds
  std::vector<std::string> report;  // texts the report's lines hold, in order
  bool usedFirst = false;           // the instance played another sound first
};

// A text's slot A replaced (the rest of the chunk kept, the length set).
std::function<Chunk(const Chunk&)> Slot(std::function<std::string(const std::string&)> edit) {
  return [edit](const Chunk& chunk) {
    const std::string text = TextOf(chunk);
    const std::string slot = Element(text, "StateA");
    return WithText(chunk, Replaced(text, "<StateA>" + slot + "</StateA>", "<StateA>" + edit(slot) + "</StateA>"));
  };
}

// The host text cut `after` bytes behind the end of slot A's tree (the
// length set to the bytes kept).
std::function<Chunk(const Chunk&)> CutBehindTheTree(size_t after) {
  return [after](const Chunk& chunk) {
    const std::string text = TextOf(chunk);
    const size_t tree = text.find("</TH-Devices>") + 13;
    return WithText(chunk, text.substr(0, tree + after));
  };
}

// The host text cut just behind `marker` in slot A.
std::function<Chunk(const Chunk&)> CutBehind(const std::string& marker) {
  return [marker](const Chunk& chunk) {
    const std::string text = TextOf(chunk);
    return WithText(chunk, text.substr(0, text.find(marker) + marker.size()));
  };
}

// `slot` with the first `from` in the root oscillator's own curve (behind
// its children and its common options) replaced by `to`.
std::string InTheRootCurve(const std::string& slot, const std::string& from, const std::string& to) {
  const size_t own = slot.find("</TH-GeneralOptions>", slot.find("</Children>", slot.find("<TH-OSC>")));
  const size_t at = slot.find(from, own);
  EXPECT_LT(at, slot.find("</TH-OSC>", own)) << "no " << from << " in the root oscillator's curve";
  std::string out = slot;
  if (at != std::string::npos) out.replace(at, from.size(), to);
  return out;
}

const std::string kOsc808 = "TH-OSC TH-ENV";
const std::string kStartSound = "TH-OSC TH-EQ TH-ENV";
const std::string kRavehard = "TH-OSC TH-ENV TH-DIST TH-SAT TH-FILT TH-FILT TH-CLIP";
const std::string kSnare = "TH-OSC TH-ENV TH-OSC TH-ENV TH-FILT TH-FILT";

std::vector<Row> Rows() {
  const auto lane = [](const std::string& key, const std::string& value, int nth) {
    return Slot([=](const std::string& s) {
      return Replaced(s, "<" + key + "><Value>0</Value>", "<" + key + "><Value>" + value + "</Value>", nth);
    });
  };
  // The length field made from the text's true length.
  const auto length = [](int32_t (*of)(int32_t)) {
    return [of](const Chunk& c) { return WithLength(c, of(static_cast<int32_t>(TextOf(c).size()))); };
  };
  const auto oneMore = length([](int32_t n) { return n + 1; });
  const auto oneLess = length([](int32_t n) { return n - 1; });
  const auto zero = length([](int32_t) { return 0; });
  const auto half = length([](int32_t n) { return n / 2; });
  const auto cut = [](const Chunk& c) { return Chunk(c.begin(), c.end() - 12); };
  const auto without = [](const char* tag) { return Slot([=](const std::string& s) { return Replaced(s, tag, ""); }); };
  const auto reduced = Slot([](const std::string& s) {
    return s.substr(0, s.find("<TH-Devices>")) + "<TH-Devices><TH-OSC><Children><TH-ENV></TH-Devices>" +
           s.substr(s.find("</TH-Devices>") + 13);
  });
  const auto longId = Slot([](const std::string& s) {
    const std::string id = "<DeviceID>" + Element(s, "DeviceID") + "</DeviceID>";
    return Replaced(s, id, "<DeviceID>" + std::string(1 << 20, '7') + "</DeviceID>");
  });
  const std::string firstDevice = "<TH-Devices><TH-OSC><Children><TH-ENV>";
  const Plays kick = Plays::ItsKick, previous = Plays::ThePreviousKick;
  const Saves read = Saves::WhatRead, before = Saves::AsBefore, sent = Saves::TheSlotAsSent;
  const tresult ok = kResultOk, no = kResultFalse;
  // clang-format off
  return {
      {"the saturator's Shape at 1000", "ravehard", lane("SAT:DA_Shape", "1000", 1), ok, kick, read, kRavehard,
       "<SAT:DA_Shape><Value>100</Value>", {"lane SAT:DA_Shape: value 1000 held at 100"}},
      {"the saturator's Shape at 1e10", "ravehard", lane("SAT:DA_Shape", "1e10", 1), ok, kick, read, kRavehard,
       "<SAT:DA_Shape><Value>100</Value>", {"lane SAT:DA_Shape: value 10000000000 held at 100"}},
      {"every device's Gain at 1e10", "ravehard", lane("Gain", "1e10", 0), ok, kick, read, kRavehard,
       "<Gain><Value>30</Value>", {"lane Gain: value 10000000000 held at 30"}},
      {"the envelope's Gain at 1e4", "808", lane("Gain", "10000", 1), ok, kick, read, kOsc808,
       "<Gain><Value>30</Value>", {"lane Gain: value 10000 held at 30"}},
      {"a parameter block cut short", "808", cut, no, previous, before, {}, {}, {}, true},
      {"a length one too large", "808", oneMore, no, previous, before, {}, {}, {}, true},
      {"a length one too small", "808", oneLess, no, previous, before, {}, {}, {}, true},
      {"a length of 0", "808", zero, no, previous, before, {}, {}, {}, true},
      {"a length of half the text", "808", half, no, previous, before, {}, {}, {}, true},
      {"a mistyped tag in the root oscillator's curve", "start sound",
       Slot([](const std::string& s) { return InTheRootCurve(s, "<dblattri>", "<dbl!ttri>"); }), ok, kick, read,
       kStartSound, {}, {"state text mended: </dblattri> read as the end of <dbl!ttri>"}, true},
      {"another mistyped tag in the root oscillator's curve", "808",
       Slot([](const std::string& s) { return InTheRootCurve(s, "<smooth>", "<sm!oth>"); }), ok, kick, read,
       kOsc808, {}, {"state text mended: </smooth> read as the end of <sm!oth>"}},
      {"a deleted </Children>", "snare 01", without("</Children>"), ok, kick, read, kSnare, {},
       {"<Children> lost its closing tag; ended at <IsSelected>"}},
      {"a deleted </TH-Devices>", "snare 01", without("</TH-Devices>"), ok, kick, read, kSnare, {},
       {"<TH-Devices> lost its closing tag; ended at <WaveDesignerEditState>"}},
      {"a deleted </TH-OSC>", "snare 01", without("</TH-OSC>"), ok, kick, read, kSnare, {},
       {"<TH-OSC> lost its closing tag; ended at the next device"}},
      {"a cut 100 bytes behind the tree", "ravehard", CutBehindTheTree(100), ok, kick, read, kRavehard, {},
       {"the text ends inside <StateA>"}},
      {"a cut right behind the tree", "ravehard", CutBehindTheTree(0), ok, kick, read, kRavehard, {},
       {"the text ends inside <StateA>"}},
      {"a tree reduced to one unreadable device", "808", reduced, ok, previous, sent, {}, {},
       {"<TH-ENV> lost its closing tag and holds no TH-GeneralOptions; left out", "reads as nothing"}, true},
      {"a tree cut inside its first device, in a fresh instance", "808", CutBehind(firstDevice), ok, previous, sent,
       {}, {}, {"the text ends inside <StateA>", "cut inside <TH-OSC>", "reads as nothing"}},
      {"a tree cut inside its first device, in a used instance", "808", CutBehind(firstDevice), ok, previous, sent,
       {}, {}, {"the text ends inside <StateA>", "cut inside <TH-OSC>", "reads as nothing"}, true},
      {"an id of a megabyte", "808", longId, ok, kick, read, kOsc808, {},
       {"its id is 1048576 characters long; it gets a new one"}},
  };
  // clang-format on
}

class DamagedHostState : public ::testing::Test {
 protected:
  void SetUp() override { gFactory = ikit::AcquirePluginFactory(); }
  void TearDown() override {
    gFactory->release();
    gFactory = nullptr;
  }
};

TEST_F(DamagedHostState, KeepsTheReadableKickOrRefusesWithoutChangingAnything) {
  for (const Row& row : Rows()) {
    SCOPED_TRACE(row.name);
    const Chunk base = PresetChunk(row.preset);
    const Chunk damaged = row.damage(base);
    Instance instance;
    if (row.usedFirst) {
      // Another sound plays before: one that differs from the row's preset.
      ASSERT_EQ(instance.Set(PresetChunk(std::string(row.preset) == "808" ? "ravehard" : "808")), kResultOk);
    }
    const Chunk before = instance.Get();
    const std::vector<float> previous = instance.Kick();
    const std::vector<std::string> reportBefore = instance.Report();
    ASSERT_TRUE(AllFinite(previous));

    EXPECT_EQ(instance.Set(damaged), row.answer);
    const Chunk after = instance.Get();
    const std::vector<float> kick = instance.Kick();

    // What plays.
    ASSERT_EQ(kick.size(), previous.size());
    EXPECT_TRUE(AllFinite(kick)) << "no sample that is not finite";
    if (row.plays == Plays::ThePreviousKick) {
      EXPECT_EQ(kick, previous) << "the kick that played before plays on";
    } else {
      EXPECT_GT(Peak(kick), 0.05f) << "the kept devices play";
      EXPECT_NE(kick, previous);
    }

    // What getState gives.
    const std::string slot = Element(TextOf(after), "StateA");
    switch (row.saves) {
      case Saves::AsBefore:
        EXPECT_EQ(after, before) << "nothing of the refused chunk is applied";
        break;
      case Saves::TheSlotAsSent:
        EXPECT_EQ(slot, Element(TextOf(damaged), "StateA")) << "the slot goes back as it came";
        EXPECT_EQ(TextOf(instance.Get()), TextOf(after)) << "and stays so";
        break;
      case Saves::WhatRead:
        EXPECT_EQ(Devices(slot), row.devices);
        if (!row.holds.empty()) {
          EXPECT_NE(slot.find(row.holds), std::string::npos) << row.holds;
        }
        EXPECT_LT(slot.size(), size_t{1} << 20) << "nothing damaged is saved back";
        break;
    }

    // What the log names.
    const std::vector<std::string>& report = instance.Report();
    if (row.answer != kResultOk) {
      EXPECT_EQ(report, reportBefore) << "a refused chunk is not read";
    } else {
      size_t line = 0;
      for (const std::string& expected : row.report) {
        while (line < report.size() && report[line].find(expected) == std::string::npos) ++line;
        EXPECT_LT(line, report.size()) << "no line names: " << expected << "\n" << Lines(report);
      }
    }
  }
}

}  // namespace
