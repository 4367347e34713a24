// Text and font data the renderer keeps per context (font collection,
// typeface provider, font manager). First version: empty.
// Thread: ui. Owns what its members own.
#pragma once

namespace ikit::igfx {

struct SkiaTextState
{
};

} // namespace ikit::igfx
