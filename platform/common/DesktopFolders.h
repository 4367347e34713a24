// The desktop's Documents and temporary folders on Linux: Documents is
// $XDG_DOCUMENTS_DIR, else $HOME/Documents; the temporary folder is $TMPDIR,
// else /tmp. The window stand-in answers its folder calls from here and the
// file helpers of the render line read the same, so both name one folder.
// Thread: any (reads the environment); owns nothing.
#pragma once

#include <string>

namespace standin {

// Without a trailing separator; empty when neither variable names one (or a
// test scripted a fault for "DocumentsFolder").
std::string DocumentsFolder();

// Ends with "/"; empty only when a test scripted a fault for "TempFolder".
std::string TempFolder();

}  // namespace standin
