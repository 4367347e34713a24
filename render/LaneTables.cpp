// Curve tables of the lanes that follow their curves.
// Thread: render.
#include "render/DeviceDSP.h"

namespace VELMOR {

void DeviceDSP::RenderLaneTables() {
  for (auto& state : laneStates)
    if (state && state->NeedsTable()) state->tableMemo.Fill(state->table, signalLength, state->points);
}

}  // namespace VELMOR
