// A stand-in plug-in for the main object's tests: API base and processor
// base in one object, with the main object constructed on them.
#pragma once

#include "app/VelmorThumpkin.h"
#include "host/IKitAPIBase.h"
#include "host/IKitProcessor.h"

namespace apptest {

inline ikit::PluginConfig RigConfig() {
  ikit::PluginConfig c;
  c.paramCount = 6;
  c.channelIoSpec = "1-1 2-2";
  return c;
}

class MainObjectRig : public ikit::IKitAPIBase, public ikit::IKitProcessor {
 public:
  MainObjectRig() : IKitAPIBase(RigConfig()), IKitProcessor(RigConfig()) {
    main.Construct(nullptr, this, this, this, false);
  }
  bool SendMidiMsg(const ikit::IMidiMsg&) noexcept override { return true; }
  VELMOR::VelmorThumpkin main;
};

}  // namespace apptest
