// Four lanes of the polynomial forms in PolyMath.h and PolyMathPair.h, for
// the AVX2 forms of the render's hottest loops (the saturator's tanh, the
// oscillator's sine). Each lane runs exactly the operations of the
// one-value form, in the same order and without fused multiply-adds, so a
// lane's result is bit for bit that form's result. Every function here is
// compiled for AVX2 and may only run where CpuHasAvx2() (CpuFeatures.h)
// says so: callers are themselves AVX2 functions chosen at run time. Each
// form states the lanes it serves: callers test them (the *Fits functions)
// and send any other quad to the one-value form, lane by lane.
// Thread: any (pure functions). Owns nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "foundation/PolyMath.h"

#define VELMOR_QUAD [[gnu::target("avx2"), gnu::always_inline]] inline

namespace VELMOR::PolyMath {

using Quad = double __attribute__((vector_size(32)));
using QuadBits = int64_t __attribute__((vector_size(32)));

VELMOR_QUAD Quad LoadQuad(const double* from) noexcept {
  Quad q;
  std::memcpy(&q, from, sizeof(Quad));
  return q;
}
VELMOR_QUAD void StoreQuad(double* to, Quad value) noexcept { std::memcpy(to, &value, sizeof(Quad)); }

namespace detail {

// The one-value forms' steps (PolyMath.h's detail), for four lanes.
VELMOR_QUAD Quad RoundToWhole(Quad x) noexcept {
  constexpr double kShift = 6755399441055744.0;
  return (x + kShift) - kShift;
}
template <size_t N>
VELMOR_QUAD Quad Series(Quad r, const double (&c)[N]) noexcept {
  Quad p = Quad{} + c[0];
#pragma GCC unroll 16
  for (size_t i = 1; i < N; ++i) p = p * r + c[i];
  return p;
}
VELMOR_QUAD Quad ExpNearZero(Quad r) noexcept { return Series(r, kExpSeries) * r + 1.0; }
VELMOR_QUAD Quad Expm1NearZero(Quad r) noexcept { return (Series(r, kExpm1Series) * r + 1.0) * r; }
VELMOR_QUAD Quad SinNearZero(Quad r) noexcept {
  const Quad r2 = r * r;
  return r + (Series(r2, kSinSeries) * r2) * r;
}
VELMOR_QUAD Quad CosNearZero(Quad r) noexcept {
  const Quad r2 = r * r;
  return 1.0 + Series(r2, kCosSeries) * r2;
}

VELMOR_QUAD QuadBits Bits(Quad x) noexcept { return reinterpret_cast<QuadBits>(x); }
VELMOR_QUAD Quad FromBits(QuadBits b) noexcept { return reinterpret_cast<Quad>(b); }
// As WholeBits and PowerOfTwo of PolyMathPair.h.
VELMOR_QUAD QuadBits WholeBits(Quad x) noexcept {
  constexpr double kShift = 6755399441055744.0;
  return Bits(x + kShift);
}
VELMOR_QUAD Quad PowerOfTwo(Quad k) noexcept { return FromBits((WholeBits(k) + 1023) << 52); }
VELMOR_QUAD Quad ExpInRange(Quad x) noexcept {
  constexpr double kLog2e = 1.4426950408889634;
  constexpr double kLn2High = 0.6931471806019545;
  constexpr double kLn2Low = -4.2009150726810846e-11;
  const Quad k = RoundToWhole(x * kLog2e);
  const Quad r = (x - k * kLn2High) - k * kLn2Low;
  return ExpNearZero(r) * PowerOfTwo(k);
}

}  // namespace detail

VELMOR_QUAD Quad Abs(Quad x) noexcept { return detail::FromBits(detail::Bits(x) & ~INT64_MIN); }
VELMOR_QUAD Quad CopySign(Quad magnitude, Quad sign) noexcept {
  return detail::FromBits((detail::Bits(magnitude) & ~INT64_MIN) | (detail::Bits(sign) & INT64_MIN));
}
VELMOR_QUAD Quad Select(QuadBits mask, Quad a, Quad b) noexcept {
  return detail::FromBits((mask & detail::Bits(a)) | (~mask & detail::Bits(b)));
}
VELMOR_QUAD bool All(QuadBits mask) noexcept { return (mask[0] & mask[1] & mask[2] & mask[3]) != 0; }
VELMOR_QUAD Quad Splat(double v) noexcept { return Quad{v, v, v, v}; }

// True when Tanh takes the same branch in all four lanes (TanhPairFits).
VELMOR_QUAD bool TanhQuadFits(Quad x) noexcept {
  const Quad a = Abs(x);
  const QuadBits nearZero = a < 0.25;
  const bool same = (nearZero[0] == nearZero[1]) && (nearZero[0] == nearZero[2]) && (nearZero[0] == nearZero[3]);
  return same && All((a >= 0.0) & (a < 20.0));
}

// Tanh of the four lanes of a quad that TanhQuadFits.
VELMOR_QUAD Quad TanhQuad(Quad x) noexcept {
  const Quad a = Abs(x);
  const Quad y = -2.0 * a;
  const Quad m = a[0] < 0.25 ? detail::Expm1NearZero(y) : detail::ExpInRange(y) - 1.0;
  return CopySign(-m / (m + 2.0), x);
}

// floor of the four lanes, exactly, for |a| < 2^51 (FloorPair).
VELMOR_QUAD Quad FloorQuad(Quad a) noexcept {
  const Quad r = detail::RoundToWhole(a);
  return CopySign(r - Select(r > a, Splat(1.0), Splat(0.0)), a);
}

// True when the four lanes are phases within one cycle that lie in the same
// quarter of SinOfCycle's reduction (SinPairFits).
VELMOR_QUAD bool SinQuadFits(Quad a) noexcept {
  if (!All((a >= 0.0) & (a < 1.0))) return false;
  const QuadBits quarter = detail::WholeBits(4.0 * a);
  return ((quarter[0] ^ quarter[1]) & 3) == 0 && ((quarter[0] ^ quarter[2]) & 3) == 0 &&
         ((quarter[0] ^ quarter[3]) & 3) == 0;
}

// SinOfCycle of the four lanes of a quad that SinQuadFits.
VELMOR_QUAD Quad SinOfCycleQuad(Quad a) noexcept {
  constexpr double kTwoPi = 6.283185307179586;
  const Quad q = detail::RoundToWhole(4.0 * a);
  const Quad r = (a - 0.25 * q) * kTwoPi;
  switch (detail::WholeBits(4.0 * a)[0] & 3) {
    case 0:
      return detail::SinNearZero(r);
    case 1:
      return detail::CosNearZero(r);
    case 2:
      return -detail::SinNearZero(r);
    default:
      return -detail::CosNearZero(r);
  }
}

}  // namespace VELMOR::PolyMath

#undef VELMOR_QUAD
