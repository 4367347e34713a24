// What the command-line host's commands share: failing with a message,
// reading numbers and whole numbers from arguments, finding the plug-in class
// and handing a state file to an instance.
// Thread: setup (the tool's one thread).
#pragma once

#include <string>

#include "platform/vst3/VstBase.h"

namespace vst3host {
class PluginInstance;
}

namespace thumpkinhost {

// Prints "thumpkin-host: <message>" to stderr; answers the exit code 1.
int Fail(const std::string& message);

// The whole text is one number (NaN and infinities included: callers check ranges).
bool ParseNumber(const char* text, double& out);
// The whole text is a whole number from min to max; nothing else is converted.
bool ParseWhole(const char* text, int min, int max, int& out);

// The first "Audio Module Class" of the factory; false when there is none.
bool FindAudioClass(Steinberg::IPluginFactory* factory, Steinberg::PClassInfo& out);

// Reads the state file and hands it to the instance's setState; the error
// text when the file cannot be read (a folder, missing, unreadable) or the
// plug-in refuses it, empty on success.
std::string LoadStateFile(vst3host::PluginInstance& plugin, const std::string& path);

}  // namespace thumpkinhost
