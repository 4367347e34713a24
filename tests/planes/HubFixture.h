// A test fixture for planes that need a hub with a layout manager but no
// editor: the stand-ins reset and the toolkit's clock under the test's hand.
// Thread: ui (the test's main thread stands in for it). Owns its hub.
#pragma once

#include <gtest/gtest.h>

#include "planes/Hub.h"
#include "planes/LayoutManager.h"
#include "platform/common/StandIn.h"

namespace planestest {

class HubFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    standin::ResetAll();
    standin::Clock::UseManual(true, 1'000'000'000ull);
    hub.Layout = new VELMOR::LayoutManager(&hub);
    hub.ShareManagers();
  }
  void TearDown() override { standin::ResetAll(); }
  static void AdvanceMs(double ms) { standin::Clock::AdvanceNs(static_cast<uint64_t>(ms * 1e6)); }

  VELMOR::Hub hub;
};

}  // namespace planestest
