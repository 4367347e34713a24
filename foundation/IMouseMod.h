// IMouseMod: the modifiers of one pointer event, filled by the window layer.
// Thread: ui (plain value type). Owns nothing. The control base reads only L and R.
#pragma once

#include <cstdint>

namespace ikit::igfx {

struct IMouseMod
{
  bool L = false; // left button
  bool R = false; // right button
  bool S = false; // shift
  bool C = false; // control
  bool A = false; // alt
  uint64_t touchID = 0; // 0 for the mouse, else the touch id
  float touchRadius = 0.f;

  constexpr IMouseMod() = default;
  constexpr IMouseMod(bool l, bool r, bool s = false, bool c = false, bool a = false, uint64_t id = 0,
                      float radius = 0.f)
    : L(l), R(r), S(s), C(c), A(a), touchID(id), touchRadius(radius) {}
};

} // namespace ikit::igfx
