// An output file of thumpkin-host that appears at its path only when the
// whole command succeeded: it is written to an unnamed file in the path's
// folder (O_TMPFILE, so a bad folder shows before any work and nothing is
// named while it is written), closed with its errors checked, and given the
// path's name by Commit. An output that is not committed leaves nothing: a
// failed command or one ended by a signal (Ctrl+C, timeout, a file-size
// limit) leaves neither a partial file nor a stale one from an earlier step.
// On a file system without unnamed files the output is a hidden temporary
// file beside the path instead, removed by the destructor or, when a signal
// ends the tool, by the signal's handler.
// A link is followed to the file it names, also when that file does not
// exist yet, so the link stays. A path that names something other than a
// regular file (a device such as /dev/stdout, a pipe) is written directly,
// never replaced or created: such an output cannot be held back, but its
// write errors are still reported by Close. Commit replaces only a regular
// file.
// Thread: setup (the tool's one thread); the signal handler runs on it too.
// Owns its stream and its unnamed or temporary file.
#pragma once

#include <sys/types.h>

#include <cstdio>
#include <string>

namespace thumpkinhost {

class OutputFile {
 public:
  OutputFile() = default;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  // Removes the temporary file unless it was committed.
  ~OutputFile();

  // Opens the stream for `path`; the error text ("cannot write PATH: ...")
  // when its folder is missing or not writable or the path is a folder;
  // empty on success.
  std::string Open(const std::string& path);
  FILE* Stream() const noexcept { return mStream; }
  const std::string& Path() const noexcept { return mPath; }
  // Both outputs are open and name one file (however spelt or linked).
  bool SameFileAs(const OutputFile& other) const noexcept;

  // Flushes and closes the stream; the error text when any write failed
  // (a full disk shows here at the latest), empty on success.
  std::string Close();
  // Gives the closed file the path's name, replacing a regular file there;
  // the error text when that fails. Nothing to do for a direct output.
  std::string Commit();

 private:
  struct Identity {
    bool known = false;
    dev_t device = 0;
    ino_t inode = 0;
  };

  std::string mPath;        // as the user named it
  std::string mTarget;      // the file it names (links followed)
  std::string mTemporary;   // the hidden temporary file's name; empty unless one is used
  int mUnnamed = -1;        // the unnamed file's descriptor until it is named
  bool mDirect = false;     // a device or pipe, written in place
  Identity mFolder;         // the target's folder
  Identity mFile;           // the target, when it exists
  FILE* mStream = nullptr;
};

}  // namespace thumpkinhost
