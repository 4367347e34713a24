// The disperser's signal core: splits a mono signal into a band (a
// Butterworth high-pass then low-pass) and the rest, passes the band
// through four second-order all-pass stages whose centre frequencies spread
// over the spectrum (tilt) and whose pole radius grows with the amount,
// blends the result with the plain band (mix), scales the band (trim), adds
// the rest back and delays the whole signal (latency).
// Thread: any; one engine per channel being processed (the render worker's).
// Owns its running state and the history the latency reads.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

namespace VELMOR {

class DispersionEngine {
 public:
  struct Params {
    double amount = 0.0;        // percent; N = amount / 100 within 0..1
    double tilt = 0.0;          // percent: spreads or squeezes the centre frequencies
    double bandLow = 50.0;      // Hz, corner of the band's high-pass
    double bandHigh = 12000.0;  // Hz, corner of the band's low-pass
    double mix = 100.0;         // percent; L = mix / 100 within 0..1
    double stereoOffset = 0.0;  // ms; carried, read by no step
    double latency = 0.0;       // ms, output delay
    double trim = 0.0;          // dB, band gain

    bool operator==(const Params&) const = default;
  };

  // One second-order section in transposed direct form II.
  struct Section {
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    double s1 = 0.0, s2 = 0.0;
    double Step(double x) noexcept {
      const double y = b0 * x + s1;
      s1 = b1 * x - a1 * y + s2;
      s2 = b2 * x - a2 * y;
      return y;
    }
  };

  static constexpr std::array<double, 4> kCorners = {300.0, 1000.0, 3000.0, 8000.0};

  explicit DispersionEngine(double sampleRate) : sampleRate_(sampleRate) {}

  double SampleRate() const { return sampleRate_; }
  // A new rate for the next run; the caller resets before processing.
  void SetSampleRate(double sampleRate) { sampleRate_ = sampleRate; }

  // The whole buffer with constant parameters, from zero states; the output
  // has the input's length. The second form writes into the caller's buffer.
  std::vector<double> Run(const Params& params, const std::vector<double>& input);
  void Run(const Params& params, const std::vector<double>& input, std::vector<double>& output);

  // Per-sample processing of one channel: the running state carries over
  // between calls until Reset, so constant parameters give Run's output.
  // Output sample i is processed sample i - X(i) (X(i) the latency of sample
  // i in samples), 0 before the first one.
  double ProcessSample(double x, const Params& params);
  // Zero states and an empty history; `expectedSamples` reserves the history.
  void Reset(size_t expectedSamples = 0);

  // Step 2 of the engine: the band's high-pass and low-pass sections.
  void DesignBandSplit(double bandLow, double bandHigh, Section& highPass, Section& lowPass) const noexcept;
  // The band sample d of x through the two sections.
  static double SplitBand(double x, Section& highPass, Section& lowPass) noexcept {
    return lowPass.Step(highPass.Step(x));
  }
  // Centre frequency of all-pass stage k (0..3) for a tilt in percent.
  double CentreFrequency(int stage, double tilt) const noexcept;
  // Pole radius of stage k for an amount fraction N (0..1).
  static double PoleRadius(int stage, double amountFraction) noexcept;
  // The latency in samples, to the nearest sample (halves away from zero).
  long LatencySamples(double latencyMs) const noexcept;

 private:
  struct Derived {
    double amount = 0.0, mix = 1.0, gain = 1.0;
  };
  // Recomputes the coefficients that depend on what changed since the last
  // parameters (all of them the first time); the states are kept.
  void Configure(const Params& params, bool first);
  double ProcessBand(double x) noexcept;

  double sampleRate_;
  Params params_;
  bool configured_ = false;
  Derived derived_;
  Section highPass_, lowPass_;
  std::array<Section, 4> stages_;
  std::vector<double> history_;  // processed samples of the channel so far
};

}  // namespace VELMOR
