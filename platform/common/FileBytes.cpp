// Reading a whole file into memory (see FileBytes.h).
// Thread: any; the caller owns the bytes returned.
#include "platform/common/FileBytes.h"

#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace standin {

std::optional<std::vector<uint8_t>> ReadFileBytes(const std::string& path) {
  // A folder opens as a stream but fails (with an exception) when read.
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  try {
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return bytes;
  } catch (const std::exception&) {
    return std::nullopt;  // a read error part of the way
  }
}

}  // namespace standin
