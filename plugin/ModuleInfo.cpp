// moduleinfo.json text. Thread: any (see ModuleInfo.h).
#include "plugin/ModuleInfo.h"

#include <cstdio>
#include <cstring>

namespace ikit {
namespace {

// A fixed 8-bit text field up to its first zero (or its whole width).
std::string_view Field(const char* field, size_t width) { return {field, strnlen(field, width)}; }

// A JSON string: quotes, backslashes and control characters escaped; other
// bytes (UTF-8 included) as they are.
std::string Quoted(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    // Plain char may be signed: without the cast a UTF-8 byte such as 0xC3 would be negative, pass
    // the test below 0x20 and be escaped as a control character.
    const unsigned char u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", u);
      out += escape;
    } else {
      out += c;
    }
  }
  out += '"';
  return out;
}

// Writes two digits per byte in stored order, without separators. The unsigned cast keeps a byte
// such as 0xE7 from being sign-extended to FFFFFFE7, of which the buffer would keep only "FF".
std::string HexId(const char (&cid)[16]) {
  std::string out;
  for (const char c : cid) {
    char pair[3];
    std::snprintf(pair, sizeof pair, "%02X", static_cast<unsigned char>(c));
    out += pair;
  }
  return out;
}

// Builds a finished JSON array and skips empty parts: "Fx||Delay|" gives ["Fx", "Delay"], and an
// empty text gives [].
std::string SubCategories(std::string_view text) {
  std::string out = "[";
  bool first = true;
  while (!text.empty()) {
    const size_t bar = text.find('|');
    const std::string_view one = text.substr(0, bar);
    if (!one.empty()) {
      if (!first) out += ", ";
      out += Quoted(one);
      first = false;
    }
    // This has to come before the removal: npos + 1 wraps to 0, so nothing would be removed and
    // the loop would never end on the last part.
    if (bar == std::string_view::npos) break;
    text.remove_prefix(bar + 1);
  }
  return out + "]";
}

const char* Bool(bool value) { return value ? "true" : "false"; }

}  // namespace

std::string ModuleInfoJson(std::string_view moduleName, const Steinberg::PFactoryInfo& factory,
                           std::span<const Steinberg::PClassInfo2> classes) {
  using Steinberg::PFactoryInfo;
  const std::string_view version = classes.empty() ? std::string_view() : Field(classes[0].version, 64);
  std::string out = "{\n";
  out += "  \"Name\": " + Quoted(moduleName) + ",\n";
  out += "  \"Version\": " + Quoted(version) + ",\n";
  out += "  \"Factory Info\": {\n";
  // A view into the caller's record, not a copy; it is kept because classes without a vendor fall
  // back to it below.
  const std::string_view factoryVendor = Field(factory.vendor, sizeof factory.vendor);
  out += "    \"Vendor\": " + Quoted(factoryVendor) + ",\n";
  out += "    \"URL\": " + Quoted(Field(factory.url, sizeof factory.url)) + ",\n";
  out += "    \"E-Mail\": " + Quoted(Field(factory.email, sizeof factory.email)) + ",\n";
  out += "    \"Flags\": {\n";
  // The std::string is needed because two character pointers cannot be added; the flag test turns
  // any non-zero result into true.
  out += std::string("      \"Unicode\": ") + Bool(factory.flags & PFactoryInfo::kUnicode) + ",\n";
  out += std::string("      \"Classes Discardable\": ") + Bool(factory.flags & PFactoryInfo::kClassesDiscardable) +
         ",\n";
  out += std::string("      \"Component Non Discardable\": ") +
         Bool(factory.flags & PFactoryInfo::kComponentNonDiscardable) + "\n";
  out += "    }\n";
  out += "  },\n";
  out += "  \"Classes\": [";
  for (size_t i = 0; i < classes.size(); ++i) {
    const Steinberg::PClassInfo2& c = classes[i];
    // The separator goes before each class rather than after it, so the last one leaves no
    // trailing comma, which JSON forbids.
    out += i == 0 ? "\n" : ",\n";
    out += "    {\n";
    out += "      \"CID\": " + Quoted(HexId(c.cid)) + ",\n";
    out += "      \"Category\": " + Quoted(Field(c.category, sizeof c.category)) + ",\n";
    out += "      \"Name\": " + Quoted(Field(c.name, sizeof c.name)) + ",\n";
    // A class without a vendor of its own is the factory's: hosts and the
    // validating tools compare it with that.
    const std::string_view classVendor = Field(c.vendor, sizeof c.vendor);
    out += "      \"Vendor\": " + Quoted(classVendor.empty() ? factoryVendor : classVendor) + ",\n";
    out += "      \"Version\": " + Quoted(Field(c.version, sizeof c.version)) + ",\n";
    out += "      \"SDKVersion\": " + Quoted(Field(c.sdkVersion, sizeof c.sdkVersion)) + ",\n";
    // Not passed through Quoted: the text is already an array whose parts are quoted one by one.
    out += "      \"Sub Categories\": " + SubCategories(Field(c.subCategories, sizeof c.subCategories)) + ",\n";
    out += "      \"Class Flags\": " + std::to_string(c.classFlags) + ",\n";
    out += "      \"Cardinality\": " + std::to_string(c.cardinality) + ",\n";
    out += "      \"Snapshots\": []\n";
    out += "    }";
  }
  // Without classes the bracket closes on the line that opened it, giving an empty array.
  out += classes.empty() ? "]\n" : "\n  ]\n";
  out += "}\n";
  return out;
}

}  // namespace ikit
