// Tooltips on an X11 display (see X11Tooltip.h).
// Thread: any caller holding the screen table's lock.
#include "platform/win/X11Tooltip.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>

#include "platform/common/StandIn.h"
#include "platform/win/MenuLayout.h"
#include "platform/win/WinScreenPopups.h"
#include "platform/win/X11Menu.h"

namespace standin::win {
namespace {

// Shows one text as a popup window near the pointer. The constructor takes a picture from the
// registered painter, or from PlainTooltip when that one is unusable, places it, registers an
// expose handler and then maps and shows the window. The destructor unregisters the handler while
// the popup still exists. Both counters are shared by all tooltips of the process and change only
// for a tooltip whose window was created.
std::atomic<uint32_t> gShownTip{0};
std::atomic<int> gTipsShown{0};

POINT PointerOnScreen(X11Connection& connection) {
  xcb_connection_t* c = connection.Raw();
  xcb_query_pointer_reply_t* r = xcb_query_pointer_reply(c, xcb_query_pointer(c, connection.Screen().root), nullptr);
  const POINT at = r ? POINT{r->root_x, r->root_y} : POINT{0, 0};
  std::free(r);
  return at;
}

}  // namespace

TooltipImage PlainTooltip(const std::u16string& text, int maxWidth, float scale) {
  const ScreenPopupColors colors = GetScreenPopupColors();
  TooltipImage image;
  const int pad = int(std::lround(4.f * scale));
  // Padding is added after the clamp, so the picture can exceed maxWidth: 100 UTF-16 units at
  // scale 1 with maxWidth 600 give 700, clamped to 600, plus 8.
  image.width = std::clamp(int(std::lround(7.f * scale * float(text.size()))), 1, std::max(1, maxWidth)) + 2 * pad;
  image.height = int(std::lround(16.f * scale)) + 2 * pad;
  image.pixels.assign(size_t(image.width) * size_t(image.height), colors.tipBackground);
  const int border = std::max(1, int(std::lround(scale)));
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x)
      if (x < border || y < border || x >= image.width - border || y >= image.height - border)
        image.pixels[size_t(y) * size_t(image.width) + size_t(x)] = colors.tipBorder;
  return image;
}

X11Tooltip::X11Tooltip(std::shared_ptr<X11Connection> connection, const std::u16string& text, int maxWidth,
                       float scale) {
  // mPopup stays null here, so Shown() is false and the destructor has nothing to undo.
  if (connection->Broken()) return;
  const int widest = maxWidth > 0 ? int(std::lround(float(maxWidth) * scale)) : int(std::lround(600.f * scale));
  TooltipImage image;
  if (const ScreenPopupPainter painter = GetScreenPopupPainter(); painter.paintTooltip)
    image = painter.paintTooltip(text, widest, scale, GetScreenPopupColors());
  if (image.width <= 0 || image.height <= 0 || image.pixels.size() != size_t(image.width) * size_t(image.height))
    image = PlainTooltip(text, widest, scale);
  const POINT at = PlaceTooltip(PointerOnScreen(*connection), image.width, image.height, X11WorkArea(*connection), scale);
  // The connection is moved away here, so the placement above has to be worked out first.
  mPopup = std::make_unique<X11Popup>(std::move(connection), at, image.width, image.height, false);
  if (!mPopup->Created()) return;
  X11Popup* popup = mPopup.get();
  // The handler holds a bare pointer, valid only because the destructor unregisters it before
  // mPopup is freed.
  RegisterScreenPopupLocked(&popup->Connection(), popup->Id(), [popup](const xcb_generic_event_t& e) {
    // The mask drops the top bit, which X sets on events sent by another client.
    if ((e.response_type & 0x7F) != XCB_EXPOSE) return;
    const auto& x = reinterpret_cast<const xcb_expose_event_t&>(e);
    popup->Repaint(x.x, x.y, x.width, x.height);
  });
  mPopup->Map();
  mPopup->Show(std::move(image.pixels));
  gShownTip = popup->Id();
  ++gTipsShown;
  standin::CallLog::Record("x11", "tooltip shown");
}

X11Tooltip::~X11Tooltip() {
  if (!Shown()) return;
  UnregisterScreenPopupLocked(mPopup->Id());
  uint32_t id = mPopup->Id();
  // Clears the id only if it is still this tooltip's; one shown later keeps its own.
  gShownTip.compare_exchange_strong(id, 0);
}

uint32_t ShownScreenTooltipWindow() { return gShownTip; }
int ScreenTooltipsShown() { return gTipsShown; }

}  // namespace standin::win
