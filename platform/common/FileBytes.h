// Reading a whole file into memory, shared by the platform layers' font and
// image loaders. Thread: any; the caller owns the bytes returned.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace standin {

// Every byte of the file, or nothing when it cannot be opened.
std::optional<std::vector<uint8_t>> ReadFileBytes(const std::string& path);

}  // namespace standin
