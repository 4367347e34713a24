// The drawing framework's small value types in one include: rectangles, colours, gradient
// stops, patterns, transforms, blends, text styles, mouse modifiers, rectangle lists and
// bitmap handles. Thread: any. Owns nothing.
#pragma once

#include "graphics/IBitmap.h"
#include "graphics/IBlend.h"
#include "graphics/IColor.h"
#include "graphics/IGraphicsConstants.h"
#include "graphics/IMouseMod.h"
#include "graphics/IPattern.h"
#include "graphics/IRECT.h"
#include "graphics/IRECTList.h"
#include "graphics/IText.h"
#include "graphics/ITransform.h"
