// Curve tables of the lanes that follow their curves.
// Thread: render.
#include "render/DeviceDSP.h"

namespace VELMOR {

void DeviceDSP::RenderLaneTables() {
  for (auto& state : laneStates) {
    if (!state) continue;
    if (state->NeedsTable()) {
      state->tableMemo.Fill(state->table, signalLength, state->points);
    } else if (state->table.capacity() != 0) {
      // A lane holding a static value reads no table: it keeps none.
      std::vector<double>().swap(state->table);
      state->tableMemo.Forget();
    }
  }
}

}  // namespace VELMOR
