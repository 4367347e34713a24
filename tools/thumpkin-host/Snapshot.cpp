// `thumpkin-host snapshot BUNDLE --out editor.png [--scale S] [--state FILE]
// [--wait S]`: attaches the editor view to a host window of its own, lets the
// plug-in's window layer run, then reads the editor window's picture through
// the bundle's headless display table and writes it as a PNG, which appears
// only when the command succeeded (OutputFile.h).
// Thread: ui (the tool's main thread only). Owns the module, the instance and the view.
#include "tools/thumpkin-host/Snapshot.h"

#include <dlfcn.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/kit/KitImage.h"
#include "platform/vst3/VstView.h"
#include "platform/win/WinDisplay.h"
#include "tools/vst3host/PluginModule.h"
#include "tools/thumpkin-host/CommandLine.h"
#include "tools/thumpkin-host/OutputFile.h"

using namespace Steinberg;
using namespace Steinberg::Vst;
using namespace thumpkinhost;

namespace {

struct SnapshotOptions
{
  std::string bundle, out, state;
  double scale = 1.0;
  double waitSeconds = 1.0;
};

// The host window the editor is embedded in (an X11-style id the plug-in has
// never seen).
constexpr uintptr_t kHostWindowId = 0x5A000001;

const ThumpkinStandInDisplay* DisplayOf(const std::string& libraryPath)
{
  void* handle = dlopen(libraryPath.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (!handle) return nullptr;
  using GetDisplay = const ThumpkinStandInDisplay* (*)();
  auto get = reinterpret_cast<GetDisplay>(dlsym(handle, "ThumpkinGetStandInDisplay"));
  const ThumpkinStandInDisplay* display = get ? get() : nullptr;
  dlclose(handle);  // the module keeps its own reference
  return display && display->version >= 1 ? display : nullptr;
}

int Snapshot(const SnapshotOptions& o)
{
  if (o.out.empty()) return Fail("snapshot needs --out FILE.png");
  if (!(o.scale >= 0.25 && o.scale <= 4.0)) return Fail("--scale must be 0.25..4");
  if (!(o.waitSeconds >= 0.05 && o.waitSeconds <= 60.0)) return Fail("--wait must be 0.05..60");

  // Opened first, so a bad path fails at once; the picture takes its name
  // only once it is wholly written (an existing one stays until then).
  OutputFile png;
  if (std::string failure = png.Open(o.out); !failure.empty()) return Fail(failure);

  vst3host::PluginModule module;
  if (!module.Load(o.bundle)) return Fail(module.error());
  const ThumpkinStandInDisplay* display = DisplayOf(module.libraryPath());
  if (!display) return Fail("the bundle offers no headless display (ThumpkinGetStandInDisplay)");

  PClassInfo audio{};
  if (!FindAudioClass(module.factory(), audio)) return Fail("the factory publishes no \"Audio Module Class\"");
  vst3host::PluginInstance plugin;
  std::string error;
  if (!plugin.Create(module.factory(), audio.cid, &error)) return Fail(error);
  if (plugin.Initialize() != kResultOk) return Fail("initialize failed");
  if (!o.state.empty())
  {
    if (const std::string failure = LoadStateFile(plugin, o.state); !failure.empty()) return Fail(failure);
  }

  // The host window is on a display of the chosen scale.
  display->SetHostDpi(kHostWindowId, static_cast<uint32_t>(std::lround(96.0 * o.scale)));
  IPlugView* view = plugin.controller->createView("editor");
  if (!view) return Fail("the plug-in made no editor view");
  if (view->attached(reinterpret_cast<void*>(kHostWindowId), kPlatformTypeX11EmbedWindowID) != kResultTrue)
  {
    view->release();
    return Fail("the editor view did not open its window");
  }
  if (o.scale != 1.0)
  {
    void* obj = nullptr;
    if (view->queryInterface(IPlugViewContentScaleSupport::iid.data, &obj) == kResultOk)
    {
      auto* scale = static_cast<IPlugViewContentScaleSupport*>(obj);
      scale->setContentScaleFactor(static_cast<float>(o.scale));
      scale->release();
    }
  }

  display->Pump(static_cast<uint32_t>(o.waitSeconds * 1000.0));
  void* window = display->FindEmbeddedWindow(kHostWindowId);
  int32_t w = 0, h = 0;
  std::vector<uint32_t> pixels;
  const size_t count = window ? display->ReadPixels(window, &w, &h, nullptr, 0) : 0;
  if (count)
  {
    pixels.resize(count);
    display->ReadPixels(window, &w, &h, pixels.data(), pixels.size());
  }
  view->removed();
  view->release();
  if (!window) return Fail("no editor window inside the host window");
  if (!count || w <= 0 || h <= 0) return Fail("the editor window showed no picture");

  const kit::ImagePtr image = kit::Image::MakeRasterCopy(w, h, pixels.data(), sizeof(uint32_t) * size_t(w));
  const std::vector<uint8_t> bytes = image ? image->EncodePNG() : std::vector<uint8_t>();
  if (bytes.empty()) return Fail("cannot write " + o.out + ": the picture cannot be encoded");
  if (std::fwrite(bytes.data(), 1, bytes.size(), png.Stream()) != bytes.size())
  {
    return Fail("cannot write " + o.out + ": " + std::strerror(errno));
  }
  if (std::string failure = png.Close(); !failure.empty()) return Fail(failure);
  if (std::string failure = png.Commit(); !failure.empty()) return Fail(failure);
  std::printf("editor %dx%d at scale %.2f -> %s\n", w, h, o.scale, o.out.c_str());
  return 0;
}

} // namespace

int RunSnapshot(int argc, char** argv)
{
  if (argc < 3) return Fail("snapshot needs a bundle");
  SnapshotOptions o;
  o.bundle = argv[2];
  for (int i = 3; i < argc; ++i)
  {
    const std::string opt = argv[i];
    if (i + 1 >= argc) return Fail("missing value after " + opt);
    const char* value = argv[++i];
    double number = 0;
    if (opt == "--out")
      o.out = value;
    else if (opt == "--state")
      o.state = value;
    else if (opt == "--scale" || opt == "--wait")
    {
      if (!ParseNumber(value, number)) return Fail("not a number after " + opt + ": " + value);
      (opt == "--scale" ? o.scale : o.waitSeconds) = number;
    }
    else
      return Fail("unknown option " + opt);
  }
  return Snapshot(o);
}
