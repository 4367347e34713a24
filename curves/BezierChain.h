// VELMOR::BezierChain: the curve that devices, automation lanes, the EQ
// editor and the note envelope own. For now the curve model alone; the
// on-screen editor extends this class (its plane, drawing, mouse, keys and
// context menu), overriding ViewRect and Redraw.
// Thread: ui (see BezierChainModel). Owns its points.
#pragma once

#include "curves/BezierChainModel.h"

namespace VELMOR {

class BezierChain : public BezierChainModel
{
public:
  BezierChain() = default;
};

} // namespace VELMOR
