// IGestureInfo and IKeyPress: the records a gesture function and a key hook receive.
// Thread: ui. Plain values; own nothing.
#pragma once

#include <cstdint>
#include <cstring>

#include "foundation/IMouseMod.h"

namespace ikit::igfx {

struct IGestureInfo
{
  float x = 0.f, y = 0.f;
  float scale = 0.f;    // pinch factor
  float velocity = 0.f;
  float angle = 0.f;    // degrees
  int type = 0;         // gesture kind
  int state = 0;        // began, in progress, ended
};

// One key of a key-down or key-up event: the UTF-8 character it types (may be
// empty), the Windows virtual-key code and the modifiers.
struct IKeyPress
{
  char utf8[5] = {};
  int VK = 0;
  bool S = false, C = false, A = false;

  IKeyPress() = default;
  IKeyPress(const char* text, int vk, bool shift = false, bool ctrl = false, bool alt = false)
  : VK(vk), S(shift), C(ctrl), A(alt)
  {
    // At most one UTF-8 character (4 bytes); the array stays NUL-ended.
    if (text) std::memcpy(utf8, text, strnlen(text, sizeof(utf8) - 1));
  }
};

// One pointer event in design units with the movement since the last one.
struct IPointerEvent
{
  float x = 0.f, y = 0.f;
  float dX = 0.f, dY = 0.f;
  IMouseMod ms;
};

} // namespace ikit::igfx
