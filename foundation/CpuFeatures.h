// What the processor offers beyond the build's baseline (x86-64: SSE2), for
// the few render loops that have a form in wider vectors. A wide form runs
// exactly the arithmetic of the narrow one in more lanes at once (no fused
// multiply-add, which would round differently), so a machine without it
// renders the same numbers, only slower.
// Thread: any (asked once; the answer never changes). Owns nothing.
#pragma once

namespace VELMOR {

// Four-lane double vectors (AVX2).
inline bool CpuHasAvx2() noexcept {
  static const bool has = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
  return has;
}

}  // namespace VELMOR
