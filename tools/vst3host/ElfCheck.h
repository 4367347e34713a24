// Checks a plug-in library file before it is handed to the dynamic loader:
// a 64-bit little-endian ELF shared object whose program headers, and every
// loaded segment's file bytes, lie within the file. The loader maps segments
// straight from the file, so a library cut short inside one (an interrupted
// copy or download) would otherwise end the host with SIGBUS on the first
// touch of a missing page, not with an error.
// Thread: any. Owns nothing (reads the file and closes it).
#pragma once

#include <string>

namespace vst3host {

// Empty when the file can be handed to dlopen; otherwise why not, naming the
// path ("... is truncated: ...", "... is not an ELF shared library", ...).
std::string CheckLoadableLibrary(const std::string& path);

}  // namespace vst3host
