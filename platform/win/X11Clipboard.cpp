// The CLIPBOARD selection (see X11Clipboard.h).
// Thread: any caller holding the screen table's lock (see X11Clipboard.h).
#include "platform/win/X11Clipboard.h"

#include <cstdlib>
#include <cstring>

#include "platform/common/StandIn.h"
#include "platform/common/Utf.h"
#include "platform/win/UriList.h"
#include "platform/win/WinScreenPopups.h"
#include "platform/win/X11SelectionTransfer.h"

namespace standin::win {
namespace {

// Claims the CLIPBOARD selection for the process's content and fetches the content of other
// programs, both through one unmapped window. Publish stores the content and takes ownership;
// after that Handle passes incoming requests to Answer, which builds the data from mOffered on
// demand and leaves the sending to mSender. Read goes the other way: it asks the owner for its
// TARGETS, then calls Convert for the types it picks. mOwner ties the two sides together, since
// Answer serves data only while it is true and Read stops when it is.
constexpr int kAnswerMs = 1000;  // how long another program may take to answer
// In bytes: 32 shifted left by 20 is 33,554,432. Convert passes it on with every request, so the
// limit holds for one target at a time, not for a whole Read.
constexpr size_t kLargestContent = size_t(32) << 20;

std::vector<std::string> Utf8Paths(const std::vector<std::u16string>& paths) {
  std::vector<std::string> out;
  for (const std::u16string& p : paths) out.push_back(utf::Utf16ToUtf8(p));
  return out;
}

}  // namespace

X11Clipboard::X11Clipboard(std::shared_ptr<X11Connection> connection, X11EventWait waitFor)
    : mConnection(std::move(connection)), mWaitFor(std::move(waitFor)) {
  // On a broken connection mWindow stays XCB_WINDOW_NONE and mSender null. Publish and Read test
  // the window first, so mOwner cannot become true without a sender for Answer to use.
  if (mConnection->Broken()) return;
  xcb_connection_t* c = mConnection->Raw();
  mWindow = xcb_generate_id(c);
  // An input-only window must have depth 0 and border width 0. It is never mapped; it exists to
  // own the selection and receive its events.
  xcb_create_window(c, 0, mWindow, mConnection->Screen().root, -10, -10, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                    XCB_COPY_FROM_PARENT, 0, nullptr);
  xcb_flush(c);
  // Programs taking a large content in pieces: their windows' events come here.
  const X11Connection* raw = mConnection.get();
  // The sender asks for a requestor's window to be watched or dropped, and the watched events
  // return through Handle. Both calls are the Locked kind, so the screen table's lock must already
  // be held, and the captured `this` must outlive each registration.
  mSender = std::make_unique<X11SelectionSender>(*mConnection, [this, raw](xcb_window_t window, bool on) {
    if (on)
      RegisterScreenPopupLocked(raw, window, [this](const xcb_generic_event_t& e) { Handle(e); });
    else
      UnregisterScreenPopupLocked(window);
  });
}

X11Clipboard::~X11Clipboard() {
  // The sender goes first, while the connection it refers to and the object its callback captures
  // are still whole.
  mSender.reset();
  if (mWindow == XCB_WINDOW_NONE || mConnection->Broken()) return;
  xcb_destroy_window(mConnection->Raw(), mWindow);
  xcb_flush(mConnection->Raw());
}

void X11Clipboard::Publish(const ClipboardContent& content) {
  if (mWindow == XCB_WINDOW_NONE || mConnection->Broken()) return;
  mOffered = content;
  xcb_connection_t* c = mConnection->Raw();
  const xcb_atom_t clipboard = mConnection->Atom("CLIPBOARD");
  xcb_set_selection_owner(c, mWindow, clipboard, XCB_CURRENT_TIME);
  // Setting the owner has no reply of its own, so the server is asked who holds the selection now.
  // If the claim did not take, mOwner is false and Answer refuses requests although mOffered is
  // filled.
  xcb_get_selection_owner_reply_t* owner =
      xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, clipboard), nullptr);
  mOwner = owner && owner->owner == mWindow;
  std::free(owner);
  standin::CallLog::Record("x11", mOwner ? "clipboard offered" : "clipboard refused");
}

std::optional<std::string> X11Clipboard::Convert(xcb_atom_t target) {
  std::optional<SelectionData> data = ConvertSelection(*mConnection, mConnection->Atom("CLIPBOARD"), target,
                                                       XCB_CURRENT_TIME, mWaitFor, kLargestContent, kAnswerMs);
  if (!data) return std::nullopt;
  return std::move(data->bytes);
}

std::optional<ClipboardContent> X11Clipboard::Read() {
  if (mWindow == XCB_WINDOW_NONE || mConnection->Broken()) return std::nullopt;
  xcb_connection_t* c = mConnection->Raw();
  xcb_get_selection_owner_reply_t* owner =
      xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, mConnection->Atom("CLIPBOARD")), nullptr);
  const xcb_window_t holder = owner ? owner->owner : xcb_window_t(XCB_WINDOW_NONE);
  std::free(owner);
  // The server's answer corrects the local flag, in case ownership changed since the last event
  // was handled.
  mOwner = holder == mWindow;
  if (holder == XCB_WINDOW_NONE || mOwner) return std::nullopt;
  // What the owner offers.
  const std::optional<std::string> targetBytes = Convert(mConnection->Atom("TARGETS"));
  if (!targetBytes) return std::nullopt;
  // The reply is raw bytes holding 32-bit atoms. The division drops an incomplete last one: 10
  // bytes give 2 atoms. Copying avoids reading atoms from a string buffer that may not be aligned
  // for them.
  std::vector<xcb_atom_t> targets(targetBytes->size() / sizeof(xcb_atom_t));
  std::memcpy(targets.data(), targetBytes->data(), targets.size() * sizeof(xcb_atom_t));
  // XCB_ATOM_NONE is zero, so a type the owner does not list fails the `if` conditions below.
  auto offers = [&](const char* name) {
    const xcb_atom_t atom = mConnection->Atom(name);
    for (xcb_atom_t t : targets)
      if (t == atom) return atom;
    return xcb_atom_t(XCB_ATOM_NONE);
  };
  ClipboardContent content;
  // The second type is also tried when the first is offered but its conversion fails, because
  // hasText is set only after a successful one.
  for (const char* name : {"UTF8_STRING", "text/plain;charset=utf-8"})
    if (const xcb_atom_t target = offers(name); target && !content.hasText)
      if (const std::optional<std::string> text = Convert(target)) {
        content.hasText = true;
        content.text = utf::Utf8ToUtf16(*text);
      }
  if (!content.hasText)
    if (const xcb_atom_t target = offers("STRING"))
      if (const std::optional<std::string> text = Convert(target)) {
        content.hasText = true;
        // The step through unsigned char prevents sign extension: byte 0xE9 has to become U+00E9,
        // not U+FFE9.
        for (char ch : *text) content.text += char16_t(static_cast<unsigned char>(ch));  // Latin-1
      }
  std::optional<std::string> list;
  if (const xcb_atom_t target = offers("text/uri-list")) list = Convert(target);
  // Reached both when text/uri-list is not offered and when converting it failed.
  if (!list)
    if (const xcb_atom_t target = offers("x-special/gnome-copied-files"))
      if ((list = Convert(target)))
        if (const size_t first = list->find('\n'); first != std::string::npos)
          list = list->substr(first + 1);  // "copy" or "cut" first
  if (list) {
    UriListSkips skips;
    for (const std::string& path : ExistingPaths(PathsOfUriList(*list, LocalHostName(), &skips), true))
      content.paths.push_back(utf::Utf8ToUtf16(path));
  }
  // May hold neither text nor paths. That differs from nullopt: here the owner did answer TARGETS,
  // but nothing usable came of it.
  return content;
}

// Each request must end in an answer, or the requestor is left waiting. Either mSender takes it
// over or the notify at the end reports success or refusal.
void X11Clipboard::Answer(const xcb_selection_request_event_t& request) {
  xcb_connection_t* c = mConnection->Raw();
  // Older clients may send no property; the ICCCM convention is then to use the target atom as the
  // property name.
  xcb_atom_t property = request.property == XCB_ATOM_NONE ? request.target : request.property;
  const xcb_atom_t targets = mConnection->Atom("TARGETS");
  const xcb_atom_t utf8 = mConnection->Atom("UTF8_STRING");
  const xcb_atom_t plain = mConnection->Atom("text/plain;charset=utf-8");
  const xcb_atom_t uris = mConnection->Atom("text/uri-list");
  const xcb_atom_t gnome = mConnection->Atom("x-special/gnome-copied-files");
  const bool text = mOffered.hasText;
  // Judged by the finished URI list rather than by mOffered.paths, so file types are not
  // advertised when no path yields a URI.
  const bool files = !UriListOfPaths(Utf8Paths(mOffered.paths)).empty();
  bool answered = false;
  if (mOwner && request.selection == mConnection->Atom("CLIPBOARD")) {
    if (request.target == targets) {
      std::vector<xcb_atom_t> offered = {targets};
      if (text) offered.insert(offered.end(), {utf8, plain});
      if (files) offered.insert(offered.end(), {uris, gnome});
      xcb_change_property(c, XCB_PROP_MODE_REPLACE, request.requestor, property, XCB_ATOM_ATOM, 32,
                          uint32_t(offered.size()), offered.data());
      answered = true;
    } else {
      std::string data;
      bool known = false;
      if (text && (request.target == utf8 || request.target == plain)) {
        data = utf::Utf16ToUtf8(mOffered.text);
        known = true;
      } else if (files && request.target == uris) {
        data = UriListOfPaths(Utf8Paths(mOffered.paths));
        known = true;
      } else if (files && request.target == gnome) {
        const std::string list = UriListOfPaths(Utf8Paths(mOffered.paths));
        data = "copy";
        // Turns the CRLF-separated list into "copy" followed by "\n" and a URI for each file, with
        // no newline at the end. The step of 2 skips the CRLF, so every line, the last included,
        // has to end in one.
        for (size_t at = 0; at < list.size();) {
          const size_t end = list.find("\r\n", at);
          data += "\n" + list.substr(at, end - at);
          at = end + 2;
        }
        known = true;
      }
      // Sent whole or in pieces; the sender gives the answer.
      if (known && mSender->Send(request, property, request.target, std::move(data))) return;
    }
  }
  // A property of NONE tells the requestor it was refused. This covers unknown targets, a lost
  // selection and data the sender did not accept.
  SendSelectionNotify(*mConnection, request, answered ? property : xcb_atom_t(XCB_ATOM_NONE));
}

void X11Clipboard::Handle(const xcb_generic_event_t& event) {
  // The top bit marks events sent by another client with SendEvent; masking it off leaves the
  // plain event type.
  switch (event.response_type & 0x7F) {
    case XCB_SELECTION_REQUEST: Answer(reinterpret_cast<const xcb_selection_request_event_t&>(event)); break;
    case XCB_SELECTION_CLEAR:
      // Another program took the clipboard; the layer keeps its copy.
      mOwner = false;
      mOffered = ClipboardContent{};
      break;
    default:
      if (mSender) mSender->Handle(event);
      break;
  }
}

}  // namespace standin::win
