// Curve tables of the lanes that follow their curves.
// Thread: render.
#include "engine/DeviceDSP.h"

namespace VELMOR {

// Waiting for the curve model: the tables are left as they are.
void DeviceDSP::RenderLaneTables() {}

}  // namespace VELMOR
