// A work area's view as the state text keeps it.
// Thread: ui.
#include "core/ViewPortState.h"

#include "foundation/StringUtils.h"

namespace VELMOR {

// Builds, clamps and converts the pair of axis views a work area keeps. Start resets one bridge
// view per axis on the fixed planes given here, and ClampTime bounds the time view during that
// reset. Text turns the views into elements and Read takes them back, each axis on its own, so one
// may be known while the other is still empty.
BridgeAxis ViewPortState::TimeAxis() {
  BridgeAxis axis;
  axis.Plane = ikit::igfx::IRECT(0.f, 60.f, 1200.f, 500.f);
  axis.Horizontal = true;
  axis.Inverted = false;
  axis.MarginStart = kTimeStartLimit;
  axis.MarginEnd = kTimeEndLimit;
  return axis;
}

BridgeAxis ViewPortState::AmplitudeAxis() {
  BridgeAxis axis;
  // The strip is 22.4796 wide and spans 60 to 500 like the time plane, so both axes cover the same
  // height.
  axis.Plane = ikit::igfx::IRECT(1177.5204f, 60.f, 1200.f, 500.f);
  axis.Horizontal = false;
  axis.Inverted = true;
  axis.MarginStart = axis.MarginEnd = kAmplitudeMargin;
  return axis;
}

ViewPortState ViewPortState::Start(int32_t timeSteps) {
  ViewPortState state;
  state.Time = ResetBridgeView(TimeAxis(), timeSteps, [](DataPixelBridgeView& view) {
    ClampTime(view.PSP, view.PEP, kTimeStartLimit, kTimeEndLimit);
  });
  // No clamp is passed here: the limits in ClampTime concern the time axis alone.
  state.Amplitude = ResetBridgeView(AmplitudeAxis(), kAmplitudeSteps, nullptr);
  return state;
}

void ViewPortState::ClampTime(double& start, double& end, float startLimit, float endLimit) {
  const double width = static_cast<double>(static_cast<float>(end - start));
  if (start > startLimit) {
    start = startLimit;
    end = start + width;
  }
  // This rule runs last and so wins over the start limit. With limits 0.125 and 0.05, a view from
  // 0.3 to 1.1 first becomes 0.125 to 0.925, then about 0.15 to 0.95.
  const double lowestEnd = 1.0 - static_cast<double>(endLimit);
  if (end < lowestEnd) {
    end = lowestEnd;
    start = end - width;
  }
}

std::string ViewPortState::Text(const DataPixelBridgeView& time, const DataPixelBridgeView& amplitude) {
  return Tag("DPB", BridgeViewToText(time)) + Tag("SPB", BridgeViewToText(amplitude));
}

std::string ViewPortState::Text() const {
  std::string text;
  if (Time) text += Tag("DPB", BridgeViewToText(*Time));
  if (Amplitude) text += Tag("SPB", BridgeViewToText(*Amplitude));
  return text;
}

void ViewPortState::Read(const StorageItem& item, std::string_view text) {
  const auto take = [&](const char* name, std::optional<DataPixelBridgeView>& view) {
    const StorageItem* element = item.Find(name);
    if (element == nullptr) return;
    // The present view serves as the fallback for the read; a failed read leaves it untouched.
    if (auto read = BridgeViewFromText(*element, text, view.value_or(DataPixelBridgeView{}))) view = *read;
  };
  take("DPB", Time);
  take("SPB", Amplitude);
}

}  // namespace VELMOR
