// Thread: ui. The room's frame; see RoomFrame.h.
#include "frames/RoomFrame.h"

#include <algorithm>

#include "engine/DeviceAutomation.h"
#include "engine/DeviceManager.h"
#include "frames/EffectFrameParts.h"

namespace VELMOR {

namespace {

// The Size lane's position (0..1) and the ReverbTime lane's stored position.
std::pair<float, float> RoomPositions(const RoomDevice& room) {
  const float size = static_cast<float>(room.sizeLane->Value / 100.0);
  const float time = static_cast<float>(room.timeLane->Value);
  return {std::clamp(size, 0.f, 1.f), std::clamp(time, 0.f, 1.f)};
}

}  // namespace

RoomFrame::RoomFrame(RoomDevice& modelIn, DeviceManager& managerIn) : DeviceFrameFor(modelIn, managerIn) {
  headerIcon = [&model = model](ikit::igfx::IGfx& g, const ikit::igfx::IRECT& r) {
    const auto [s, t] = RoomPositions(model);
    DrawRoomPicture(g, r, s, t, nullptr);
  };
  picture = AddDrawingRow(*this, "REVERB:ReverbUI", 4.0, [this](ikit::igfx::IGfx& g, const ikit::igfx::IRECT& r) {
    const auto [s, t] = RoomPositions(model);
    const ikit::igfx::IColor fill = background.GetColor();
    DrawRoomPicture(g, r, s, t, &fill);
  });
  // The room's three lanes give no hover help.
  for (const LaneModel* lane : {model.sizeLane, model.timeLane, model.preDelayLane})
    if (DeviceAutomation* row = RowOf(lane)) row->ToolTipsOff = true;
}

void RoomFrame::AttachPlanes(ikit::igfx::IGfx*, int) { manager.Screen.LinkSkin(background, "Devices.Room.Background"); }

}  // namespace VELMOR
