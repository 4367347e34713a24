// The plug-in factory: the factory record, the one class record, and instance
// creation serialised by the instance lock.
// Thread: setup (the host's main thread); instance creation from any host thread.
// Owns the process-wide factory pointer (cleared when the factory goes).
#pragma once

#include "platform/vst3/VstBase.h"
#include "plugin/ThumpkinClassRecords.h"

namespace ikit {

// The factory with one more reference (made on the first call).
Steinberg::IPluginFactory* AcquirePluginFactory();
// The factory exists (the host holds a reference).
bool PluginFactoryAlive();

}  // namespace ikit
