#include "render/CurveAxes.h"

#include <gtest/gtest.h>

using VELMOR::CurveAxes;

namespace {

class FixedBridge : public VELMOR::CurveDataBridge
{
public:
  double DataToPixel(double position) const override { return 100.0 + 400.0 * position; }
  double PixelToData(float px) const override { return (px - 100.0) / 400.0; }
  int DataSizeSamples() const override { return size; }
  int size = 48000;
};

TEST(CurveAxes, LogWarpExpandsTheStart)
{
  CurveAxes axes;
  axes.SetViewRect({0.f, 0.f, 1000.f, 100.f});
  axes.LogScale = true;
  EXPECT_FLOAT_EQ(axes.XPercToPixel(0.5), 500.f);  // not switchable: linear
  axes.LogScaleSwitchable = true;
  EXPECT_NEAR(axes.XPercToPixel(0.1), 454.6f, 0.1f);
  EXPECT_NEAR(axes.XPercToPixel(0.5), 917.9f, 0.1f);
  EXPECT_FLOAT_EQ(axes.XPercToPixel(0.0), 0.f);
  EXPECT_FLOAT_EQ(axes.XPercToPixel(1.0), 1000.f);
  for (double x : {0.0, 0.01, 0.1, 0.33, 0.5, 0.9, 1.0}) {
    EXPECT_NEAR(axes.PixelToXPerc(axes.XPercToPixel(x)), x, 1e-5) << "x " << x;
    EXPECT_NEAR(CurveAxes::UnwarpX(CurveAxes::WarpX(x)), x, 1e-12) << "x " << x;
  }
  // The raw chain x ignores the warp.
  EXPECT_NEAR(axes.PixelToChainX(250.f), 0.25, 1e-12);
}

TEST(CurveAxes, ValueAxisFollowsTheViewRange)
{
  CurveAxes axes;
  axes.SetViewRect({0.f, 10.f, 100.f, 110.f});
  EXPECT_FLOAT_EQ(axes.YPercToPixel(1.0), 10.f);
  EXPECT_FLOAT_EQ(axes.YPercToPixel(0.0), 110.f);
  EXPECT_DOUBLE_EQ(axes.PixelToYPerc(35.f), 0.75);
  axes.ViewMinY = 0.5;  // only the upper half of the values is visible
  EXPECT_FLOAT_EQ(axes.YPercToPixel(0.0), 60.f);
  EXPECT_NEAR(axes.PixelToYPerc(axes.YPercToPixel(0.3)), 0.3, 1e-6);
  // Values from pixels carry single precision.
  const double v = axes.PixelToYPerc(33.3f);
  EXPECT_EQ(v, static_cast<double>(static_cast<float>(v)));
  axes.ViewMaxY = 0.5;
  EXPECT_EQ(axes.PixelToYPerc(50.f), 0.0);
}

TEST(CurveAxes, BridgeCarriesTheTimeAxis)
{
  CurveAxes axes;
  FixedBridge bridge;
  axes.SetDataBridge(&bridge, 0.f, 0.5f);  // the curve spans half the data
  EXPECT_FLOAT_EQ(axes.XPercToPixel(1.0), 300.f);
  EXPECT_NEAR(axes.PixelToXPerc(200.f), 0.5, 1e-12);
  // Left of the data the position is clamped to 0; PixelToChainX is not.
  EXPECT_EQ(axes.PixelToXPerc(0.f), 0.0);
  EXPECT_LT(axes.PixelToChainX(0.f), 0.0);
  bridge.size = 0;
  EXPECT_EQ(axes.PixelToXPerc(250.f), 0.0);
}

} // namespace
