// The designer chain's devices: the wave designer's triangle, the wave
// selector's cycle and periodic output, the selector's grab (text, drags and
// blend limits).
#include "devices/models/WaveDesignerDevice.h"
#include "devices/models/WaveSelectorDevice.h"

#include <gtest/gtest.h>

#include "ModelsFixture.h"
#include "tests/support/DeviceFrames.h"

namespace modelstest {
namespace {

using VELMOR::WaveDesignerDevice;
using VELMOR::WaveGrab;
using VELMOR::WaveSelectorDevice;

// Builds designer chains over a 4096-sample signal, renders them and checks the published wave by
// sample index, then checks the selector's grab alone, without a chain. In a render the designer
// fills the signal with its triangle, and the selector cuts one cycle from it and repeats that
// cycle over the whole output. The indexes all follow from this length: the cycle starts at a
// quarter, 4096 / 4 = 1024, and its last sample is 3071. Changing the length means working out the
// sample numbers again.
constexpr int kDesignerLength = 4096;

class WaveDesignerChainTest : public enginetest::ManagerFixture {
 protected:
  // The device kinds and the length are in place before a test adds a device or renders.
  WaveDesignerChainTest() : ManagerFixture(true) {
    VELMOR::UseThumpkinDevices(manager);
    manager.Chain.SignalLength = kDesignerLength;
  }
  // Renders first, so the wave returned belongs to the chain as it stands at the call.
  std::vector<double> RenderedWave() {
    Render();
    return Published();
  }
};

TEST_F(WaveDesignerChainTest, TheDefaultDesignerRendersATriangleRepeatedAroundItsCycle) {
  auto* designer = manager.AddDeviceOfType(ThumpkinDevice::WaveDesigner, -1, nullptr, false);
  ASSERT_NE(designer, nullptr);
  ASSERT_NE(designer->As<WaveDesignerDevice>(), nullptr);
  EXPECT_NE(VELMOR::test::FrameOrNull(designer), nullptr);
  EXPECT_EQ(manager.AddDeviceOfType(ThumpkinDevice::Oscillator, -1, nullptr, false), nullptr)
      << "the designer chain refuses oscillators";
  const std::vector<double> w = RenderedWave();
  ASSERT_GE(w.size(), static_cast<size_t>(kDesignerLength));
  EXPECT_NEAR(w[1024], 0.0, 1e-9);
  // Start and end share the zero value, so the triangle's period is 2047 and its true peak lies at
  // 511.75. Sample 512 is a quarter sample past it, about 0.0005 below 1, which the tolerance
  // covers.
  EXPECT_NEAR(w[1024 + 512], 1.0, 2e-3);   // the peak a quarter in
  EXPECT_NEAR(w[1024 + 1535], -1.0, 2e-3);  // the trough three quarters in
  EXPECT_NEAR(w[3071], 0.0, 1e-9);
  // The bound adds to i instead of subtracting from the unsigned size, so a short wave ends the
  // loop instead of wrapping around.
  for (size_t i = 0; i + 2047 < w.size(); i += 37) EXPECT_NEAR(w[i], w[i + 2047], 1e-12) << i;
  // Continuous across the cycle's start: the values before it run into it.
  EXPECT_LT(std::fabs(w[1023] - w[1024]), 0.01);
}

TEST_F(WaveDesignerChainTest, TheDefaultChainsSelectorGrabsTheCycleAndRepeatsIt) {
  manager.LoadDefaultDeviceChain();
  const auto all = manager.GetAllDevices();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0]->type, ThumpkinDevice::WaveDesigner);
  auto* selector = all[1]->As<WaveSelectorDevice>();
  ASSERT_NE(selector, nullptr);
  const std::vector<double> out = RenderedWave();
  ASSERT_EQ(selector->grabbedCycle.size(), 2048u) << "brought back when the render was published";
  const std::vector<double>& cycle = selector->grabbedCycle;
  // The cut ends are fractions of the whole signal: 0.25 and about 0.7498, just inside the default
  // end of 0.75.
  EXPECT_NEAR(selector->grab.cutStart, 1024.0 / kDesignerLength, 1e-9);
  EXPECT_NEAR(selector->grab.cutEnd, 3071.0 / kDesignerLength, 1e-9);
  // The triangle, starting at its zero crossing.
  EXPECT_NEAR(cycle[0], 0.0, 1e-9);
  EXPECT_NEAR(cycle[512], 1.0, 5e-3);
  EXPECT_NEAR(cycle[1536], -1.0, 5e-3);
  // T[0] at sample 1024, T[2047] just before it, period 2048.
  ASSERT_GE(out.size(), static_cast<size_t>(kDesignerLength));
  EXPECT_EQ(out[1024], cycle[0]);
  EXPECT_EQ(out[1023], cycle[2047]);
  for (size_t k = 0; k < 2048; k += 31) EXPECT_EQ(out[1024 + k], cycle[k]) << k;
  // The cut holds samples 1024 to 3071 inclusive, 2048 values, so the output starts over at 3072,
  // one sample later than the designer's own period of 2047 would.
  EXPECT_EQ(out[1024 + 2048 + 7], cycle[7]);
  EXPECT_EQ(selector->processing->output.size(), static_cast<size_t>(kDesignerLength)) << "no tail";

  // The state test follows the grab; a changed range renders again.
  EXPECT_TRUE(selector->processing->BaseStateEquals(selector));
  // Only the device changes here. Its render copy still holds the range of the last render, so the
  // two differ.
  selector->grab.WaveStart = 0.3;
  EXPECT_FALSE(selector->processing->BaseStateEquals(selector));
}

TEST_F(WaveDesignerChainTest, TheChainsTreeTextReadsBackTheSameWithTheDesignersEndsFixed) {
  manager.LoadDefaultDeviceChain();
  auto* selector = manager.GetAllDevices()[1]->As<WaveSelectorDevice>();
  // Values other than the defaults, so a reader that dropped them could not pass.
  selector->grab.WaveStart = 0.3;
  selector->grab.wave.Invert = true;
  const std::string tree = manager.DevicesToString();

  VELMOR::DeviceManager second;
  second.Construct(nullptr, nullptr, &hub, VELMOR::PlaneStyle(), true, VELMOR::ThumpkinDeviceKinds(),
                   VELMOR::ThumpkinDeviceFrames());
  second.Chain.SignalLength = kDesignerLength;
  // The parsed tree is a temporary that lives to the end of this full expression, long enough for
  // the item found in it to be read.
  ASSERT_TRUE(second.StringToDevices(tree, VELMOR::StorageProcessor::Process(tree).Find("TH-Devices")));
  EXPECT_EQ(second.DevicesToString(), tree);
  auto* designer = second.GetAllDevices()[0]->As<WaveDesignerDevice>();
  ASSERT_NE(designer, nullptr);
  EXPECT_TRUE(designer->curve->Points.front()->fixedy);
  EXPECT_TRUE(designer->curve->Points.back()->fixedy);
  auto* read = second.GetAllDevices()[1]->As<WaveSelectorDevice>();
  // Compared exactly: the text must carry enough digits to give back the same double.
  EXPECT_EQ(read->grab.WaveStart, 0.3);
  EXPECT_TRUE(read->grab.wave.Invert);
}

TEST(WaveGrabTest, TextsAreReadBackAndRangesClampedToTheSignal) {
  WaveGrab grab;
  grab.WaveStart = 0.3;
  grab.WaveEnd = 0.6;
  grab.CutAtZeroCrossing = false;
  grab.wave.NormalizeWave = true;
  grab.wave.WaveBlend = 0.2;
  WaveGrab back;
  back.FromString(grab.ToString());
  EXPECT_EQ(back.ToString(), grab.ToString());
  // The marker follows from the range and the blend that were read: start plus blend times width,
  // 0.3 + 0.2 * 0.3 = 0.36.
  EXPECT_DOUBLE_EQ(back.blendStart, 0.3 + 0.2 * 0.3);

  // Each row is read into a new grab, so 0.25, 0.75 and true mean that the default survived. A
  // finite number out of range is clamped (7 becomes 1), while text that gives no finite double,
  // such as 1e400, leaves the default.
  struct Row {
    const char* text;
    double start, end;
    bool cut;
  } rows[] = {
      {"<WaveStart>0.3</WaveStart>", 0.3, 0.75, true},            // only the start: the rest kept
      {"<WaveStart>-3</WaveStart><WaveEnd>7</WaveEnd>", 0.0, 1.0, true},  // clamped to the signal
      {"<WaveStart>x</WaveStart><WaveEnd>nan</WaveEnd><CutAtZeroCrossing>0</CutAtZeroCrossing>", 0.25, 0.75, false},
      {"<WaveEnd>1e400</WaveEnd><Wave><Invert>q</Invert></Wave>", 0.25, 0.75, true},
  };
  for (const Row& row : rows) {
    WaveGrab read;
    EXPECT_NO_THROW(read.FromString(row.text)) << row.text;
    EXPECT_EQ(read.WaveStart, row.start) << row.text;
    EXPECT_EQ(read.WaveEnd, row.end) << row.text;
    EXPECT_EQ(read.CutAtZeroCrossing, row.cut) << row.text;
  }
}

TEST(WaveGrabTest, DragsStayInsideTheRangeAndTheBlendWithinHalfOfIt) {
  // Positions are fractions of the signal, the blend a fraction of the range's width. In the last
  // row the end marker at 0.65 gives (0.75 - 0.65) / 0.5 = 0.2, and the start marker mirrors it at
  // 0.25 + 0.1 = 0.35. In the row before, the blend is capped at 0.5 but both markers sit at
  // 0.625, not at the 0.5 the blend alone would give.
  struct Row {
    WaveGrab::Handle handle;
    double to;
    double start, end, blend, blendStart, blendEnd;
  } rows[] = {
      {WaveGrab::Start, 0.9, 0.75, 0.75, 0.0, 0.75, 0.75},     // stops at the end bar
      {WaveGrab::End, -2.0, 0.25, 0.25, 0.0, 0.25, 0.25},      // clamped, stops at the start bar
      {WaveGrab::BlendStart, 0.5, 0.25, 0.75, 0.5, 0.5, 0.5},  // the middle: half, the other follows
      {WaveGrab::BlendStart, 0.9, 0.25, 0.75, 0.5, 0.625, 0.625},  // past the other: both at their mean
      {WaveGrab::BlendEnd, 0.65, 0.25, 0.75, 0.2, 0.35, 0.65},
  };
  for (const Row& row : rows) {
    WaveGrab grab;
    int changes = 0;
    grab.onChange = [&] { ++changes; };
    // The flag selects the handle that Drag moves, so it is set before the call.
    grab.dragging[static_cast<size_t>(row.handle)] = true;
    grab.Drag(row.to, true);
    EXPECT_DOUBLE_EQ(grab.WaveStart, row.start) << row.handle << " " << row.to;
    EXPECT_DOUBLE_EQ(grab.WaveEnd, row.end) << row.handle << " " << row.to;
    EXPECT_NEAR(grab.wave.WaveBlend, row.blend, 1e-12) << row.handle << " " << row.to;
    EXPECT_NEAR(grab.blendStart, row.blendStart, 1e-12) << row.handle << " " << row.to;
    EXPECT_NEAR(grab.blendEnd, row.blendEnd, 1e-12) << row.handle << " " << row.to;
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(grab.changed);
  }
  // Without notify a drag moves the handle and runs no callback; a
  // zero-width range keeps the blend at 0.
  WaveGrab grab;
  int changes = 0;
  grab.onChange = [&] { ++changes; };
  grab.WaveEnd = grab.WaveStart;
  // The range was collapsed by direct assignment, so the markers are brought up to date before the
  // drag. With a width of 0 a plain division would give no usable blend.
  grab.UpdateBlendMarkers(0);
  grab.dragging[WaveGrab::BlendEnd] = true;
  grab.Drag(0.25, false);
  EXPECT_EQ(grab.wave.WaveBlend, 0.0);
  // Released before the end bar is taken, so that the next drag moves one handle only.
  grab.dragging[WaveGrab::BlendEnd] = false;
  grab.dragging[WaveGrab::End] = true;
  grab.Drag(0.4, false);
  EXPECT_EQ(grab.WaveEnd, 0.4);
  EXPECT_EQ(changes, 0);
  EXPECT_FALSE(grab.changed);
}

}  // namespace
}  // namespace modelstest
