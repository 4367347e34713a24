// Fuzz target: the file browser's saved state text (a project's sample
// browser state) over any bytes. Reading never throws; the folders it keeps
// are the ones it had or existing folders; what it queues is a request whose
// folders are set; written back, the state reads again to the same folders.
// Thread: any (the fuzzer's one thread; no scan is started).
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>

#include "foundation/Files.h"
#include "presets/FileBrowser.h"

namespace {

void Require(bool condition) {
  if (!condition) __builtin_trap();
}

VELMOR::FileBrowser& Browser() {
  static VELMOR::FileBrowser browser;
  return browser;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  VELMOR::FileBrowser& browser = Browser();
  const std::filesystem::path temp = std::filesystem::temp_directory_path();
  browser.RootFolder = temp;
  browser.CurrentFolder = temp;
  browser.SearchText.clear();
  {
    std::lock_guard<std::mutex> lock(browser.RequestMutex);
    browser.Requests.clear();
  }
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    browser.StringToState(text);
  } catch (...) {
    Require(false);
  }
  Require(browser.RootFolder == temp || VELMOR::IsFileOrFolder(browser.RootFolder));
  Require(browser.CurrentFolder == temp || VELMOR::IsFileOrFolder(browser.CurrentFolder));
  {
    std::lock_guard<std::mutex> lock(browser.RequestMutex);
    Require(browser.Requests.size() <= 1);
    for (const auto& request : browser.Requests) Require(!request.RootFolder.empty() && !request.Folder.empty());
    browser.Requests.clear();
  }
  const std::filesystem::path root = browser.RootFolder;
  const std::filesystem::path current = browser.CurrentFolder;
  const std::string saved = browser.StateToString();
  browser.StringToState(saved);
  Require(browser.RootFolder == root && browser.CurrentFolder == current);
  return 0;
}
