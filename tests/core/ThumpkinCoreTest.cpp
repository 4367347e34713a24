// The plug-in core alone, with no editor side and no user-interface library
// linked: a state text the whole plug-in saved is taken as a host's setState
// gives it, a note is played from it, and the state saved back is the same
// text byte for byte (the views and the wave switch's edit state included).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/HostProcessor.h"
#include "core/MidiEngine.h"
#include "core/SyncEngine.h"
#include "core/ThumpkinCore.h"

namespace {

class Processor : public VELMOR::HostProcessor {
 public:
  double HostSampleRate() const noexcept override { return 48000.0; }
  const ikit::ITimeInfo& HostTimeInfo() const noexcept override { return info; }
  bool SendMidiMsg(const ikit::IMidiMsg&) noexcept override { return true; }
  ikit::ITimeInfo info;  // 120 beats per minute, transport stopped
};

std::string SavedStartSound() {
  std::ifstream in(THUMPKIN_CORE_DATA_DIR "/start-sound.state", std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Plays blocks as the plug-in's process call does; the peak of both channels.
double PlayBlocks(VELMOR::ThumpkinCore& core, const Processor& host, int blocks, int frames) {
  std::vector<double> left(static_cast<size_t>(frames)), right(left.size());
  double* outputs[2] = {left.data(), right.data()};
  double peak = 0.0;
  for (int b = 0; b < blocks; ++b) {
    for (int j = 0; j < frames;) {
      core.Host.Sync->Update(host.info, j);
      const int n = std::max(1, core.RenderSpan(j, frames - j, outputs, 2));
      for (int k = j + 1; k < j + n; ++k) core.Host.Sync->Update(host.info, k);
      j += n;
    }
    for (size_t i = 0; i < left.size(); ++i) peak = std::max({peak, std::abs(left[i]), std::abs(right[i])});
  }
  return peak;
}

TEST(ThumpkinCoreTest, AStateTextLoadsPlaysANoteAndIsSavedBackByteForByte) {
  const std::string text = SavedStartSound();
  ASSERT_GT(text.size(), 1000u);
  Processor host;
  VELMOR::ThumpkinCore core;
  core.Construct(nullptr, &host);
  ASSERT_TRUE(core.IsConstructed());

  // As a host drives it: initialize (the start sound), then setState.
  EXPECT_TRUE(core.RunRequestedReset());
  core.HostState.QueueText(text);
  ASSERT_TRUE(core.ApplyReceivedHostStates());
  ASSERT_TRUE(core.PublishSoundNow());

  EXPECT_EQ(PlayBlocks(core, host, 2, 256), 0.0) << "silence before the note";
  ASSERT_TRUE(core.Host.Midi->QueueMidiMsg(ikit::IMidiMsg(0, 0x90, 36, 127)));
  EXPECT_GT(PlayBlocks(core, host, 20, 256), 0.5) << "the kick";

  // Compared by hand: the texts run to 20 KB.
  const std::string saved = core.HostStateToSave();
  const auto differ = std::mismatch(saved.begin(), saved.end(), text.begin(), text.end());
  EXPECT_TRUE(saved == text) << "the first difference at byte " << (differ.first - saved.begin()) << ": \""
                             << saved.substr(static_cast<size_t>(differ.first - saved.begin()), 80) << "\"";
}

}  // namespace
