// Tests of the note envelope's curve and knobs: the knob defaults shape the
// curve, knobs, points and host parameters follow each other, the state text
// round-trips and a curve without its tagged points is rebuilt.
// Thread: ui (the test's main thread).
#include "core/NoteEnvelopeModel.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "core/NoteEnvelopeDsp.h"
#include "foundation/StringUtils.h"

namespace {

using VELMOR::NoteEnvelopeModel;

struct Envelope {
  Envelope() : model(&dsp) {
    model.TellHost = [this](int param, double value) { told.emplace_back(param, value); };
  }
  VELMOR::NoteEnvelopeDsp dsp;
  NoteEnvelopeModel model;
  std::vector<std::pair<int, double>> told;
};

TEST(NoteEnvelopeModel, TheKnobDefaultsPlaceTheTaggedPoints) {
  Envelope e;
  auto& m = e.model;
  ASSERT_EQ(m.Curve.Points.size(), 5u);
  EXPECT_NEAR(m.PointOfTag(0)->xperc, 0.1 / 3.0, 1e-12);
  EXPECT_NEAR(m.PointOfTag(1)->xperc, 0.1 / 3.0 + 0.5 / 3.0, 1e-12);
  EXPECT_NEAR(m.PointOfTag(2)->xperc, 0.1 / 3.0 + 1.0 / 3.0, 1e-12);
  EXPECT_NEAR(m.PointOfTag(3)->xperc, 0.1 / 3.0 + 1.0 / 3.0 + 0.2 / 3.0, 1e-12);
  EXPECT_DOUBLE_EQ(m.PointOfTag(1)->yperc, 0.8);
  EXPECT_DOUBLE_EQ(m.PointOfTag(2)->yperc, 0.8);
  EXPECT_TRUE(e.told.empty()) << "construction tells the host nothing";
  for (int i = 0; i < 4; ++i)
    EXPECT_NEAR(m.Knobs[static_cast<size_t>(i)], NoteEnvelopeModel::kKnobDefaults[static_cast<size_t>(i)], 1e-9);
}

TEST(NoteEnvelopeModel, KnobsCurveAndHostFollowEachOther) {
  Envelope e;
  auto& m = e.model;
  // A knob turn moves its point and tells the host that stage only.
  m.SetKnob(NoteEnvelopeModel::kRelease, 100.0);
  EXPECT_NEAR(m.PointOfTag(3)->xperc, m.PointOfTag(2)->xperc + 1.0 / 3.0, 1e-12);
  ASSERT_EQ(e.told.size(), 1u);
  EXPECT_EQ(e.told[0], std::make_pair(5, 1.0));

  // A dragged decay end sets the decay and sustain knobs; the host hears decay.
  auto* decayEnd = m.PointOfTag(1);
  const double peakX = m.PointOfTag(0)->xperc;
  decayEnd->xperc = peakX + 0.25 / 3.0;
  decayEnd->yperc = 0.4;
  m.PointMoved(decayEnd);
  EXPECT_NEAR(m.Knobs[NoteEnvelopeModel::kDecay], 25.0, 1e-9);
  EXPECT_NEAR(m.Knobs[NoteEnvelopeModel::kSustain], 40.0, 1e-9);
  EXPECT_DOUBLE_EQ(m.PointOfTag(2)->yperc, 0.4) << "the sustain end shares the level";
  ASSERT_EQ(e.told.size(), 2u);
  EXPECT_EQ(e.told[1].first, 3);
  EXPECT_NEAR(e.told[1].second, 0.25, 1e-9);

  // A host change moves the knob and the curve and is not echoed.
  m.HostChanged(NoteEnvelopeModel::kAttack, 0.5);
  EXPECT_NEAR(m.Knobs[NoteEnvelopeModel::kAttack], 50.0, 1e-9);
  EXPECT_NEAR(m.PointOfTag(0)->xperc, 0.5 / 3.0, 1e-12);
  EXPECT_EQ(e.told.size(), 2u);

  // The audio part plays the knobs: switched on, the peak comes at the attack time.
  m.SetOn(true);
  e.dsp.Trigger();
  int peak = 0;
  double best = -1.0;
  for (int i = 0; i < 44100; ++i) {
    const double v = e.dsp.GetValue(44100.0);
    if (v > best) best = v, peak = i;
  }
  EXPECT_NEAR(peak / 44.1, VELMOR::NoteEnvelopeDsp::StageMs(0.5), 0.1);
}

TEST(NoteEnvelopeModel, StateTextRoundTrips) {
  Envelope a;
  a.model.SetKnob(NoteEnvelopeModel::kSustain, 55.0);
  a.model.SetOn(true);
  const std::string text = a.model.StateToString();
  const VELMOR::StorageItem root = VELMOR::StorageProcessor::Process(text);

  Envelope b;
  b.model.StringToState(&root, text);
  EXPECT_TRUE(b.model.IsOn());
  EXPECT_TRUE(b.dsp.IsOnRequested());
  EXPECT_NEAR(b.model.Knobs[NoteEnvelopeModel::kSustain], 55.0, 1e-9);
  EXPECT_EQ(b.model.StateToString(), text);
  EXPECT_FALSE(b.told.empty()) << "the host hears the loaded stages";

  b.model.StringToState(nullptr, "");
  EXPECT_FALSE(b.model.IsOn()) << "a state without the element switches it off";
}

TEST(NoteEnvelopeModel, ACurveWithoutTaggedPointsIsRebuiltFromTheKnobs) {
  Envelope e;
  e.model.SetKnob(NoteEnvelopeModel::kAttack, 30.0);
  // A curve of two untagged points.
  const std::string chain =
      "<PointChain><splinepoint><xperc>0</xperc><yperc>0</yperc><bxp>0.5</bxp><byp>0.5</byp></splinepoint>"
      "<splinepoint><xperc>1</xperc><yperc>1</yperc><bxp>0.5</bxp><byp>0.5</byp></splinepoint></PointChain>";
  const std::string text = VELMOR::Tag("BezierChain", chain) + VELMOR::Tag("IsOn", "1");
  const VELMOR::StorageItem root = VELMOR::StorageProcessor::Process(text);
  e.model.StringToState(&root, text);
  ASSERT_EQ(e.model.Curve.Points.size(), 5u);
  for (int tag = 0; tag < 4; ++tag) ASSERT_NE(e.model.PointOfTag(tag), nullptr) << tag;
  EXPECT_NEAR(e.model.PointOfTag(0)->xperc, 0.3 / 3.0, 1e-12);
  e.dsp.Trigger();
  double loudest = 0.0;
  for (int i = 0; i < 4410; ++i) loudest = std::max(loudest, e.dsp.GetValue(44100.0));
  EXPECT_GT(loudest, 0.5) << "the envelope still opens";
}

}  // namespace
