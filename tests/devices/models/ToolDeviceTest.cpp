// The tool device: its state text, its render of the cut, re-sped, inverted
// and placed piece, the readout rows and a hostile "SampleModifier" text.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "devices/models/ToolDevice.h"
#include "foundation/PitchText.h"
#include "foundation/Storage.h"
#include "foundation/StringUtils.h"
#include "tests/devices/models/ModelsFixture.h"
#include "tests/engine/TextDevices.h"

namespace modelstest {
namespace {

using VELMOR::ToolDevice;
using Row = ToolDevice::Row;

// Fixture for the tool device on a chain without a real kick. A test adds a tool with NewTool,
// writes its modifier and curve straight into the device, and RenderRamp then syncs that state and
// runs the render on a known input. Expected numbers such as 22050 follow from the signal length
// set in the constructor, which has to be in place before a tool is added.
class ToolDeviceTest : public ModelsFixture {
 protected:
  ToolDeviceTest() { manager.Chain.SignalLength = 22050; }
  // Yields null when no device was added, so callers assert on the result before using it.
  ToolDevice* NewTool() {
    ThumpkinDevice* device = Add(ThumpkinDevice::Tool);
    return device != nullptr ? device->As<ToolDevice>() : nullptr;
  }
  // Runs the tool's render on a ramp input (value i + 1 at sample i) of the
  // kick's length plus `tail`, as the chain hands it over.
  static std::vector<double> RenderRamp(ToolDevice& tool, size_t length) {
    // Has to come before the render, since the tests change the modifier and curve on the device
    // itself and not in `processing`.
    tool.SyncDeviceState();
    std::vector<double> input(length);
    // Starting at 1 leaves no zero in the input, so a zero in the output means silence or a gain
    // of 0. The value also names its source: 1001 can only come from input index 1000.
    for (size_t i = 0; i < length; ++i) input[i] = static_cast<double>(i + 1);
    auto& dsp = *tool.processing;
    // The wet buffers start out filled with the ramp too, so anything the render fails to
    // overwrite or clear shows up as a non-zero value.
    dsp.dryLeft = dsp.dryRight = dsp.wetLeft = dsp.wetRight = input;
    dsp.render();
    EXPECT_EQ(dsp.wetLeft, dsp.wetRight);
    return dsp.wetLeft;
  }
  // Writes the fields unchecked, so the caller keeps them consistent: de - ds must equal (se - ss)
  // * factor, as in 0 to 500 from 1000 to 2000 at 0.5. SourceLength stays as it was.
  static void SetModifier(ToolDevice& tool, double ds, double de, double ss, double se, double factor, bool inv) {
    tool.modifier.DestStart = ds;
    tool.modifier.DestEnd = de;
    tool.modifier.SourceStart = ss;
    tool.modifier.SourceEnd = se;
    tool.modifier.Factor = factor;
    tool.modifier.InvertPhase = inv;
  }
};

TEST_F(ToolDeviceTest, ANewToolWritesTheWholeSignalAndPassesAllButItsEnds) {
  ToolDevice* tool = NewTool();
  ASSERT_NE(tool, nullptr);
  EXPECT_EQ(tool->lanes.size(), 4u) << "only the common lanes";
  // The order in the text is destination start and end, source start and end, stretch factor,
  // inversion.
  EXPECT_NE(tool->StateToString().find(VELMOR::Tag("SampleModifier", "0|22050|0|22050|1|0")), std::string::npos);
  const std::vector<double> out = RenderRamp(*tool, 22050 + 2000);
  ASSERT_EQ(out.size(), 22050u + 2000u);
  EXPECT_EQ(out[0], 0.0) << "the curve is 0 at the piece's first value";
  EXPECT_EQ(out[22049], 0.0) << "and at its last";
  for (size_t i = 1; i < 22049; ++i) ASSERT_NEAR(out[i], double(i + 1), 1e-9) << i;
  for (size_t i = 22050; i < out.size(); ++i) ASSERT_EQ(out[i], 0.0) << "the tail is silent";
}

TEST_F(ToolDeviceTest, StretchPlaceAndInvertShapeThePiece) {
  ToolDevice* tool = NewTool();
  ASSERT_NE(tool, nullptr);
  // A new tool's curve is 0 at both ends, which would make the count of non-zero values below come
  // out short.
  ToolDevice::MakeDefaultCurve(tool->Curve());
  // A flat gain of 1 everywhere, so that values can be compared directly.
  for (auto& p : tool->Curve().Points) p->yperc = 1.0;
  // Fractional starts are cut towards zero: 10.9 places the piece at index 10, and -10.9 drops 10
  // values, so the output begins with 11 and 990 of 1000 values remain.
  struct Case {
    const char* name;
    double ds, de, ss, se, factor;
    bool invert;
    size_t firstNonZero;  // output index of the piece's first value
    double firstValue;    // the value there
    size_t pieceLength;   // non-zero values
  } cases[] = {
      {"speed 200 % halves a 1000-value cut", 0, 500, 1000, 2000, 0.5, false, 0, 1001.0, 500},
      {"stretch 2 doubles it", 0, 2000, 1000, 2000, 2.0, false, 0, 1001.0, 2000},
      {"a start of -100 puts its value 100 at 0", -100, 900, 0, 1000, 1.0, false, 0, 101.0, 900},
      {"a start of 10.9 lands at 10", 10.9, 1010.9, 0, 1000, 1.0, false, 10, 1.0, 1000},
      {"a start of -10.9 skips 10 values", -10.9, 989.1, 0, 1000, 1.0, false, 0, 11.0, 990},
      {"inverted", 0, 1000, 0, 1000, 1.0, true, 0, -1.0, 1000},
      {"a start beyond the output is silent", 30000, 31000, 0, 1000, 1.0, false, 0, 0.0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetModifier(*tool, c.ds, c.de, c.ss, c.se, c.factor, c.invert);
    const std::vector<double> out = RenderRamp(*tool, 24050);
    size_t nonZero = 0;
    for (double v : out) nonZero += v != 0.0;
    EXPECT_EQ(nonZero, c.pieceLength);
    // A silent piece has no first value to compare; the count of 0 is its whole check.
    if (c.pieceLength > 0) {
      EXPECT_NEAR(out[c.firstNonZero], c.firstValue, 1e-9);
    }
  }
  // Toggling twice restores the piece.
  SetModifier(*tool, 0, 1000, 0, 1000, 1.0, false);
  const std::vector<double> plain = RenderRamp(*tool, 24050);
  tool->InvertPhase(-1);
  EXPECT_TRUE(tool->modifier.InvertPhase);
  EXPECT_TRUE(tool->interacted);
  tool->InvertPhase(-1);
  EXPECT_EQ(RenderRamp(*tool, 24050), plain);
}

// Each text is either taken or refused as a whole, and whatever is taken must still render finite
// values within the output's length.
TEST_F(ToolDeviceTest, AHostileModifierTextIsRefusedOrStaysWithinTheOutput) {
  ToolDevice* tool = NewTool();
  ASSERT_NE(tool, nullptr);
  struct Case {
    const char* name;
    const char* content;
    bool taken;
  } cases[] = {
      {"five numbers keep the inversion", "0|500|100|600|1", true},
      {"four numbers are ignored", "0|500|100|600", false},
      {"a zero stretch is ignored", "0|500|0|500|0|0", false},
      {"a negative stretch is ignored", "0|500|0|500|-1|0", false},
      {"not finite is ignored", "0|inf|0|500|1|0", false},
      {"a huge stretch is bounded by the output", "0|1e15|0|1000|1e12", true},
      {"a huge cut is bounded by the input", "0|1e300|-1e300|1e300|1", true},
      {"a start far beyond the output", "1e300|1e300|0|1000|1", true},
      {"a start far before the output", "-1e300|0|0|1000|1", true},
      {"a start just below the integer range", "-3e9|100|0|1000|1e7", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ToolDevice::MakeDefaultCurve(tool->Curve());
    // Inversion starts as true because no accepted text here has a sixth number. A refused text
    // ending in 0 would clear it if it were applied in part.
    SetModifier(*tool, 0, 22050, 0, 22050, 1.0, true);
    const VELMOR::SampleModifier before = tool->modifier;
    const std::string text = VELMOR::Tag("SampleModifier", c.content);
    VELMOR::StorageItem root = VELMOR::StorageProcessor::Process(text);
    EXPECT_NO_THROW(tool->StringToState(&root, text));
    EXPECT_EQ(!(tool->modifier == before), c.taken);
    EXPECT_TRUE(tool->modifier.InvertPhase) << "no sixth number or refused";
    const size_t work = 22050 + 2000;
    const std::vector<double> out = RenderRamp(*tool, work);
    EXPECT_EQ(out.size(), work);
    // A stretch of 1e12 on a 1000-value cut asks for 1e15 values; the piece buffer must stay
    // within the 24050 that fit the output.
    EXPECT_LE(tool->processing->pieceLeft.size(), work) << "no more values made than are placed";
    for (double v : out) ASSERT_TRUE(std::isfinite(v));
  }
}

TEST_F(ToolDeviceTest, ReadoutRowsDragAndTakeTypedValues) {
  ToolDevice* tool = NewTool();
  ASSERT_NE(tool, nullptr);
  tool->SyncDeviceState();  // the record knows the signal's length now
  // Pitch moves 0.02 semitone per pixel and speed 1 % per pixel, upwards being negative dy. So -40
  // gives 0.8 semitone, which the left button rounds to 1, and -50 takes the speed from 100 to 150
  // %.
  struct Drag {
    const char* name;
    Row row;
    double dy;        // pixels, down positive
    bool leftButton;  // rounds the pitch
    double semitones; // expected pitch
    double speed;     // expected speed %
  } drags[] = {
      {"pitch up 50 px", Row::Pitch, -50, true, 1.0, 100.0 * std::pow(2.0, 1.0 / 12.0)},
      {"pitch up 40 px rounds to 1", Row::Pitch, -40, true, 1.0, 100.0 * std::pow(2.0, 1.0 / 12.0)},
      {"pitch up 40 px with the right button", Row::Pitch, -40, false, 0.8, 100.0 * std::pow(2.0, 0.8 / 12.0)},
      {"speed up 50 px", Row::Speed, -50, true, 12.0 * std::log2(1.5), 150.0},
  };
  for (const Drag& d : drags) {
    SCOPED_TRACE(d.name);
    tool->ResetSample();
    // The scratch value stays unrounded; rounding happens in ApplyRow, which is the call that gets
    // the button.
    const double scratch = ToolDevice::DragScratch(d.row, tool->RowScratch(d.row), d.dy);
    tool->ApplyRow(d.row, scratch, d.leftButton);
    EXPECT_NEAR(100.0 / tool->modifier.Factor, d.speed, 1e-6);
    EXPECT_NEAR(tool->RowScratch(Row::Pitch), d.semitones, 0.01);
  }
  // Relies on the last case leaving the speed at 150 %, a factor of 2/3.
  EXPECT_NEAR(tool->modifier.Factor, std::pow(2.0, -std::log2(1.5)), 1e-12);

  // Typed values.
  tool->ResetSample();
  tool->interacted = false;
  // False means that no number was found. A number out of range, like the -5 below, still returns
  // true but leaves the speed alone.
  EXPECT_FALSE(tool->EnterRowText(Row::Speed, "fast"));
  EXPECT_EQ(tool->modifier.DestEnd, 22050.0);
  EXPECT_FALSE(tool->interacted);
  EXPECT_TRUE(tool->EnterRowText(Row::Speed, "150"));
  EXPECT_NEAR(tool->modifier.DestEnd, 22050.0 * 2.0 / 3.0, 1e-6) << "two thirds of the cut's length";
  EXPECT_EQ(tool->RowReadout(Row::Speed), "Speed: 150.00 %");
  EXPECT_TRUE(tool->interacted);
  EXPECT_TRUE(tool->EnterRowText(Row::Speed, "-5"));
  EXPECT_NEAR(100.0 / tool->modifier.Factor, 150.0, 1e-9) << "a speed at or below 0 is ignored";
  EXPECT_TRUE(tool->EnterRowText(Row::Start, "10 ms"));
  // 10 ms at 48 samples per millisecond.
  EXPECT_NEAR(tool->modifier.DestStart, 480.0, 1e-9);
  EXPECT_EQ(tool->RowReadout(Row::Start), "Start: 10.00 ms");
  EXPECT_TRUE(tool->EnterRowText(Row::Pitch, "-12"));
  // Twelve semitones down halve the speed, which doubles the length.
  EXPECT_NEAR(tool->modifier.Factor, 2.0, 1e-12);
  EXPECT_EQ(tool->RowReadout(Row::Pitch), "Pitch: " + VELMOR::CentsToText(-1200.0));

  // Before the first sync start and end change nothing.
  ToolDevice* fresh = NewTool();
  ASSERT_NE(fresh, nullptr);
  // A SourceLength of -1 marks a tool that has not been synced yet.
  ASSERT_EQ(fresh->modifier.SourceLength, -1);
  fresh->ApplyRow(Row::Start, 100.0, true);
  fresh->ApplyRow(Row::End, 100.0, true);
  EXPECT_EQ(fresh->modifier.DestStart, 0.0);
  EXPECT_EQ(fresh->modifier.DestEnd, 22050.0);
}

TEST_F(ToolDeviceTest, AnOlderTextsGainSetsOnlyTheMix) {
  ToolDevice* tool = NewTool();
  ASSERT_NE(tool, nullptr);
  // Values away from the defaults, so that a reset of the modifier by the gain text would be
  // noticed.
  SetModifier(*tool, 5, 505, 0, 500, 1.0, false);
  const VELMOR::SampleModifier before = tool->modifier;
  const std::string points = tool->Curve().ChainToString();
  // The gain is clamped to 0 to 1 on its way into the mix: 7 becomes 1 and -3 becomes 0.
  for (const auto& [text, mix] : {std::pair<std::string, double>{"<DSP-Gain>0.5</DSP-Gain>", 0.5},
                                  {"<DSP-Gain>7</DSP-Gain>", 1.0}, {"<DSP-Gain>-3</DSP-Gain>", 0.0}}) {
    SCOPED_TRACE(text);
    VELMOR::StorageItem root = VELMOR::StorageProcessor::Process(text);
    tool->StringToState(&root, text);
    EXPECT_EQ(tool->mixLane->Value, mix);
    EXPECT_EQ(tool->modifier, before);
    EXPECT_EQ(tool->Curve().ChainToString(), points);
  }
}

TEST_F(ToolDeviceTest, ReadsItsStateBackThroughTheTreeText) {
  ToolDevice* tool = NewTool();
  ASSERT_NE(tool, nullptr);
  // Every field differs from a new tool's, so one lost in saving or loading cannot pass unnoticed.
  SetModifier(*tool, 12.5, 1012.5, 100, 600, 2.0, true);
  tool->Curve().Points[1]->yperc = 0.25;
  const std::string tree = manager.DevicesToString();
  VELMOR::DeviceManager other;
  enginetest::RateSource otherRate;
  VELMOR::Hub otherHub;
  otherHub.Processor = &otherRate;
  other.Construct(nullptr, nullptr, &otherHub, VELMOR::PlaneStyle(), false);
  VELMOR::UseThumpkinDevices(other);
  // The same signal length as the fixture's, set before the tree is loaded.
  other.Chain.SignalLength = 22050;
  ASSERT_TRUE(enginetest::LoadTree(other, tree));
  auto tools = other.GetDevicesOfType<ToolDevice>(ThumpkinDevice::Tool);
  ASSERT_EQ(tools.size(), 1u);
  EXPECT_EQ(tools[0]->modifier, tool->modifier);
  EXPECT_TRUE(tools[0]->Curve().PointsAreEqual(&tool->Curve().Points));
  // Saving again must give identical text, which also covers state that the two comparisons above
  // do not look at.
  EXPECT_EQ(other.DevicesToString(), tree);
}

}  // namespace
}  // namespace modelstest
