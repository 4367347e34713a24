// Reading a whole file into memory, shared by the platform layers' font and
// image loaders. Thread: any; the caller owns the bytes returned.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace standin {

// Every byte of the file, or nothing when it is no regular file or cannot be
// read whole (never throws).
std::optional<std::vector<uint8_t>> ReadFileBytes(const std::string& path);

}  // namespace standin
