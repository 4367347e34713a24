// The skin colours of a device's keyboard (the oscillator's, the EQ's): the
// white, black and pressed keys and the background of its active and
// inactive look, and the frequency grid's lines and texts and its overlay,
// under the keys "<prefix>Active.White" ... "<prefix>Overlay.BG".
// Thread: ui. Owns nothing: the keyboard's colours link to the skin's.
#pragma once

#include <string>

#include "engine/DeviceScreen.h"
#include "widgets/KeyBoard.h"

namespace VELMOR {

void LinkKeyBoardSkin(const DeviceScreen& screen, struct KeyBoard::Settings& keys, const std::string& prefix);

}  // namespace VELMOR
