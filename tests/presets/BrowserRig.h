// Shared fixture of the file browser tests: a hub with layout, images,
// master plane, tooltips and text entry over a test plug-in API whose editor
// draws offscreen; a fresh folder tree under the temporary folder for each
// test; idle ticks until a scan has been shown; pointer input and PNG
// pictures under THUMPKIN_TEST_OUTPUT_DIR "/presets/".
// Thread: ui (the test's main thread); the browser's scan thread runs the scans.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "foundation/Files.h"
#include "planes/Hub.h"
#include "planes/ImageManager.h"
#include "planes/LayoutManager.h"
#include "planes/PlugMaster.h"
#include "planes/TextEntryHelper.h"
#include "platform/common/StandIn.h"
#include "presets/FileBrowser.h"
#include "tests/planes/PlanesTestSupport.h"
#include "widgets/ToolTips.h"

namespace presetstest {

using namespace planestest;
namespace fs = std::filesystem;
using VELMOR::FileBrowser;
using FileItem = VELMOR::FileBrowser::FileItem;

const IMouseMod kBrowserLeft(true, false);
const IMouseMod kBrowserHover(false, false);

// A folder of its own under the temporary folder, removed with the fixture.
class TempTree {
 public:
  TempTree() {
    static int counter = 0;
    root = fs::temp_directory_path() /
           ("thumpkin-browser-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
    fs::remove_all(root);
    fs::create_directories(root);
  }
  ~TempTree() {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  fs::path Folder(const std::string& relative) const {
    fs::create_directories(root / relative);
    return root / relative;
  }
  fs::path File(const std::string& relative, const std::string& text = "x") const {
    const fs::path path = root / relative;
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
    return path;
  }
  fs::path root;
};

inline std::string PresetPicturePath(const std::string& name) {
  fs::path dir = fs::path(THUMPKIN_TEST_OUTPUT_DIR) / "presets";
  fs::create_directories(dir);
  return (dir / name).string();
}

class BrowserTest : public ::testing::Test {
 protected:
  static constexpr float kBrowserW = 600.f;
  static constexpr float kBrowserH = 400.f;

  BrowserTest() : api(800, 500) {
    standin::ResetAll();
    api.SetEditorSizeLimits(100, 4000, 100, 4000);
    hub.API = &api;
    hub.Layout = new VELMOR::LayoutManager(&hub);
    hub.Images = new VELMOR::ImageManager();
    hub.Master = new VELMOR::PlugMaster(&hub, "PlugMaster");
    hub.TextEntry = new VELMOR::TextEntryHelper(&hub);
    hub.ShareManagers();
    hub.TipsHandle = std::make_shared<VELMOR::ToolTips>(&hub, "ToolTips");
    hub.Tips = hub.TipsHandle.get();
    browser = std::make_unique<FileBrowser>();
    browser->SizeUnitFunc = [] { return 20.f; };
  }
  ~BrowserTest() override {
    browser.reset();
    api.CloseEditor();
    standin::ResetAll();
  }

  // Builds the browser's planes at (20, 20) in a 600 x 400 rectangle.
  void Build() {
    const IRECT r(20.f, 20.f, 20.f + kBrowserW, 20.f + kBrowserH);
    browser->Construct(&hub, "Test:FileBrowser", -1, &r, nullptr, nullptr, false);
  }

  bool RequestsWaiting() {
    std::lock_guard<std::mutex> lock(browser->RequestMutex);
    return !browser->Requests.empty();
  }

  // Idle ticks until every queued request has been scanned and shown, and
  // once more for the sort.
  void Settle() {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < until) {
      for (auto& callback : hub.IdleCallbacks) callback();
      browser->OnIdle();
      if (!browser->IsBusy() && !RequestsWaiting()) {
        browser->OnIdle();
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ADD_FAILURE() << "the scan did not finish";
  }

  // Lists a folder (as the root) and waits for it.
  void ShowFolder(const fs::path& folder, const std::string& search = {}) {
    browser->SearchText = search;
    browser->QueueScanRequest(folder, folder, search, fs::path());
    Settle();
  }

  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (FileItem* item : browser->GetItems()) names.push_back(item->Name);
    return names;
  }

  TestGfx* OpenEditor() {
    g = api.OpenEditor();
    g->EnableMouseOver(true);
    auto* background = new FunctionControl(IRECT(0.f, 0.f, 800.f, 500.f));
    background->draw = [](IGfx& gg) { gg.FillRect(IColor(255, 18, 20, 28), IRECT(0.f, 0.f, 800.f, 500.f)); };
    g->AddControl(background, "", 0);
    return g;
  }
  void Down(float x, float y, const IMouseMod& mod = kBrowserLeft) {
    g->pointerX = x;
    g->pointerY = y;
    g->HandleMouseDown({IPointerEvent{x, y, 0.f, 0.f, mod}});
  }
  void Up(float x, float y, const IMouseMod& mod = kBrowserLeft) {
    g->HandleMouseUp({IPointerEvent{x, y, 0.f, 0.f, mod}});
  }
  void Drag(float x, float y, float dx, float dy, const IMouseMod& mod = kBrowserLeft) {
    g->pointerX = x;
    g->pointerY = y;
    g->HandleMouseDrag({IPointerEvent{x, y, dx, dy, mod}});
  }
  void Move(float x, float y) {
    g->pointerX = x;
    g->pointerY = y;
    g->HandleMouseOver(x, y, kBrowserHover);
  }
  void Click(float x, float y) {
    Down(x, y);
    Up(x, y);
  }
  void KeepPicture(const std::string& name) {
    if (auto img = g->GetDrawingSurface()->MakeImageSnapshot()) img->EncodePNG(PresetPicturePath(name));
  }

  TestApi api;
  VELMOR::Hub hub;
  std::unique_ptr<FileBrowser> browser;
  TestGfx* g = nullptr;
};

}  // namespace presetstest
