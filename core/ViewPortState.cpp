// A work area's view as the state text keeps it.
// Thread: ui.
#include "core/ViewPortState.h"

#include "foundation/StringUtils.h"

namespace VELMOR {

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
    if (auto read = BridgeViewFromText(*element, text, view.value_or(DataPixelBridgeView{}))) view = *read;
  };
  take("DPB", Time);
  take("SPB", Amplitude);
}

}  // namespace VELMOR
