// The right button on the curve editors that hand it to the work area (the
// oscillator's pitch curve, the wave designer's curve), as the window layer
// delivers it: a release reports no button held. A click on a point opens
// the curve's context menu beside it with the point's rows, and Escape closes
// the menu; a drag pans the work area and opens nothing.
#include <functional>
#include <string>

#include "frames/DeviceTypes.h"
#include "frames/OscillatorFrame.h"
#include "frames/WaveDesignerFrame.h"
#include "tests/engine/ScreenFixture.h"
#include "tests/support/DeviceFrames.h"

namespace enginetest {
namespace {

// One screen per row: the main chain's or the designer chain's.
class Rig : public ScreenFixture {
 public:
  explicit Rig(bool designer) : ScreenFixture(designer) { VELMOR::UseThumpkinDevices(manager); }
  void TestBody() override {}
  using ScreenFixture::Down;
  using ScreenFixture::Drag;
  using ScreenFixture::OpenEditor;
  using ScreenFixture::Over;
  using ScreenFixture::ShowSelected;
  using ScreenFixture::Up;
  using ScreenFixture::g;
  using ScreenFixture::hub;
  using ScreenFixture::manager;
  using ScreenFixture::time;
};

struct Row {
  const char* name;
  bool designer;
  // Builds the device, shows it selected and answers its curve editor.
  std::function<VELMOR::BezierChain*(Rig&)> show;
};

VELMOR::BezierChain* ShowOscillator(Rig& rig) {
  ThumpkinDevice* osc = rig.manager.AddDeviceOfType(ThumpkinDevice::Oscillator, -1, nullptr, false);
  rig.OpenEditor();
  rig.ShowSelected(osc);
  return &static_cast<VELMOR::OscillatorFrame*>(VELMOR::test::FrameOrNull(osc))->pitchEditor.chain;
}

VELMOR::BezierChain* ShowWaveDesigner(Rig& rig) {
  rig.manager.Chain.SignalLength = 4096;
  rig.manager.LoadDefaultDeviceChain();
  ThumpkinDevice* designer = rig.manager.GetAllDevices().at(0);
  rig.OpenEditor();
  rig.ShowSelected(designer);
  return &static_cast<VELMOR::WaveDesignerFrame*>(VELMOR::test::FrameOrNull(designer))->chain;
}

const Row kRows[] = {
    {"oscillator pitch curve", false, ShowOscillator},
    {"wave designer curve", true, ShowWaveDesigner},
};

// A point added in the middle of the curve's plane.
const VELMOR::BezierChain::SplinePoint* MiddlePoint(VELMOR::BezierChain& chain) {
  const IRECT r = chain.Plane.Rect();
  return chain.InsertPoint(r.MW(), r.MH());
}

// Runs `check` on each row's screen with its curve editor shown.
void ForEachRow(const std::function<void(Rig&, VELMOR::BezierChain&)>& check) {
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.name);
    Rig rig(row.designer);
    VELMOR::BezierChain* chain = row.show(rig);
    ASSERT_NE(chain, nullptr);
    check(rig, *chain);
  }
}

TEST(CurveRightButtonTest, AClickOnAPointOpensTheCurvesMenuAndEscapeClosesIt) {
  ForEachRow([](Rig& rig, VELMOR::BezierChain& curve) {
    VELMOR::BezierChain* chain = &curve;
    const VELMOR::BezierChain::SplinePoint* point = MiddlePoint(*chain);
    ASSERT_NE(point, nullptr);
    const IRECT node = chain->GetPointRect(point);
    const float x = node.MW(), y = node.MH();
    const std::string view = rig.time.GetViewState();

    rig.Over(x, y);
    rig.Down(x, y, kRight);
    rig.Up(x, y, kNoButton);
    VELMOR::ContextMenu& menu = *rig.hub.Menu;
    ASSERT_TRUE(menu.IsOpen()) << "a right click opens the menu";
    EXPECT_EQ(chain->Hovered, point) << "for the point under the pointer";
    EXPECT_TRUE(chain->MenuOpen);
    EXPECT_GT(menu.Current.Anchor.L, x) << "beside the pointer";
    EXPECT_EQ(rig.time.GetViewState(), view) << "a click moves no view";

    // The menu lets the keys through to the curve until the pointer moves
    // onto it: Escape closes it there.
    EXPECT_TRUE(rig.g->OnKeyDown(x, y, ikit::igfx::IKeyPress("", 27)));
    EXPECT_FALSE(menu.IsOpen());
    EXPECT_FALSE(chain->MenuOpen);
  });
}

TEST(CurveRightButtonTest, ADragPansTheWorkAreaAndOpensNoMenu) {
  ForEachRow([](Rig& rig, VELMOR::BezierChain& curve) {
    VELMOR::BezierChain* chain = &curve;
    const std::string points = chain->ChainToString();
    const std::string view = rig.time.GetViewState();
    const float x = rig.time.DataToPixel(0.3), y = chain->Plane.Rect().MH();
    rig.Over(x, y);
    rig.Down(x, y, kRight);
    rig.Drag(x + 60.f, y - 20.f, 60.f, -20.f, kRight);
    rig.Drag(x + 120.f, y - 40.f, 60.f, -20.f, kRight);
    rig.Up(x + 120.f, y - 40.f, kNoButton);
    EXPECT_NE(rig.time.GetViewState(), view) << "the work area followed the drag";
    EXPECT_FALSE(rig.hub.Menu->IsOpen());
    EXPECT_EQ(chain->ChainToString(), points) << "the curve stayed as it was";
  });
}

}  // namespace
}  // namespace enginetest
