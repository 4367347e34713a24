// One layer window shown on an X11 display: an X11 child window of the
// host's window, at the layer window's place and size, showing every picture
// the layer presents (MIT-SHM where the server offers it, plain put-image
// otherwise), repainting exposed parts from the layer's last picture, and
// turning the window's pointer, key and focus events into layer input.
// Thread: any; callers hold the screen table's lock (WinScreen.cpp). Owns the X11
// window, its graphics context and the shared-memory segment; shares the
// connection with the other mirrors of the same host window.
#pragma once

#include <memory>
#include <vector>

#include "platform/win/X11Connection.h"
#include "platform/win/X11Input.h"

namespace standin::win {

class X11Mirror {
 public:
  // Creates and maps the child of `parent` at `rect` (parent pixels). Check
  // Created(): the parent may have gone meanwhile.
  X11Mirror(std::shared_ptr<X11Connection> connection, xcb_window_t parent, HWND window, const RECT& rect);
  ~X11Mirror();
  X11Mirror(const X11Mirror&) = delete;
  X11Mirror& operator=(const X11Mirror&) = delete;

  bool Created() const { return mId != XCB_WINDOW_NONE; }
  // The display destroyed the window (its parent went first).
  bool Gone() const { return mGone; }
  xcb_window_t Id() const { return mId; }
  HWND Window() const { return mWindow; }
  X11Connection& Connection() const { return *mConnection; }
  const std::shared_ptr<X11Connection>& SharedConnection() const { return mConnection; }
  bool UsesSharedMemory() const { return mSegments[0].address != nullptr; }
  bool HoldsKeyboard() const { return mHoldsKeyboard; }
  int CursorShape() const { return mCursorShape; }
  bool PointerInside() const { return mPointer.PointerInside() || mPointer.ButtonsDown(); }

  // Shows the picture, of which only `damage` changed since the last one
  // (the whole picture after a size change). Through MIT-SHM only the
  // damage is copied and sent, into one of two segments, and the server's
  // completion event frees a segment: no round trip per picture unless the
  // server is two pictures behind.
  void Present(const uint32_t* pixels, int width, int height, size_t rowBytes, const RECT& damage);
  void Place(const RECT& rect);
  void SetCursor(X11CursorShape shape);
  void WarpPointer(int x, int y);
  // The keyboard: a text entry inside the window claims it, and so does a
  // press of a pointer button in the window (until the pointer leaves it,
  // Escape is typed or the user puts the keyboard elsewhere), as users of
  // plug-in editors in Linux hosts expect. The first claim takes the
  // display's keyboard focus (keeping whose it was) and starts listening to
  // keys; when the last one goes, the focus goes back to that window when
  // still ours (the host's top-level window when that one is gone).
  enum KeyboardClaim : uint8_t { kForEntry = 1, kForClick = 2 };
  void TakeKeyboard(KeyboardClaim claim);
  void ReleaseKeyboard(KeyboardClaim claim);
  void ReturnKeyboard();  // drops every claim
  bool ClaimedForClick() const { return (mClaims & kForClick) != 0; }
  // A key the editor did not use, sent on to the window that had the
  // keyboard before us (the host's), as the display would have sent it.
  void ForwardKey(bool down, uint8_t keycode, uint16_t state);

  // The server finished reading a shared-memory segment (its completion event).
  void ShmCompleted(uint32_t segmentId);
  // Handles one event addressed to this window.
  void Handle(const xcb_generic_event_t& event, std::vector<LayerInput>& out);
  // Input that comes from time passing (hover), whenever the display is pumped.
  void Idle(std::chrono::steady_clock::time_point now, std::vector<LayerInput>& out) {
    if (Live()) mPointer.Idle(now, out);
  }

 private:
  // Two shared-memory pictures used in turn; `mShown` holds the last one
  // presented (exposures are repainted from it). `stale` is what changed on
  // screen since the segment was last written.
  struct Segment {
    uint32_t id = 0;
    void* address = nullptr;
    size_t bytes = 0;
    int width = 0;
    int height = 0;
    bool busy = false;  // the server may still read it (until its completion event)
    RECT stale{};
  };
  void Repaint(int x, int y, int width, int height);
  void PutRows(const uint32_t* pixels, size_t rowWords, int x, int y, int width, int height);
  void PutChanges(const uint32_t* pixels, size_t rowWords, int width, int height, int w, int h, const RECT& damage);
  bool EnsureSharedMemory(Segment& segment, size_t bytes);
  void ReleaseSharedMemory();
  void WaitForSharedMemory();
  bool PresentShared(const uint32_t* pixels, int width, int height, size_t rowWords, const RECT& damage);
  void SelectEvents(bool keys);
  void Key(const xcb_key_press_event_t& event, bool down, std::vector<LayerInput>& out);
  void GiveKeyboardBack();
  xcb_window_t TopLevel() const;  // the host's top-level window holding ours
  bool Live() const { return Created() && !mGone && !mConnection->Broken(); }

  std::shared_ptr<X11Connection> mConnection;
  HWND mWindow;
  xcb_window_t mId = XCB_WINDOW_NONE;
  xcb_gcontext_t mGc = 0;
  bool mGone = false;
  int mWidth = 0;
  int mHeight = 0;
  Segment mSegments[2];
  int mShown = -1;
  bool mShownFresh = false;  // the window was resized: the next picture goes whole
  bool mShmFailed = false;
  int mCursorShape = -1;
  bool mHoldsKeyboard = false;
  uint8_t mClaims = 0;  // KeyboardClaim bits
  xcb_window_t mSavedFocus = XCB_WINDOW_NONE;
  uint32_t mKeyTime = 0;  // server time of the last key read
  X11PointerInput mPointer;
  std::vector<uint32_t> mStrip;  // rows on their way to the server (put-image)
  // The last picture sent by put-image, to send only what changed.
  std::vector<uint32_t> mSent;
  int mSentWidth = 0;
  int mSentHeight = 0;
};

}  // namespace standin::win
