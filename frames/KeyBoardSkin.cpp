// Thread: ui. See KeyBoardSkin.h.
#include "frames/KeyBoardSkin.h"

namespace VELMOR {

// Hands the addresses of ten colour fields to the screen's skin linking, four per key style and
// two for the grid, with shade slots 50, 75, 150 and 200 taken as white, black, pressed and
// background. The prefix must bring its own trailing dot, as "Devices.OSC.KeyBoard." does.
void LinkKeyBoardSkin(const DeviceScreen& screen, struct KeyBoard::Settings& keys, const std::string& prefix) {
  PlaneStyle& active = keys.ActiveStyle;
  PlaneStyle& inactive = keys.InactiveStyle;
  screen.LinkSkin(prefix, {{&active.Shade50, "Active.White"},
                           {&active.Shade75, "Active.Black"},
                           {&active.Shade150, "Active.Pressed"},
                           {&active.Shade200, "Active.BG"},
                           {&inactive.Shade50, "Inactive.White"},
                           {&inactive.Shade75, "Inactive.Black"},
                           {&inactive.Shade150, "Inactive.Pressed"},
                           {&inactive.Shade200, "Inactive.BG"},
                           {&keys.GridLineColor, "Frequencies"},
                           {&keys.GridBackColor, "Overlay.BG"}});
}

}  // namespace VELMOR
