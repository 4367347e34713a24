// The Documents and temporary folders from the environment (see the header).
// Thread: any.
#include "platform/common/DesktopFolders.h"

#include <cstdlib>

#include "platform/common/StandIn.h"

namespace standin {
namespace {

// Both folder queries read environment variables, with an unset one and an empty one treated
// alike, after a scripted fault has had its chance to force an empty answer.
std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::string(value) : std::string();
}

}  // namespace

std::string DocumentsFolder() {
  if (Faults::Take("DocumentsFolder").has_value()) return {};
  std::string dir = Env("XDG_DOCUMENTS_DIR");
  if (dir.empty()) {
    const std::string home = Env("HOME");
    if (home.empty()) return {};
    dir = home + "/Documents";
  }
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return dir;
}

std::string TempFolder() {
  if (Faults::Take("TempFolder").has_value()) return {};
  std::string dir = Env("TMPDIR");
  if (dir.empty()) dir = "/tmp";
  // dir is never empty here, so back() is valid: /var/tmp becomes /var/tmp/ and /tmp/ stays as it
  // is.
  if (dir.back() != '/') dir.push_back('/');
  return dir;
}

}  // namespace standin
