// Thread: render (the owner sets the engine up on ui at sync).
#include "devices/effects/FixedDataFFT.h"

#include <algorithm>
#include <cmath>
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
  channel.input.Resize(n);
  channel.output.Resize(n);
  if (!channel.plans || channel.plans->Size() != n)
    channel.plans = std::make_unique<ComplexFFT>(n);
}

void FixedDataFFT::SetBlockSize(int n)
{
  if (n == BlockSize && !Channels.empty() && Channels.front()->plans)
    return;
  BlockSize = n;
  for (auto& c : Channels)
    InitPlans(*c, n);
}

void FixedDataFFT::Process(std::vector<double>& signal, const std::vector<double>& response,
                           EQMath::EQBandModel* spectrumOut, bool preserveSymmetry)
{
  const size_t len = signal.size();
  const int n = BlockSize;
  if (double(len) * Headroom > double(n) || Channels.empty())
    return;
  Channel& ch = *Channels.front();
  if (ch.input.Size() != n || !ch.plans || ch.plans->Size() != n)
    InitPlans(ch, n);
  const int b = n / 2 - static_cast<int>(len / 2);
  LastOffset = b;
  Complex* in = ch.input.Data();
  std::fill(in, in + n, Complex(0.0, 0.0));
  for (size_t i = 0; i < len; ++i)
    in[b + static_cast<int>(i)] = Complex(signal[i], 0.0);
  Transform(ch, response, spectrumOut, preserveSymmetry);
  for (size_t i = 0; i < len; ++i)
    signal[i] = in[b + static_cast<int>(i)].real();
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

void FixedDataFFT::Transform(Channel& ch, const std::vector<double>& response, EQMath::EQBandModel* spectrumOut,
                             bool preserveSymmetry)
{
  const int n = BlockSize;
  const double fs = SampleRate;
  ch.plans->Forward(ch.input, ch.output);
  Complex* X = ch.output.Data();

  UpdateDisplayGrid();
  Spectrum.resize(DisplayFrequencies.size());

  const bool flat = response.empty();
  const auto gain = [&](double hz) { return flat ? 1.0 : ResponseAt(response, hz); };
  const int half = n / 2;
  if (preserveSymmetry) {
    X[0].imag(0.0);
    X[half].imag(0.0);
    if (!flat) {
      const double g0 = gain(0.0);
      const double gN = gain(fs / 2.0);
      X[0].real(X[0].real() * (std::isfinite(g0) ? g0 : 1.0));
      X[half].real(X[half].real() * (std::isfinite(gN) ? gN : 1.0));
    }
    for (int k = 1; k < half; ++k) {
      double g = gain(k * fs / n);
      if (!std::isfinite(g))
        g = 1.0;
      X[k] *= g;
      X[n - k] *= g;
    }
  } else {
    // The DC offset and the Nyquist component are removed.
    X[0].real(0.0);
    X[half].real(0.0);
    for (int k = 1; k < half; ++k) {
      const double s = std::abs(X[k]) + std::abs(X[n - k]);
      double g = gain(k * fs / n) * s / s;
      if (std::isnan(g))
        g = 0.0;
      X[k] *= g;
      X[n - k] *= g;
    }
  }

  if (spectrumOut && !DisplayFrequencies.empty()) {
    const double f0 = DisplayFrequencies.front();
    float maxValue = std::numeric_limits<float>::lowest();
    const auto amplitude = [&](int j) { return std::abs(X[j]) + std::abs(X[(n - j) % n]); };
    for (size_t i = 0; i < DisplayFrequencies.size(); ++i) {
      const double f = DisplayFrequencies[i];
      const double pos = n * f / fs;
      // Both bins stay inside the block even when the grid reaches past the
      // Nyquist frequency of a low sample rate.
      const int lo = std::clamp(static_cast<int>(std::floor(pos)), 0, n - 1);
      const int hi = std::clamp(static_cast<int>(std::ceil(pos)), 0, n - 1);
      const double flo = fs * lo / n;
      const double fhi = fs * hi / n;
      const double t = fhi != flo ? (f - flo) / (fhi - flo) : 0.0;
      const double alo = amplitude(lo);
      const double ahi = amplitude(hi);
      const double tilt = std::pow(2.0, std::log2(f / f0) * 6.0 / 10.0);
      Spectrum[i] = static_cast<float>(tilt * (alo + (ahi - alo) * t) / fs);
      maxValue = std::max(maxValue, Spectrum[i]);
    }
    SpectrumMax = maxValue;
    spectrumOut->Spectrum = Spectrum;
    spectrumOut->SpectrumMax = maxValue;
  }

  ch.plans->Inverse(ch.output, ch.input);
  Complex* x = ch.input.Data();
  for (int i = 0; i < n; ++i)
    x[i].real(x[i].real() / double(n));
}

}  // namespace VELMOR
