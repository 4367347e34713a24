// The plug-in's construction record (ikit::PluginConfig) and the origin of a
// parameter change (ikit::ParamChangeSource).
// Thread: setup (the record is read while the plug-in object is built).
// Owns nothing: the texts are static strings of the plug-in class.
#pragma once

#include <cstdint>

namespace ikit {

enum ParamChangeSource : int32_t {
  kReset = 0,
  kHost = 1,
  kPresetRecall = 2,
  kUI = 3,
  kDelegate = 4,
  kRecompile = 5,
  kUnknown = 6,
};

// "Reset", "Host", "Preset", "UI", "Editor Delegate", "Recompile", "Unknown";
// any other value gives "Unknown".
constexpr const char* ParamChangeSourceName(int source) noexcept {
  constexpr const char* kNames[] = {"Reset", "Host", "Preset", "UI", "Editor Delegate", "Recompile", "Unknown"};
  return (source >= 0 && source <= 6) ? kNames[source] : "Unknown";
}

// Four-character codes: first character in the most significant byte.
constexpr int32_t FourCharCode(const char (&code)[5]) noexcept {
  return static_cast<int32_t>((static_cast<uint32_t>(static_cast<uint8_t>(code[0])) << 24) |
                              (static_cast<uint32_t>(static_cast<uint8_t>(code[1])) << 16) |
                              (static_cast<uint32_t>(static_cast<uint8_t>(code[2])) << 8) |
                              static_cast<uint32_t>(static_cast<uint8_t>(code[3])));
}

struct PluginConfig {
  int32_t paramCount = 0;
  int32_t presetCount = 1;
  const char* channelIoSpec = "";
  const char* plugName = "";
  const char* productName = "";
  const char* makerName = "";
  int32_t versionCode = 0;
  int32_t plugCode = 0;
  int32_t makerCode = 0;
  int32_t latencySamples = 0;
  bool receivesMidi = false;
  bool sendsMidi = false;
  bool usesMpe = false;
  bool savesChunks = false;
  int32_t plugKind = 0;  // 0 effect, 1 instrument, 2 MIDI effect
  bool showsEditor = false;
  int32_t editorWidth = 0;
  int32_t editorHeight = 0;
  int32_t minEditorWidth = 0;
  int32_t maxEditorWidth = 0;
  int32_t minEditorHeight = 0;
  int32_t maxEditorHeight = 0;
  bool hostResizable = false;
  const char* identText = "";
  const char* groupText = "";
};

}  // namespace ikit
