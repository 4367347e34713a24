// File and folder choosers of the desktop (zenity, else kdialog) for the
// window layer's file dialogs while an editor is on a display: the chooser
// runs as a child process, started with its arguments as a list (never
// through a shell), its answer read from its output. The calling thread
// keeps pumping the layer's queue meanwhile, so the editor stays
// responsive. A child that exits abnormally, outlives the time limit, or
// whose editor closes is ended (SIGTERM, then SIGKILL) and reaped; the
// dialog then answers "cancelled".
// Thread: ui (the dialog's caller).
#pragma once

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/win/WinTypes.h"

namespace standin::win {

struct ChooserRequest {
  enum Kind { Open, Save, Folder };
  Kind kind = Open;
  std::string title;
  std::string folder;    // where it starts ("" none)
  std::string fileName;  // the proposed name ("" none)
  std::vector<std::string> patterns;  // "*.wav" ...
};

// The argument list for "zenity" or "kdialog" (first element the program).
std::vector<std::string> ChooserArguments(const std::string& program, const ChooserRequest& request);

struct ChildRun {
  enum Outcome { Finished, Failed, TimedOut, Abandoned };
  Outcome outcome = Failed;
  int exitCode = -1;   // Finished: the child's exit code
  std::string output;  // its standard output (at most 64 KiB kept)
  pid_t pid = -1;      // reaped in every outcome
};
// Runs the program (searched in PATH) with the arguments, calling `pump`
// about every 10 ms while it runs; ends it when `abandon` answers true or
// after `timeoutMs`.
ChildRun RunChild(const std::vector<std::string>& arguments, const std::function<void()>& pump,
                  const std::function<bool()>& abandon, int timeoutMs);

// The chosen path; "" when cancelled; nullopt when no desktop chooser runs
// here (no editor on a display, or neither program installed).
std::optional<std::string> RunDesktopChooser(const ChooserRequest& request, HWND owner);
// How long a chooser may stay open (tests shorten it); 10 minutes by default.
void SetChooserTimeLimit(int milliseconds);

}  // namespace standin::win
