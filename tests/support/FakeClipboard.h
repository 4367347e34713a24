// An in-memory clipboard for tests of code below the window layer: while the
// scope lives, the file helpers' clipboard file is put into and read from a
// path of its own, and a test may make the clipboard refuse what is put. The
// calls installed before come back when it ends.
// Thread: ui (test code). Owns nothing (the held path is process-wide).
#pragma once

#include "foundation/Files.h"

namespace testsupport {

class FakeClipboard {
 public:
  FakeClipboard() : mPrevious(VELMOR::InstallClipboardFileCalls(&kCalls)) { Reset(); }
  ~FakeClipboard() {
    VELMOR::InstallClipboardFileCalls(mPrevious);
    Reset();
  }
  FakeClipboard(const FakeClipboard&) = delete;
  FakeClipboard& operator=(const FakeClipboard&) = delete;

  // What the clipboard holds; a test may change it as another program would.
  static VELMOR::Path& Held() {
    static VELMOR::Path held;
    return held;
  }
  // While set, a put fails and leaves the clipboard as it was.
  static bool& Refuses() {
    static bool refuses = false;
    return refuses;
  }

 private:
  static void Reset() {
    Held().clear();
    Refuses() = false;
  }
  static bool Put(const VELMOR::Path& path) {
    if (Refuses()) return false;
    Held() = path;
    return true;
  }
  static VELMOR::Path Read() { return Held(); }

  static constexpr VELMOR::ClipboardFileCalls kCalls{&Put, &Read};
  const VELMOR::ClipboardFileCalls* mPrevious;
};

}  // namespace testsupport
