// Thread: render (the owner sets the engine up on ui at sync).
#include "devices/effects/FixedDataFFT.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace VELMOR {

FixedDataFFT::FixedDataFFT() { Channels.push_back(std::make_shared<Channel>()); }

int FixedDataFFT::BlockSizeFor(size_t length, double sampleRateHz)
{
  const double longer = std::max(std::trunc(sampleRateHz / 2.0), double(length));
  // Rounded up, so that length * 1.05 <= N always holds and Process never
  // refuses a channel sized here.
  const double wanted = std::ceil(longer * 1.05);
  int p = 2;
  while (p < wanted && p < (1 << 30))
    p *= 2;
  return std::max(4096, p);
}

void FixedDataFFT::InitPlans(Channel& channel, int n)
{
  channel.block.Resize(n);
  channel.bins.Resize(n / 2 + 1);
  if (!channel.plans || channel.plans->Size() != n)
    channel.plans = std::make_unique<RealFFT>(n);
}

void FixedDataFFT::SetBlockSize(int n)
{
  if (n == BlockSize && !Channels.empty() && Channels.front()->plans)
    return;
  BlockSize = n;
  for (auto& c : Channels)
    InitPlans(*c, n);
}

int FixedDataFFT::FilteredBins(const std::vector<double>& signal, const std::vector<double>& gains)
{
  const size_t len = signal.size();
  const int n = BlockSize;
  Channel& ch = *Channels.front();
  if (ch.block.Size() != n || !ch.plans || ch.plans->Size() != n)
    InitPlans(ch, n);
  const int b = n / 2 - static_cast<int>(len / 2);
  double* x = ch.block.Data();
  std::fill(x, x + b, 0.0);
  std::memcpy(x + b, signal.data(), len * sizeof(double));
  std::fill(x + b + static_cast<int>(len), x + n, 0.0);
  ch.plans->Forward(ch.block, ch.bins);
  Complex* X = ch.bins.Data();
  for (int k = 0; k <= n / 2; ++k)
    X[k] *= gains[static_cast<size_t>(k)];
  return b;
}

void FixedDataFFT::Process(std::vector<double>& signal, const std::vector<double>& response,
                           EQMath::EQBandModel* spectrumOut, bool preserveSymmetry)
{
  const size_t len = signal.size();
  const int n = BlockSize;
  if (double(len) * Headroom > double(n) || Channels.empty())
    return;
  const std::vector<double>& gains = GainsFor(response, preserveSymmetry);
  LastOffset = n / 2 - static_cast<int>(len / 2);
  if (!spectrumOut) {
    mKept.assign(signal.begin(), signal.end());
    mKeptValid = true;
    int size = 2;
    while (size < 2 * static_cast<int>(len) - 1)
      size *= 2;
    if (size < n) {
      FilterShort(signal, size);
      return;
    }
  }
  Channel& ch = *Channels.front();
  const int b = FilteredBins(signal, gains);
  if (spectrumOut)
    TakeSpectrum(ch.bins.Data(), 1.0, spectrumOut);
  ch.plans->Inverse(ch.bins, ch.block);
  const double* x = ch.block.Data();
  for (size_t i = 0; i < len; ++i)
    signal[i] = x[b + static_cast<int>(i)] / double(n);
}

// The block's filter is a circular convolution with the gains' impulse
// response h: output i is the sum over input j of x[j] h[(i - j) mod N].
// Only lags within the signal matter, so h cut to them, in a block of at
// least 2 len - 1 where no lag wraps onto another, gives the same sums.
void FixedDataFFT::FilterShort(std::vector<double>& signal, int size)
{
  const int n = BlockSize;
  const size_t len = signal.size();
  Channel& ch = *Channels.front();
  if (ch.block.Size() != n || !ch.plans || ch.plans->Size() != n)
    InitPlans(ch, n);
  if (mTapsGeneration != mGainsGeneration || mResponseTaps.size() != static_cast<size_t>(n)) {
    Complex* bins = ch.bins.Data();
    for (int k = 0; k <= n / 2; ++k)
      bins[k] = Complex(mGains[static_cast<size_t>(k)], 0.0);
    ch.plans->Inverse(ch.bins, ch.block);
    mResponseTaps.assign(ch.block.Data(), ch.block.Data() + n);
    for (double& tap : mResponseTaps)
      tap /= double(n);
    mTapsGeneration = mGainsGeneration;
  }
  if (mShort.block.Size() != size || !mShort.plans || mShort.plans->Size() != size)
    InitPlans(mShort, size);
  double* x = mShort.block.Data();
  const int last = static_cast<int>(len) - 1;
  if (mCutSize != size || mCutLength != len || mCutGeneration != mGainsGeneration) {
    std::fill(x, x + size, 0.0);
    x[0] = mResponseTaps[0];
    for (int m = 1; m <= last; ++m) {
      x[m] = mResponseTaps[static_cast<size_t>(m)];
      x[size - m] = mResponseTaps[static_cast<size_t>(n - m)];
    }
    mCutBins.Resize(size / 2 + 1);
    mShort.plans->Forward(mShort.block, mCutBins);
    mCutSize = size;
    mCutLength = len;
    mCutGeneration = mGainsGeneration;
  }
  std::memcpy(x, signal.data(), len * sizeof(double));
  std::fill(x + len, x + size, 0.0);
  mShort.plans->Forward(mShort.block, mShort.bins);
  Complex* X = mShort.bins.Data();
  const Complex* cut = mCutBins.Data();
  for (int k = 0; k <= size / 2; ++k)
    X[k] *= cut[k];
  mShort.plans->Inverse(mShort.bins, mShort.block);
  for (size_t i = 0; i < len; ++i)
    signal[i] = x[i] / double(size);
}

bool FixedDataFFT::SpectrumOfLast(EQMath::EQBandModel* spectrumOut)
{
  if (!mKeptValid || Channels.empty() || !spectrumOut || double(mKept.size()) * Headroom > double(BlockSize) ||
      mGains.size() != static_cast<size_t>(BlockSize / 2 + 1))
    return false;
  FilteredBins(mKept, mGains);
  TakeSpectrum(Channels.front()->bins.Data(), 1.0, spectrumOut);
  return true;
}

void FixedDataFFT::UpdateDisplayGrid()
{
  const size_t keys = static_cast<size_t>(std::max(0.0, std::trunc(Axis.last) + 1.0 - std::trunc(Axis.first)));
  // Rebuilt also when the first key or A4 moved, so that the spectrum stays
  // on the axis the editor draws it over.
  if (DisplayFrequencies.size() == 12 * keys && mGridAxis == Axis)
    return;
  mGridAxis = Axis;
  DisplayFrequencies.clear();
  DisplayFrequencies.reserve(12 * keys);
  const float end = static_cast<float>(std::trunc(Axis.last) + 0.5);
  for (float m = static_cast<float>(std::trunc(Axis.first) - 0.5); m < end; m += 1.f)
    for (int j = 0; j < 12; ++j)
      DisplayFrequencies.push_back(Axis.a4 / 32.0 * std::pow(2.0, (double(m) + j / 12.0 - 9.0) / 12.0));
}

double FixedDataFFT::ResponseAt(const std::vector<double>& response, double hz) const
{
  if (response.empty())
    return 1.0;
  const double first = std::trunc(Axis.first);
  const double end = std::trunc(Axis.last) + 1.0;
  const double n = end - first;
  const double c = double(response.size() - 1);
  double p = 0.0;
  if (hz > 0.0 && n != 0.0) {
    const double u = (12.0 * std::log(hz / (Axis.a4 / 32.0)) / std::log(2.0) + 9.0 - first) / n + 0.5 / std::abs(n);
    p = u * c;
  }
  if (!(p >= 0.0))
    p = 0.0;
  p = std::min(p, c);
  const size_t i = static_cast<size_t>(std::floor(p));
  const double r = p - double(i);
  if (r == 0.0 || i + 1 >= response.size())
    return response[i];
  return response[i] + (response[i + 1] - response[i]) * r;
}

// With symmetry kept, DC and Nyquist take the response at 0 and fs / 2 and
// every other bin the response at its frequency, a gain that is not finite
// counting as 1. Without, DC and Nyquist are removed and a gain that is not
// a number removes its bin.
const std::vector<double>& FixedDataFFT::GainsFor(const std::vector<double>& response, bool preserveSymmetry)
{
  const int n = BlockSize;
  const int half = n / 2;
  const double fs = SampleRate;
  if (mGains.size() == static_cast<size_t>(half + 1) && mGainsBlock == n && mGainsRate == fs && mGainsAxis == Axis &&
      mGainsSymmetry == preserveSymmetry && mGainsResponse == response)
    return mGains;
  mGainsBlock = n;
  mGainsRate = fs;
  mGainsAxis = Axis;
  mGainsSymmetry = preserveSymmetry;
  mGainsResponse = response;
  ++mGainsGeneration;

  const bool flat = response.empty();
  const auto gain = [&](double hz) { return flat ? 1.0 : ResponseAt(response, hz); };
  mGains.assign(static_cast<size_t>(half + 1), 1.0);
  if (preserveSymmetry) {
    if (!flat) {
      const double g0 = gain(0.0);
      const double gN = gain(fs / 2.0);
      mGains[0] = std::isfinite(g0) ? g0 : 1.0;
      mGains[static_cast<size_t>(half)] = std::isfinite(gN) ? gN : 1.0;
    }
    for (int k = 1; k < half; ++k) {
      const double g = gain(k * fs / n);
      mGains[static_cast<size_t>(k)] = std::isfinite(g) ? g : 1.0;
    }
  } else {
    mGains[0] = 0.0;
    mGains[static_cast<size_t>(half)] = 0.0;
    for (int k = 1; k < half; ++k) {
      const double g = gain(k * fs / n);
      mGains[static_cast<size_t>(k)] = std::isnan(g) ? 0.0 : g;
    }
  }
  return mGains;
}

// Display frequency f_i reads the bins below and above n f_i / fs, folded
// into the half spectrum (bin j and bin n - j have the same magnitude),
// weighted by where f_i lies between them, tilted by (f_i / f_0)^0.6.
void FixedDataFFT::UpdateTaps()
{
  UpdateDisplayGrid();
  const int n = BlockSize;
  const double fs = SampleRate;
  if (mTaps.size() == DisplayFrequencies.size() && mTapsBlock == n && mTapsRate == fs && mTapsAxis == mGridAxis)
    return;
  mTapsBlock = n;
  mTapsRate = fs;
  mTapsAxis = mGridAxis;
  mTaps.resize(DisplayFrequencies.size());
  if (DisplayFrequencies.empty())
    return;
  const double f0 = DisplayFrequencies.front();
  const auto fold = [n](int j) { return std::min(j, n - j); };
  for (size_t i = 0; i < DisplayFrequencies.size(); ++i) {
    const double f = DisplayFrequencies[i];
    const double pos = n * f / fs;
    // Both bins stay inside the block even when the grid reaches past the
    // Nyquist frequency of a low sample rate.
    const int lo = std::clamp(static_cast<int>(std::floor(pos)), 0, n - 1);
    const int hi = std::clamp(static_cast<int>(std::ceil(pos)), 0, n - 1);
    const double flo = fs * lo / n;
    const double fhi = fs * hi / n;
    Tap& tap = mTaps[i];
    tap.lo = fold(lo);
    tap.hi = fold(hi);
    tap.t = fhi != flo ? (f - flo) / (fhi - flo) : 0.0;
    tap.tilt = std::pow(2.0, std::log2(f / f0) * 6.0 / 10.0);
  }
}

void FixedDataFFT::TakeSpectrum(const Complex* bins, double scale, EQMath::EQBandModel* spectrumOut)
{
  UpdateTaps();
  if (DisplayFrequencies.empty())
    return;
  Spectrum.resize(DisplayFrequencies.size());
  const double fs = SampleRate;
  // A bin's magnitude plus its mirror's: twice its own.
  const auto amplitude = [&](int j) { return 2.0 * std::abs(bins[j]) * scale; };
  float maxValue = std::numeric_limits<float>::lowest();
  for (size_t i = 0; i < mTaps.size(); ++i) {
    const Tap& tap = mTaps[i];
    const double alo = amplitude(tap.lo);
    const double ahi = amplitude(tap.hi);
    Spectrum[i] = static_cast<float>(tap.tilt * (alo + (ahi - alo) * tap.t) / fs);
    maxValue = std::max(maxValue, Spectrum[i]);
  }
  SpectrumMax = maxValue;
  spectrumOut->Spectrum = Spectrum;
  spectrumOut->SpectrumMax = maxValue;
}

}  // namespace VELMOR
