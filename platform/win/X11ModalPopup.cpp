// Modal windows of the layer's own (see X11ModalPopup.h).
// Thread: ui; the event handler runs under the screen table's lock.
#include "platform/win/X11ModalPopup.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>

#include "platform/common/StandIn.h"
#include "platform/win/WinScreenPopups.h"
#include "platform/win/WinUser.h"
#include "platform/win/X11Popup.h"

namespace standin::win {
namespace {

constexpr auto kRepeatTime = std::chrono::milliseconds(400);
constexpr int kRepeatDistance = 4;

// The top-left corner of a window of width × height centred over the
// mirrored window `shown`, kept inside the work area.
POINT PlaceOverEditorLocked(HWND shown, int width, int height, const RECT& work) {
  RECT editor{};
  GetWindowRect(shown, &editor);
  const POINT centre =
      LayerToDisplayLocked(shown, POINT{(editor.left + editor.right) / 2, (editor.top + editor.bottom) / 2});
  return POINT{std::clamp<LONG>(centre.x - width / 2, work.left, std::max<LONG>(work.left, work.right - width)),
               std::clamp<LONG>(centre.y - height / 2, work.top, std::max<LONG>(work.top, work.bottom - height))};
}

// One open modal window: the popup with input, its events turned into the
// kind's hooks (a double click told from two clicks), redrawn when a hook
// says the picture changed. Used under the screen table's lock.
class ModalPopupSession {
 public:
  explicit ModalPopupSession(ModalPopupKind& kind) : mKind(kind) {}

  // Makes the window, routes its events, maps, draws and grabs: false when
  // a step failed (Close it then as well).
  bool Open(std::shared_ptr<X11Connection> connection, POINT at, SIZE size) {
    mPopup = std::make_unique<X11Popup>(std::move(connection), at, int(size.cx), int(size.cy), true);
    if (!mPopup->Created()) return false;
    RegisterScreenPopupLocked(&mPopup->Connection(), mPopup->Id(),
                              [this](const xcb_generic_event_t& e) { Handle(e); });
    mPopup->Map();
    Draw();
    if (!mPopup->Grab()) return false;
    if (mKind.Composes()) mPopup->Connection().ResetCompose();
    mKind.ShownIn(mPopup->Id());
    return true;
  }

  // Ends its grabs and its routing and destroys it (nothing when none).
  void Close() {
    if (mPopup) {
      ReleasePopupGrabs(mPopup->Connection());
      UnregisterScreenPopupLocked(mPopup->Id());
      mPopup.reset();
    }
    mKind.ShownIn(0);
  }

 private:
  void Draw() { mPopup->Show(mKind.Paint()); }

  POINT Local(int16_t rootX, int16_t rootY) const {
    const RECT box = mPopup->ScreenRect();
    return POINT{rootX - box.left, rootY - box.top};
  }

  bool Press(const xcb_button_press_event_t& e) {
    const POINT at = Local(e.root_x, e.root_y);
    const auto now = std::chrono::steady_clock::now();
    const bool repeat = e.detail == 1 && now - mLastPress < kRepeatTime &&
                        std::abs(at.x - mLastAt.x) <= kRepeatDistance && std::abs(at.y - mLastAt.y) <= kRepeatDistance;
    if (e.detail == 1) {
      mLastPress = repeat ? std::chrono::steady_clock::time_point{} : now;  // a third press starts anew
      mLastAt = at;
    }
    return mKind.Press(at, e.detail, repeat);
  }

  void Handle(const xcb_generic_event_t& event) {
    bool changed = false;
    switch (event.response_type & 0x7F) {
      case XCB_EXPOSE: {
        const auto& e = reinterpret_cast<const xcb_expose_event_t&>(event);
        mPopup->Repaint(e.x, e.y, e.width, e.height);
        break;
      }
      case XCB_BUTTON_PRESS: changed = Press(reinterpret_cast<const xcb_button_press_event_t&>(event)); break;
      case XCB_BUTTON_RELEASE: {
        const auto& e = reinterpret_cast<const xcb_button_release_event_t&>(event);
        changed = mKind.Release(Local(e.root_x, e.root_y), e.detail);
        break;
      }
      case XCB_MOTION_NOTIFY: {
        const auto& e = reinterpret_cast<const xcb_motion_notify_event_t&>(event);
        if (e.state & XCB_BUTTON_MASK_1) changed = mKind.Drag(Local(e.root_x, e.root_y));
        break;
      }
      case XCB_KEY_PRESS: {
        const auto& e = reinterpret_cast<const xcb_key_press_event_t&>(event);
        X11Key key;
        if (!mPopup->Connection().TranslateKey(e.detail, e.state, mKind.Composes(), key)) break;
        changed = mKind.Key(key, (e.state & XCB_MOD_MASK_SHIFT) != 0, (e.state & XCB_MOD_MASK_CONTROL) != 0);
        break;
      }
      default: break;
    }
    if (changed && mPopup) Draw();
  }

  ModalPopupKind& mKind;
  std::unique_ptr<X11Popup> mPopup;
  std::chrono::steady_clock::time_point mLastPress{};
  POINT mLastAt{};
};

}  // namespace

bool RunModalPopup(HWND owner, ModalPopupKind& kind, const char* what) {
  std::unique_ptr<ModalPopupSession> session;
  HWND shown = nullptr;
  int fd = -1;
  {
    std::lock_guard<std::mutex> guard(ScreenTableLock());
    shown = MirroredWindowForLocked(owner);
    std::shared_ptr<X11Connection> connection = shown ? ScreenConnectionShowingLocked(shown) : nullptr;
    if (!connection) return false;
    const UINT dpi = GetDpiForWindow(shown);
    const float scale = dpi >= 96 ? float(dpi) / 96.f : 1.f;
    const RECT work = X11WorkArea(*connection);
    const SIZE size = kind.LayOut(scale, work);
    const POINT at = PlaceOverEditorLocked(shown, int(size.cx), int(size.cy), work);
    fd = connection->Fd();
    session = std::make_unique<ModalPopupSession>(kind);
    if (!session->Open(std::move(connection), at, size)) {
      session->Close();
      kind.Cancel();
      return true;
    }
  }
  standin::CallLog::Record("x11", std::string(what) + " shown");
  const auto locked = [](const auto& step) {
    std::lock_guard<std::mutex> guard(ScreenTableLock());
    return step();
  };
  RunPopupModalLoop(fd, shown, [&] { return locked([&] { return kind.Done(); }); },
                    [&] { locked([&] { kind.Cancel(); }); });
  std::lock_guard<std::mutex> guard(ScreenTableLock());
  if (!kind.Done()) kind.Cancel();  // its editor or the display went
  session->Close();
  return true;
}

}  // namespace standin::win
