// The room's render: feeds a kick into a 16-channel reverb network (left on
// the even channels, right on the odd ones) after a pre-roll of silence,
// sums the even and odd outputs into a wet stereo signal and moves it by the
// pre-delay. Also the reverb-time lane's mapping between its stored
// position (0..1) and milliseconds (by decades: 0.25 is 100 ms, 1 is 10 s).
// Thread: any (pure; the render worker runs it, ui the conversions).
// Owns nothing: the caller's network and buffers are used.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "devices/effects/RoomReverbNetwork.h"

namespace VELMOR {

struct RoomRenderSettings {
  double sizeMs = 20.0;          // room size S
  double reverbSeconds = 0.1;    // RT60 T
  double preDelayMs = -20.0;     // moves the wet signal later (> 0) or earlier (< 0)
  double sampleRate = 48000.0;
  int preRollSamples = 1024;     // network samples rendered before the kick and never handed back
};

constexpr int kRoomChannels = 16;
constexpr int kRoomDiffusionSteps = 4;
constexpr size_t kRoomStopInterval = 64;

// Shown milliseconds of a stored reverb-time position: 10000 x clamp(v)^log2(10).
double RoomTimePositionToMs(double position) noexcept;
// The stored position of typed milliseconds (held within 0..10000; 0 or less gives 0).
double RoomTimeMsToPosition(double ms) noexcept;

// The wet signal of `length` samples per channel into outLeft/outRight. A
// negative pre-delay renders that much longer, so the signal handed back
// still has `length` samples of reverb. `stop` is asked every
// kRoomStopInterval samples; true ends the render (false is returned, the
// outputs are incomplete). `network` is configured anew; the caller keeps it
// so that its memory serves the next render too.
bool RenderRoom(const std::vector<double>& inLeft, const std::vector<double>& inRight, size_t length,
                const RoomRenderSettings& settings, const std::function<bool()>& stop, RoomReverbNetwork& network,
                std::vector<double>& outLeft, std::vector<double>& outRight);

}  // namespace VELMOR
