// Shared fixture of the host engine tests: a stereo processor that records the
// MIDI it sends, and a sync engine reading it.
// Thread: audio (played by the test thread only); the rig owns its processor and engine.
#pragma once

#include <memory>
#include <vector>

#include "core/SyncEngine.h"
#include "host/IKitProcessor.h"

namespace enginetest {

class RecordingProcessor : public ikit::IKitProcessor {
 public:
  RecordingProcessor() : IKitProcessor(Config()) {}
  static ikit::PluginConfig Config() {
    ikit::PluginConfig c;
    c.channelIoSpec = "2-2";
    return c;
  }
  bool SendMidiMsg(const ikit::IMidiMsg& msg) noexcept override {
    sent.push_back(msg);
    return true;
  }
  std::vector<ikit::IMidiMsg> sent;
};

struct SyncRig {
  SyncRig() { sync = std::make_unique<VELMOR::SyncEngine>(&processor); }
  RecordingProcessor processor;
  std::unique_ptr<VELMOR::SyncEngine> sync;
};

}  // namespace enginetest
