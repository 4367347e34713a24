// The EQ's bands as the interior points of a curve over a piano-keyboard
// frequency axis: each band point carries six numbers (type, frequency, Q,
// order, gain, off) and a BandFilter with its FilterRecord; the point's x is
// the band's frequency and its y its gain (for low- and high-pass bands the
// handle height, from which Q follows). The response is the product of the
// active bands' magnitudes. The shown editor (EQGUI) and the device's
// processing copy both keep their bands through this model; it includes no
// user-interface header.
// Thread: ui for the shown editor's model; a processing copy belongs to its
// device's processing part (filled on ui at sync, read by the render).
// Owns: the BandFilters (each point's ownerptr observes one of them); the
// chain is observed and must outlive the model's use of it.
#pragma once

#include "render/BezierChainModel.h"
#include "devices/effects/EQFilterMath.h"

#include <functional>
#include <memory>
#include <vector>

namespace VELMOR::EQMath {

// Indexes of a band's numbers in its point's dblattri.
enum BandField : int { kType = 0, kFrequency = 1, kQ = 2, kOrder = 3, kGain = 4, kOff = 5, kBandFields = 6 };

inline constexpr double kMinQ = 0.025;
inline constexpr double kMaxQ = 40.0;
inline constexpr double kDefaultQ = 0.707;
inline constexpr int kMinOrder = 1;
inline constexpr int kMaxOrder = 16;
inline constexpr double kMaxGainDb = 30.0;  // a point's height spans -30 .. +30 dB

// The keyboard axis: `first` and `last` are the MIDI notes of the first and
// last key, a4 the concert pitch. Key k's slot is [k, k + 1) / keys.
struct KeyAxis
{
  double first = 0.0;
  double last = 131.0;
  double a4 = 440.0;
  double Keys() const { return last + 1.0 - first; }
  // Hz at curve position x (0 = the first key's lower edge).
  double FrequencyAt(double x) const;
  // Curve position of a frequency; the inverse of FrequencyAt.
  double PositionOf(double hz) const;
  // Lower edge of the first key and upper edge of the last, in Hz.
  double LowEdge() const;
  double HighEdge() const;
  // The frequency of a (fractional) MIDI note.
  double NoteFrequency(double note) const;
  bool operator==(const KeyAxis&) const = default;
};

// Gain of a band point's height and back. The height is tied to a fixed
// +-30 dB span (y 0.5 is 0 dB), so a band's gain does not depend on how the
// editor is zoomed or laid out.
double GainAtY(double y);
double YForGain(double gainDb);

// Low- and high-pass bands: Q as a function of the handle height in dB, and
// back. Listed orders are 1, 2, 4, 6, 8, 12 and 16; any other order uses the
// curve of the nearest listed one (the lower on a tie).
double HandleToQ(int order, double handleDb);
double QToHandle(int order, double q);

// The per-band state the model owns; the shown editor derives its FilterMod
// (with the value holders of the readout gestures) from it.
struct BandFilter : PointOwner
{
  FilterRecord filter{};
};

bool IsBand(const BezierSplinePoint& p);
BandFilter* BandFilterOf(const BezierSplinePoint& p);

class EQBandModel
{
public:
  explicit EQBandModel(BezierChainModel& chain);
  EQBandModel(const EQBandModel&) = delete;
  EQBandModel& operator=(const EQBandModel&) = delete;

  // Brings a band point and its numbers into agreement in the chosen
  // directions, creates its BandFilter when it has none and rebuilds the
  // filter record. Points that are not bands are left alone.
  void UpdateFilterMod(BezierSplinePoint* point, bool gainToPoint, bool frequencyToPoint, bool qToPoint);
  // Product of the active bands' magnitudes at hz. In fit mode a cut by a
  // low-pass, notch or high-pass band never takes the running product below 1.
  double GetResponseAt(double hz, bool fitMode) const;
  // Samples the response at ResponsePoints positions across the keyboard.
  void UpdateResponse();
  // Adds a band of order 8 at hz; returns its point.
  BezierSplinePoint* AddFilter(double hz, int type, double q, double gainDb);
  void TransposeFilters(double semitones);
  // Forgets every BandFilter and builds fresh ones for every band point:
  // for a chain whose points were copied from another editor's.
  void RebuildFilters();

  // The chain's hooks, as the model answers them; an owner that installs its
  // own hooks calls these from them.
  void PointAdded(BezierSplinePoint* p);
  void PointMoved(BezierSplinePoint* p);
  void PointDeleted(BezierSplinePoint* p);
  void PointsLoaded(SplinePointList* points);
  // Installs the four hooks above in the chain.
  void InstallChainHooks();

  BezierChainModel& Chain;
  KeyAxis Axis;
  double SampleRate = 44100.0;  // the process rate the filters are made for
  std::vector<std::shared_ptr<BandFilter>> Filters;
  // Makes the BandFilter of a new band; the shown editor makes its FilterMod.
  std::function<std::shared_ptr<BandFilter>()> MakeBandFilter;
  int ResponsePoints = 2048;
  std::vector<double> Response;
  double ResponseMax = 0.0;
  bool ResponseDirty = false;
  // Linear magnitudes across the keyboard, twelve per key, from the analyser.
  std::vector<float> Spectrum;
  float SpectrumMax = 0.f;

private:
  void ClampBandNumbers(BezierSplinePoint& p) const;
};

}  // namespace VELMOR::EQMath
