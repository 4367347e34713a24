// The layer's own file and folder chooser (see X11Chooser.h).
// Thread: ui; the dialog's handlers run under the screen table's lock.
#include "platform/win/X11Chooser.h"

#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/common/StandIn.h"
#include "platform/common/Utf.h"
#include "platform/win/UriList.h"
#include "platform/win/WinUser.h"
#include "platform/win/X11Dialog.h"

namespace standin::win {
namespace {

// Runs a file or folder dialog on the screen and answers the chosen path. RunScreenChooser builds
// a Chooser, whose constructor picks the starting folder, and RunScreenDialog then runs it. GoTo
// replaces the listing, while selecting and typing change the entry text. Accept resolves that
// text with ChooserPathOf, tests it against the kind of request, and either finishes, changes
// folder or shows a status. Finish stores the answer and marks the dialog done; an empty answer
// means cancelled.
constexpr size_t kMostEntries = 10000;

struct ChooserEntry {
  std::string name;
  bool folder = false;
};

// stat follows symbolic links, so a link to a folder counts as one; a broken link or a failed stat
// answers false.
bool IsFolder(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
// Regular files only: a device, socket or pipe answers false, which Accept relies on to refuse
// saving over one.
bool IsFile(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The root is special so that "/" and "etc" give "/etc" and not "//etc". An empty name leaves a
// trailing slash ("/home/"), which GoTo uses to invite typing.
std::string Join(const std::string& folder, const std::string& name) {
  return folder == "/" ? "/" + name : folder + "/" + name;
}
// "/home/a" gives "/home"; "/etc" and the root itself both give "/".
std::string ParentOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
}
// Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole text is the name. A
// trailing slash gives an empty name.
std::string NameOf(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// Case-blind order of names (ASCII letters), then by bytes.
bool NameBefore(const std::string& a, const std::string& b) {
  const auto lower = [](std::string s) {
    for (char& c : s) c = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
    return s;
  };
  const std::string la = lower(a), lb = lower(b);
  // The byte comparison breaks ties such as "A" and "a", so the order does not depend on how the
  // folder was read.
  return la != lb ? la < lb : a < b;
}

// The folder's entries: folders, then files matching a pattern (all
// without patterns; none for a folder dialog). Names that are not UTF-8 or
// hold control characters cannot be shown or checked and are left out.
std::optional<std::vector<ChooserEntry>> ListFolder(const std::string& folder, const std::vector<std::string>& patterns,
                                                    bool files) {
  DIR* dir = opendir(folder.c_str());
  if (!dir) return std::nullopt;
  std::vector<ChooserEntry> folders, others;
  while (dirent* e = readdir(dir)) {
    const std::string name = e->d_name;
    // Skips hidden names along with "." and ".."; the parent row is added by hand after sorting.
    if (name.empty() || name[0] == '.') continue;
    // The cap counts kept entries and applies before sorting, so in a larger folder the
    // directory's own order decides which ones are listed.
    if (folders.size() + others.size() >= kMostEntries) break;
    const std::string path = Join(folder, name);
    if (UriOfPath(path).empty()) continue;
    if (IsFolder(path)) {
      folders.push_back({name, true});
    } else if (files) {
      // No patterns means every file matches; otherwise one match is enough, and "*.PNG" accepts
      // "a.png".
      bool match = patterns.empty();
      for (const std::string& p : patterns)
        if (fnmatch(p.c_str(), name.c_str(), FNM_CASEFOLD) == 0) match = true;
      if (match && IsFile(path)) others.push_back({name, false});
    }
  }
  closedir(dir);
  const auto order = [](const ChooserEntry& a, const ChooserEntry& b) { return NameBefore(a.name, b.name); };
  std::sort(folders.begin(), folders.end(), order);
  std::sort(others.begin(), others.end(), order);
  std::vector<ChooserEntry> all;
  if (folder != "/") all.push_back({"..", true});
  all.insert(all.end(), folders.begin(), folders.end());
  all.insert(all.end(), others.begin(), others.end());
  return all;
}

// One element per code point lets the caret and the erase calls work on whole characters.
// Undecodable bytes become the replacement character, and the decoder's length moves the loop on.
std::u32string ToU32(const std::string& text) {
  std::u32string out;
  for (size_t i = 0; i < text.size();) {
    size_t length = 1;
    const int32_t cp = utf::DecodeUtf8At(text, i, length);
    out += cp < 0 ? utf::kReplacement : char32_t(cp);
    i += length;
  }
  return out;
}
std::string ToUtf8(const std::u32string& text) {
  std::string out;
  for (char32_t c : text) utf::AppendUtf8(out, c);
  return out;
}
std::u16string ToU16(const std::u32string& text) {
  std::u16string out;
  for (char32_t c : text) utf::AppendUtf16(out, c);
  return out;
}
// Turns a caret counted in code points into UTF-16 units for the picture. With a character outside
// the BMP between "a" and "b", index 2 becomes 3, as that character takes two units.
int U16Index(const std::u32string& text, int index) {
  return int(ToU16(text.substr(0, size_t(std::clamp(index, 0, int(text.size()))))).size());
}

// The right and bottom edges are outside, so rectangles that touch never both claim a point.
bool Inside(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

// Holds the dialog's whole state between events. mEntry is what Accept judges; the selected row
// matters to it just through the text that Select or Activate copies there.
class Chooser final : public ScreenDialog {
 public:
  explicit Chooser(const ChooserRequest& request) : mRequest(request) {
    std::string start = request.folder;
    std::string name = request.fileName;
    // A full path as file name overrides the requested folder: "/tmp/a.txt" starts in "/tmp" with
    // the name "a.txt".
    if (!name.empty() && name[0] == '/') {
      start = ParentOf(name);
      name = NameOf(name);
    }
    // Tries the requested folder, then HOME, then the root. An empty request gives no path and so
    // falls to HOME.
    std::optional<std::string> folder = ChooserPathOf("/", start);
    if (!folder || !IsFolder(*folder)) {
      const char* home = std::getenv("HOME");
      folder = ChooserPathOf("/", home ? home : "/");
      if (!folder || !IsFolder(*folder)) folder = "/";
    }
    // A folder can exist and still be unreadable, hence the second attempt at the root.
    if (!GoTo(*folder)) GoTo("/");
    // Must follow GoTo, which rewrites the entry. A relative name containing a slash is dropped.
    if (!name.empty() && name.find('/') == std::string::npos) SetEntry(Join(mFolder, name));
    mEntryFocused = mRequest.kind == ChooserRequest::Save;
  }

  std::string Answer() const { return mAnswer; }

  // Places the parts from both ends, and the list takes what remains. At scale 1 on a large screen
  // the height is 430: the buttons start at 392, the field spans 358 to 382, and the list runs
  // from 56 to 348.
  void LayOut(float scale, int workWidth, int workHeight) override {
    const auto px = [scale](float v) { return int(std::lround(v * scale)); };
    mScale = scale;
    mWidth = std::min(px(560), std::max(workWidth - 40, 300));
    mHeight = std::min(px(430), std::max(workHeight - 40, 260));
    const int pad = px(12), bar = px(26), line = px(20), bw = px(84), bh = px(26);
    mCaption = RECT{0, 0, mWidth, bar};
    mFolderLine = RECT{pad, bar + px(6), mWidth - pad, bar + px(6) + line};
    mButtons[1] = RECT{mWidth - pad - bw, mHeight - pad - bh, mWidth - pad, mHeight - pad};
    mButtons[0] = RECT{mButtons[1].left - px(8) - bw, mButtons[1].top, mButtons[1].left - px(8), mButtons[1].bottom};
    mStatusLine = RECT{pad, mButtons[0].top, mButtons[0].left - px(8), mButtons[0].bottom};
    mField = RECT{pad, mButtons[0].top - px(10) - px(24), mWidth - pad, mButtons[0].top - px(10)};
    mList = RECT{pad, mFolderLine.bottom + px(4), mWidth - pad, mField.top - px(10)};
    mRowHeight = line;
    // A new size changes the number of visible rows, so the scroll position is brought back into
    // range.
    Reveal();
  }

  DialogPicture Picture() const override {
    DialogPicture p = NewDialogPicture(mWidth, mHeight, mScale);
    const auto add = [&](DialogItem::Kind kind, const RECT& r, std::u16string text, bool hot = false) -> DialogItem& {
      return AddDialogItem(p, kind, r, std::move(text), hot);
    };
    add(DialogItem::Caption, mCaption, utf::Utf8ToUtf16(Title()));
    add(DialogItem::Label, mFolderLine, utf::Utf8ToUtf16(mFolder));
    add(DialogItem::Panel, mList, u"", !mEntryFocused);
    const int rows = VisibleRows();
    for (int i = 0; i < rows && mFirst + i < int(mEntries.size()); ++i) {
      const ChooserEntry& e = mEntries[size_t(mFirst + i)];
      // The one-pixel inset leaves room for the panel's edge; Press and VisibleRows subtract the
      // same margin and must change with it.
      const RECT r{mList.left + 1, mList.top + 1 + i * mRowHeight, mList.right - 1, mList.top + 1 + (i + 1) * mRowHeight};
      // The slash after a folder is for display; the stored name stays bare, since Join builds
      // paths from it.
      add(DialogItem::Row, r, utf::Utf8ToUtf16(e.folder && e.name != ".." ? e.name + "/" : e.name),
          mFirst + i == mSelected);
    }
    DialogItem& field = add(DialogItem::Field, mField, ToU16(mEntry), mEntryFocused);
    field.caret = U16Index(mEntry, mCaret);
    field.selStart = field.selEnd = field.caret;
    add(DialogItem::Label, mStatusLine, utf::Utf8ToUtf16(mStatus)).dim = true;
    add(DialogItem::Button, mButtons[0], u"OK", true);
    add(DialogItem::Button, mButtons[1], u"Cancel");
    return p;
  }

  bool Press(POINT at, int button, bool repeat) override {
    // X11 reports the wheel as buttons 4 (up) and 5 (down). Three rows scroll per step, and the
    // selection stays where it is, even out of view.
    if (button == 4 || button == 5) {
      if (!Inside(mList, at)) return false;
      mFirst = std::clamp(mFirst + (button == 4 ? -3 : 3), 0, std::max(0, int(mEntries.size()) - VisibleRows()));
      return true;
    }
    if (button != 1) return false;
    // Remembers the button pressed so that Release acts only when the pointer is still on it;
    // sliding off calls it off.
    mPressed = -1;
    for (int i = 0; i < 2; ++i)
      if (Inside(mButtons[i], at)) mPressed = i;
    if (Inside(mField, at)) {
      mEntryFocused = true;
      mCaret = int(mEntry.size());
      return true;
    }
    if (!Inside(mList, at)) return false;
    mEntryFocused = false;
    // With rows of 20 pixels and mFirst 3, a press 45 pixels below the list's top gives 3 + 44 /
    // 20 = row 5. The max guards the division.
    const int row = mFirst + (at.y - mList.top - 1) / std::max(1, mRowHeight);
    // Empty space below the last row still took the focus from the entry, so the press reports a
    // change.
    if (row < 0 || row >= int(mEntries.size())) return true;
    // The first press selects and a repeated one activates. GoTo clears the selection, so a
    // further quick press in the new folder selects before it can activate.
    if (repeat && row == mSelected) {
      Activate(row);
    } else {
      Select(row);
    }
    return true;
  }

  bool Release(POINT at) override {
    const int pressed = mPressed;
    mPressed = -1;
    if (pressed < 0 || !Inside(mButtons[pressed], at)) return false;
    if (pressed == 0)
      Accept();
    else
      Finish("");
    return true;
  }

  bool Drag(POINT) override { return false; }

  bool Key(const X11Key& key, bool shift, bool ctrl) override {
    (void)shift;
    switch (key.virtualKey) {
      case VK_ESCAPE: Finish(""); return true;
      case 0x09: mEntryFocused = !mEntryFocused; return true;  // Tab
      case VK_RETURN:
        // Return acts on the selected row while the list has the focus, and otherwise on the entry
        // text.
        if (!mEntryFocused && mSelected >= 0)
          Activate(mSelected);
        else
          Accept();
        return true;
      default: break;
    }
    if (!mEntryFocused) return ListKey(key);
    return EntryKey(key, ctrl);
  }

  bool Done() const override { return mDone; }
  void Cancel() override { Finish(""); }

 private:
  std::string Title() const {
    if (!mRequest.title.empty()) return mRequest.title;
    switch (mRequest.kind) {
      case ChooserRequest::Save: return "Save";
      case ChooserRequest::Folder: return "Choose a folder";
      default: return "Open";
    }
  }

  // Two pixels go to the panel's edges: a height of 292 with rows of 20 gives 14. The minimum of
  // one keeps paging and scrolling meaningful before the first layout.
  int VisibleRows() const { return std::max(1, (int(mList.bottom - mList.top) - 2) / std::max(1, mRowHeight)); }

  // Scrolls by the least needed to show the selection. With 14 rows from 0, selecting row 20 sets
  // mFirst to 7; the clamp then prevents blank rows past the end when the list is long enough.
  void Reveal() {
    const int rows = VisibleRows();
    if (mSelected >= 0) {
      if (mSelected < mFirst) mFirst = mSelected;
      if (mSelected >= mFirst + rows) mFirst = mSelected - rows + 1;
    }
    mFirst = std::clamp(mFirst, 0, std::max(0, int(mEntries.size()) - rows));
  }

  void SetEntry(const std::string& text) {
    mEntry = ToU32(text);
    mCaret = int(mEntry.size());
  }

  // Lists the new folder before changing anything, so a failure leaves the current folder, rows
  // and entry in place and changes the status alone.
  bool GoTo(const std::string& folder) {
    std::optional<std::vector<ChooserEntry>> entries =
        ListFolder(folder, mRequest.patterns, mRequest.kind != ChooserRequest::Folder);
    if (!entries) {
      mStatus = "The folder cannot be read.";
      return false;
    }
    // A save dialog keeps the name typed so far.
    const std::string name = mRequest.kind == ChooserRequest::Save ? NameOf(ToUtf8(mEntry)) : "";
    mFolder = folder;
    mEntries = std::move(*entries);
    // Row numbers refer to the old listing and mean nothing in the new one.
    mSelected = -1;
    mFirst = 0;
    mStatus.clear();
    mConfirm.clear();
    SetEntry(mRequest.kind == ChooserRequest::Folder ? mFolder : name.empty() ? Join(mFolder, "") : Join(mFolder, name));
    return true;
  }

  // The row must be a valid index. In a file dialog selecting a folder leaves the entry alone,
  // which keeps a name already typed.
  void Select(int row) {
    mSelected = row;
    Reveal();
    const ChooserEntry& e = mEntries[size_t(row)];
    if (e.name == "..") return;
    if (!e.folder || mRequest.kind == ChooserRequest::Folder) SetEntry(Join(mFolder, e.name));
  }

  void Activate(int row) {
    // GoTo replaces mEntries and leaves this reference dangling. Each path is built as a separate
    // string before the call, and the entry must not be read afterwards.
    const ChooserEntry& e = mEntries[size_t(row)];
    if (e.name == "..") {
      GoTo(ParentOf(mFolder));
    } else if (e.folder) {
      GoTo(Join(mFolder, e.name));
    } else {
      SetEntry(Join(mFolder, e.name));
      Accept();
    }
  }

  // Relative text is resolved against the shown folder. A refusal sets the status and leaves the
  // dialog open for another try.
  void Accept() {
    const std::optional<std::string> path = ChooserPathOf(mFolder, ToUtf8(mEntry));
    if (!path) {
      mStatus = "Not a usable path.";
      return;
    }
    const bool folder = IsFolder(*path);
    switch (mRequest.kind) {
      case ChooserRequest::Folder:
        if (folder)
          Finish(*path);
        else
          mStatus = "No such folder.";
        return;
      case ChooserRequest::Open:
        // Naming another folder opens it. The untouched entry "/home/" resolves to the shown
        // "/home" itself, so it ends in the status message instead of a reload.
        if (folder && *path != mFolder)
          GoTo(*path);
        else if (IsFile(*path))
          Finish(*path);
        else
          mStatus = "No such file.";
        return;
      case ChooserRequest::Save:
        if (folder) {
          if (*path != mFolder)
            GoTo(*path);
          else
            mStatus = "Type a file name.";
        } else if (!IsFolder(ParentOf(*path))) {
          mStatus = "No such folder.";
        } else if (IsFile(*path) && mConfirm != *path) {
          // The first OK on an existing file stores its path and asks; a second OK with the same
          // path passes this test and finishes. Editing the text or changing folder clears the
          // stored path, so the question comes again.
          mConfirm = *path;
          mStatus = "\"" + NameOf(*path) + "\" exists. OK again replaces it.";
        } else if (!IsFile(*path) && access(path->c_str(), F_OK) == 0) {
          mStatus = "Not a file.";
        } else {
          Finish(*path);
        }
        return;
    }
  }

  bool ListKey(const X11Key& key) {
    const int n = int(mEntries.size());
    if (n == 0) return false;
    int row = mSelected;
    switch (key.virtualKey) {
      // With nothing selected, either arrow picks the first row. Rows past the ends are allowed
      // here because the clamp before Select pulls them back: 3 - 14 = -11 becomes 0.
      case VK_UP: row = row < 0 ? 0 : row - 1; break;
      case VK_DOWN: row = row < 0 ? 0 : row + 1; break;
      case VK_PRIOR: row -= VisibleRows(); break;
      case VK_NEXT: row = std::max(row, 0) + VisibleRows(); break;
      case VK_HOME: row = 0; break;
      case VK_END: row = n - 1; break;
      case VK_BACK:
        if (mFolder != "/") GoTo(ParentOf(mFolder));
        return true;
      default:
        // Typing goes to the entry.
        if (key.text.empty() || key.text[0] < 0x20) return false;
        mEntryFocused = true;
        return EntryKey(key, false);
    }
    Select(std::clamp(row, 0, n - 1));
    return true;
  }

  bool EntryKey(const X11Key& key, bool ctrl) {
    const int n = int(mEntry.size());
    switch (key.virtualKey) {
      case VK_LEFT: mCaret = std::max(0, mCaret - 1); return true;
      case VK_RIGHT: mCaret = std::min(n, mCaret + 1); return true;
      case VK_HOME: mCaret = 0; return true;
      case VK_END: mCaret = n; return true;
      case VK_BACK:
        // Steps the caret back first, then erases there: in "abc" with the caret at 2, "b" goes
        // and the caret is at 1.
        if (mCaret > 0) mEntry.erase(size_t(--mCaret), 1);
        mConfirm.clear();
        return true;
      case VK_DELETE:
        if (mCaret < n) mEntry.erase(size_t(mCaret), 1);
        mConfirm.clear();
        return true;
      case VK_UP:
      case VK_DOWN:
        // Up and Down move the focus to the list, whose own cases handle them, so the two key
        // methods do not hand the key back and forth.
        mEntryFocused = false;
        return ListKey(key);
      default: break;
    }
    // Control chords are left unhandled instead of being typed as letters.
    if (ctrl || key.text.empty()) return false;
    std::u32string typed;
    for (char32_t c : key.text)
      if (c >= 0x20 && c != 0x7F) typed += c;
    if (typed.empty()) return false;
    mEntry.insert(size_t(mCaret), typed);
    mCaret += int(typed.size());
    mConfirm.clear();
    return true;
  }

  // Closes nothing itself: Done reports the flag to whoever runs the dialog.
  void Finish(std::string answer) {
    mAnswer = std::move(answer);
    mDone = true;
  }

  ChooserRequest mRequest;
  std::string mFolder = "/";
  std::vector<ChooserEntry> mEntries;
  int mSelected = -1;
  int mFirst = 0;
  std::u32string mEntry;
  // Counts code points in mEntry, from 0 to its size; whatever replaces or shortens the entry must
  // keep it in that range.
  int mCaret = 0;
  bool mEntryFocused = false;
  std::string mStatus;
  std::string mConfirm;  // an existing file a save dialog asked about
  int mPressed = -1;
  bool mDone = false;
  std::string mAnswer;
  float mScale = 1.f;
  int mWidth = 560, mHeight = 430, mRowHeight = 20;
  RECT mCaption{}, mFolderLine{}, mList{}, mField{}, mStatusLine{};
  RECT mButtons[2]{};
};

}  // namespace

// Works on the text alone, so links are not followed and the path need not exist. "../b/./c" in
// "/home/a" gives "/home/b/c"; ".." at the root is ignored, and empty text gives no path.
std::optional<std::string> ChooserPathOf(const std::string& folder, const std::string& text) {
  if (text.empty()) return std::nullopt;
  const std::string whole = text[0] == '/' ? text : folder + "/" + text;
  // The parts are views into whole, which must stay unchanged until the path is joined.
  std::vector<std::string_view> parts;
  const std::string_view view(whole);
  for (size_t at = 0; at <= view.size();) {
    size_t end = view.find('/', at);
    if (end == std::string_view::npos) end = view.size();
    const std::string_view part = view.substr(at, end - at);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    at = end + 1;
  }
  std::string path;
  for (std::string_view part : parts) path.append("/").append(part);
  if (path.empty()) path = "/";
  // UTF-8, no control characters, not too long: what a file list would take.
  if (UriOfPath(path).empty()) return std::nullopt;
  return path;
}

// No value means the dialog could not be run; an empty string means it ran and was cancelled.
// Callers need to tell the two apart.
std::optional<std::string> RunScreenChooser(const ChooserRequest& request, HWND owner) {
  Chooser chooser(request);
  if (!RunScreenDialog(owner, chooser)) return std::nullopt;
  standin::CallLog::Record("x11", chooser.Answer().empty() ? "own chooser cancelled" : "own chooser answered");
  return chooser.Answer();
}

}  // namespace standin::win
