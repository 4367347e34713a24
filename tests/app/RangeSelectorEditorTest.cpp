// The range selector in an open editor, over a sampler: a sample the
// sampler loads while the selector is open is shown in it, and the cut the
// selector hands over on finishing does not open it again. The sampler's
// options panel (Keep, Extend, Fit) in the play area: the selector lays it
// over the play area's cell, above its planes, whether the sampler's
// browser is open or not; a press on the cell's "Extend" (through the
// editor's hit test) chooses the mode, marks the sampler's edit and
// lengthens the kick for the finished cut, while a press on the play symbol
// still plays and chooses nothing; finishing takes the panel off the
// screen, and closing, finishing or detaching gives it back to the sampler
// (under its browser, or hidden while that is closed). A selector opened
// without a sampler shows no panel.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "devices/models/SamplerDevice.h"
#include "frames/SamplerFrame.h"
#include "graphics/IGestureInfo.h"
#include "platform/common/StandIn.h"
#include "tests/app/EditorPictureFixture.h"
#include "tests/app/TestPlugin.h"
#include "tests/support/DeviceFrames.h"

namespace {

using ikit::igfx::IMouseMod;
using ikit::igfx::IPointerEvent;
using ikit::igfx::IRECT;
using VELMOR::ThumpkinDevice;

const IMouseMod kPanelLeft(true, false);

void ExpectSameRect(const IRECT& expected, const IRECT& r) {
  EXPECT_FLOAT_EQ(r.L, expected.L);
  EXPECT_FLOAT_EQ(r.T, expected.T);
  EXPECT_FLOAT_EQ(r.R, expected.R);
  EXPECT_FLOAT_EQ(r.B, expected.B);
}

class RangeSelectorEditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    standin::ResetAll();
    standin::Clock::UseManual(true, 1'000'000'000ull);
    p = std::make_unique<apptest::Plugin>();
    g = p->OpenEditor();
    ASSERT_NE(g, nullptr);
    ASSERT_TRUE(p->main.mAttached);
    ThumpkinDevice* device = p->main.MainChain->AddDeviceOfType(ThumpkinDevice::Sampler, -1, nullptr, true);
    ASSERT_NE(device, nullptr);
    sampler = device->As<VELMOR::SamplerDevice>();
    frame = dynamic_cast<VELMOR::SamplerFrame*>(VELMOR::test::FrameOrNull(device));
    ASSERT_NE(frame, nullptr);
    // Half a second of a falling ramp, as a stereo sample.
    std::vector<double> ramp(24000);
    for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = 0.5 * (1.0 - static_cast<double>(i) / 24000.0);
    sample = p->main.Core.Samples.AddSampleData("ramp", 48000.0, ramp, ramp);
  }
  void TearDown() override {
    p.reset();
    standin::ResetAll();
  }
  VELMOR::RangeSelector& range() { return p->main.Range; }
  const VELMOR::Plane& panel() const { return frame->options; }
  // Idle ticks until the selector's load and cut are taken.
  void Settle() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    do {
      p->main.OnIdle();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    } while ((range().LoadRunning || range().SelectRunning) && std::chrono::steady_clock::now() < deadline);
  }
  void Click(float x, float y) {
    g->HandleMouseDown({IPointerEvent{x, y, 0.f, 0.f, kPanelLeft}});
    g->HandleMouseUp({IPointerEvent{x, y, 0.f, 0.f, kPanelLeft}});
  }
  // The panel shown in the play area's cell, above the selector's planes,
  // leaving the mouse to the play area.
  void ExpectPanelInTheCell() {
    EXPECT_EQ(range().ShownPanelSampler(), sampler);
    ExpectSameRect(range().SamplerRangeRect, panel().Rect());
    EXPECT_TRUE(apptest::OnScreen(panel()));
    EXPECT_GT(panel().GetControlIndex(), range().PlayControl.GetControlIndex()) << "drawn over the play area";
    EXPECT_TRUE(panel().IgnoreMouse);
  }

  std::unique_ptr<apptest::Plugin> p;
  ikit::igfx::IGfx* g = nullptr;
  VELMOR::SamplerDevice* sampler = nullptr;
  VELMOR::SamplerFrame* frame = nullptr;
  VELMOR::SampleLibrary::Sample* sample = nullptr;
};

TEST_F(RangeSelectorEditorTest, AFinishedSelectorStaysClosedAndALoadWhileOpenShowsTheNewSample) {
  p->main.OpenRangeSelector(sample, sampler, true);
  Settle();
  ASSERT_TRUE(range().IsAttached());
  // A sample the sampler loads from elsewhere is shown in the open selector.
  std::vector<double> other(4800);
  for (size_t i = 0; i < other.size(); ++i) other[i] = 0.25 * static_cast<double>(i % 480) / 480.0;
  VELMOR::SampleLibrary::Sample* loaded = p->main.Core.Samples.AddSampleData("other", 48000.0, other, other);
  sampler->RequestLoad(loaded, false, false);
  p->main.OnIdle();
  EXPECT_TRUE(range().IsAttached());
  EXPECT_EQ(range().Current, loaded);
  ExpectPanelInTheCell();
  Settle();
  EXPECT_EQ(range().Length, 4800) << "its waveform";
  // The cut it hands over on finishing does not open it again.
  range().SelStart = 0.0;
  range().SelEnd = 2400.0;
  range().FinishRequest = true;
  for (int i = 0; i < 3; ++i) p->main.OnIdle();
  EXPECT_FALSE(range().IsAttached());
  ASSERT_NE(sampler->CurrentSample, nullptr);
  EXPECT_EQ(sampler->CurrentSample->FileName, "other_subset");
}

TEST_F(RangeSelectorEditorTest, TheSelectorShowsTheSamplersPanelInItsCellAndGivesItBack) {
  struct Row {
    const char* name;
    bool sidePanel;  // the sampler's browser is open
    bool finish;     // ended by finishing, else by `end`
    std::function<void()> end;
  };
  const auto close = [this] {
    range().CloseRequest = true;
    p->main.OnIdle();
  };
  // The finish's close, and it stays closed.
  const auto finish = [this] {
    for (int i = 0; i < 3; ++i) p->main.OnIdle();
  };
  const Row rows[] = {
      {"browser closed, closed", false, false, close},
      {"browser open, closed", true, false, close},
      {"browser closed, finished", false, true, finish},
      {"browser open, finished", true, true, finish},
      {"browser open, detached", true, false, [this] { range().Detach(g); }},
  };
  bool first = true;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    if (!first) {
      TearDown();
      SetUp();
    }
    first = false;
    if (row.sidePanel) {
      frame->SetSidePanel(true, -1.f);
      ASSERT_TRUE(apptest::OnScreen(panel())) << "under the browser";
    }
    p->main.OpenRangeSelector(sample, sampler, true);
    Settle();
    ASSERT_TRUE(range().IsAttached());
    ExpectPanelInTheCell();
    // Laid out again (a resize), it follows the cell.
    const IRECT work = p->main.Window.WorkRect;
    range().Layout(IRECT(work.L, work.T, work.R - 100.f, work.B));
    ExpectPanelInTheCell();
    if (row.sidePanel) {
      EXPECT_TRUE(apptest::OnScreen(frame->browser.BrowserPlane)) << "the browser stays";
    }

    if (row.finish) {
      range().Finish();
      EXPECT_EQ(panel().Control, nullptr) << "finishing takes the panel off the screen";
    }
    row.end();
    ASSERT_FALSE(range().IsAttached());
    EXPECT_EQ(range().ShownPanelSampler(), nullptr);
    EXPECT_FALSE(panel().IgnoreMouse);
    if (!row.sidePanel) {
      EXPECT_FALSE(apptest::OnScreen(panel())) << "hidden with the sampler's browser";
      continue;
    }
    // Back under the browser: the bottom 5 % of the side area, over the browser's planes.
    ASSERT_TRUE(apptest::OnScreen(panel()));
    const IRECT area = frame->SideArea();
    ExpectSameRect(IRECT(area.L, area.T + 0.95f * area.H(), area.R, area.B), panel().Rect());
    EXPECT_GT(panel().GetControlIndex(), frame->browser.DownButton.GetControlIndex());
  }
}

TEST_F(RangeSelectorEditorTest, APressOnTheCellsExtendChoosesItAndThePlaySymbolStillPlays) {
  sampler->BrowserMode = 0;
  p->main.OpenRangeSelector(sample, sampler, false);
  Settle();
  ASSERT_TRUE(range().IsAttached());
  sampler->interacted = false;

  // The play symbol starts the preview and chooses nothing.
  VELMOR::AudioStreamer::Player& player = p->main.Preview;
  player.StartRequest.store(false);
  Click(range().PlayRect.MW(), range().PlayRect.MH());
  EXPECT_TRUE(player.StartRequest.load());
  EXPECT_EQ(sampler->BrowserMode, 0);
  EXPECT_FALSE(sampler->interacted);

  // "Extend", the second option in the cell.
  const IRECT extend = frame->options.LayoutOptions(panel().Rect())[1];
  ASSERT_TRUE(apptest::Within(range().SamplerRangeRect, extend));
  Click(extend.MW(), extend.MH());
  EXPECT_EQ(sampler->BrowserMode, 1);
  EXPECT_TRUE(sampler->interacted) << "the press marks the sampler's edit";

  // Finished, the cut extends the shorter kick to its own length.
  const int kick = p->main.MainChain->Chain.SignalLength;
  ASSERT_LT(kick, 20000) << "the kick is shorter than the cut";
  range().SelStart = 0.0;
  range().SelEnd = 20000.0;
  range().FinishRequest = true;
  p->main.OnIdle();
  EXPECT_EQ(p->main.MainChain->Chain.SignalLength, 20000);
}

TEST_F(RangeSelectorEditorTest, ASelectorWithoutASamplerShowsNoPanel) {
  // Opened again without a sampler, the sampler's panel goes back.
  p->main.OpenRangeSelector(sample, sampler, false);
  Settle();
  ASSERT_TRUE(apptest::OnScreen(panel()));
  p->main.OpenRangeSelector(sample, nullptr, false);
  Settle();
  ASSERT_TRUE(range().IsAttached());
  EXPECT_EQ(range().ShownPanelSampler(), nullptr);
  EXPECT_FALSE(apptest::OnScreen(panel()));
  // A press over the cell chooses nothing.
  const int mode = sampler->BrowserMode;
  const IRECT cell = range().SamplerRangeRect;
  Click(cell.L + 0.8f * cell.W(), cell.MH());
  EXPECT_EQ(sampler->BrowserMode, mode);
  range().CloseRequest = true;
  p->main.OnIdle();
  EXPECT_FALSE(range().IsAttached());
}

}  // namespace
