// Polynomial forms of the elementary functions the render's per-sample
// loops call (exp, tanh, the sine and cosine of a phase): a reduction to a
// short interval, a Taylor polynomial long enough that its truncation lies
// far below a rounding step, and a rescale. Each agrees with the library
// function within a few units in the last place, is plain multiply and add
// arithmetic (the same bits on every build) and inlines into its loop;
// arguments outside a function's reduction range go to the library. And two
// walks along slowly changing arguments (2^y, and the sine and cosine of an
// angle), each step a short series from the last value, with library values
// at regular resets. tests/foundation/PolyMathTest.cpp checks every bound
// stated here.
// Thread: any (pure functions). Owns nothing.
#pragma once

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace VELMOR::PolyMath {

namespace detail {

// x rounded to the nearest whole number (ties to even) for |x| < 2^51: adding
// and removing 1.5 x 2^52 drops the fraction in the current rounding mode.
template <class T>
inline T RoundToWhole(T x) noexcept {
  constexpr double kShift = 6755399441055744.0;
  return (x + kShift) - kShift;
}

// 2^k for a whole k in -1022..1023, built from its exponent bits.
inline double PowerOfTwo(double k) noexcept {
  return std::bit_cast<double>(static_cast<uint64_t>(static_cast<int64_t>(k) + 1023) << 52);
}

// The series below, highest power first: each is evaluated as p = c[0],
// then p = p * r + c[i] for the rest (Series), by every lane type alike
// (the wider forms of PolyMathQuad.h read the same numbers).
// e^r: 1/13! ... 1/1!.
inline constexpr double kExpSeries[] = {1.0 / 6227020800.0,
                                        1.0 / 479001600.0,
                                        1.0 / 39916800.0,
                                        1.0 / 3628800.0,
                                        1.0 / 362880.0,
                                        1.0 / 40320.0,
                                        1.0 / 5040.0,
                                        1.0 / 720.0,
                                        1.0 / 120.0,
                                        1.0 / 24.0,
                                        1.0 / 6.0,
                                        0.5,
                                        1.0};
// (e^r - 1) / r: 1/15! ... 1/2!.
inline constexpr double kExpm1Series[] = {1.0 / 1307674368000.0,
                                          1.0 / 87178291200.0,
                                          1.0 / 6227020800.0,
                                          1.0 / 479001600.0,
                                          1.0 / 39916800.0,
                                          1.0 / 3628800.0,
                                          1.0 / 362880.0,
                                          1.0 / 40320.0,
                                          1.0 / 5040.0,
                                          1.0 / 720.0,
                                          1.0 / 120.0,
                                          1.0 / 24.0,
                                          1.0 / 6.0,
                                          0.5};
// (sin r - r) / r^3 in r^2: 1/17! ... -1/3! (a term less a coefficient is
// the term plus its negation, to the bit).
inline constexpr double kSinSeries[] = {
    1.0 / 355687428096000.0, -1.0 / 1307674368000.0, 1.0 / 6227020800.0, -1.0 / 39916800.0,
    1.0 / 362880.0,          -1.0 / 5040.0,          1.0 / 120.0,        -1.0 / 6.0};
// (cos r - 1) / r^2 in r^2: 1/16! ... -1/2!.
inline constexpr double kCosSeries[] = {
    1.0 / 20922789888000.0, -1.0 / 87178291200.0, 1.0 / 479001600.0, -1.0 / 3628800.0,
    1.0 / 40320.0,          -1.0 / 720.0,         1.0 / 24.0,        -0.5};

template <class T, size_t N>
inline T Series(T r, const double (&c)[N]) noexcept {
  T p = T{} + c[0];
#pragma GCC unroll 16
  for (size_t i = 1; i < N; ++i) p = p * r + c[i];
  return p;
}

// e^r for |r| <= 0.35: Taylor to r^13 (truncation below 5e-18).
template <class T>
inline T ExpNearZero(T r) noexcept {
  return Series(r, kExpSeries) * r + 1.0;
}

// e^r - 1 for |r| <= 0.5, to full relative precision: r times the Taylor
// series of (e^r - 1) / r to r^14 (truncation below 5e-17 relative).
template <class T>
inline T Expm1NearZero(T r) noexcept {
  return (Series(r, kExpm1Series) * r + 1.0) * r;
}

// sin r and cos r for |r| <= pi/4 + 1e-9: Taylor to r^17 and r^16
// (truncation below 1e-19).
template <class T>
inline T SinNearZero(T r) noexcept {
  const T r2 = r * r;
  return r + (Series(r2, kSinSeries) * r2) * r;
}

template <class T>
inline T CosNearZero(T r) noexcept {
  const T r2 = r * r;
  return 1.0 + Series(r2, kCosSeries) * r2;
}

// The quarter cycles q (a whole number) and the rest r (radians, within
// +-pi/4) of the phase a (cycles): a - q / 4 is exact.
inline double QuarterCycles(double a, double& r) noexcept {
  constexpr double kTwoPi = 6.283185307179586;
  const double q = RoundToWhole(4.0 * a);
  r = (a - 0.25 * q) * kTwoPi;
  return q;
}

constexpr double kLargestCycle = 1099511627776.0;  // 2^40

}  // namespace detail

// e^x within 2 units in the last place for |x| < 700 (the library beyond).
inline double Exp(double x) noexcept {
  if (!(std::fabs(x) < 700.0)) return std::exp(x);
  constexpr double kLog2e = 1.4426950408889634;
  constexpr double kLn2High = 0.6931471806019545;  // ln 2 to 32 fraction bits: k times it is exact
  constexpr double kLn2Low = -4.2009150726810846e-11;
  const double k = detail::RoundToWhole(x * kLog2e);
  const double r = (x - k * kLn2High) - k * kLn2Low;
  return detail::ExpNearZero(r) * detail::PowerOfTwo(k);
}

// tanh x within 4 units in the last place (odd; 0 stays a signed 0; +-1
// from |x| = 20, where tanh rounds to 1).
inline double Tanh(double x) noexcept {
  const double a = std::fabs(x);
  if (!(a < 20.0)) return std::isnan(x) ? x : std::copysign(1.0, x);
  // tanh a = -m / (m + 2) with m = e^(-2a) - 1.
  const double y = -2.0 * a;
  const double m = a < 0.25 ? detail::Expm1NearZero(y) : Exp(y) - 1.0;
  return std::copysign(-m / (m + 2.0), x);
}

// sin(2 pi a) and cos(2 pi a) for a phase a in cycles, |a| < 2^40 (the
// library beyond). The whole quarter cycles are removed exactly, so each is
// within 2 units in the last place (absolute, near a zero) of the true value
// at a; the library's sin(2 pi a) is as far off as 2 pi a is rounded, up to
// 1e-15 for a phase within one cycle.
inline double SinOfCycle(double a) noexcept {
  if (!(std::fabs(a) < detail::kLargestCycle)) return std::sin(6.283185307179586 * a);
  double r = 0.0;
  switch (static_cast<int64_t>(detail::QuarterCycles(a, r)) & 3) {
    case 0: return detail::SinNearZero(r);
    case 1: return detail::CosNearZero(r);
    case 2: return -detail::SinNearZero(r);
    default: return -detail::CosNearZero(r);
  }
}

inline double CosOfCycle(double a) noexcept {
  if (!(std::fabs(a) < detail::kLargestCycle)) return std::cos(6.283185307179586 * a);
  double r = 0.0;
  switch (static_cast<int64_t>(detail::QuarterCycles(a, r)) & 3) {
    case 0: return detail::CosNearZero(r);
    case 1: return -detail::SinNearZero(r);
    case 2: return -detail::CosNearZero(r);
    default: return detail::SinNearZero(r);
  }
}

// 2^y along a run of slowly changing y (a table read sample by sample):
// each value is the last one times 2^(y - last y), a series for steps up to
// 1/1024 (truncation below 1e-21); the first value, every 64th and each one
// after a larger step are the library's exp2. Within 1e-14 (relative) of
// exp2(y): the differences of neighbouring y are exact, so they add up to
// the whole change, and the products' rounding steps are reset every 64.
class Exp2Walk {
 public:
  double Next(double y) noexcept {
    const double step = y - mY;
    mY = y;
    if (mLeft == 0 || !(std::fabs(step) <= 1.0 / 1024.0)) {
      mLeft = kRun;
      return mValue = std::exp2(y);
    }
    --mLeft;
    constexpr double kLn2 = 0.6931471805599453;
    const double r = step * kLn2;
    double p = 1.0 / 120.0;
    p = p * r + 1.0 / 24.0;
    p = p * r + 1.0 / 6.0;
    p = p * r + 0.5;
    p = p * r + 1.0;
    return mValue = mValue * (p * r + 1.0);
  }

 private:
  static constexpr int kRun = 63;  // series steps between library values
  double mY = 0.0, mValue = 1.0;
  int mLeft = 0;
};

// sin w and cos w along a run of slowly changing angles w: each pair is the
// last one turned by the step (its sine and cosine by series for steps up to
// 1/16 rad, truncation below 2e-21); the first pair, every 64th and each one
// after a larger step are the library's. Within 2e-14 of sin w and cos w.
class SinCosWalk {
 public:
  void Next(double w, double& sine, double& cosine) noexcept {
    const double d = w - mW;
    mW = w;
    if (mLeft == 0 || !(std::fabs(d) <= 1.0 / 16.0)) {
      mLeft = kRun;
      mSine = std::sin(w);
      mCosine = std::cos(w);
    } else {
      --mLeft;
      const double d2 = d * d;
      double ps = 1.0 / 362880.0;
      ps = ps * d2 - 1.0 / 5040.0;
      ps = ps * d2 + 1.0 / 120.0;
      ps = ps * d2 - 1.0 / 6.0;
      const double sd = d + (ps * d2) * d;
      double pc = -1.0 / 3628800.0;
      pc = pc * d2 + 1.0 / 40320.0;
      pc = pc * d2 - 1.0 / 720.0;
      pc = pc * d2 + 1.0 / 24.0;
      pc = pc * d2 - 0.5;
      const double cd = 1.0 + pc * d2;
      const double s = mSine * cd + mCosine * sd;
      mCosine = mCosine * cd - mSine * sd;
      mSine = s;
    }
    sine = mSine;
    cosine = mCosine;
  }

 private:
  static constexpr int kRun = 63;  // turns between library values
  double mW = 0.0, mSine = 0.0, mCosine = 1.0;
  int mLeft = 0;
};

}  // namespace VELMOR::PolyMath
