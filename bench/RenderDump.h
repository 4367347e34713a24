// Renders written for comparison between builds: with THUMPKIN_RENDER_DUMP
// set to a folder, DumpRender writes `name`.f64 there (the left channel's
// samples, then the right's, as raw little-endian doubles) and
// tools/compare-renders.py reports the largest difference per render
// between two such folders. Without the variable nothing is written.
// Thread: any (the benchmark's own).
#pragma once

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace benchdump {

inline void DumpRender(const std::string& name, const std::vector<double>& left, const std::vector<double>& right) {
  const char* folder = std::getenv("THUMPKIN_RENDER_DUMP");
  if (folder == nullptr || *folder == '\0') return;
  std::ofstream out(std::string(folder) + "/" + name + ".f64", std::ios::binary | std::ios::trunc);
  for (const std::vector<double>* channel : {&left, &right})
    out.write(reinterpret_cast<const char*>(channel->data()),
              static_cast<std::streamsize>(channel->size() * sizeof(double)));
}

}  // namespace benchdump
