// The system clipboard on an X11 display: the CLIPBOARD selection, both
// ways. As owner it offers what the process put on the layer's clipboard:
// text as UTF8_STRING and text/plain;charset=utf-8, a file list as
// text/uri-list and x-special/gnome-copied-files (TARGETS lists them). As
// requester it takes another program's text (UTF8_STRING, else
// text/plain;charset=utf-8, else STRING as Latin-1) and file list
// (text/uri-list, else x-special/gnome-copied-files): the paths are decoded
// and checked (UriList.h) and only existing files and folders are kept.
// Large contents travel in pieces (INCR) both ways (X11SelectionTransfer.h);
// another program's text or list larger than 32 MiB is left out.
// Thread: any caller holding the screen table's lock (WinScreen.cpp); the
// owner's requests are answered by whoever drains the display. Owns an
// unmapped input-only window on the connection.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/win/WinClipboard.h"
#include "platform/win/X11Connection.h"
#include "platform/win/X11SelectionTransfer.h"

namespace standin::win {

class X11Clipboard {
 public:
  X11Clipboard(std::shared_ptr<X11Connection> connection, X11EventWait waitFor);
  ~X11Clipboard();
  X11Clipboard(const X11Clipboard&) = delete;
  X11Clipboard& operator=(const X11Clipboard&) = delete;

  xcb_window_t Window() const { return mWindow; }
  const X11Connection* Connection() const { return mConnection.get(); }

  // Offers the content (owner of CLIPBOARD from now on).
  void Publish(const ClipboardContent& content);
  // Another program's content; nullopt while this window owns the
  // selection, when nobody does, or when the owner does not answer.
  std::optional<ClipboardContent> Read();
  // Events of the window (selection requests and clears) and of the
  // windows of programs taking a large content.
  void Handle(const xcb_generic_event_t& event);

 private:
  std::optional<std::string> Convert(xcb_atom_t target);
  void Answer(const xcb_selection_request_event_t& request);

  std::shared_ptr<X11Connection> mConnection;
  X11EventWait mWaitFor;
  std::unique_ptr<X11SelectionSender> mSender;
  xcb_window_t mWindow = XCB_WINDOW_NONE;
  bool mOwner = false;
  ClipboardContent mOffered;
};

}  // namespace standin::win
