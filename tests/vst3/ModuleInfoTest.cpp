// The bundle's Contents/Resources/moduleinfo.json, read as a host that scans
// without loading the library would read it, agrees with what the loaded
// factory answers: module, factory record and every class.
// Thread: ui (the test's main thread).
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/vst3/Vst3TestSupport.h"

namespace {

using namespace vst3test;

// A JSON value: enough of JSON for this file (objects, arrays, strings with
// simple escapes, numbers, true, false). Parsing stops at the first fault.
struct Json {
  // kNull is the kind of a value nothing was read into, and so of a missing member; the reader has
  // no branch for the word null and refuses it.
  enum Kind { kNull, kBool, kNumber, kString, kArray, kObject } kind = kNull;
  bool boolean = false;
  double number = 0.0;
  std::string text;
  std::vector<Json> items;
  std::map<std::string, Json> members;

  // An absent key gives one shared empty value instead of an insertion or a throw, so lookups can
  // be chained: a missing key reads as "", 0 or false. Where that could pass for a real value,
  // check the kind as well.
  const Json& operator[](const std::string& key) const {
    static const Json missing;
    const auto it = members.find(key);
    return it == members.end() ? missing : it->second;
  }
};

// A recursive descent reader: Value picks a branch by the next character and calls itself for
// nested values, while mAt only moves forward. After a fault the output may be half filled and mAt
// stays where it stopped, so a reader serves one Read into a fresh Json.
class JsonReader {
 public:
  explicit JsonReader(std::string text) : mText(std::move(text)) {}

  // The whole text as one value; false on any fault or trailing text.
  bool Read(Json& out) {
    if (!Value(out)) return false;
    Space();
    return mAt == mText.size();
  }

 private:
  void Space() {
    while (mAt < mText.size() && std::isspace(static_cast<unsigned char>(mText[mAt]))) ++mAt;
  }
  // Skips white space even when the character doesn't match, so callers can try one character
  // after another without calling Space themselves.
  bool Take(char c) {
    Space();
    if (mAt < mText.size() && mText[mAt] == c) {
      ++mAt;
      return true;
    }
    return false;
  }
  // Matches a prefix only: in "truex" the x stays behind and fails the caller's next Take or the
  // end check in Read.
  bool Word(const char* word) {
    const size_t n = std::strlen(word);
    if (mText.compare(mAt, n, word) != 0) return false;
    mAt += n;
    return true;
  }
  // Appends to the output, which therefore has to be empty on entry.
  bool String(std::string& out) {
    if (!Take('"')) return false;
    while (mAt < mText.size() && mText[mAt] != '"') {
      char c = mText[mAt++];
      // The cast keeps UTF-8 bytes from 0x80 up from comparing as negative where char is signed.
      if (static_cast<unsigned char>(c) < 0x20) return false;
      if (c == '\\') {
        if (mAt >= mText.size()) return false;
        c = mText[mAt++];
        if (c == 'u') {
          if (mAt + 4 > mText.size()) return false;
          c = static_cast<char>(std::stoi(mText.substr(mAt, 4), nullptr, 16));
          mAt += 4;
        } else if (c != '"' && c != '\\' && c != '/') {
          return false;
        }
      }
      out += c;
    }
    return Take('"');
  }
  bool Value(Json& out) {
    Space();
    if (mAt >= mText.size()) return false;
    const char c = mText[mAt];
    if (c == '{') {
      ++mAt;
      out.kind = Json::kObject;
      // The empty object is settled here because the loop demands a member after every comma,
      // which also refuses a trailing one as in {"a":1,}.
      if (Take('}')) return true;
      do {
        std::string key;
        Json value;
        if (!String(key) || !Take(':') || !Value(value)) return false;
        // emplace keeps the first entry and reports false for a repeated key, which counts as a
        // fault here.
        if (!out.members.emplace(key, std::move(value)).second) return false;  // no key twice
      } while (Take(','));
      return Take('}');
    }
    if (c == '[') {
      ++mAt;
      out.kind = Json::kArray;
      if (Take(']')) return true;
      do {
        // Filled in place: the nested call grows only the new element's own lists, so the
        // reference to it stays valid.
        out.items.emplace_back();
        if (!Value(out.items.back())) return false;
      } while (Take(','));
      return Take(']');
    }
    if (c == '"') {
      out.kind = Json::kString;
      return String(out.text);
    }
    if (Word("true")) {
      out.kind = Json::kBool;
      out.boolean = true;
      return true;
    }
    if (Word("false")) {
      out.kind = Json::kBool;
      return true;
    }
    size_t used = 0;
    try {
      // stod reports how many characters it used: for "12," that is 2, leaving mAt on the comma.
      // It throws when no number starts here, which the catch turns into a plain fault.
      out.number = std::stod(mText.substr(mAt), &used);
    } catch (...) {
      return false;
    }
    out.kind = Json::kNumber;
    mAt += used;
    return true;
  }

  std::string mText;
  size_t mAt = 0;
};

std::string HexId(const char* cid) {
  std::string out;
  for (int i = 0; i < 16; ++i) {
    char pair[3];
    // Without the cast a byte such as 0xDE could be sign-extended and print as FFFFFFDE. Two
    // digits and the terminator fill the buffer.
    std::snprintf(pair, sizeof pair, "%02X", static_cast<unsigned char>(cid[i]));
    out += pair;
  }
  return out;
}

TEST(Vst3ModuleInfo, TheBundleDescribesTheFactoryItHolds) {
  const std::filesystem::path file = std::filesystem::path(THUMPKIN_VST3_BUNDLE) / "Contents/Resources/moduleinfo.json";
  std::ifstream in(file, std::ios::binary);
  ASSERT_TRUE(in) << file;
  std::stringstream text;
  text << in.rdbuf();
  Json info;
  ASSERT_TRUE(JsonReader(text.str()).Read(info)) << text.str();
  ASSERT_EQ(info.kind, Json::kObject);

  IPluginFactory* factory = Bundle().factory();
  ASSERT_NE(factory, nullptr);
  PFactoryInfo f{};
  ASSERT_EQ(factory->getFactoryInfo(&f), kResultOk);
  EXPECT_EQ(info["Name"].text, "Thumpkin") << "the library's name without the folder's .vst3";
  const Json& fi = info["Factory Info"];
  EXPECT_EQ(fi["Vendor"].text, Text8(f.vendor, 64));
  EXPECT_EQ(fi["URL"].text, Text8(f.url, 256));
  EXPECT_EQ(fi["E-Mail"].text, Text8(f.email, 128));
  const Json& flags = fi["Flags"];
  struct Flag {
    const char* key;
    int32 bit;
  } bits[] = {{"Unicode", PFactoryInfo::kUnicode},
              {"Classes Discardable", PFactoryInfo::kClassesDiscardable},
              {"Component Non Discardable", PFactoryInfo::kComponentNonDiscardable}};
  for (const Flag& bit : bits) {
    SCOPED_TRACE(bit.key);
    // The kind comes first because an absent flag would read as false and agree with a cleared
    // bit.
    ASSERT_EQ(flags[bit.key].kind, Json::kBool);
    EXPECT_EQ(flags[bit.key].boolean, (f.flags & bit.bit) != 0);
  }

  IPtr<IPluginFactory2> f2 = QueryFrom<IPluginFactory2>(factory);
  ASSERT_TRUE(f2);
  const Json& classes = info["Classes"];
  ASSERT_EQ(classes.kind, Json::kArray);
  // Has to stop the test on a mismatch, since the loop indexes the JSON list by the factory's
  // count.
  ASSERT_EQ(static_cast<int>(classes.items.size()), factory->countClasses());
  for (int i = 0; i < factory->countClasses(); ++i) {
    SCOPED_TRACE(i);
    PClassInfo2 c{};
    ASSERT_EQ(f2->getClassInfo2(i, &c), kResultOk);
    const Json& k = classes.items[static_cast<size_t>(i)];
    EXPECT_EQ(k["CID"].text, HexId(c.cid));
    EXPECT_EQ(k["Category"].text, Text8(c.category, 32));
    EXPECT_EQ(k["Name"].text, Text8(c.name, 64));
    // A class without a vendor of its own carries the factory's, as the
    // validating tools expect.
    const std::string classVendor = Text8(c.vendor, 64);
    EXPECT_EQ(k["Vendor"].text, classVendor.empty() ? Text8(f.vendor, 64) : classVendor);
    // Needed beside the comparison above, which would also hold if both vendors were empty.
    EXPECT_NE(k["Vendor"].text, "");
    EXPECT_EQ(k["Version"].text, Text8(c.version, 64));
    EXPECT_EQ(k["SDKVersion"].text, Text8(c.sdkVersion, 64));
    EXPECT_EQ(k["Class Flags"].number, static_cast<double>(c.classFlags));
    EXPECT_EQ(k["Cardinality"].number, static_cast<double>(c.cardinality));
    std::string joined;
    // The factory gives one string and the JSON a list: "A" and "B" are joined to "A|B", so order
    // counts too.
    for (const Json& sub : k["Sub Categories"].items) joined += (joined.empty() ? "" : "|") + sub.text;
    EXPECT_EQ(joined, Text8(c.subCategories, 128));
    // The key must be present as a list, though it may be empty.
    EXPECT_EQ(k["Snapshots"].kind, Json::kArray);
    if (i == 0) {
      EXPECT_EQ(info["Version"].text, Text8(c.version, 64));
    }
  }
  // The id as hosts spell it: the 16 bytes in order, upper-case hex.
  EXPECT_EQ(classes.items[0]["CID"].text, "0DE7AEF2DE004E4F566C6D72544D504B");
}

}  // namespace
