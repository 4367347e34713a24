// Text and fonts of the renderer. First version: no fonts, text measures 0
// and draws nothing.
// Thread: ui. Owns nothing.
#include "graphics/IGfxSkia.h"

namespace ikit::igfx {

void IGfxSkia::InitFonts() {}
void IGfxSkia::ReleaseFonts() {}
bool IGfxSkia::RegisterFont(const char* fontID, void* platformFont) { return false; }
float IGfxSkia::BackendMeasureText(const IText& text, const char* str, IRECT& bounds) { return 0.f; }
void IGfxSkia::BackendDrawText(const IText& text, const char* str, const IRECT& bounds, const IBlend* blend) {}
void IGfxSkia::DrawMultiLineText(const IText& text, const char* str, const IRECT& bounds, const IBlend* blend) {}

} // namespace ikit::igfx
