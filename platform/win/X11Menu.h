// Popup menus on an X11 display: TrackPopupMenu for an owner that is on
// screen shows the menu as override-redirect windows (one per open level,
// drawn with the 2D kit), holds the pointer and keyboard grabs while it is
// open and runs the layer's queue meanwhile, as the system's own modal menu
// loop does. The pointer chooses (release on a row), hovers open submenus,
// a press outside every level dismisses; the keys Up, Down, Home, End step
// over the selectable rows, Right or Enter opens a submenu, Left closes one,
// Escape closes the innermost level (the whole menu at the top), Enter or
// Space chooses.
// Thread: ui (the caller of TrackPopupMenu); the display's events reach the
// menu from ProcessScreenEvents under the screen table's lock.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/win/MenuLayout.h"
#include "platform/win/WinMenus.h"

namespace standin::win {

// Runs the menu at `at` (screen pixels) when `owner` is on a display: the
// chosen command id, −1 when the menu was dismissed; nullopt when the owner
// is not on screen (nothing shown).
std::optional<int64_t> RunScreenMenu(const std::vector<MenuItemRecord>& items, POINT at, HWND owner);

// Colours of menus, message boxes and tooltips on screen (0xAARRGGBB). The
// editor sets its skin's; these are the defaults.
struct ScreenPopupColors {
  uint32_t background = 0xFF26292Eu;
  uint32_t border = 0xFF5A5F66u;
  uint32_t text = 0xFFE8E8E8u;
  uint32_t disabledText = 0xFF80848Au;
  uint32_t hotBackground = 0xFF3B6EA8u;
  uint32_t hotText = 0xFFFFFFFFu;
  uint32_t separator = 0xFF464A50u;
  uint32_t tipBackground = 0xFF1D1D3Au;
  uint32_t tipText = 0xFFFFFFFFu;
  uint32_t tipBorder = 0xFF5250A3u;
  bool operator==(const ScreenPopupColors&) const = default;
};
void SetScreenPopupColors(const ScreenPopupColors& colors);
ScreenPopupColors GetScreenPopupColors();

// What an edit box shows: its text, selection and caret.
struct EditPicture {
  int width = 0;
  int height = 0;
  std::u16string text;
  int selStart = 0;
  int selEnd = 0;
  int caret = 0;
  bool focused = false;
  int align = 0;         // 0 left, 1 centre, 2 right
  float fontPixels = 14.f;
  float scale = 1.f;
};

// What a message box shows (rectangles in its window's pixels).
struct MessageBoxPicture {
  int width = 0;
  int height = 0;
  std::u16string caption;
  RECT captionBar{};
  std::vector<std::u16string> lines;
  int textLeft = 0;
  int textTop = 0;
  int lineHeight = 0;
  std::vector<std::u16string> buttonLabels;
  std::vector<RECT> buttons;
  int defaultButton = 0;
  float fontPixels = 13.f;
  float scale = 1.f;
};

// A tooltip's picture and its size.
struct TooltipImage {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;  // width × height words, 0xAARRGGBB
};

// A dialog window of the layer's own (the file chooser, the colour dialog):
// its parts in the window's pixels, drawn in order over the background.
struct DialogItem {
  enum Kind {
    Caption,  // the title bar with `text`
    Label,    // a line of text (`dim`: greyed)
    Field,    // an edit field: `text`, selection, caret while `hot` (focused)
    Panel,    // a sunken area (a list's background)
    Row,      // a list row: `text`, highlighted when `hot`
    Button,   // `text`; the default one (`hot`) highlighted
    Image,    // `pixels` (0xAARRGGBB, the rectangle's size) as they are
    Frame,    // a thin outline (a marker on an image)
  };
  Kind kind = Label;
  RECT rect{};
  std::u16string text;
  bool hot = false;
  bool dim = false;
  int selStart = 0;
  int selEnd = 0;
  int caret = 0;
  std::vector<uint32_t> pixels;
};
struct DialogPicture {
  int width = 0;
  int height = 0;
  float scale = 1.f;
  float fontPixels = 13.f;
  std::vector<DialogItem> items;
};

// How the layer's own windows are drawn. The window layer above installs
// the 2D kit's painter; without one, menus show their rows as plain bars
// (text widths estimated), so that they still work.
struct ScreenPopupPainter {
  // Width in device pixels of a text at a font size in device pixels.
  std::function<int(const std::u16string& text, float fontSize)> textWidth;
  // The picture of a menu level (geometry.width × geometry.height words,
  // 0xAARRGGBB), with `hotRow` highlighted (−1 none).
  std::function<std::vector<uint32_t>(const MenuGeometry& geometry, int hotRow, float scale,
                                      const MenuMetrics& metrics, const ScreenPopupColors& colors)>
      paintMenu;
  // The picture of a single-line edit box (picture.width × picture.height).
  std::function<std::vector<uint32_t>(const EditPicture& picture)> paintEdit;
  // The character boundary of an edit box's text nearest to `x` (its
  // window's pixels), as the box is drawn.
  std::function<int(const EditPicture& picture, int x)> editIndexAt;
  // The picture of a message box (picture.width × picture.height).
  std::function<std::vector<uint32_t>(const MessageBoxPicture& picture)> paintMessageBox;
  // A tooltip: the text wrapped at `maxWidth` device pixels, with its
  // padding and border.
  std::function<TooltipImage(const std::u16string& text, int maxWidth, float scale, const ScreenPopupColors& colors)>
      paintTooltip;
  // The picture of a dialog window (picture.width × picture.height).
  std::function<std::vector<uint32_t>(const DialogPicture& picture)> paintDialog;
};
void SetScreenPopupPainter(ScreenPopupPainter painter);
ScreenPopupPainter GetScreenPopupPainter();

// Inspection for tests: the X11 windows of the menu levels open now (top
// level first), and how many menus were shown on screen.
std::vector<uint32_t> OpenScreenMenuWindows();
int ScreenMenusShown();

}  // namespace standin::win
