// Tooltips on an X11 display: the text a tooltip window (class
// "tooltips_class32") gets for a tool inside a window on screen shows as an
// override-redirect window of its own below the pointer, in the colours of
// ScreenPopupColors, wrapped at the tooltip's maximum width, at the tool
// window's scale, kept inside the work area (above the pointer when there is
// no room below). An empty text, or the tooltip window's end, hides it.
// Thread: any caller holding the screen table's lock (WinScreen.cpp).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/win/WinTypes.h"
#include "platform/win/X11Menu.h"
#include "platform/win/X11Popup.h"

namespace standin::win {

// The picture of a tooltip when no painter draws one: its colours, a
// border, text widths estimated (no glyphs).
TooltipImage PlainTooltip(const std::u16string& text, int maxWidth, float scale);

class X11Tooltip {
 public:
  // Shows `text` near the pointer on the connection's screen.
  X11Tooltip(std::shared_ptr<X11Connection> connection, const std::u16string& text, int maxWidth, float scale);
  ~X11Tooltip();
  X11Tooltip(const X11Tooltip&) = delete;
  X11Tooltip& operator=(const X11Tooltip&) = delete;

  bool Shown() const { return mPopup && mPopup->Created(); }
  X11Popup& Popup() { return *mPopup; }

 private:
  std::unique_ptr<X11Popup> mPopup;
};

// The X11 window of the tooltip shown now (0 when none), and how many were
// shown, for tests.
uint32_t ShownScreenTooltipWindow();
int ScreenTooltipsShown();

}  // namespace standin::win
