// The editors' tooltip rule. Thread: ui (see EditorToolTip.h).
#include "wavetables/EditorToolTip.h"

#include "planes/Hub.h"
#include "widgets/ToolTips.h"
#include "widgets/WidgetGeometry.h"

namespace VELMOR {

void ShowEditorToolTip(Hub* hub, const ikit::igfx::IRECT& region, const char* text, float x, float y) {
  if (hub == nullptr || hub->Tips == nullptr || !InsideInclusive(region, x, y)) return;
  hub->Tips->Region = region;
  hub->Tips->Text = text;
  hub->Tips->Armed = false;  // the wait starts again
}

}  // namespace VELMOR
