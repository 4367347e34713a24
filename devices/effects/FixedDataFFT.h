// The EQ's frequency-domain engine: one whole channel is centred in a
// zero-padded block, transformed by one real FFT, every bin multiplied by
// the EQ response at its frequency (a real gain: no phase shift), and
// transformed back; the magnitude spectrum of the filtered block, sampled
// twelve times per key, is the editor's analyser. No window, no overlap.
// The bins' gains are kept until the response, block size, rate, axis or
// symmetry option changes; the analyser's taps until the grid, block size or
// rate does. A channel of at most a quarter of the block is
// filtered in a smaller block instead, by the part of the block's impulse
// response that reaches from any of its samples to any other (the same
// result, at a cost that follows the channel's length). A channel filtered
// without a spectrum is kept, so that the spectrum can be taken later
// (SpectrumOfLast).
// Thread: render (the EQ's processing part runs it); the owner sets the
// block size, sample rate and key axis on ui at sync, never during a run.
// Owns: its channel record (blocks and plans), the kept block, the gains,
// the display grid and the spectrum.
#pragma once

#include "devices/effects/ComplexFFT.h"
#include "devices/effects/EQBandModel.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace VELMOR {

class FixedDataFFT
{
public:
  struct Channel
  {
    RealBlock block;    // the padded channel, then the filtered block (times N)
    ComplexBlock bins;  // its N / 2 + 1 bins
    std::unique_ptr<RealFFT> plans;
  };

  FixedDataFFT();

  // The block size the EQ uses for a channel of `length` samples at `fs`:
  // a power of two of at least 4096 that holds 1.05 times the longer of the
  // channel and half a second, so that every channel is filtered.
  static int BlockSizeFor(size_t length, double sampleRateHz);

  // Sizes a channel's blocks and plans to n (a power of two).
  void InitPlans(Channel& channel, int n);
  // Sets the block size and rebuilds every channel record when it changes.
  void SetBlockSize(int n);

  // Filters `signal` in place by `response` (the EQ response sampled across
  // the key axis; empty = flat) and, when `spectrumOut` is given, hands it
  // the spectrum; without one the signal is kept for SpectrumOfLast. A
  // signal longer than the block allows is left unchanged.
  void Process(std::vector<double>& signal, const std::vector<double>& response, EQMath::EQBandModel* spectrumOut,
               bool preserveSymmetry);
  // Hands `spectrumOut` the spectrum the last Process without a spectrum
  // would have given (of the signal it kept); false when none is kept.
  bool SpectrumOfLast(EQMath::EQBandModel* spectrumOut);
  // The response table read at hz (linear interpolation, ends held).
  double ResponseAt(const std::vector<double>& response, double hz) const;
  // Rebuilds the display grid when the axis no longer matches it.
  void UpdateDisplayGrid();

  int BlockSize = 4096;
  std::vector<std::shared_ptr<Channel>> Channels;
  double Headroom = 1.05;
  // Copied from the device at sync; the render reads only these.
  double SampleRate = 44100.0;
  EQMath::KeyAxis Axis;
  std::vector<double> DisplayFrequencies;
  std::vector<float> Spectrum;
  float SpectrumMax = 0.f;
  // The signal sat at this offset of the last block (for tests).
  int LastOffset = -1;

private:
  // Where the analyser reads the bins for one display frequency: two bins
  // folded into the half spectrum, the share of the upper one, the tilt.
  struct Tap
  {
    int lo = 0;
    int hi = 0;
    double t = 0.0;
    double tilt = 1.0;
  };

  // The gain of every bin 0 ... N / 2 for this response and option.
  const std::vector<double>& GainsFor(const std::vector<double>& response, bool preserveSymmetry);
  // The spectrum of `bins` (the half spectrum of a block, times `scale`).
  void TakeSpectrum(const Complex* bins, double scale, EQMath::EQBandModel* spectrumOut);
  void UpdateTaps();
  // Places `signal` in the middle of the channel record's block (zeros
  // around it), transforms it and applies the gains; the offset it sat at.
  int FilteredBins(const std::vector<double>& signal, const std::vector<double>& gains);
  // Filters `signal` (2 length - 1 <= size) in a block of `size` by the
  // impulse response of the gains' block, cut to the lags within the signal.
  void FilterShort(std::vector<double>& signal, int size);

  EQMath::KeyAxis mGridAxis;
  std::vector<double> mGains;
  std::vector<double> mGainsResponse;
  int mGainsBlock = 0;
  double mGainsRate = 0.0;
  EQMath::KeyAxis mGainsAxis;
  bool mGainsSymmetry = false;
  std::vector<Tap> mTaps;
  int mTapsBlock = 0;
  double mTapsRate = 0.0;
  EQMath::KeyAxis mTapsAxis;
  uint64_t mGainsGeneration = 0;  // counts every new set of gains
  std::vector<double> mKept;      // the signal of the last Process without a spectrum
  bool mKeptValid = false;
  // The impulse response of the gains' block (size BlockSize, divided by
  // it), and its cut to a short block's lags as that block's bins.
  std::vector<double> mResponseTaps;
  uint64_t mTapsGeneration = 0;
  Channel mShort;
  ComplexBlock mCutBins;
  int mCutSize = 0;
  size_t mCutLength = 0;
  uint64_t mCutGeneration = 0;
};

}  // namespace VELMOR
