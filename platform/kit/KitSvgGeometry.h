// Geometry helpers of the kit's SVG reader: path data, basic shapes and
// transform lists turned into cubic outlines and matrices.
// Thread: any (pure functions). Owns nothing.
#pragma once

#include <string_view>

#include "platform/kit/KitGeometry.h"
#include "platform/kit/KitPath.h"

namespace kit::svg {

// Appends the outline of SVG path data ("M10 10 h5 a2 2 0 0 1 ...") to `out`
// as move, cubic and close verbs. Parsing stops at the first error, keeping
// what came before it (as SVG renderers do). Returns false on an error.
bool AppendPathData(std::string_view data, Path& out);
void AppendRect(float x, float y, float w, float h, float rx, float ry, Path& out);
void AppendEllipse(float cx, float cy, float rx, float ry, Path& out);
void AppendLine(float x1, float y1, float x2, float y2, Path& out);
// Point list "x,y x,y ..." as an open (polyline) or closed (polygon) outline.
void AppendPoints(std::string_view points, bool close, Path& out);
// A transform list ("translate(1 2) rotate(45)") as one matrix; identity on errors.
Matrix ParseTransform(std::string_view text);
// Numbers of a list separated by blanks and/or commas.
std::vector<float> ParseNumbers(std::string_view text);

}  // namespace kit::svg
