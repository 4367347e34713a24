// Thread: ui for Sync and TryTakeSpectrum, render for FilterChannel.
#include "devices/effects/EQProcessor.h"

namespace VELMOR {

EQProcessor::EQProcessor()
{
  mFFT.SetBlockSize(4096);
}

void EQProcessor::Sync(const BezierChainModel& shown, const EQMath::KeyAxis& axis, double sampleRateHz, bool deviceOn,
                       bool preserveSymmetry, int responsePoints)
{
  if (sampleRateHz > 0.0 && std::isfinite(sampleRateHz))
    mSampleRate = sampleRateHz;
  mDeviceOn = deviceOn;
  mPreserveSymmetry = preserveSymmetry;
  std::string text = shown.ChainToString();
  // The response is sampled again only when the bands or what they are
  // read on changed.
  if (mSynced && text == mChainText && mModel.Axis == axis && mModel.SampleRate == mSampleRate &&
      mModel.ResponsePoints == responsePoints)
    return;
  mSynced = true;
  mChainText = std::move(text);
  // The copy's points carry no owner pointers: fresh filters are built for
  // every band, so a band the user deletes later frees nothing the render
  // still reads.
  mChain.CopyStateFrom(shown);
  mModel.Axis = axis;
  mModel.SampleRate = mSampleRate;
  mModel.ResponsePoints = responsePoints;
  mModel.RebuildFilters();
  mModel.UpdateResponse();
  mResponse = mModel.Response;
  mFFT.SampleRate = mSampleRate;
  mFFT.Axis = axis;
}

bool EQProcessor::StateEquals(const BezierChainModel& shown, bool deviceOn, bool preserveSymmetry) const
{
  return deviceOn == mDeviceOn && preserveSymmetry == mPreserveSymmetry && shown.ChainToString() == mChainText;
}

void EQProcessor::FilterChannel(std::vector<double>& channel, const std::function<bool()>& stop)
{
  const int n = FixedDataFFT::BlockSizeFor(channel.size(), mSampleRate);
  if (n != mFFT.BlockSize)
    mFFT.SetBlockSize(n);
  if (stop && stop())
    return;
  {
    // The spectrum is not taken here: the filtered block is kept, and the
    // user-interface side takes the spectrum from it only when it asks.
    std::lock_guard<std::mutex> lock(mSpectrumLock);
    mFFT.Process(channel, mResponse, nullptr, mPreserveSymmetry);
    mSpectrumFresh = true;
  }
}

bool EQProcessor::TryTakeSpectrum(std::vector<float>& spectrum, float& maximum)
{
  std::unique_lock<std::mutex> lock(mSpectrumLock, std::try_to_lock);
  if (!lock.owns_lock() || !mSpectrumFresh)
    return false;
  mSpectrumFresh = false;
  if (!mFFT.SpectrumOfLast(&mModel) || mModel.Spectrum.empty())
    return false;
  spectrum = mModel.Spectrum;
  maximum = mModel.SpectrumMax;
  return true;
}

}  // namespace VELMOR
