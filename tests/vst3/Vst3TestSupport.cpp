// Shared helpers of the VST 3 bundle tests. Thread: ui (the test's main thread).
#include "tests/vst3/Vst3TestSupport.h"

#include <dlfcn.h>

#include <array>
#include <cstring>

namespace vst3test {

vst3host::PluginModule& Bundle() {
  // The module is held by pointer and never deleted, so its destructor does not run among the
  // other statics at exit. A failed load is reported once, to the first caller; later callers get
  // the same module without a retry.
  static vst3host::PluginModule* module = [] {
    auto* m = new vst3host::PluginModule();
    if (!m->Load(THUMPKIN_VST3_BUNDLE)) ADD_FAILURE() << "cannot load the bundle: " << m->error();
    return m;
  }();
  return *module;
}

const char* ThumpkinCid() {
  // Asked from several threads at once (the multi-thread host test): C++
  // initialises a local static once, thread-safely.
  static const std::array<char, 16> cid = [] {
    std::array<char, 16> id{};
    PClassInfo info{};
    // Takes the class at index 0. Without a factory, or when the call fails, the id stays zeroed
    // for the rest of the run.
    if (Bundle().factory() && Bundle().factory()->getClassInfo(0, &info) == kResultOk)
      std::memcpy(id.data(), info.cid, id.size());
    return id;
  }();
  return cid.data();
}

std::unique_ptr<vst3host::PluginInstance> MakeInstance(bool initialize, std::u16string hostName) {
  auto instance = std::make_unique<vst3host::PluginInstance>();
  instance->hostName = std::move(hostName);
  std::string error;
  if (!instance->Create(Bundle().factory(), ThumpkinCid(), &error)) {
    ADD_FAILURE() << "cannot create an instance: " << error;
    return nullptr;
  }
  if (initialize && instance->Initialize() != kResultOk) {
    ADD_FAILURE() << "initialize failed";
    return nullptr;
  }
  return instance;
}

const ThumpkinStandInDisplay* StandInDisplay() {
  // RTLD_NOLOAD finds the copy Bundle() has loaded and never loads one itself, yet success still
  // adds a reference, which dlclose gives back.
  void* handle = dlopen(Bundle().libraryPath().c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (!handle) return nullptr;
  using GetDisplay = const ThumpkinStandInDisplay* (*)();
  auto get = reinterpret_cast<GetDisplay>(dlsym(handle, "ThumpkinGetStandInDisplay"));
  const ThumpkinStandInDisplay* display = get ? get() : nullptr;
  dlclose(handle);  // the module keeps its own reference
  return display;
}

std::string StateText(const std::vector<uint8>& chunk) {
  int32_t length = 0;
  if (chunk.size() < 4) return {};
  std::memcpy(&length, chunk.data(), 4);
  // The sign is tested first, because a negative length cast to size_t would become huge. A length
  // of 5 needs 9 bytes in the chunk; with 8 the result is empty.
  if (length <= 0 || chunk.size() < 4 + static_cast<size_t>(length)) return {};
  return std::string(reinterpret_cast<const char*>(chunk.data()) + 4, static_cast<size_t>(length));
}

bool FindParameter(IEditController* controller, ParamID tag, ParameterInfo& out) {
  for (int32 i = 0; i < controller->getParameterCount(); ++i) {
    ParameterInfo info{};
    if (controller->getParameterInfo(i, info) == kResultOk && info.id == tag) {
      out = info;
      return true;
    }
  }
  return false;
}

std::vector<uint8> WithText(const std::vector<uint8>& chunk, const std::string& text) {
  int32_t length = 0;
  if (chunk.size() < 4) return {};
  std::memcpy(&length, chunk.data(), 4);
  // Unlike in StateText, a zero length passes: the new text then goes in front of whatever follows
  // the length.
  if (length < 0 || chunk.size() < 4 + static_cast<size_t>(length)) return {};
  std::vector<uint8> edited(4 + text.size());
  const auto newLength = static_cast<int32_t>(text.size());
  std::memcpy(edited.data(), &newLength, 4);
  std::memcpy(edited.data() + 4, text.data(), text.size());
  // From a 12-byte chunk with length 5 the last 3 bytes are carried over; a new text of 2 bytes
  // gives 4 + 2 + 3 = 9.
  edited.insert(edited.end(), chunk.begin() + 4 + length, chunk.end());
  return edited;
}

std::vector<uint8> WithGainFactor(const std::vector<uint8>& chunk, const std::string& factor) {
  std::string text = StateText(chunk);
  const std::string unity = "<GainAdjust>1</GainAdjust>";
  // Matches this exact spelling and its first occurrence only; a gain written as 1.0 is not found
  // and gives an empty result.
  const size_t at = text.find(unity);
  if (at == std::string::npos) return {};
  text.replace(at, unity.size(), "<GainAdjust>" + factor + "</GainAdjust>");
  return WithText(chunk, text);
}

}  // namespace vst3test
