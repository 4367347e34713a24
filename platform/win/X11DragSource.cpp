// XDND source (see X11DragSource.h).
// Thread: ui; the event handler runs under the screen table's lock.
#include "platform/win/X11DragSource.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>

#include "platform/common/StandIn.h"
#include "platform/win/UriList.h"
#include "platform/win/WinScreenPopups.h"
#include "platform/win/WinUser.h"
#include "platform/win/X11Connection.h"
#include "platform/win/X11Popup.h"
#include "platform/win/X11SelectionTransfer.h"

namespace standin::win {
namespace {

// Runs a file drag from an editor to another X11 program as a small state machine fed from two
// sides. X events enter through Handle under the screen table's lock and update the button, Escape
// and target state, while the modal loop's done callback copies that state, asks the drop source,
// and calls Drop or Cancel. Towards the target the messages go Enter, then Position answered by
// Status, then Leave or Drop, and after a drop the session waits for Finished. The target fetches
// the file list itself through selection requests. Close has to run before a session that tried to
// open is destroyed, because the registered handlers hold its this pointer.
constexpr uint32_t kSourceVersion = 5;
constexpr auto kFinishWait = std::chrono::seconds(2);

// Guards gRecord alone, so LastScreenDrag needs no screen table lock. RunScreenDrag takes it while
// already holding the screen table's lock; taking the two in the opposite order elsewhere could
// deadlock.
std::mutex gRecordLock;
ScreenDragRecord gRecord;
std::atomic<bool> gRunning{false};

class DragSession {
 public:
  DragSession(std::shared_ptr<X11Connection> connection, std::string uris)
      : mConnection(std::move(connection)), mUris(std::move(uris)) {}

  // Makes the drag's own window, owns the selection and takes the grabs.
  bool Open() {
    // A 1 by 1 window at (-10, -10) lies outside the visible screen; it exists to own the
    // selection, hold the grabs and be named as the source in each message.
    mWindow = std::make_unique<X11Popup>(mConnection, POINT{-10, -10}, 1, 1, true);
    if (!mWindow->Created()) return false;
    RegisterScreenPopupLocked(mConnection.get(), mWindow->Id(), [this](const xcb_generic_event_t& e) { Handle(e); });
    // A target taking a long list in pieces: its window's events come here.
    const X11Connection* raw = mConnection.get();
    mSender = std::make_unique<X11SelectionSender>(*mConnection, [this, raw](xcb_window_t window, bool on) {
      if (on)
        RegisterScreenPopupLocked(raw, window, [this](const xcb_generic_event_t& e) { mSender->Handle(e); });
      else
        UnregisterScreenPopupLocked(window);
    });
    // Mapping comes before the grab because X refuses a pointer grab on a window that is not
    // viewable.
    mWindow->Map();
    xcb_set_selection_owner(Raw(), mWindow->Id(), Atom("XdndSelection"), XCB_CURRENT_TIME);
    if (!mWindow->Grab()) return false;
    // A button let go before the grab sends its release elsewhere: the drag
    // takes the button as it is once grabbed (up: it drops at once), instead
    // of waiting for a release that already happened.
    if (xcb_query_pointer_reply_t* pointer =
            xcb_query_pointer_reply(Raw(), xcb_query_pointer(Raw(), mWindow->Id()), nullptr)) {
      mButtonDown = (pointer->mask & XCB_BUTTON_MASK_1) != 0;
      std::free(pointer);
    }
    return true;
  }

  // Also cleans up after an Open that failed halfway, and does nothing if Open was never called.
  // The window goes last, since the Leave message, the unregistering and the ungrabbing come first
  // and partly need its id.
  void Close() {
    if (!mWindow) return;
    if (mTarget && !mDropped) Send("XdndLeave", {mWindow->Id(), 0, 0, 0, 0});
    mSender.reset();
    UnregisterScreenPopupLocked(mWindow->Id());
    if (!mConnection->Broken()) {
      xcb_ungrab_pointer(Raw(), XCB_CURRENT_TIME);
      xcb_ungrab_keyboard(Raw(), XCB_CURRENT_TIME);
    }
    mWindow.reset();
  }

  // What the drop source is asked each turn.
  bool Escape() const { return mEscape; }
  // The button state in the form QueryContinueDrag expects: a usual source answers drop once
  // MK_LBUTTON is missing.
  DWORD Keys() const { return mButtonDown ? MK_LBUTTON : 0; }
  bool Accepted() const { return mTarget != XCB_WINDOW_NONE && mAccepted; }

  // The source said drop: offered to an accepting target, else over.
  void Drop() {
    // Released while the target's answer to the last position is still on
    // its way: that answer decides.
    if (mTarget && mWaiting) {
      // Message calls Drop again when the status arrives. If none comes within kFinishWait, Over
      // cancels the drag.
      mDropPending = true;
      mDropDeadline = std::chrono::steady_clock::now() + kFinishWait;
      return;
    }
    mDropPending = false;
    // No target, or one that refused: it gets a Leave instead of a Drop, and the drag is over at
    // once with nothing to wait for.
    if (!Accepted()) {
      if (mTarget) Send("XdndLeave", {mWindow->Id(), 0, 0, 0, 0});
      mTarget = XCB_WINDOW_NONE;
      mOver = true;
      return;
    }
    Send("XdndDrop", {mWindow->Id(), 0, XCB_CURRENT_TIME, 0, 0});
    // From here on Cancel and Close send no Leave, since the target has been told to drop. The
    // deadline starts anew for its XdndFinished.
    mDropped = true;
    mDropDeadline = std::chrono::steady_clock::now() + kFinishWait;
  }
  void Cancel() {
    mDropPending = false;
    if (mTarget && !mDropped) Send("XdndLeave", {mWindow->Id(), 0, 0, 0, 0});
    mTarget = XCB_WINDOW_NONE;
    mOver = true;
  }
  // Asking also enforces the deadline: a drop sent at 10.0 s with no answer is cancelled by the
  // first call after 12.0 s. A lost connection counts as over too.
  bool Over() {
    if ((mDropped || mDropPending) && !mOver && std::chrono::steady_clock::now() > mDropDeadline) Cancel();
    return mOver || mConnection->Broken();
  }
  bool Dropped() const { return mDropped; }
  bool Deciding() const { return mDropped || mDropPending; }
  bool Finished() const { return mFinished; }
  xcb_window_t Target() const { return mLastTarget; }

 private:
  xcb_connection_t* Raw() const { return mConnection->Raw(); }
  xcb_atom_t Atom(const char* name) const { return mConnection->Atom(name); }

  // Does nothing without a target, so callers must send a Leave before they clear or replace
  // mTarget. The flush pushes the message out now instead of leaving it in xcb's buffer.
  void Send(const char* type, const uint32_t (&data)[5]) {
    if (mTarget == XCB_WINDOW_NONE || mConnection->Broken()) return;
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = mTarget;
    message.type = Atom(type);
    std::memcpy(message.data.data32, data, sizeof data);
    xcb_send_event(Raw(), 0, mTarget, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
    xcb_flush(Raw());
  }

  // The XDND version a window takes drops with (0: none; below 3 refused).
  uint32_t AwareVersion(xcb_window_t window) {
    xcb_get_property_reply_t* r = xcb_get_property_reply(
        Raw(), xcb_get_property(Raw(), 0, window, Atom("XdndAware"), XCB_ATOM_ATOM, 0, 1), nullptr);
    uint32_t version = 0;
    // Format and length are checked before the value is read, as another program wrote the
    // property. A version of 2 gives 0, while 4 is returned as 4.
    if (r && r->format == 32 && xcb_get_property_value_length(r) >= 4)
      version = *static_cast<const uint32_t*>(xcb_get_property_value(r));
    std::free(r);
    return version >= 3 ? version : 0;
  }

  // The deepest window under the root point that takes drops, from the
  // top-level down (a window manager's frame holds the program's window).
  std::pair<xcb_window_t, uint32_t> TargetAt(int16_t x, int16_t y) {
    // Each round asks which child of the current window holds the root point and steps into it:
    // root, then a frame, then the program's window. The first window with a usable XdndAware ends
    // the search, and 16 levels bound the round trips.
    const xcb_window_t root = mConnection->Screen().root;
    xcb_window_t window = root;
    for (int depth = 0; depth < 16; ++depth) {
      xcb_translate_coordinates_reply_t* r =
          xcb_translate_coordinates_reply(Raw(), xcb_translate_coordinates(Raw(), root, window, x, y), nullptr);
      const xcb_window_t child = r ? r->child : xcb_window_t(XCB_WINDOW_NONE);
      std::free(r);
      if (child == XCB_WINDOW_NONE) break;
      window = child;
      // A window of this process ends the search with no target, so the drag doesn't go on to look
      // at its children.
      if (IsMirrorWindowLocked(mConnection.get(), window)) return {XCB_WINDOW_NONE, 0};
      if (const uint32_t version = AwareVersion(window)) return {window, version};
    }
    return {XCB_WINDOW_NONE, 0};
  }

  // The flags are set before sending: the answer is now awaited, and the position going out is the
  // newest one. The root point is packed with x in the high half, so (300, 200) becomes
  // 0x012C00C8. Casting to uint16_t first keeps a negative y from spreading its sign bits into x.
  void SendPosition() {
    mWaiting = true;
    mMoved = false;
    Send("XdndPosition", {mWindow->Id(), 0, uint32_t(uint16_t(mX)) << 16 | uint16_t(mY), XCB_CURRENT_TIME,
                          Atom("XdndActionCopy")});
  }

  void Moved(int16_t x, int16_t y) {
    // Once the button is up the target is settled, so later motion must not switch it or send more
    // positions.
    if (mDropped || mDropPending) return;
    if (mTarget && x == mX && y == mY) return;  // the target knows this place
    mX = x;
    mY = y;
    const auto [target, version] = TargetAt(x, y);
    // The old target hears Leave while mTarget still names it. The new one starts unaccepted and
    // with no answer outstanding, so its first position goes out right after Enter.
    if (target != mTarget) {
      if (mTarget) Send("XdndLeave", {mWindow->Id(), 0, 0, 0, 0});
      mTarget = target;
      mAccepted = false;
      mWaiting = false;
      if (!mTarget) return;
      mLastTarget = mTarget;
      // Both sides speak the lower version: a target announcing 4 gets 4, one announcing 6 gets 5.
      // The version sits in the top byte; the low bit stays 0 because the single type fits in the
      // message and no type list is needed.
      const uint32_t used = std::min(version, kSourceVersion);
      Send("XdndEnter", {mWindow->Id(), used << 24, Atom("text/uri-list"), 0, 0});
    }
    // One position at a time: the next waits for the target's status.
    if (mWaiting)
      mMoved = true;
    else
      SendPosition();
  }

  void Message(const xcb_client_message_event_t& m) {
    // The first word names the sending window. A late status from a window the pointer has already
    // left fails this test and can't change the current target's state.
    if (m.format != 32 || m.data.data32[0] != mTarget || mTarget == XCB_WINDOW_NONE) return;
    if (m.type == Atom("XdndStatus")) {
      // Cleared before the Drop call below, which would otherwise see an answer still outstanding
      // and postpone itself again.
      mWaiting = false;
      // Bit 0 says the target would take the drop. An action of 0 passes as well as copy; another
      // action, such as move, counts as a refusal.
      mAccepted = (m.data.data32[1] & 1) && (m.data.data32[4] == Atom("XdndActionCopy") || m.data.data32[4] == 0);
      if (mDropPending)
        Drop();
      else if (mMoved && !mDropped)
        SendPosition();
    } else if (m.type == Atom("XdndFinished") && mDropped) {
      // Version 5 says whether the target took the files.
      mFinished = (m.data.data32[1] & 1) != 0;
      mOver = true;
    }
  }

  void Answer(const xcb_selection_request_event_t& request) {
    // A requestor that names no property is answered in a property named after the target, the
    // convention for old clients.
    const xcb_atom_t property = request.property == XCB_ATOM_NONE ? request.target : request.property;
    const xcb_atom_t uris = Atom("text/uri-list");
    const xcb_atom_t targets = Atom("TARGETS");
    bool answered = false;
    if (request.selection == Atom("XdndSelection")) {
      if (request.target == targets) {
        const xcb_atom_t offered[] = {targets, uris};
        xcb_change_property(Raw(), XCB_PROP_MODE_REPLACE, request.requestor, property, XCB_ATOM_ATOM, 32, 2, offered);
        answered = true;
      } else if (request.target == uris && mSender->Send(request, property, uris, mUris)) {
        return;  // whole or in pieces; the sender answered
      }
    }
    // Each request that reaches this point gets a notify, since the requestor waits for one. A
    // property of None tells it the conversion was refused.
    SendSelectionNotify(*mConnection, request, answered ? property : xcb_atom_t(XCB_ATOM_NONE));
  }

  void Handle(const xcb_generic_event_t& e) {
    // The top bit marks events sent by another client, as XDND's messages are; masking it off lets
    // them match the same cases.
    switch (e.response_type & 0x7F) {
      case XCB_MOTION_NOTIFY: {
        const auto& m = reinterpret_cast<const xcb_motion_notify_event_t&>(e);
        mButtonDown = (m.state & XCB_BUTTON_MASK_1) != 0;
        Moved(m.root_x, m.root_y);
        break;
      }
      case XCB_BUTTON_PRESS:
      case XCB_BUTTON_RELEASE: {
        const auto& b = reinterpret_cast<const xcb_button_press_event_t&>(e);
        // The state field of a button event describes the moment before it, so the new state is
        // taken from the event's kind.
        if (b.detail == 1) mButtonDown = (e.response_type & 0x7F) == XCB_BUTTON_PRESS;
        Moved(b.root_x, b.root_y);
        break;
      }
      case XCB_KEY_PRESS: {
        const auto& k = reinterpret_cast<const xcb_key_press_event_t&>(e);
        X11Key key;
        // Escape is only noted here. The drop source hears of it on the next turn and decides
        // whether the drag ends.
        if (mConnection->TranslateKey(k.detail, k.state, false, key) && key.virtualKey == VK_ESCAPE) mEscape = true;
        break;
      }
      case XCB_CLIENT_MESSAGE: Message(reinterpret_cast<const xcb_client_message_event_t&>(e)); break;
      case XCB_SELECTION_REQUEST: Answer(reinterpret_cast<const xcb_selection_request_event_t&>(e)); break;
      default: break;
    }
  }

  std::shared_ptr<X11Connection> mConnection;
  std::string mUris;
  std::unique_ptr<X11Popup> mWindow;
  std::unique_ptr<X11SelectionSender> mSender;
  xcb_window_t mTarget = XCB_WINDOW_NONE;
  // Survives the clearing of mTarget in Drop and Cancel, so the record can still name the last
  // window entered.
  xcb_window_t mLastTarget = XCB_WINDOW_NONE;
  int16_t mX = 0;
  int16_t mY = 0;
  bool mButtonDown = true;  // a drag starts with the button held
  bool mEscape = false;
  bool mAccepted = false;
  bool mWaiting = false;
  bool mMoved = false;
  bool mDropped = false;
  bool mDropPending = false;
  bool mFinished = false;
  bool mOver = false;
  // Shared by two waits that follow each other: first for a late status, then for XdndFinished.
  std::chrono::steady_clock::time_point mDropDeadline{};
};

}  // namespace

std::optional<HRESULT> RunScreenDrag(const std::vector<std::string>& paths, IDropSource* source, DWORD okEffects,
                                     DWORD* effect) {
  std::unique_ptr<DragSession> session;
  HWND owner = nullptr;
  int fd = -1;
  {
    // Held only for the setup. It must be released before the modal loop, whose callbacks take the
    // same lock and call the source's own code.
    std::lock_guard<std::mutex> guard(ScreenTableLock());
    owner = MirroredWindowForLocked(GetCapture());
    if (!owner) owner = MirroredWindowForLocked(nullptr);
    std::shared_ptr<X11Connection> connection = owner ? ScreenConnectionShowingLocked(owner) : nullptr;
    // Returns before *effect is touched, so the caller can tell that no drag took place here.
    if (!connection) return std::nullopt;
    fd = connection->Fd();
    session = std::make_unique<DragSession>(std::move(connection), UriListOfPaths(paths));
    // Only copying is offered, so a source that doesn't allow it is cancelled before any window or
    // grab is made. The tests run left to right, and Open is tried last.
    if (paths.empty() || !(okEffects & DROPEFFECT_COPY) || !session->Open()) {
      session->Close();
      *effect = DROPEFFECT_NONE;
      return DRAGDROP_S_CANCEL;
    }
  }
  standin::CallLog::Record("x11", "drag started");
  gRunning = true;
  HRESULT result = S_OK;
  // Each turn the source decides (outside the screen's lock: it is the
  // caller's code), then the display and the thread's queue run.
  const auto done = [&] {
    // The state is copied out under the lock so that the source can be called without it; its code
    // may well send messages or call back into the layer.
    bool escape = false, accepted = false, over = false, dropped = false;
    DWORD keys = 0;
    {
      std::lock_guard<std::mutex> guard(ScreenTableLock());
      escape = session->Escape();
      keys = session->Keys();
      accepted = session->Accepted();
      over = session->Over();
      dropped = session->Deciding();
    }
    if (over) return true;
    // After the drop the source is asked nothing more, and the loop keeps turning until Over
    // reports an answer or the deadline.
    if (dropped) return false;
    result = source->QueryContinueDrag(escape ? TRUE : FALSE, keys);
    source->GiveFeedback(accepted ? DROPEFFECT_COPY : DROPEFFECT_NONE);
    // S_OK means carry on. DRAGDROP_S_DROP drops, and any other result, errors included, cancels.
    if (result == S_OK) return false;
    std::lock_guard<std::mutex> guard(ScreenTableLock());
    if (result == DRAGDROP_S_DROP)
      session->Drop();
    else
      session->Cancel();
    return session->Over();
  };
  // The last callback is the loop's way to abort: it ends the session and overrides whatever the
  // source answered last.
  RunPopupModalLoop(fd, owner, done, [&] {
    std::lock_guard<std::mutex> guard(ScreenTableLock());
    session->Cancel();
    result = DRAGDROP_S_CANCEL;
  });
  gRunning = false;
  std::lock_guard<std::mutex> guard(ScreenTableLock());
  const bool finished = session->Finished();
  *effect = finished ? DROPEFFECT_COPY : DROPEFFECT_NONE;
  {
    std::lock_guard<std::mutex> recordGuard(gRecordLock);
    gRecord = ScreenDragRecord{session->Target(), session->Dropped(), finished, gRecord.drags + 1};
  }
  session->Close();
  // A drop that the target refused still reports DRAGDROP_S_DROP; the caller learns from *effect
  // whether the files were taken.
  return result == S_OK || result == DRAGDROP_S_DROP ? DRAGDROP_S_DROP : DRAGDROP_S_CANCEL;
}

bool ScreenDragRunning() { return gRunning; }

ScreenDragRecord LastScreenDrag() {
  std::lock_guard<std::mutex> guard(gRecordLock);
  return gRecord;
}

}  // namespace standin::win
