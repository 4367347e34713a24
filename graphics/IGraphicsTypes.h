// The drawing framework's small value types in one include: rectangles, colours, gradient
// stops, patterns, transforms, blends, text styles, mouse modifiers, rectangle lists and
// bitmap handles. Thread: any. Owns nothing.
#pragma once

#include "foundation/IColor.h"
#include "foundation/IGraphicsConstants.h"
#include "foundation/IMouseMod.h"
#include "foundation/IPattern.h"
#include "foundation/IRECT.h"
#include "foundation/IText.h"
#include "foundation/ITransform.h"
#include "graphics/IBitmap.h"
#include "graphics/IBlend.h"
#include "graphics/IRECTList.h"
