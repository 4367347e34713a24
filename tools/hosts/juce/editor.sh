#!/usr/bin/env bash
# The editor in a JUCE-based host's window: a small GUI host over Debian's
# juce-modules-source (JUCE 7, its VST 3 hosting), written and built here in a
# build folder (no JUCE code is kept in the repository). It loads the bundle,
# opens the plug-in's editor in a DocumentWindow on $DISPLAY, lets it settle,
# then drives the pointer and keyboard with XTest from the host itself and
# captures the window (the root window's pixels under it, so popup windows
# show too) at each step:
#   1-editor.png                 the editor as it opens
#   2-add-device-menu.png        after a left click on the device table's
#                                plus row: the add-device menu
#   3-add-device-menu-closed.png after Escape
#   4-curve-menu.png             after a right click (press and release, no
#                                motion) on a point of the oscillator's pitch
#                                curve in the work area: the curve's menu
#   5-curve-menu-closed.png      after Escape
#   6-about-page.png             after clicks on the logo button and on the
#                                options panel's config tab: the settings
#                                and the about panel
#   7-about-credits.png          after a click on the about panel's credits
#                                band: the full credits list over the panel
# The about page and the credits list are checked the same way: the about
# panel's square shows after the clicks, and the full list covers its title.
# Each menu is checked by comparing captures: the region beside the click
# changes after the click and shows again as before after Escape (a failed
# Escape keeps the capture before the click as before-*.png and prints where
# the captures differ; each Escape prints the window that has the keyboard
# and the window under the pointer). The script prints the folder of the
# captures and exits non-zero when a check fails. The points clicked are
# those of the start sound's layout in the editor's own pixels (it opens at
# 1200 x 500, checked; display scale 1, as on Xvfb): the plus row at the
# start of the device table's chain, left of the oscillator's card, and the
# pitch curve's third point (D2), each hovered before its click as a
# user's pointer comes to rest.
# Needs: juce-modules-source, cmake, a C++ compiler, the libraries JUCE's GUI
# modules link (see harness.sh), libxtst-dev (XTest: the host moves the
# pointer itself; no xdotool), and an X display: run it under
#   xvfb-run -a -s "-screen 0 1600x1000x24" tools/hosts/juce/editor.sh
# (xvfb-run comes with Debian's xvfb). It is a trial tool, not part of CI.
# Usage: tools/hosts/juce/editor.sh [BUNDLE] [OUTPUT_FOLDER] [BUILD_FOLDER]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/common.sh"
bundle=$(realpath "${1:-$here/../../../build/Thumpkin.vst3}")
out=$(realpath -m "${2:-$here/../../../build/test-output/hosts/juce}")
work=${3:-/tmp/thumpkin-juce-editor}
if [ -z "${DISPLAY:-}" ]; then
  echo "no X display: run under xvfb-run -a -s \"-screen 0 1600x1000x24\"" >&2
  exit 2
fi
if [ ! -e /usr/include/X11/extensions/XTest.h ]; then
  echo "XTest headers missing: apt-get install libxtst-dev" >&2
  exit 2
fi
mkdir -p "$work/src" "$out"
rm -f "$out"/[1-7]-*.png "$out"/before-*.png

cat > "$work/src/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.22)
project(thumpkin_juce_editor VERSION 1.0 LANGUAGES C CXX)
find_package(JUCE CONFIG REQUIRED)
juce_add_gui_app(thumpkin_juce_editor)
target_sources(thumpkin_juce_editor PRIVATE main.cpp XDriver.cpp)
target_compile_definitions(thumpkin_juce_editor PRIVATE JUCE_PLUGINHOST_VST3=1 JUCE_WEB_BROWSER=0 JUCE_USE_CURL=0
  JUCE_USE_FLAC=0 JUCE_USE_OGGVORBIS=0 JUCE_APPLICATION_NAME_STRING="\"thumpkin_juce_editor\""
  JUCE_APPLICATION_VERSION_STRING="\"1.0\"")
juce_generate_juce_header(thumpkin_juce_editor)
target_link_libraries(thumpkin_juce_editor PRIVATE juce::juce_audio_processors juce::juce_gui_basics X11 Xtst)
CMAKE

cat > "$work/src/XDriver.h" <<'CPP'
// The pointer, the keyboard and the screen's pixels through a connection of
// the host's own (XTest), kept apart from JUCE's headers (X11's macros).
#pragma once
#include <cstdint>
#include <vector>

namespace xdriver {
bool Open();
void Move(int x, int y);            // root coordinates
void Button(int button, bool down);
void Key(const char* keysym, bool down);
// The root window's pixels in a rectangle, 0x00RRGGBB rows.
std::vector<uint32_t> Capture(int x, int y, int w, int h);
// The window that has the keyboard; the deepest window at a root point.
unsigned long Focus();
unsigned long WindowAt(int x, int y);
}  // namespace xdriver
CPP

cat > "$work/src/XDriver.cpp" <<'CPP'
#include "XDriver.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace xdriver {
namespace {
Display* display = nullptr;
}

bool Open() {
  display = XOpenDisplay(nullptr);
  int event, error, major, minor;
  return display && XTestQueryExtension(display, &event, &error, &major, &minor);
}

void Move(int x, int y) {
  XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
  XFlush(display);
}

void Button(int button, bool down) {
  XTestFakeButtonEvent(display, static_cast<unsigned>(button), down ? True : False, CurrentTime);
  XFlush(display);
}

void Key(const char* keysym, bool down) {
  const KeyCode code = XKeysymToKeycode(display, XStringToKeysym(keysym));
  XTestFakeKeyEvent(display, code, down ? True : False, CurrentTime);
  XFlush(display);
}

std::vector<uint32_t> Capture(int x, int y, int w, int h) {
  std::vector<uint32_t> pixels(static_cast<size_t>(w) * static_cast<size_t>(h));
  XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, static_cast<unsigned>(w),
                            static_cast<unsigned>(h), AllPlanes, ZPixmap);
  if (!image) return {};
  for (int row = 0; row < h; ++row)
    for (int col = 0; col < w; ++col)
      pixels[static_cast<size_t>(row) * static_cast<size_t>(w) + static_cast<size_t>(col)] =
          static_cast<uint32_t>(XGetPixel(image, col, row)) & 0xFFFFFFu;
  XDestroyImage(image);
  return pixels;
}

unsigned long Focus() {
  Window focus = 0;
  int revert = 0;
  XGetInputFocus(display, &focus, &revert);
  return focus;
}

unsigned long WindowAt(int x, int y) {
  Window at = DefaultRootWindow(display), child = 0;
  int cx = 0, cy = 0;
  while (XTranslateCoordinates(display, DefaultRootWindow(display), at, x, y, &cx, &cy, &child) && child != 0)
    at = child;
  return at;
}
}  // namespace xdriver
CPP

cat > "$work/src/main.cpp" <<'CPP'
// A GUI host: opens one VST 3 bundle's editor in a DocumentWindow, clicks
// through the steps the harness script lists and checks what shows.
#include <JuceHeader.h>

#include "LoadBundle.h"

#include "XDriver.h"

namespace {

constexpr double kRate = 48000.0;
constexpr int kBlock = 512;

// Points in the editor's own pixels (the start sound's layout at 1200 x 500).
struct Point {
  int x, y;
};
juce::String g_bundle, g_out;
Point g_plusRow{0, 0}, g_curvePoint{0, 0};
// The logo button, the config tab, the about square's title and its credits
// band.
constexpr Point kLogo{107, 35}, kConfigTab{139, 152}, kAboutTitle{713, 239}, kCredits{713, 338};

class Window : public juce::DocumentWindow {
 public:
  Window() : DocumentWindow("Thumpkin", juce::Colours::darkgrey, 0) {}
  void closeButtonPressed() override {}
};

struct Capture {
  std::vector<uint32_t> pixels;
  int w = 0, h = 0;
};

// Pixels that differ inside a rectangle (window coordinates).
int Differing(const Capture& a, const Capture& b, juce::Rectangle<int> box) {
  box = box.getIntersection({0, 0, a.w, a.h});
  int n = 0;
  for (int y = box.getY(); y < box.getBottom(); ++y)
    for (int x = box.getX(); x < box.getRight(); ++x) {
      const size_t at = static_cast<size_t>(y) * static_cast<size_t>(a.w) + static_cast<size_t>(x);
      n += a.pixels[at] != b.pixels[at];
    }
  return n;
}

// For a failed check: where two captures differ at all.
void PrintDifferingBounds(const Capture& a, const Capture& b) {
  juce::Rectangle<int> bounds;
  for (int y = 0; y < a.h; ++y)
    for (int x = 0; x < a.w; ++x) {
      const size_t at = static_cast<size_t>(y) * static_cast<size_t>(a.w) + static_cast<size_t>(x);
      if (a.pixels[at] != b.pixels[at]) bounds = bounds.getUnion({x, y, 1, 1});
    }
  std::printf("  the captures differ within %s (window pixels)\n", bounds.toString().toRawUTF8());
}

// The steps, one after another on the message thread: each acts, then waits.
class Trial : private juce::Timer {
 public:
  Trial(juce::Component& editor, Window& window) : editor_(editor), window_(window) {
    steps_.push_back([this] { return Opened(); });
    for (Step& s : MenuSteps(g_plusRow, 1, "2-add-device-menu.png", "3-add-device-menu-closed.png",
                             "left click on the plus row"))
      steps_.push_back(std::move(s));
    for (Step& s : MenuSteps(g_curvePoint, 3, "4-curve-menu.png", "5-curve-menu-closed.png",
                             "right click on the pitch curve's point"))
      steps_.push_back(std::move(s));
    for (Step& s : AboutSteps()) steps_.push_back(std::move(s));
  }

  void Start() { Next(3000); }  // the editor settles (the start sound loads)
  int Failures() const { return failures_; }

 private:
  using Step = std::function<int()>;  // acts; answers the milliseconds to wait (-1: stop)

  void Next(int ms) { startTimer(std::max(ms, 1)); }
  void timerCallback() override {
    stopTimer();
    const int wait = step_ < steps_.size() ? steps_[step_++]() : -1;
    if (wait < 0)
      juce::JUCEApplicationBase::quit();
    else
      Next(wait);
  }

  // The editor's point in root coordinates.
  juce::Point<int> Screen(Point p) const { return editor_.getScreenPosition() + juce::Point<int>(p.x, p.y); }
  // The window's point of an editor's point.
  juce::Point<int> InWindow(Point p) const { return Screen(p) - window_.getScreenPosition(); }

  Capture Grab() const {
    const auto r = window_.getScreenBounds();
    return {xdriver::Capture(r.getX(), r.getY(), r.getWidth(), r.getHeight()), r.getWidth(), r.getHeight()};
  }
  void Keep(const Capture& c, const char* name) const {
    juce::Image image(juce::Image::RGB, c.w, c.h, false);
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x)
        image.setPixelAt(x, y, juce::Colour(c.pixels[static_cast<size_t>(y) * static_cast<size_t>(c.w) +
                                                     static_cast<size_t>(x)] | 0xFF000000u));
    const juce::File file = juce::File(g_out).getChildFile(name);
    file.deleteFile();
    juce::FileOutputStream stream(file);
    juce::PNGImageFormat().writeImageToStream(image, stream);
    std::printf("  wrote %s\n", file.getFullPathName().toRawUTF8());
  }
  void Check(bool ok, const juce::String& what) {
    std::printf("%s %s\n", ok ? "ok  " : "FAIL", what.toRawUTF8());
    if (!ok) ++failures_;
  }

  // The region beside a click where an opened menu shows its rows (right of
  // the pointer, as the plug-in's menus open; below the device table's
  // cards, whose hover look differs once a menu has taken the pointer).
  juce::Rectangle<int> Beside(Point p) const {
    const auto at = InWindow(p);
    return {at.x + 16, at.y + 20, 34, 40};
  }

  // One menu: hover, capture, click, capture, Escape, capture.
  std::vector<Step> MenuSteps(Point p, int button, const char* openName, const char* closedName,
                              const char* what) {
    return {
        [this, p] {
          const auto s = Screen(p);
          xdriver::Move(s.x - 4, s.y - 4);
          return 100;
        },
        [this, p] {
          const auto s = Screen(p);
          xdriver::Move(s.x, s.y);
          return 400;
        },
        [this, p, button] {
          before_ = Grab();
          xdriver::Button(button, true);
          return 50;
        },
        [button] {
          xdriver::Button(button, false);
          return 800;
        },
        [this, p, openName, what] {
          open_ = Grab();
          Keep(open_, openName);
          const auto box = Beside(p);
          const int changed = Differing(before_, open_, box);
          Check(changed > box.getWidth() * box.getHeight() * 3 / 4,
                juce::String(what) + ": the menu shows beside the click (" + juce::String(changed) + " of " +
                    juce::String(box.getWidth() * box.getHeight()) + " pixels changed)");
          const auto s = Screen(p);
          std::printf("  Escape goes to window 0x%lx; the window under the pointer is 0x%lx\n", xdriver::Focus(),
                      xdriver::WindowAt(s.x, s.y));
          xdriver::Key("Escape", true);
          return 30;
        },
        [] {
          xdriver::Key("Escape", false);
          return 800;
        },
        [this, p, closedName, what] {
          const Capture closed = Grab();
          Keep(closed, closedName);
          const int left = Differing(before_, closed, Beside(p));
          if (left > 0) {
            Keep(before_, (juce::String("before-") + closedName).toRawUTF8());
            PrintDifferingBounds(before_, closed);
          }
          Check(left == 0, juce::String(what) + ": Escape closes it (" + juce::String(left) +
                               " pixels still differ beside the click)");
          return 100;
        },
    };
  }

  // A left click at an editor's point, hovered first.
  std::vector<Step> ClickSteps(Point p, int wait) {
    return {
        [this, p] {
          const auto s = Screen(p);
          xdriver::Move(s.x, s.y);
          return 300;
        },
        [] {
          xdriver::Button(1, true);
          return 50;
        },
        [wait] {
          xdriver::Button(1, false);
          return wait;
        },
    };
  }

  // The options panel's config page with the about panel, then its credits
  // list expanded by a click on the credits band.
  std::vector<Step> AboutSteps() {
    std::vector<Step> steps{[this] {
      before_ = Grab();
      return 10;
    }};
    for (Step& s : ClickSteps(kLogo, 800)) steps.push_back(std::move(s));
    for (Step& s : ClickSteps(kConfigTab, 800)) steps.push_back(std::move(s));
    steps.push_back([this] {
      open_ = Grab();
      Keep(open_, "6-about-page.png");
      const auto at = InWindow(kAboutTitle);
      const juce::Rectangle<int> square(at.x - 60, at.y - 60, 120, 60);
      const int changed = Differing(before_, open_, square);
      Check(changed > square.getWidth() * square.getHeight() / 2,
            "the config page shows the about panel (" + juce::String(changed) + " of " +
                juce::String(square.getWidth() * square.getHeight()) + " pixels changed)");
      return 10;
    });
    for (Step& s : ClickSteps(kCredits, 800)) steps.push_back(std::move(s));
    steps.push_back([this] {
      const Capture expanded = Grab();
      Keep(expanded, "7-about-credits.png");
      const auto at = InWindow(kAboutTitle);
      const juce::Rectangle<int> title(at.x - 40, at.y - 8, 80, 16);
      const int changed = Differing(open_, expanded, title);
      Check(changed > title.getWidth() * title.getHeight() / 2,
            "a click on the credits band lays the full list over the about panel (" + juce::String(changed) +
                " of " + juce::String(title.getWidth() * title.getHeight()) + " pixels changed)");
      return 100;
    });
    return steps;
  }

  // The first capture; the points clicked hold for the editor's opening size.
  int Opened() {
    const auto e = editor_.getScreenBounds();
    std::printf("editor %d x %d at %d,%d in a window of %d x %d\n", e.getWidth(), e.getHeight(), e.getX(),
                e.getY(), window_.getWidth(), window_.getHeight());
    Keep(Grab(), "1-editor.png");
    Check(e.getWidth() == 1200 && e.getHeight() == 500, "the editor opens at 1200 x 500 (the points are for it)");
    return failures_ > 0 ? -1 : 100;
  }

  juce::Component& editor_;
  Window& window_;
  std::vector<Step> steps_;
  size_t step_ = 0;
  int failures_ = 0;
  Capture before_, open_;
};

class Application : public juce::JUCEApplication {
 public:
  const juce::String getApplicationName() override { return "thumpkin_juce_editor"; }
  const juce::String getApplicationVersion() override { return "1.0"; }
  bool moreThanOneInstanceAllowed() override { return true; }

  void initialise(const juce::String&) override {
    const auto args = getCommandLineParameterArray();
    if (args.size() < 6 || !xdriver::Open()) {
      std::fprintf(stderr, "usage: BUNDLE OUTPUT PLUS_X PLUS_Y CURVE_X CURVE_Y (and an X display with XTest)\n");
      setApplicationReturnValue(2);
      quit();
      return;
    }
    g_bundle = args[0];
    g_out = args[1];
    g_plusRow = {args[2].getIntValue(), args[3].getIntValue()};
    g_curvePoint = {args[4].getIntValue(), args[5].getIntValue()};
    plugin_ = Load(g_bundle, kRate, kBlock);
    if (plugin_ == nullptr) {
      setApplicationReturnValue(1);
      quit();
      return;
    }
    plugin_->prepareToPlay(kRate, kBlock);
    auto* editor = plugin_->createEditorIfNeeded();
    if (editor == nullptr) {
      std::fprintf(stderr, "the plug-in made no editor\n");
      setApplicationReturnValue(1);
      quit();
      return;
    }
    window_ = std::make_unique<Window>();
    window_->setUsingNativeTitleBar(false);
    window_->setContentNonOwned(editor, true);
    window_->setTopLeftPosition(40, 40);
    window_->setVisible(true);
    trial_ = std::make_unique<Trial>(*editor, *window_);
    trial_->Start();
  }

  void shutdown() override {
    const int failures = trial_ ? trial_->Failures() : 0;
    trial_.reset();
    if (window_ != nullptr) {
      window_->clearContentComponent();
      window_.reset();
    }
    if (plugin_ != nullptr) {
      if (auto* editor = plugin_->getActiveEditor()) delete editor;
      plugin_->releaseResources();
      plugin_.reset();
    }
    if (failures > 0) {
      std::printf("%d check(s) failed\n", failures);
      setApplicationReturnValue(1);
    }
  }

 private:
  std::unique_ptr<juce::AudioPluginInstance> plugin_;
  std::unique_ptr<Window> window_;
  std::unique_ptr<Trial> trial_;
};

}  // namespace

START_JUCE_APPLICATION(Application)
CPP

write_load_bundle "$work/src"
binary="$work/build/thumpkin_juce_editor_artefacts/Release/thumpkin_juce_editor"
build_host "$work" "$binary"
echo "captures in $out"
# The plus row left of the oscillator's card; the pitch curve's third point
# (editor pixels).
"$binary" "$bundle" "$out" 159 28 412 366
