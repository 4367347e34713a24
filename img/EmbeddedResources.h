// The images, icons and fonts compiled into the library by the build (see
// img/CMakeLists.txt). The window layer's resource functions read this table.
// Thread: any (the table is constant data that lives for the process).
#pragma once

#include <cstddef>
#include <span>

namespace thumpkin::resources {

struct EmbeddedResource {
  const char* type;            // upper-case extension: "PNG", "SVG", "TTF"
  const char* name;            // upper-case relative path in double quotation marks
  const unsigned char* data;   // the file's bytes
  size_t size;                 // byte count
};

// Every embedded resource, in a fixed order.
std::span<const EmbeddedResource> EmbeddedTable();

}  // namespace thumpkin::resources
