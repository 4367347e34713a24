// The EQ's frequency-domain engine: one whole channel is centred in a
// zero-padded block, transformed by one complex FFT, every bin multiplied by
// the EQ response at its frequency (a real gain: no phase shift), the
// magnitude spectrum of the filtered block sampled twelve times per key for
// the editor's analyser, and transformed back. No window, no overlap.
// Thread: render (the EQ's processing part runs it); the owner sets the
// block size, sample rate and key axis on ui at sync, never during a run.
// Owns: its channel record (blocks and plan handle), the display grid and
// the spectrum.
#pragma once

#include "devices/effects/ComplexFFT.h"
#include "devices/effects/EQBandModel.h"

#include <memory>
#include <vector>

namespace VELMOR {

class FixedDataFFT
{
public:
  struct Channel
  {
    ComplexBlock input;
    ComplexBlock output;
    std::unique_ptr<ComplexFFT> plans;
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
  // the spectrum. A signal longer than the block allows is left unchanged.
  void Process(std::vector<double>& signal, const std::vector<double>& response, EQMath::EQBandModel* spectrumOut,
               bool preserveSymmetry);
  void Transform(Channel& channel, const std::vector<double>& response, EQMath::EQBandModel* spectrumOut,
                 bool preserveSymmetry);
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
  EQMath::KeyAxis mGridAxis;
};

}  // namespace VELMOR
