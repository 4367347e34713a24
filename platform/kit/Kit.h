// The 2D graphics kit stand-in: surfaces, canvas, paints, shaders, paths,
// images and codecs, drawn with Cairo. Include this one header.
// Thread: any (each header names its own). Owns nothing.
#pragma once

#include "platform/kit/KitBlur.h"
#include "platform/kit/KitCanvas.h"
#include "platform/kit/KitGeometry.h"
#include "platform/kit/KitImage.h"
#include "platform/kit/KitPaint.h"
#include "platform/kit/KitPath.h"
#include "platform/kit/KitShader.h"
#include "platform/kit/KitSurface.h"
