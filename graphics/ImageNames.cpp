// Image names per screen scale.
// Thread: any.
#include "graphics/ImageNames.h"

#include <cstring>

namespace ikit::igfx {

// Works out which scales of an image to try and how each is named. ImageScaleOrder follows
// NextImageScale from the target down to 0, so a target below 1 gives an empty list.
int NextImageScale(int target, int scale) {
  if (scale == target && target != 3) return 3;
  // Steps over the target, which was tried first: for 2, scale 3 leads to 1.
  if (scale == target + 1) return target - 1;
  return scale - 1;
}

std::vector<int> ImageScaleOrder(int target) {
  std::vector<int> order;
  for (int s = target; s > 0; s = NextImageScale(target, s)) order.push_back(s);
  return order;
}

std::string ImageNameForScale(const char* name, int scale) {
  const std::string n = name ? name : "";
  if (scale == 1) return n;
  std::string base = n, ext;
  const size_t dot = n.rfind('.');
  // A dot inside a folder name starts no extension: "a.b/knob" at 2 gives "a.b/knob@2x".
  if (dot != std::string::npos && n.find_first_of("/\\", dot) == std::string::npos) {
    base = n.substr(0, dot);
    ext = n.substr(dot);
  }
  return base + "@" + std::to_string(scale) + "x" + ext;
}

std::string TextAfterLastDot(const char* name) {
  const char* dot = name ? std::strrchr(name, '.') : nullptr;
  return dot ? std::string(dot + 1) : std::string();
}

}  // namespace ikit::igfx
