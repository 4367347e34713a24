// The room's render around its reverb network. Thread: any (see RoomRender.h).
#include "devices/effects/RoomRender.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "devices/effects/RoomReverbNetwork.h"

namespace VELMOR {

namespace {

constexpr double kRoomTimeExponent = 3.321928094887362;  // log2(10)
constexpr double kRoomLongestMs = 10000.0;

}  // namespace

double RoomTimePositionToMs(double position) noexcept {
  return kRoomLongestMs * std::pow(std::max(std::min(position, 1.0), 0.0), kRoomTimeExponent);
}

double RoomTimeMsToPosition(double ms) noexcept {
  const double held = std::min(ms, kRoomLongestMs);
  if (!(held > 0.0)) return 0.0;
  return std::pow(held / kRoomLongestMs, 1.0 / kRoomTimeExponent);
}

bool RenderRoom(const std::vector<double>& inLeft, const std::vector<double>& inRight, size_t length,
                const RoomRenderSettings& settings, const std::function<bool()>& stop, RoomReverbNetwork& network,
                std::vector<double>& outLeft, std::vector<double>& outRight) {
  const double delayExact = std::round(settings.preDelayMs / 1000.0 * settings.sampleRate);
  const long long delay = static_cast<long long>(std::clamp(delayExact, -1e12, 1e12));
  const size_t early = delay < 0 ? static_cast<size_t>(-delay) : 0;
  const size_t late = delay > 0 ? static_cast<size_t>(delay) : 0;
  outLeft.assign(length, 0.0);
  outRight.assign(length, 0.0);
  if (stop && stop()) return false;
  if (late >= length) return true;  // everything moved past the end: silence

  // The network runs over the kick plus the samples an early pre-delay moves
  // in (its fade sits at the end of that), after the pre-roll; it is only
  // processed up to the last sample that lands inside `length`.
  const size_t n = length + early;
  const size_t preRoll = static_cast<size_t>(std::max(settings.preRollSamples, 0));
  const size_t total = n + preRoll;
  const size_t needed = preRoll + length - late + early;
  network.Configure(kRoomChannels, kRoomDiffusionSteps, settings.sizeMs, settings.reverbSeconds, 0.0, 1.0,
                    settings.sampleRate, total);

  constexpr int kBlock = RoomReverbNetwork::kBlockLength;
  std::array<double, kBlock> blockLeft{}, blockRight{};
  std::array<const double*, kRoomChannels> inputPointers{};
  std::array<double*, kRoomChannels> outputPointers{};
  for (int c = 0; c < kRoomChannels; ++c) {
    inputPointers[static_cast<size_t>(c)] = c % 2 == 0 ? blockLeft.data() : blockRight.data();
    outputPointers[static_cast<size_t>(c)] = network.OutputBlock(c);
  }
  const auto input = [&](const std::vector<double>& channel, size_t at) {
    // Network sample `at` is the kick's sample at - preRoll.
    if (at < preRoll) return 0.0;
    const size_t i = at - preRoll;
    return i < channel.size() && i < n ? channel[i] : 0.0;
  };
  for (size_t start = 0; start < needed; start += kBlock) {
    const int count = static_cast<int>(std::min<size_t>(kBlock, needed - start));
    for (int i = 0; i < count; ++i) {
      blockLeft[static_cast<size_t>(i)] = input(inLeft, start + static_cast<size_t>(i));
      blockRight[static_cast<size_t>(i)] = input(inRight, start + static_cast<size_t>(i));
    }
    network.Process(inputPointers.data(), outputPointers.data(), count);
    for (int i = 0; i < count; ++i) {
      const size_t at = start + static_cast<size_t>(i);
      if (at >= preRoll) {
        // Wet sample w = at - preRoll lands at w - early + late in the output.
        const size_t w = at - preRoll;
        if (w >= early) {
          const size_t to = w - early + late;
          double left = 0.0, right = 0.0;
          for (int c = 0; c < kRoomChannels; c += 2) {
            left += outputPointers[static_cast<size_t>(c)][i];
            right += outputPointers[static_cast<size_t>(c + 1)][i];
          }
          if (to < length) {
            outLeft[to] = left;
            outRight[to] = right;
          }
        }
      }
      if ((at + 1) % kRoomStopInterval == 0 && stop && stop()) return false;
    }
  }
  return true;
}

}  // namespace VELMOR
