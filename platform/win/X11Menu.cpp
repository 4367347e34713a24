// Popup menus on an X11 display (see X11Menu.h).
// Thread: ui; the event handler runs under the screen table's lock.
#include "platform/win/X11Menu.h"

#include <poll.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

#include "platform/common/ModuleObjects.h"
#include "platform/common/StandIn.h"
#include "platform/win/WinMessageThread.h"
#include "platform/win/WinScreen.h"
#include "platform/win/WinScreenPopups.h"
#include "platform/win/WinUser.h"
#include "platform/win/X11Popup.h"

namespace standin::win {
namespace {

// Shows a popup menu as a stack of X11 windows and blocks the caller until a row is chosen or the
// menu is dismissed. RunScreenMenu opens a session under the screen table's lock, lets go of the
// lock, runs the modal loop and takes the lock again to close. Meanwhile display events reach the
// session through the handler registered for each level, and they open, close and repaint levels
// until Finish sets the result. Colours, the painter and the list of open windows are shared
// records under a lock of their own, which is taken inside the table lock.
struct MenuRecords {
  std::mutex lock;
  ScreenPopupColors colors;
  ScreenPopupPainter painter;
  std::vector<uint32_t> openWindows;
  int shown = 0;
};
// A module object: never destroyed at exit (menus may close then), freed
// when the host is done with the module.
constinit ModuleObject<MenuRecords> gMenus;
MenuRecords& Records() { return gMenus.Get(); }

// Returns a copy, so that the callbacks run later without holding the records lock.
ScreenPopupPainter Painter() {
  std::lock_guard<std::mutex> guard(Records().lock);
  return Records().painter;
}

// Without a painter: bars for the rows, the hot one in its colour.
std::vector<uint32_t> PlainMenu(const MenuGeometry& geometry, int hotRow, const ScreenPopupColors& colors) {
  // Everything starts as background, so only separators and the hot row visibly change in the
  // loop. Rows must lie inside the picture, as nothing is clipped here.
  std::vector<uint32_t> pixels(size_t(geometry.width) * size_t(geometry.height), colors.background);
  for (size_t i = 0; i < geometry.rows.size(); ++i) {
    const MenuRow& row = geometry.rows[i];
    // Separator is tested before hot, so a separator keeps its own colour even when its index is
    // hotRow. It is drawn as one line at mid-height: a row from 10 to 17 gets it at y = 13.
    const uint32_t color = row.separator ? colors.separator : int(i) == hotRow ? colors.hotBackground : colors.background;
    for (LONG y = row.rect.top; y < row.rect.bottom; ++y)
      for (LONG x = row.rect.left; x < row.rect.right; ++x)
        if (!row.separator || y == (row.rect.top + row.rect.bottom) / 2)
          pixels[size_t(y) * size_t(geometry.width) + size_t(x)] = color;
  }
  return pixels;
}

// Right and bottom are exclusive, so a point on the edge shared by two adjacent rectangles belongs
// to just one of them.
bool InsideRect(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

// One open menu: mLevels[0] is the menu itself and each later entry is a submenu of the one
// before. The registered handlers keep a pointer to the session, so it must stay at its address
// and Close must run before it is destroyed. Colours and painter are copied at construction, so
// later changes do not affect a menu that is already open.
class MenuSession {
 public:
  MenuSession(std::shared_ptr<X11Connection> connection, float scale, ScreenPopupColors colors)
      : mConnection(std::move(connection)), mScale(scale), mColors(colors), mPainter(Painter()) {
    mWork = X11WorkArea(*mConnection);
  }

  // All under the screen table's lock.
  bool Open(const std::vector<MenuItemRecord>& items, POINT at) {
    // On false the caller still has to call Close: when the grab fails, the first level is already
    // mapped and registered.
    if (!OpenLevel(items, at, nullptr)) return false;
    mOpenedAt = at;
    // The grabs need the window viewable; another client's grab may still be
    // ending (a host's button release): a few tries, then the menu gives up,
    // since it could not see a click outside it.
    if (!Grab()) return false;
    std::lock_guard<std::mutex> guard(Records().lock);
    // The top level is listed only once the grab is held, whereas submenus list themselves in
    // OpenLevel.
    Records().openWindows.push_back(mLevels[0].popup->Id());
    return true;
  }

  void Close() {
    // The grabs are given up first, while the window that took them still exists.
    ReleasePopupGrabs(*mConnection);
    CloseFrom(0);
  }

  void Handle(const xcb_generic_event_t& event) {
    // The top bit only marks events sent by another client with SendEvent, so it is masked off to
    // get the type.
    switch (event.response_type & 0x7F) {
      case XCB_EXPOSE: {
        const auto& e = reinterpret_cast<const xcb_expose_event_t&>(event);
        for (Level& level : mLevels)
          if (level.popup->Id() == e.window) level.popup->Repaint(e.x, e.y, e.width, e.height);
        break;
      }
      case XCB_MOTION_NOTIFY: {
        const auto& e = reinterpret_cast<const xcb_motion_notify_event_t&>(event);
        // Root coordinates are used because the levels are separate windows, and the grab can
        // report the pointer relative to a window it is not over.
        Hover(POINT{e.root_x, e.root_y});
        break;
      }
      case XCB_BUTTON_PRESS: {
        const auto& e = reinterpret_cast<const xcb_button_press_event_t&>(event);
        if (e.detail >= 4 && e.detail <= 7) break;  // wheel
        if (LevelAt(POINT{e.root_x, e.root_y}) < 0) {
          Finish(-1);  // a press outside every level dismisses
          break;
        }
        // A press inside chooses nothing yet; it only allows the following release to do so.
        mArmed = true;
        break;
      }
      case XCB_BUTTON_RELEASE: {
        const auto& e = reinterpret_cast<const xcb_button_release_event_t&>(event);
        // The release of the click that opened the menu arrives here too. Until mArmed is set it
        // is ignored, otherwise it would choose whatever row lies under the pointer at once.
        if ((e.detail >= 4 && e.detail <= 7) || !mArmed) break;
        const POINT p{e.root_x, e.root_y};
        const int level = LevelAt(p);
        if (level < 0) break;
        const int row = RowOf(size_t(level), p);
        if (row >= 0) Activate(size_t(level), row, false);
        break;
      }
      case XCB_KEY_PRESS: Key(reinterpret_cast<const xcb_key_press_event_t&>(event)); break;
      default: break;
    }
  }

  bool Done() const { return mDone.load(); }
  int64_t Chosen() const { return mChosen; }
  void Finish(int64_t id) {
    // The id is stored before the atomic flag, so whoever sees Done() return true also reads the
    // final id.
    mChosen = id;
    mDone = true;
  }

 private:
  struct Level {
    std::vector<MenuItemRecord> items;
    MenuGeometry geometry;
    std::unique_ptr<X11Popup> popup;
    int hot = -1;
    int openedFrom = -1;  // the row of this level whose submenu is open
  };

  bool Grab() {
    const bool held = mLevels[0].popup->Grab();
    if (!held) standin::CallLog::Record("x11", "menu grab refused");
    return held;
  }

  std::vector<uint32_t> Paint(const MenuGeometry& geometry, int hot) const {
    if (mPainter.paintMenu) {
      std::vector<uint32_t> pixels = mPainter.paintMenu(geometry, hot, mScale, mMetrics, mColors);
      // A picture of the wrong size is dropped for the plain one, since Show needs exactly width ×
      // height words.
      if (pixels.size() == size_t(geometry.width) * size_t(geometry.height)) return pixels;
    }
    return PlainMenu(geometry, hot, mColors);
  }

  // Lays out, places and shows one level and appends it to mLevels. With fromRow set, the last
  // entry of mLevels is taken as the parent, so deeper levels must be closed beforehand. If the
  // window cannot be created, mLevels stays as it was.
  bool OpenLevel(const std::vector<MenuItemRecord>& items, POINT at, const RECT* fromRow) {
    Level level;
    level.items = items;
    const float fontSize = mMetrics.fontSize * mScale;
    level.geometry = LayOutMenu(items, mScale, mMetrics, [&](const std::u16string& t) {
      // The estimate without a painter is 0.55 of the font size per character: 10 characters at 13
      // pixels give 71.
      return mPainter.textWidth ? mPainter.textWidth(t, fontSize) : int(float(t.size()) * fontSize * 0.55f);
    });
    const int w = level.geometry.width, h = level.geometry.height;
    const POINT place = fromRow ? PlaceSubmenu(*fromRow, mLevels.back().popup->ScreenRect(), w, h, mWork)
                                : PlaceMenu(at, w, h, mWork);
    level.popup = std::make_unique<X11Popup>(mConnection, place, w, h, true);
    if (!level.popup->Created()) return false;
    RegisterScreenPopupLocked(mConnection.get(), level.popup->Id(), [this](const xcb_generic_event_t& e) { Handle(e); });
    // Mapped first: a picture put into an unmapped window is lost.
    level.popup->Map();
    level.popup->Show(Paint(level.geometry, -1));
    // mLevels is still empty for the top level, which Open lists itself after the grab.
    if (!mLevels.empty()) {
      std::lock_guard<std::mutex> guard(Records().lock);
      Records().openWindows.push_back(level.popup->Id());
    }
    // This may move the stored levels, so references into mLevels taken before the call must not
    // be used after it.
    mLevels.push_back(std::move(level));
    return true;
  }

  void CloseFrom(size_t first) {
    // Innermost first. Each handler is unregistered while its window still exists, so no event is
    // sent to a level that is gone.
    while (mLevels.size() > first) {
      const xcb_window_t id = mLevels.back().popup->Id();
      UnregisterScreenPopupLocked(id);
      {
        std::lock_guard<std::mutex> guard(Records().lock);
        auto& open = Records().openWindows;
        open.erase(std::remove(open.begin(), open.end(), id), open.end());
      }
      mLevels.pop_back();
    }
    // The remaining innermost level has no submenu any more. Forgetting the row lets the same row
    // open it again.
    if (!mLevels.empty()) mLevels.back().openedFrom = -1;
  }

  void SetHot(size_t level, int row) {
    Level& l = mLevels[level];
    // Motion events arrive in large numbers, so the level is repainted only when the row really
    // changes; −1 clears the highlight.
    if (l.hot == row) return;
    l.hot = row;
    l.popup->Show(Paint(l.geometry, row));
  }

  int LevelAt(POINT p) const {
    // Searched from the innermost level, because a submenu may overlap its parent and lies on top
    // of it.
    for (size_t i = mLevels.size(); i-- > 0;)
      if (InsideRect(mLevels[i].popup->ScreenRect(), p)) return int(i);
    return -1;
  }

  int RowOf(size_t level, POINT p) const {
    const RECT r = mLevels[level].popup->ScreenRect();
    // Rows are in window pixels: a level at (200, 100) and a pointer at (210, 130) ask for the row
    // at (10, 30).
    return MenuRowAt(mLevels[level].geometry, POINT{p.x - r.left, p.y - r.top});
  }

  RECT RowOnScreen(size_t level, int row) const {
    const RECT origin = mLevels[level].popup->ScreenRect();
    RECT r = mLevels[level].geometry.rows[size_t(row)].rect;
    return RECT{r.left + origin.left, r.top + origin.top, r.right + origin.left, r.bottom + origin.top};
  }

  void OpenSubmenu(size_t level, int row) {
    // Moving within the row whose submenu is already open must not close and rebuild it, which
    // would flicker.
    if (mLevels[level].openedFrom == row && mLevels.size() > level + 1) return;
    CloseFrom(level + 1);
    const MenuRow& r = mLevels[level].geometry.rows[size_t(row)];
    // Copied, so that the list does not depend on mLevels, which OpenLevel grows.
    const std::vector<MenuItemRecord> items = mLevels[level].items[size_t(r.item)].submenu;
    const RECT rowRect = RowOnScreen(level, row);
    if (OpenLevel(items, POINT{rowRect.right, rowRect.top}, &rowRect)) mLevels[level].openedFrom = row;
  }

  void Hover(POINT p) {
    // More than 3 pixels of travel on either axis counts as intent, so a press, drag and release
    // can choose a row. Opened at (100, 100), moving to (103, 100) does not arm the menu but (104,
    // 100) does.
    if (std::abs(p.x - mOpenedAt.x) > 3 || std::abs(p.y - mOpenedAt.y) > 3) mArmed = true;
    const int level = LevelAt(p);
    if (level < 0) return;
    const int row = RowOf(size_t(level), p);
    SetHot(size_t(level), row);
    if (row >= 0 && mLevels[size_t(level)].geometry.rows[size_t(row)].submenu &&
        mLevels[size_t(level)].geometry.rows[size_t(row)].selectable) {
      OpenSubmenu(size_t(level), row);
    } else if (size_t(level) + 1 < mLevels.size() && row >= 0) {
      CloseFrom(size_t(level) + 1);
    }
  }

  // Choose a command row, or open a submenu row (its first row hot when
  // reached by key).
  void Activate(size_t level, int row, bool byKey) {
    const MenuRow& r = mLevels[level].geometry.rows[size_t(row)];
    if (!r.selectable) return;
    if (r.submenu) {
      OpenSubmenu(level, row);
      // The submenu may have failed to open, so its existence is checked before its first
      // selectable row is made hot.
      if (byKey && mLevels.size() > level + 1)
        SetHot(level + 1, NextSelectableRow(mLevels[level + 1].geometry, -1, 1));
      return;
    }
    // Only the low 16 bits are reported: 0x12345 gives 0x2345. The result is thus never negative
    // and cannot be taken for the −1 of a dismissal.
    Finish(int64_t(mLevels[level].items[size_t(r.item)].id & 0xFFFF));
  }

  void Key(const xcb_key_press_event_t& e) {
    X11Key key;
    if (!mConnection->TranslateKey(e.detail, e.state, false, key)) return;
    // Keys act on the innermost level, wherever the pointer is. At least one level must be open
    // here.
    const size_t level = mLevels.size() - 1;
    Level& l = mLevels[level];
    switch (key.virtualKey) {
      case VK_DOWN: SetHot(level, NextSelectableRow(l.geometry, l.hot, 1)); break;
      case VK_UP: SetHot(level, NextSelectableRow(l.geometry, l.hot, -1)); break;
      // Home and End start the search from −1, meaning no row, going forward or backward.
      case VK_HOME: SetHot(level, NextSelectableRow(l.geometry, -1, 1)); break;
      case VK_END: SetHot(level, NextSelectableRow(l.geometry, -1, -1)); break;
      case VK_RIGHT:
        if (l.hot >= 0 && l.geometry.rows[size_t(l.hot)].submenu) Activate(level, l.hot, true);
        break;
      case VK_LEFT:
        // At the top level there is nothing to go back to, so Left does nothing; only Escape
        // closes the whole menu.
        if (level > 0) CloseFrom(level);
        break;
      case VK_ESCAPE:
        if (level > 0)
          CloseFrom(level);
        else
          Finish(-1);
        break;
      case VK_RETURN:
      case VK_SPACE:
        if (l.hot >= 0) Activate(level, l.hot, true);
        break;
      default: break;
    }
  }

  // Shared ownership keeps the connection, and with it the descriptor the modal loop waits on,
  // alive while the menu is open.
  std::shared_ptr<X11Connection> mConnection;
  float mScale;
  ScreenPopupColors mColors;
  ScreenPopupPainter mPainter;
  MenuMetrics mMetrics;
  RECT mWork{};
  std::vector<Level> mLevels;
  POINT mOpenedAt{};
  bool mArmed = false;  // a press in the menu, or the pointer moved since it opened
  std::atomic<bool> mDone{false};
  int64_t mChosen = -1;
};

}  // namespace

void SetScreenPopupColors(const ScreenPopupColors& colors) {
  std::lock_guard<std::mutex> guard(Records().lock);
  Records().colors = colors;
}

ScreenPopupColors GetScreenPopupColors() {
  std::lock_guard<std::mutex> guard(Records().lock);
  return Records().colors;
}

void SetScreenPopupPainter(ScreenPopupPainter painter) {
  std::lock_guard<std::mutex> guard(Records().lock);
  Records().painter = std::move(painter);
}

ScreenPopupPainter GetScreenPopupPainter() { return Painter(); }

std::vector<uint32_t> OpenScreenMenuWindows() {
  std::lock_guard<std::mutex> guard(Records().lock);
  return Records().openWindows;
}

int ScreenMenusShown() {
  std::lock_guard<std::mutex> guard(Records().lock);
  return Records().shown;
}

std::optional<int64_t> RunScreenMenu(const std::vector<MenuItemRecord>& items, POINT at, HWND owner) {
  std::unique_ptr<MenuSession> session;
  int fd = -1;
  {
    // Held only for this block: the handlers run under this lock while the modal loop delivers
    // events, so it must be free by then.
    std::lock_guard<std::mutex> guard(ScreenTableLock());
    std::shared_ptr<X11Connection> connection = ScreenConnectionShowingLocked(owner);
    if (!connection) return std::nullopt;
    at = LayerToDisplayLocked(owner, at);
    const UINT dpi = GetDpiForWindow(owner);
    // 144 dpi gives 1.5; anything below 96, including 0, gives 1.
    const float scale = dpi >= 96 ? float(dpi) / 96.f : 1.f;
    // Read before the connection is moved into the session, after which this pointer is empty.
    fd = connection->Fd();
    session = std::make_unique<MenuSession>(std::move(connection), scale, GetScreenPopupColors());
    if (!session->Open(items, at)) {
      session->Close();
      // The owner is on a display, so this counts as a dismissal and not as nullopt, which would
      // mean nothing could be shown there.
      return int64_t(-1);
    }
  }
  {
    std::lock_guard<std::mutex> guard(Records().lock);
    ++Records().shown;
  }
  standin::CallLog::Record("x11", "menu shown");
  // Display events (the menu's reach it through its handler), then the
  // thread's own messages, until a choice or dismissal.
  RunPopupModalLoop(fd, owner, [&] { return session->Done(); }, [&] { session->Finish(-1); });
  std::lock_guard<std::mutex> guard(ScreenTableLock());
  session->Close();
  return session->Done() ? session->Chosen() : int64_t(-1);
}

}  // namespace standin::win
