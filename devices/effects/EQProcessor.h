// The EQ device's processing core: a private copy of the shown editor's
// bands (fresh BandFilters of its own, never the editor's), the response
// sampled from them (again only when the bands change), and the
// whole-signal FFT filter that runs each channel through it. The last
// filtered channel waits under a lock for the user-interface thread, which
// only ever tries that lock and takes its spectrum only when it asks (an
// editor that shows it).
// Thread: ui for Sync and TryTakeSpectrum (Sync only while no render of the
// device runs); render for FilterChannel.
// Owns: its chain copy, band model, FFT engine, response and spectrum.
#pragma once

#include "render/BezierChainModel.h"
#include "devices/effects/EQBandModel.h"
#include "devices/effects/FixedDataFFT.h"

#include <cmath>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace VELMOR {

class EQProcessor
{
public:
  EQProcessor();
  EQProcessor(const EQProcessor&) = delete;
  EQProcessor& operator=(const EQProcessor&) = delete;

  // Takes a deep copy of the bands, the key axis and rate in force, rebuilds
  // every band's filter and samples the response (ui, no render running).
  void Sync(const BezierChainModel& shown, const EQMath::KeyAxis& axis, double sampleRateHz, bool deviceOn,
            bool preserveSymmetry, int responsePoints = 2048);
  // Whether the settings Sync took still hold.
  bool StateEquals(const BezierChainModel& shown, bool deviceOn, bool preserveSymmetry) const;

  // Filters one channel in place (render). `stop` is asked before and after
  // the FFT; when it answers true before, the channel is left unchanged.
  void FilterChannel(std::vector<double>& channel, const std::function<bool()>& stop = {});
  // Computes the spectrum of the last filtered channel and copies it into
  // `spectrum` and `maximum` when the lock is free and a channel was
  // filtered since the last copy (ui; never waits).
  bool TryTakeSpectrum(std::vector<float>& spectrum, float& maximum);

  const std::vector<double>& Response() const { return mResponse; }
  double SampleRate() const { return mSampleRate; }
  bool PreserveSymmetry() const { return mPreserveSymmetry; }
  int BlockSize() const { return mFFT.BlockSize; }

private:
  BezierChainModel mChain;
  EQMath::EQBandModel mModel{mChain};
  FixedDataFFT mFFT;
  std::vector<double> mResponse;
  double mSampleRate = 44100.0;
  bool mDeviceOn = true;
  bool mPreserveSymmetry = true;
  std::string mChainText;
  bool mSynced = false;
  std::mutex mSpectrumLock;  // guards mFFT's kept block, mModel.Spectrum, SpectrumMax and mSpectrumFresh
  bool mSpectrumFresh = false;
};

}  // namespace VELMOR
