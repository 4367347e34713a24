// Helpers shared by the browser's source files: file-system tests that never
// throw (the browser lists whatever the file system hands it, link loops and
// unreadable entries included), the tooltip hand-over and colour scaling.
// Thread: any for the path tests; ui for the tooltip.
#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>

#include "foundation/Files.h"
#include "foundation/IColor.h"
#include "foundation/IRECT.h"
#include "planes/Hub.h"
#include "widgets/ToolTips.h"

namespace VELMOR {
namespace browserfs {

namespace fs = std::filesystem;

// "\" read as the native separator.
inline fs::path Native(const fs::path& path) { return NativePath(path); }

// An existing folder (links followed); false for anything the file system
// cannot describe.
inline bool IsFolderNoThrow(const fs::path& path) {
  if (path.empty()) return false;
  std::error_code ec;
  const fs::file_status status = fs::status(Native(path), ec);
  return !ec && fs::is_directory(status);
}

inline bool ExistsNoThrow(const fs::path& path) { return IsFileOrFolder(path); }

// IsSamePath, with an error of the file system counted as "not the same".
inline bool SamePathNoThrow(const fs::path& a, const fs::path& b) {
  try {
    return IsSamePath(a, b);
  } catch (...) {
    return false;
  }
}

// Path comparison without the file system: "\" and "/" equal, runs of
// separators equal (a trailing one ignored), everything else exact.
inline bool SamePathText(const fs::path& a, const fs::path& b) {
  auto squeeze = [](const fs::path& p) {
    std::string out;
    for (char c : p.string()) {
      if (c == '\\') c = '/';
      if (c == '/' && !out.empty() && out.back() == '/') continue;
      out.push_back(c);
    }
    if (out.size() > 1 && out.back() == '/') out.pop_back();
    return out;
  };
  return squeeze(a) == squeeze(b);
}

// The parent of a path; a path without one (a root) gives itself.
inline fs::path ParentOf(const fs::path& path) {
  fs::path p = Native(path);
  if (!p.has_filename() && p.has_parent_path() && p != p.root_path()) p = p.parent_path();
  return p.has_parent_path() ? p.parent_path() : p;
}

}  // namespace browserfs

namespace browserui {

// Hands a region and its text to the tooltip; the same tip again keeps its wait.
inline void PointToolTip(VELMOR::Hub* hub, const ikit::igfx::IRECT& region, const std::string& text) {
  if (hub == nullptr || hub->Tips == nullptr) return;
  if (hub->Tips->Region == region && hub->Tips->Text == text) return;
  hub->Tips->Region = region;
  hub->Tips->Text = text;
  hub->Tips->Armed = false;
}

// Red, green and blue times k, limited to 0 .. 255; alpha kept.
inline ikit::igfx::IColor ScaleRgb(const ikit::igfx::IColor& c, float k) {
  auto scale = [k](int v) { return std::clamp(static_cast<int>(static_cast<float>(v) * k), 0, 255); };
  return ikit::igfx::IColor(c.A, scale(c.R), scale(c.G), scale(c.B));
}

}  // namespace browserui
}  // namespace VELMOR
