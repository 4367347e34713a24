// thumpkin-host: a small command-line VST 3 host for trying the plug-in
// without a DAW. `info` prints what a bundle publishes; `render` plays one note
// and writes a 32-bit float stereo WAV; `--save-state` writes the state chunk.
// Outputs appear only when the whole command succeeded (OutputFile.h).
// Thread: setup and audio (the tool's one thread plays both). Owns the loaded module and the instance.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/vst3/VstText.h"
#include "tools/thumpkin-host/CommandLine.h"
#include "tools/thumpkin-host/OutputFile.h"
#include "tools/thumpkin-host/OutputLevel.h"
#include "tools/thumpkin-host/Snapshot.h"
#include "tools/thumpkin-host/Wav.h"
#include "tools/vst3host/Playing.h"
#include "tools/vst3host/PluginModule.h"

using namespace Steinberg;
using namespace Steinberg::Vst;
using namespace thumpkinhost;

namespace {

void Usage(FILE* to) {
  std::fprintf(to,
               "usage:\n"
               "  thumpkin-host info BUNDLE\n"
               "  thumpkin-host render BUNDLE --out FILE.wav [--state FILE] [--save-state FILE]\n"
               "                [--note N] [--velocity V] [--seconds S] [--rate R] [--wait S]\n"
               "  thumpkin-host snapshot BUNDLE --out FILE.png [--scale S] [--state FILE] [--wait S]\n"
               "BUNDLE is a .vst3 folder or the .so inside it.\n");
}

std::string Text8(const char* field, size_t width) {
  size_t n = 0;
  while (n < width && field[n] != 0) ++n;
  return std::string(field, n);
}

std::string Text16(const char16* text, size_t width) {
  return Utf16ToUtf8(std::u16string_view(text, Utf16Length(text, width)));
}

std::string CidText(const char* cid) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (int i = 0; i < 16; ++i) {
    const auto b = static_cast<uint8_t>(cid[i]);
    out.push_back(kHex[b >> 4]);
    out.push_back(kHex[b & 15]);
  }
  return out;
}

int RunInfo(const std::string& bundle) {
  vst3host::PluginModule module;
  if (!module.Load(bundle)) return Fail(module.error());
  IPluginFactory* factory = module.factory();
  PFactoryInfo finfo{};
  if (factory->getFactoryInfo(&finfo) != kResultOk) return Fail("getFactoryInfo failed");
  std::printf("library: %s\n", module.libraryPath().c_str());
  std::printf("factory: vendor \"%s\", url \"%s\", email \"%s\", flags %d\n", Text8(finfo.vendor, 64).c_str(),
              Text8(finfo.url, 256).c_str(), Text8(finfo.email, 128).c_str(), finfo.flags);
  void* obj = nullptr;
  IPluginFactory2* factory2 = nullptr;
  if (factory->queryInterface(IPluginFactory2::iid.data, &obj) == kResultOk) factory2 = static_cast<IPluginFactory2*>(obj);
  const int32 count = factory->countClasses();
  std::printf("classes: %d\n", count);
  for (int32 i = 0; i < count; ++i) {
    PClassInfo2 c{};
    if (factory2 && factory2->getClassInfo2(i, &c) == kResultOk) {
      std::printf("  [%d] cid %s, \"%s\", category \"%s\", sub-categories \"%s\", flags %u, version \"%s\", sdk \"%s\", "
                  "cardinality 0x%X\n",
                  i, CidText(c.cid).c_str(), Text8(c.name, 64).c_str(), Text8(c.category, 32).c_str(),
                  Text8(c.subCategories, 128).c_str(), c.classFlags, Text8(c.version, 64).c_str(),
                  Text8(c.sdkVersion, 64).c_str(), static_cast<unsigned>(c.cardinality));
    }
  }
  if (factory2) factory2->release();

  PClassInfo audio{};
  if (!FindAudioClass(factory, audio)) return Fail("the factory publishes no \"Audio Module Class\"");
  vst3host::PluginInstance plugin;
  std::string error;
  if (!plugin.Create(factory, audio.cid, &error)) return Fail(error);
  if (plugin.Initialize() != kResultOk) return Fail("initialize failed");

  const char* kDir[] = {"input", "output"};
  const char* kMedia[] = {"audio", "event"};
  std::printf("buses:\n");
  for (int media = 0; media < 2; ++media) {
    for (int dir = 0; dir < 2; ++dir) {
      for (int32 b = 0; b < plugin.component->getBusCount(media, dir); ++b) {
        BusInfo bus{};
        if (plugin.component->getBusInfo(media, dir, b, bus) != kResultOk) continue;
        std::printf("  %s %s %d: \"%s\", %d channels, %s, flags %u\n", kMedia[media], kDir[dir], b,
                    Text16(bus.name, 128).c_str(), bus.channelCount, bus.busType == kMain ? "main" : "aux", bus.flags);
      }
    }
  }
  obj = nullptr;
  if (plugin.component->queryInterface(IUnitInfo::iid.data, &obj) == kResultOk) {
    auto* units = static_cast<IUnitInfo*>(obj);
    std::printf("units: %d\n", units->getUnitCount());
    for (int32 i = 0; i < units->getUnitCount(); ++i) {
      UnitInfo u{};
      if (units->getUnitInfo(i, u) == kResultOk)
        std::printf("  id %d, parent %d, \"%s\"\n", u.id, u.parentUnitId, Text16(u.name, 128).c_str());
    }
    units->release();
  }
  const int32 params = plugin.controller->getParameterCount();
  std::printf("parameters: %d\n", params);
  for (int32 i = 0; i < params; ++i) {
    ParameterInfo p{};
    if (plugin.controller->getParameterInfo(i, p) != kResultOk) continue;
    String128 value{};
    plugin.controller->getParamStringByValue(p.id, p.defaultNormalizedValue, value);
    std::printf("  %u \"%s\" [%s] default %.4f (%s) steps %d unit %d flags %d\n", p.id, Text16(p.title, 128).c_str(),
                Text16(p.units, 128).c_str(), p.defaultNormalizedValue, Text16(value, 128).c_str(), p.stepCount,
                p.unitId, p.flags);
  }
  return 0;
}

// Silence after the plug-in first sounded: its start-up fade settles within
// about 2.1 s of samples.
constexpr double kSettleSeconds = 2.5;

// The most samples one process call handles.
constexpr int32 kBlock = 512;

struct RenderOptions {
  std::string bundle, out, state, saveState;
  int note = 36;
  double velocity = 1.0;
  double seconds = 2.0;
  int rate = 48000;
  double waitSeconds = 10.0;  // at most, for the sound to be ready
};

// Writes the state chunk into its output; the error text, empty on success.
std::string WriteState(OutputFile& file, const std::vector<uint8>& bytes) {
  if (std::fwrite(bytes.data(), 1, bytes.size(), file.Stream()) != bytes.size()) {
    return "cannot write state file " + file.Path() + ": " + std::strerror(errno);
  }
  if (std::string closed = file.Close(); !closed.empty()) return "cannot write state file: " + closed;
  return {};
}

// What is wrong with the render options; empty when nothing is.
std::string RenderOptionsFault(const RenderOptions& o) {
  if (o.out.empty() && o.saveState.empty()) return "render needs --out FILE.wav (or --save-state FILE)";
  if (o.note < 0 || o.note > 127) return "--note must be 0..127";
  if (!(o.velocity >= 0.0 && o.velocity <= 1.0)) return "--velocity must be 0..1";
  if (!(o.seconds > 0.0 && o.seconds <= 600.0)) return "--seconds must be above 0 and at most 600";
  if (o.rate < 8000 || o.rate > 384000) return "--rate must be 8000..384000";
  if (!(o.waitSeconds >= 0.0 && o.waitSeconds <= 60.0)) return "--wait must be 0..60";
  if (static_cast<int64_t>(o.seconds * o.rate) < 1) return "--seconds must give at least one sample at the rate";
  return {};
}

// Plays the note for `total` samples (its note-off halfway) and writes each
// block into `wav` when there is an output; `level` takes every sample
// played. The failure text, empty on success.
std::string PlayNote(vst3host::PluginInstance& plugin, vst3host::HostTransport& transport, const RenderOptions& o,
                     int64_t total, FloatWavWriter& wav, OutputLevel& level) {
  // Each block goes to the file as it comes: memory stays flat however long
  // the render is.
  vst3host::EventList events;
  vst3host::EventList outEvents;
  for (int64_t done = 0; done < total;) {
    const auto n = static_cast<int32>(std::min<int64_t>(kBlock, total - done));
    events.events.clear();
    if (done == 0)
      events.events.push_back(
          vst3host::EventList::NoteOn(0, 0, static_cast<int16>(o.note), static_cast<float>(o.velocity)));
    const int64_t offAt = total / 2;
    if (offAt >= done && offAt < done + n)
      events.events.push_back(
          vst3host::EventList::NoteOff(static_cast<int32>(offAt - done), 0, static_cast<int16>(o.note), 0.f));
    outEvents.events.clear();
    ProcessContext context = transport.Next(n);
    vst3host::PluginInstance::Block b;
    b.numSamples = n;
    b.context = &context;
    b.inputEvents = &events;
    b.outputEvents = &outEvents;
    if (plugin.Process(b) != kResultOk) return "process failed";
    level.Add(plugin.out32, static_cast<size_t>(n));
    if (!o.out.empty() && !wav.Append(plugin.out32, static_cast<size_t>(n))) {
      return "cannot write " + o.out + ": " + std::strerror(errno);
    }
    done += n;
  }
  return {};
}

int RunRender(const RenderOptions& o) {
  if (const std::string wrong = RenderOptionsFault(o); !wrong.empty()) return Fail(wrong);
  const auto total = static_cast<int64_t>(o.seconds * o.rate);

  // Both outputs are opened before anything is rendered, so a bad path fails
  // at once; they reach their paths only when every step succeeded.
  OutputFile wavFile, stateFile;
  if (!o.out.empty()) {
    if (std::string failure = wavFile.Open(o.out); !failure.empty()) return Fail(failure);
  }
  if (!o.saveState.empty()) {
    if (std::string failure = stateFile.Open(o.saveState); !failure.empty()) return Fail(failure);
  }
  if (!o.out.empty() && !o.saveState.empty() && wavFile.SameFileAs(stateFile)) {
    return Fail("--out and --save-state name the same file: " + o.out);
  }
  FloatWavWriter wav;
  std::string error;
  if (!o.out.empty() && !wav.Begin(wavFile.Stream(), 2, o.rate, static_cast<uint64_t>(total), &error)) {
    return Fail("cannot write " + o.out + ": " + error);
  }

  vst3host::PluginModule module;
  if (!module.Load(o.bundle)) return Fail(module.error());
  PClassInfo audio{};
  if (!FindAudioClass(module.factory(), audio)) return Fail("the factory publishes no \"Audio Module Class\"");
  vst3host::PluginInstance plugin;
  if (!plugin.Create(module.factory(), audio.cid, &error)) return Fail(error);
  if (plugin.Initialize() != kResultOk) return Fail("initialize failed");
  if (!o.state.empty()) {
    if (const std::string failure = LoadStateFile(plugin, o.state); !failure.empty()) return Fail(failure);
  }
  if (plugin.Prepare(o.rate, kBlock, kSample32) != kResultOk) return Fail("setupProcessing or setActive failed");

  // The plug-in's idle loop (its own message thread) loads the state and
  // renders the sound while audio flows, as in a host. A probe note every
  // 20 ms shows when the sound has reached the audio thread (at most --wait
  // seconds); then the host waits until the render the plug-in publishes is
  // the current sound's at this rate (the plug-in says so), and the probe
  // and the plug-in's start-up fade play out in silence (played at once), so
  // the note below plays the finished sound at its full level. The note
  // itself is processed block after block as fast as the plug-in goes.
  // A sound that stays silent (a silent state) is rendered as it is.
  // Every block carries a stopped transport at 120 beats per minute.
  vst3host::HostTransport transport;
  transport.sampleRate = o.rate;
  transport.block = kBlock;
  if (!vst3host::PlayUntilSounding(plugin, transport, static_cast<int16>(o.note), o.waitSeconds,
                                   static_cast<int64_t>(kSettleSeconds * o.rate))) {
    std::fprintf(stderr, "thumpkin-host: no sound within %.2f s (--wait); rendering what plays\n", o.waitSeconds);
  }

  OutputLevel level;
  if (const std::string failure = PlayNote(plugin, transport, o, total, wav, level); !failure.empty())
    return Fail(failure);
  plugin.Unprepare();
  // Samples a host's bus must never carry fail the render (no output is kept).
  if (const std::string fault = level.Fault(); !fault.empty()) return Fail(fault);

  std::vector<uint8> stateBytes;
  if (!o.saveState.empty()) {
    tresult r = kResultFalse;
    stateBytes = plugin.GetState(&r);
    if (r != kResultOk) return Fail("getState failed");
    if (std::string failure = WriteState(stateFile, stateBytes); !failure.empty()) return Fail(failure);
  }
  if (!o.out.empty()) {
    if (!wav.Complete()) return Fail("cannot write " + o.out);
    if (std::string failure = wavFile.Close(); !failure.empty()) return Fail(failure);
  }
  // Everything is written: only now do the outputs take their names.
  for (OutputFile* file : {&stateFile, &wavFile}) {
    if (std::string failure = file->Commit(); !failure.empty()) return Fail(failure);
  }
  if (!o.saveState.empty()) std::printf("state: %zu bytes -> %s\n", stateBytes.size(), o.saveState.c_str());
  if (!o.out.empty()) {
    std::printf("rendered note %d velocity %.2f, %.2f s at %d Hz, peak %.4f -> %s\n", o.note, o.velocity, o.seconds,
                o.rate, level.Peak(), o.out.c_str());
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    Usage(stderr);
    return 2;
  }
  const std::string command = argv[1];
  if (command == "-h" || command == "--help" || command == "help") {
    Usage(stdout);
    return 0;
  }
  if (argc < 3) {
    Usage(stderr);
    return 2;
  }
  if (command == "snapshot") return RunSnapshot(argc, argv);
  if (command == "info") {
    if (argc != 3) return Fail("info takes only the bundle");
    return RunInfo(argv[2]);
  }
  if (command == "render") {
    RenderOptions o;
    o.bundle = argv[2];
    for (int i = 3; i < argc; ++i) {
      const std::string opt = argv[i];
      if (i + 1 >= argc) return Fail("missing value after " + opt);
      const char* value = argv[++i];
      double number = 0;
      if (opt == "--out") {
        o.out = value;
      } else if (opt == "--state") {
        o.state = value;
      } else if (opt == "--save-state") {
        o.saveState = value;
      } else if (opt == "--note" || opt == "--velocity" || opt == "--seconds" || opt == "--rate" || opt == "--wait") {
        if (!ParseNumber(value, number)) return Fail("not a number after " + opt + ": " + value);
        if (opt == "--note") {
          if (!ParseWhole(value, 0, 127, o.note)) return Fail("--note must be a whole number 0..127");
        } else if (opt == "--velocity") {
          o.velocity = number;
        } else if (opt == "--seconds") {
          o.seconds = number;
        } else if (opt == "--rate") {
          if (!ParseWhole(value, 8000, 384000, o.rate)) return Fail("--rate must be a whole number 8000..384000");
        } else {
          o.waitSeconds = number;
        }
      } else {
        return Fail("unknown option " + opt);
      }
    }
    return RunRender(o);
  }
  Usage(stderr);
  return 2;
}
