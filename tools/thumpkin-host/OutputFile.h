// An output file of thumpkin-host that appears at its path only when the
// whole command succeeded: it is written to a new temporary file beside the
// path (created exclusively, so a bad folder shows before any work), closed
// with its errors checked, and renamed onto the path by Commit. An output
// that is not committed is removed, so a failed command leaves neither a
// partial file nor a stale one from an earlier step.
// A path that already names something other than a regular file (a device
// such as /dev/stdout, a pipe) is written directly: such an output cannot be
// held back, but its write errors are still reported by Close.
// Thread: setup (the tool's one thread). Owns its stream and temporary file.
#pragma once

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

  // Flushes and closes the stream; the error text when any write failed
  // (a full disk shows here at the latest), empty on success.
  std::string Close();
  // Moves the closed temporary file onto the path; the error text when that
  // fails. Nothing to move for a direct output.
  std::string Commit();

 private:
  std::string mPath;       // as the user named it
  std::string mTarget;     // the file it names (a link followed)
  std::string mTemporary;  // empty for a direct output or once committed
  FILE* mStream = nullptr;
};

}  // namespace thumpkinhost
