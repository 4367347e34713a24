// Two lanes of the polynomial forms in PolyMath.h at once, for the render's
// hottest per-sample loops (the saturator's tanh, the oscillator's sine).
// Each lane runs exactly the operations of the one-value form, in the same
// order, so a lane's result is bit for bit that form's result; the pair only
// lets the two lanes share instructions. Each form states the lanes it
// serves: callers test them (the *Fits functions) and send any other pair
// to the one-value form, lane by lane.
// Thread: any (pure functions). Owns nothing.
#pragma once

#include <cstdint>

#include "foundation/PolyMath.h"

namespace VELMOR::PolyMath {

// Two doubles, and two 64-bit lanes of bits or of comparison masks
// (all ones for true).
using Pair = double __attribute__((vector_size(16)));
using PairBits = int64_t __attribute__((vector_size(16)));

inline Pair LoadPair(const double* from) noexcept { return Pair{from[0], from[1]}; }
inline void StorePair(double* to, Pair value) noexcept {
  to[0] = value[0];
  to[1] = value[1];
}

namespace detail {

constexpr int64_t kSignBit = INT64_MIN;

inline PairBits Bits(Pair x) noexcept { return reinterpret_cast<PairBits>(x); }
inline Pair FromBits(PairBits b) noexcept { return reinterpret_cast<Pair>(b); }

// The whole numbers of RoundToWhole(x) as 64-bit integers, for |x| < 2^51:
// x + 1.5 x 2^52 holds x's whole number in its low fraction bits, offset by
// 2^51 (which leaves every residue modulo 2^12 as it is).
inline PairBits WholeBits(Pair x) noexcept {
  constexpr double kShift = 6755399441055744.0;
  return Bits(x + kShift);
}

// PowerOfTwo of both lanes (k whole, -1022 ... 1023): the exponent field
// built from the low bits of k, as PowerOfTwo builds it.
inline Pair PowerOfTwo(Pair k) noexcept { return FromBits((WholeBits(k) + 1023) << 52); }

// Exp for both lanes, for |x| < 700 (Exp's polynomial range).
inline Pair ExpInRange(Pair x) noexcept {
  constexpr double kLog2e = 1.4426950408889634;
  constexpr double kLn2High = 0.6931471806019545;
  constexpr double kLn2Low = -4.2009150726810846e-11;
  const Pair k = RoundToWhole(x * kLog2e);
  const Pair r = (x - k * kLn2High) - k * kLn2Low;
  return ExpNearZero(r) * PowerOfTwo(k);
}

}  // namespace detail

inline Pair Abs(Pair x) noexcept { return detail::FromBits(detail::Bits(x) & ~detail::kSignBit); }
// The magnitude of `magnitude` with the sign bit of `sign`, per lane.
inline Pair CopySign(Pair magnitude, Pair sign) noexcept {
  return detail::FromBits((detail::Bits(magnitude) & ~detail::kSignBit) | (detail::Bits(sign) & detail::kSignBit));
}
// a where the mask is set, else b.
inline Pair Select(PairBits mask, Pair a, Pair b) noexcept {
  return detail::FromBits((mask & detail::Bits(a)) | (~mask & detail::Bits(b)));
}
inline bool All(PairBits mask) noexcept { return (mask[0] & mask[1]) != 0; }

// True when Tanh takes the same branch in both lanes: its series near zero
// (|x| < 0.25) or its exponential (0.25 <= |x| < 20); never for a NaN.
inline bool TanhPairFits(Pair x) noexcept {
  const Pair a = Abs(x);
  const PairBits nearZero = a < 0.25;
  return (nearZero[0] == nearZero[1]) && All((a >= 0.0) & (a < 20.0));
}

// Tanh of both lanes of a pair that TanhPairFits.
inline Pair TanhPair(Pair x) noexcept {
  const Pair a = Abs(x);
  const Pair y = -2.0 * a;
  const Pair m = a[0] < 0.25 ? detail::Expm1NearZero(y) : detail::ExpInRange(y) - 1.0;
  return CopySign(-m / (m + 2.0), x);
}

// floor(a) of both lanes, exactly, for |a| < 2^51: the nearest whole
// number, less one where it lies above a, with a's sign (floor(-0) = -0).
inline Pair FloorPair(Pair a) noexcept {
  const Pair r = detail::RoundToWhole(a);
  return CopySign(r - Select(r > a, Pair{1.0, 1.0}, Pair{0.0, 0.0}), a);
}

// True when both lanes are phases within one cycle (0 <= a < 1) that lie in
// the same quarter of SinOfCycle's reduction (the same branch).
inline bool SinPairFits(Pair a) noexcept {
  if (!All((a >= 0.0) & (a < 1.0))) return false;
  const PairBits quarter = detail::WholeBits(4.0 * a);
  return ((quarter[0] ^ quarter[1]) & 3) == 0;
}

// SinOfCycle of both lanes of a pair that SinPairFits.
inline Pair SinOfCyclePair(Pair a) noexcept {
  constexpr double kTwoPi = 6.283185307179586;
  const Pair q = detail::RoundToWhole(4.0 * a);
  const Pair r = (a - 0.25 * q) * kTwoPi;
  switch (detail::WholeBits(4.0 * a)[0] & 3) {
    case 0: return detail::SinNearZero(r);
    case 1: return detail::CosNearZero(r);
    case 2: return -detail::SinNearZero(r);
    default: return -detail::CosNearZero(r);
  }
}

}  // namespace VELMOR::PolyMath
