/*
 * Checks the text form of a BezierChain: what ChainToString writes, and what StringToChain and
 * StringToPoint make of it. Most tests fill a chain, write it, often alter the text, and read it
 * into another chain whose own text or points are then compared. Two kinds of bad input are kept
 * apart: an unusable number costs only its own field, while broken structure makes the load return
 * false and leaves the chain as it was. The data size test also depends on the static
 * TransportRates::SampleRate, which it must set before the chain is written.
 */
#include "curves/BezierChain.h"
#include "tests/render/CurveTestSupport.h"

#include "foundation/StringUtils.h"
#include "foundation/TransportRates.h"

#include <gtest/gtest.h>

using curvetest::Fill;
using VELMOR::BezierChain;

namespace {

// Pins element order and number spelling. The data size is -1 for a chain without a data bridge,
// 1/30 is written with 15 significant digits, and the first point has no dblattri element because
// its list is empty.
const std::string kEnvelopeText =
  "<PointChain><Settings><LogScale>0</LogScale></Settings><DPBDataSizeMs>-1</DPBDataSizeMs><splinepoint><xperc>0</"
  "xperc><yperc>0</yperc><bxp>0.5</bxp><byp>0.5</byp><fixedx>1</fixedx><fixedy>1</fixedy><deleteable>0</"
  "deleteable><smooth>0.02</smooth></splinepoint><splinepoint><xperc>0.0333333333333333</xperc><yperc>1</"
  "yperc><bxp>0.5</bxp><byp>0.5</byp><fixedx>0</fixedx><fixedy>1</fixedy><deleteable>0</deleteable><smooth>0.02</"
  "smooth><dblattri>0</dblattri></splinepoint></PointChain>";

// Builds the chain that kEnvelopeText spells out. The second point carries the one-entry list
// {0.0}, which must be written, unlike the empty list of the first.
void EnvelopeStart(BezierChain& chain)
{
  chain.AddPoint(0, 0, 0.5, 0.5, true, true, false, {}, {}, false)->smooth = 0.02;
  chain.AddPoint(1.0 / 30.0, 1, 0.5, 0.5, false, true, false, {}, {0.0}, false)->smooth = 0.02;
}

// A chain with varied points, for round trips and refusals.
void Varied(BezierChain& chain)
{
  // Each entry is x, y, bxp, byp and smooth, and the last point leaves its handle and smooth at
  // the defaults. The bad number and refusal tests search the written text for these very values,
  // so a change here must be repeated there.
  Fill(chain, {{0, 0.25, 0.1, 0.9, 0.0}, {0.3, 0.75, 0.6, 0.2, 0.05}, {1, 0.5}});
  chain.Points[0]->fixedx = true;
  // Mixes a whole number, a long fraction and a negative value, so that the list's separator and
  // signs are tested too.
  chain.Points[1]->dblattri = {3, 85.6447130237555854, 0.707, -1};
  chain.Points[2]->deleteable = false;
}

TEST(CurveText, WritesTheChainElementByteForByte)
{
  BezierChain chain;
  EnvelopeStart(chain);
  EXPECT_EQ(chain.ChainToString(), kEnvelopeText);

  chain.Points[1]->temp = true;  // previews are never written
  // 0.0333 occurs only in the second point's position, so its absence shows that the whole point
  // was left out.
  EXPECT_EQ(chain.ChainToString().find("0.0333"), std::string::npos);
}

TEST(CurveText, RoundTripKeepsEverySavedField)
{
  BezierChain chain;
  Varied(chain);
  // A fresh chain writes 0 for the log scale, so the true found in the other chain at the end can
  // only come from the text.
  chain.LogScale = true;
  const std::string text = chain.ChainToString();

  BezierChain read;
  ASSERT_TRUE(read.StringToChain(text, false, false));
  // Must hold before the loop, which indexes both lists by the first chain's size.
  ASSERT_EQ(read.Points.size(), chain.Points.size());
  for (size_t i = 0; i < chain.Points.size(); ++i) {
    SCOPED_TRACE(i);
    const auto& a = *chain.Points[i];
    const auto& b = *read.Points[i];
    EXPECT_NEAR(a.xperc, b.xperc, 1e-15);
    EXPECT_NEAR(a.yperc, b.yperc, 1e-15);
    EXPECT_NEAR(a.bxp, b.bxp, 1e-15);
    EXPECT_NEAR(a.byp, b.byp, 1e-15);
    EXPECT_NEAR(a.smooth, b.smooth, 1e-15);
    EXPECT_EQ(a.fixedx, b.fixedx);
    EXPECT_EQ(a.fixedy, b.fixedy);
    EXPECT_EQ(a.deleteable, b.deleteable);
    ASSERT_EQ(a.dblattri.size(), b.dblattri.size());
    for (size_t k = 0; k < a.dblattri.size(); ++k) EXPECT_NEAR(a.dblattri[k], b.dblattri[k], 1e-15);
  }
  // The log scale comes back from inside the chain's element.
  EXPECT_TRUE(read.LogScale);
  // Writing the copy again also covers what the loop does not compare, such as the settings
  // element.
  EXPECT_EQ(read.ChainToString(), text);
}

TEST(CurveText, ReadsPointsAsStored)
{
  // StringToPoint takes the bare fields, without the splinepoint element around them.
  const auto point = BezierChain().StringToPoint(
    "<xperc>1.5</xperc><yperc>1.5</yperc><dblattri>3|85.6447130237555854|0.707|1|1.7499908208847046|0</dblattri>");
  ASSERT_TRUE(point);
  EXPECT_EQ(point->yperc, 1.5);  // values are not clamped here
  EXPECT_EQ(point->dblattri.size(), 6u);
  EXPECT_EQ(point->dblattri[4], 1.7499908208847046);
  // A list of one number has no separator and must still be read as one entry.
  EXPECT_EQ(BezierChain().StringToPoint("<dblattri>0</dblattri>")->dblattri, std::vector<double>{0.0});
  // Missing elements keep a new point's defaults.
  const auto sparse = BezierChain().StringToPoint("<yperc>0.5</yperc>");
  ASSERT_TRUE(sparse);
  EXPECT_EQ(sparse->xperc, 0.0);
  EXPECT_TRUE(sparse->dblattri.empty());
  EXPECT_TRUE(sparse->linked);

  BezierChain chain;
  ASSERT_TRUE(chain.StringToChain("<PointChain><splinepoint><xperc>1.5</xperc><yperc>1.5</yperc></splinepoint>"
                                  "</PointChain>",
                                  false, false));
  EXPECT_EQ(chain.Points[0]->xperc, 1.0);  // x is clamped when the chain reads it
  EXPECT_EQ(chain.Points[0]->yperc, 1.5);
}

TEST(CurveText, PinsTheHighestValue)
{
  BezierChain chain;
  // The highest value read is moved to the pin and the others move by the same amount: 0.5 becomes
  // 0.8, so 0.2 becomes 0.5. Scaling would have given 0.32 instead.
  chain.MaxYPin = 0.8f;
  ASSERT_TRUE(chain.StringToChain("<PointChain><splinepoint><yperc>0.2</yperc></splinepoint><splinepoint><xperc>1</"
                                  "xperc><yperc>0.5</yperc></splinepoint></PointChain>",
                                  false, false));
  // The tolerance is wider than elsewhere because the pin is a float, and 0.8f differs from 0.8 by
  // about 1e-8.
  EXPECT_NEAR(chain.Points[0]->yperc, 0.5, 1e-7);
  EXPECT_NEAR(chain.Points[1]->yperc, 0.8, 1e-7);
}

TEST(CurveText, NotifyCropAndHooks)
{
  BezierChain chain;
  int changes = 0;
  chain.OnChange = [&] { ++changes; };
  // The hook returns this list's address, so the list has to live until the load is done.
  VELMOR::SplinePointList replacement = curvetest::MakeList({{0.5, 0.5}});
  chain.OnPointsLoaded = [&](VELMOR::SplinePointList*) { return &replacement; };
  ASSERT_TRUE(chain.StringToChain(kEnvelopeText, true, true));
  // The hook's replacement and the added end points belong to the same load, so together they
  // count as one change.
  EXPECT_EQ(changes, 1);
  // The hook's list, cropped: new ends at 0 and 1 around the point at 0.5.
  ASSERT_EQ(chain.Points.size(), 3u);
  EXPECT_EQ(chain.Points[1]->xperc, 0.5);
  EXPECT_TRUE(chain.Points[0]->fixedx);
}

// Reports 24000 samples, which is 500 ms at the 48000 Hz the test sets. Positions and pixels are
// the same numbers here, since only the size matters.
class HalfSecondBridge : public VELMOR::CurveDataBridge
{
public:
  double DataToPixel(double position) const override { return position; }
  double PixelToData(float px) const override { return px; }
  int DataSizeSamples() const override { return 24000; }
};

TEST(CurveText, DataSizeIsWrittenAndAppliedOnlyBesideTheChain)
{
  // Static state shared with the other tests in the process, which is why it goes back to 0 at the
  // end. The size in milliseconds depends on it.
  VELMOR::TransportRates::SampleRate = 48000.0;
  HalfSecondBridge bridge;
  BezierChain chain;
  chain.SetDataBridge(&bridge, 0.f, 1.f);
  Fill(chain, {{0, 0}, {0.5, 1}, {1, 0}});
  const std::string text = chain.ChainToString();
  EXPECT_NE(text.find("<DPBDataSizeMs>500</DPBDataSizeMs>"), std::string::npos);

  // Stored with 250 ms: inside the chain's element the size is not applied...
  const std::string shorter = VELMOR::ReplaceAll(text, ">500<", ">250<");
  ASSERT_TRUE(chain.StringToChain(shorter, false, false));
  EXPECT_EQ(chain.Points[1]->xperc, 0.5);
  // ...beside it, the positions are scaled by stored / current.
  const std::string beside = "<DPBDataSizeMs>250</DPBDataSizeMs>" + shorter;
  // Stored 250 ms over current 500 ms gives 0.5, so the point at 0.5 moves to 0.25.
  ASSERT_TRUE(chain.StringToChain(beside, false, false));
  EXPECT_EQ(chain.Points[1]->xperc, 0.25);
  // A stored size that no sample count can hold is refused.
  const std::string huge = "<DPBDataSizeMs>1e11</DPBDataSizeMs>" + shorter;
  EXPECT_FALSE(chain.StringToChain(huge, false, false));
  EXPECT_EQ(chain.Points[1]->xperc, 0.25);
  VELMOR::TransportRates::SampleRate = 0.0;
}

TEST(CurveText, ABadNumberKeepsItsFieldsDefaultAndTheRestIsRead)
{
  BezierChain source;
  Varied(source);
  const std::string good = source.ChainToString();
  const auto with = [&](const std::string& from, const std::string& to) {
    // Without this check a fragment missing from the text would leave it unaltered, and the case
    // would pass without testing anything.
    EXPECT_NE(good.find(from), std::string::npos) << from;
    return VELMOR::ReplaceAll(good, from, to);
  };
  // One bad entry drops the whole list rather than just that entry, so the expected text for those
  // cases has this element removed.
  const std::string attributes = "<dblattri>3|85.6447130237555854|0.707|-1</dblattri>";
  // The bad text, and the text it reads as.
  const struct
  {
    const char* name;
    std::string text;
    std::string readsAs;
  } cases[] = {
    {"NaN value", with("<yperc>0.25</yperc>", "<yperc>nan</yperc>"), with("<yperc>0.25</yperc>", "<yperc>0</yperc>")},
    {"infinite position", with("<xperc>0.3</xperc>", "<xperc>inf</xperc>"), with("<xperc>0.3</xperc>", "<xperc>0</xperc>")},
    {"negative infinite handle", with("<bxp>0.1</bxp>", "<bxp>-inf</bxp>"), with("<bxp>0.1</bxp>", "<bxp>0</bxp>")},
    {"huge value", with("<yperc>0.25</yperc>", "<yperc>1e300</yperc>"), with("<yperc>0.25</yperc>", "<yperc>0</yperc>")},
    {"beyond a double", with("<yperc>0.25</yperc>", "<yperc>1e999</yperc>"), with("<yperc>0.25</yperc>", "<yperc>0</yperc>")},
    {"word for a number", with("<smooth>0.05</smooth>", "<smooth>soft</smooth>"),
     with("<smooth>0.05</smooth>", "<smooth>0</smooth>")},
    {"word for a flag", with("<fixedx>1</fixedx>", "<fixedx>yes</fixedx>"), with("<fixedx>1</fixedx>", "<fixedx>0</fixedx>")},
    {"NaN in the numbers", with("|0.707|", "|-nan|"), with(attributes, "")},
    {"huge in the numbers", with("|0.707|", "|1e300|"), with(attributes, "")},
    {"a lone minus in the numbers", with("|0.707|", "|-x|"), with(attributes, "")},
    {"NaN log scale (the chain's stays)", with("<LogScale>0</LogScale>", "<LogScale>nan</LogScale>"),
     with("<LogScale>0</LogScale>", "<LogScale>1</LogScale>")},
    {"infinite data size beside the chain", "<DPBDataSizeMs>inf</DPBDataSizeMs>" + good, good},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BezierChain expected;
    // Both chains start with the log scale on while the source text says 0. A NaN there must leave
    // it on, which equals reading a 1.
    expected.LogScale = true;
    ASSERT_TRUE(expected.StringToChain(c.readsAs, false, true));
    BezierChain chain;
    chain.LogScale = true;
    bool read = false;
    EXPECT_NO_THROW(read = chain.StringToChain(c.text, true, true));
    EXPECT_TRUE(read);
    // Comparing the written texts covers the damaged field and all the other saved ones at once.
    EXPECT_EQ(chain.ChainToString(), expected.ChainToString());
  }
}

TEST(CurveText, UnreadableTextsChangeNothing)
{
  BezierChain source;
  Varied(source);
  const std::string good = source.ChainToString();
  const auto with = [&](const std::string& from, const std::string& to) {
    EXPECT_NE(good.find(from), std::string::npos) << from;
    return VELMOR::ReplaceAll(good, from, to);
  };
  // These break the structure of the text instead of a number, so there is no default to fall back
  // on and the whole load is refused.
  const struct
  {
    const char* name;
    std::string text;
  } cases[] = {
    {"unclosed settings", with("</LogScale></Settings>", "</LogScale>")},
    {"unclosed value element", with("<yperc>0.75</yperc>", "<yperc>0.75")},
    {"stray text after the chain", good + "tail"},
    {"empty", ""},
    {"no elements", "0.5 0.5"},
  };

  BezierChain chain;
  // Differs from the source chain in its points and log scale, so even a partly applied load would
  // show in the text.
  Fill(chain, {{0, 0.9}, {0.6, 0.1}, {1, 0.4}});
  chain.LogScale = true;
  const std::string before = chain.ChainToString();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts as true so that a call that throws before returning also fails the check below.
    bool read = true;
    EXPECT_NO_THROW(read = chain.StringToChain(c.text, true, true));
    EXPECT_FALSE(read);
    EXPECT_EQ(chain.ChainToString(), before);
  }
  // Every text cut short is refused as well.
  for (size_t length = 0; length < good.size(); ++length) {
    // The longest cut lacks only the final bracket. The assertion ends the test at the first
    // accepted prefix instead of reporting hundreds.
    ASSERT_FALSE(chain.StringToChain(good.substr(0, length), false, true)) << "cut at " << length;
  }
  EXPECT_EQ(chain.ChainToString(), before);
  // Trailing white space is allowed, unlike the stray word above.
  EXPECT_TRUE(chain.StringToChain(good + "\n", false, false));
}

} // namespace
