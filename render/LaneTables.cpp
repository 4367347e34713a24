// Curve tables of the lanes that follow their curves.
// Thread: render.
#include "render/BezierEvaluation.h"
#include "render/DeviceDSP.h"

namespace VELMOR {

void DeviceDSP::RenderLaneTables() {
  for (auto& state : laneStates)
    if (state && state->NeedsTable()) BezierEvaluation::GetBezierData(&state->table, signalLength, &state->points);
}

}  // namespace VELMOR
