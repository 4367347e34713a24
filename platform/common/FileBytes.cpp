// Reading a whole file into memory (see FileBytes.h).
// Thread: any; the caller owns the bytes returned.
#include "platform/common/FileBytes.h"

#include <fstream>
#include <iterator>

namespace standin {

std::optional<std::vector<uint8_t>> ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace standin
