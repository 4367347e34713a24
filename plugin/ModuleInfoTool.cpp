// thumpkin-moduleinfo: writes the bundle's moduleinfo.json at build time from
// the records the factory publishes. Usage: thumpkin-moduleinfo <file>. The
// text goes to a temporary file beside <file> that replaces it only when
// written whole; exit code 1 and a message otherwise.
// Thread: setup (a build step). Owns its output file.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "plugin/ModuleInfo.h"
#include "plugin/ThumpkinClassRecords.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: thumpkin-moduleinfo <moduleinfo.json>\n");
    return 1;
  }
  const std::filesystem::path target(argv[1]);
  const std::filesystem::path temporary = target.string() + ".tmp";
  const std::string text = ikit::ModuleInfoJson("Thumpkin", ikit::ThumpkinFactoryInfo(), {&ikit::ThumpkinClassInfo(), 1});
  std::error_code ec;
  if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), ec);
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) {
      std::fprintf(stderr, "thumpkin-moduleinfo: cannot write %s\n", temporary.c_str());
      std::filesystem::remove(temporary, ec);
      return 1;
    }
  }
  std::filesystem::rename(temporary, target, ec);
  if (ec) {
    std::fprintf(stderr, "thumpkin-moduleinfo: cannot replace %s: %s\n", target.c_str(), ec.message().c_str());
    std::filesystem::remove(temporary, ec);
    return 1;
  }
  return 0;
}
