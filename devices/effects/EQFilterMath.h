// The arithmetic of one EQ band: a band's type, frequency, Q, gain and order
// become a FilterRecord (a cascade of cookbook sections, or a mark that the
// type is evaluated in closed form), and BandMagnitude gives the band's linear
// magnitude at a frequency. Only magnitudes are ever taken from a record: the
// EQ filters in the frequency domain by the response these make.
// Thread: any (pure functions over plain records). Owns nothing.
#pragma once

#include <cstdint>

namespace VELMOR::EQMath {

// Band types, stored as doubles in each band's numbers.
enum FilterType : int {
  LowPass = 0,
  LowShelf = 1,
  BandPass = 2,
  Bell = 3,
  Notch = 4,
  HighShelf = 5,
  HighPass = 6,
  Peaking = 7,  // offered by no icon; only its first section is evaluated
};

inline constexpr int kMaxSections = 100;

// Copied whole, by value. Coefficients are the unnormalised cookbook values
// (denominator a, numerator b); entry k belongs to section k, entries at and
// beyond `order` are undefined, and closed-form types have none.
struct FilterRecord
{
  int32_t closedForm = 0;  // 1 for LowShelf, Bell and HighShelf
  int32_t type = 0;
  int32_t order = 0;
  double frequency = 0.0;  // Hz
  double Q = 0.0;          // before the section scaling
  double gain = 0.0;       // dB
  double a0[kMaxSections];
  double a1[kMaxSections];
  double a2[kMaxSections];
  double b0[kMaxSections];
  double b1[kMaxSections];
  double b2[kMaxSections];
};

// Section Qs of an order-n Butterworth cascade, repeated so that section k of
// a band takes entry k (the band evaluates each section as a square root).
// Orders of 2 and more are scaled by Q*sqrt(2); order 1 keeps Q itself.
// Writes at most kMaxSections entries; returns the number written.
int SectionQs(int order, double q, double* out);

// order is clamped to 0 .. kMaxSections (the band model keeps it 1 .. 16).
FilterRecord MakeFilterRecord(double sampleRateHz, int type, double frequencyHz, double q, double gainDb, int order);

// Linear magnitude (1 = 0 dB) of the band at `hz`; 0 for a null record.
// Section types are evaluated at `sampleRateHz`, the rate now in force,
// whatever rate the record was made with. Never NaN.
double BandMagnitude(const FilterRecord* record, double hz, double sampleRateHz);

}  // namespace VELMOR::EQMath
