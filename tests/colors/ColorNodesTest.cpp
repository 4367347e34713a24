// Base colour and output nodes: geometry, stop gestures, the angle field,
// the node's own debug red, links made from a connector to an output, the
// "S"/"B" fields, copy and paste of single colours, and the global fields.
#include <cmath>

#include "platform/common/StandIn.h"
#include "tests/colors/EditorRig.h"

namespace colorstest {
namespace {

using ikit::igfx::IColorStop;
using ikit::igfx::IPattern;
using Node = ColorManager::ColorNodePlane;
using OutNode = ColorManager::OutputNodePlane;

// Replaces the built-in graph with two keys, each having a base colour and an output of the same
// name. Tests either call a node's handlers directly with kNode, which keeps the coordinates
// fixed, or click through the rig at the real node rectangles.
class ColorNodesTest : public ::testing::Test, public EditorRig {
 protected:
  ColorNodesTest() {
    manager->ClearBaseColors();
    manager->ClearOutputs();
    manager->RegisterColor("Key.A", &a);
    manager->RegisterColor("Key.B", &b);
    // Red to blue matters to later tests: stop 0 equals debug red's first stop, so only stop 1 can
    // tell the two gradients apart.
    Base("Key.A").Color->SetPattern(Stops({{IColor(255, 255, 0, 0), 0.f}, {IColor(255, 0, 0, 255), 1.f}}));
    manager->EvaluateOutputs();
  }
  // Starts from a linear gradient without stops and adds them in the order given, so callers list
  // offsets in ascending order.
  static IPattern Stops(std::initializer_list<std::pair<IColor, float>> stops) {
    IPattern p = IPattern::MakeLinear(0.f, 0.f, 100.f, 0.f, {});
    for (const auto& [c, o] : stops) p.AddStop(c, o);
    return p;
  }
  // Dereferences the lookup unchecked, so the name must exist.
  ColorManager::BaseColor& Base(const std::string& name) { return *manager->FindBaseColor(name); }
  // Rows exist only while the editor is open, so call this, and OutputNode, after Open().
  std::shared_ptr<Node> BaseNode(const std::string& name) {
    return std::static_pointer_cast<Node>(manager->BaseList.GetVarByName(name)->Plane);
  }
  std::shared_ptr<OutNode> OutputNode(const std::string& key) {
    return std::static_pointer_cast<OutNode>(manager->OutputList.GetVarByName(key)->Plane);
  }
  std::vector<float> Offsets(const std::string& name) {
    std::vector<float> offsets;
    const IPattern& p = Base(name).Color->Pattern;
    for (int i = 0; i < p.NStops(); ++i) offsets.push_back(p.GetStop(i).mOffset);
    return offsets;
  }
  // Stand in for widget colours: they receive the evaluated outputs, so reading them shows whether
  // an edit went beyond the base colour.
  VELMOR::VelmorColor a, b;
  // A node rectangle whose swatch runs from x = 4 to 184.4 (Part of the
  // worked example: tolerance 6.9).
  const IRECT kNode{0, 0, 200, 40};
};

TEST_F(ColorNodesTest, SubRectanglesOfTheWorkedExample) {
  // The title strip is 196 wide and divides at 60 and 70 percent: 2 + 0.6 * 196 = 119.6 and 2 +
  // 0.7 * 196 = 139.2. The toggle and the angle field are their shares inset by 2, giving 121.6 to
  // 137.2 and 141.2 to 196.
  const Node::SubRects s = Node::GetSubRects(kNode);
  const struct {
    IRECT got, expected;
  } cases[] = {{s.Inner, IRECT(2, 2, 198, 38)},           {s.Title, IRECT(2, 2, 198, 11)},
               {s.NameArea, IRECT(2, 2, 119.6f, 11)},     {s.DebugToggle, IRECT(121.6f, 4, 137.2f, 9)},
               {s.AngleField, IRECT(141.2f, 4, 196, 9)},  {s.Swatch, IRECT(4, 13, 184.4f, 36)},
               {s.Connector, IRECT(188.4f, 19.7f, 198, 29.3f)}, {s.PasteButton, IRECT(188.4f, 11.8f, 198, 18.9f)},
               {s.CopyButton, IRECT(188.4f, 30.1f, 198, 37.2f)}};
  for (const auto& c : cases) EXPECT_TRUE(SameRect(c.got, c.expected));
  const OutNode::Geometry geo = OutNode::GetGeometry(IRECT(0, 0, 100, 40), 50.f);
  EXPECT_TRUE(SameRect(geo.NameBand, IRECT(2, 2, 98, 11)));
  EXPECT_NEAR(geo.SocketRadius, 6.f, 1e-5f);
  // The swatch would be narrower than 10: its left edge moves to 10 left of its right.
  EXPECT_TRUE(SameRect(geo.Swatch, IRECT(88, 11, 98, 38)));
}

TEST_F(ColorNodesTest, APressPicksTheNearestStopAndADoubleClickRemovesTheFirstInReach) {
  Open();
  Node& node = *BaseNode("Key.A");
  // Two stops 5 apart at x = 4 + 0.5 * 180.4 = 94.2 and 99.2.
  Base("Key.A").Color->SetPattern(
      Stops({{IColor(255, 1, 1, 1), 0.5f}, {IColor(255, 2, 2, 2), 0.5f + 5.f / 180.4f}, {IColor(255, 3, 3, 3), 1.f}}));
  // The stops are 3 and 2 away from x = 97.2, both within the tolerance of 6.9, so the nearer one,
  // index 1, is selected.
  node.Press(nullptr, kNode, 97.2f, 6.f, kEditorLeft);  // in the title strip, above the stops
  EXPECT_EQ(manager->SelectedBase, "Key.A");
  EXPECT_EQ(manager->SelectedStop, 1);
  node.Release(nullptr, kNode, 97.2f, 6.f, kEditorLeft);
  // Same x, different rule: the first stop in reach goes, index 0, although index 1 is nearer.
  // Colour 2 therefore moves to the front.
  node.DoubleClick(kNode, 97.2f, 20.f);
  ASSERT_EQ(Base("Key.A").Color->Pattern.NStops(), 2);
  EXPECT_EQ(Base("Key.A").Color->Pattern.GetStop(0).mColor, IColor(255, 2, 2, 2));
  // Removing a stop shifts the indices after it, so the selection is dropped and the selector is
  // asked to close rather than edit a different stop.
  EXPECT_TRUE(manager->SelectorCloseRequest);
  EXPECT_EQ(manager->SelectedStop, -1);
  // The last stop is never removed.
  node.DoubleClick(kNode, 184.4f, 20.f);
  // The call above removed the stop at 184.4. This one hits the sole stop left, at 99.2, and must
  // leave it.
  node.DoubleClick(kNode, 99.2f, 20.f);
  EXPECT_EQ(Base("Key.A").Color->Pattern.NStops(), 1);
  // A press away from every stop and control moves the editor.
  const IRECT e = manager->EditorPlane.Rect();
  // x = 30 is 69.2 from the remaining stop, far beyond the tolerance. The editor then moves by the
  // drag's deltas, 10 and 5.
  node.Press(nullptr, kNode, 30.f, 20.f, kEditorLeft);
  node.Drag(nullptr, kNode, 40.f, 25.f, 10.f, 5.f, kEditorLeft);
  node.Release(nullptr, kNode, 40.f, 25.f, kEditorLeft);
  EXPECT_TRUE(SameRect(manager->EditorPlane.Rect(), IRECT(e.L + 10, e.T + 5, e.R + 10, e.B + 5)));
  EXPECT_NEAR(manager->Resizer.Rect().W(), 20.f, 1e-4f);  // 0.4 u
}

TEST_F(ColorNodesTest, ADoubleClickInTheSwatchAddsAWhiteStopUpTo16) {
  Open();
  Node& node = *BaseNode("Key.A");
  // x = 49.1 is 45.1 from the stop at 4, so nothing is in reach to remove. The offset is (49.1 -
  // 4) / 180.4 = 0.25, and the new stop is placed between the two others as index 1.
  node.DoubleClick(kNode, 4.f + 0.25f * 180.4f, 20.f);
  ASSERT_EQ(Base("Key.A").Color->Pattern.NStops(), 3);
  EXPECT_EQ(Base("Key.A").Color->Pattern.GetStop(1).mColor, IColor(255, 255, 255, 255));
  EXPECT_NEAR(Base("Key.A").Color->Pattern.GetStop(1).mOffset, 0.25f, 1e-5f);
  EXPECT_EQ(a.Pattern.NStops(), 3);  // the outputs were evaluated
  Base("Key.A").Color->SetPattern(Stops({{IColor(255, 255, 0, 0), 0.f}, {IColor(255, 0, 0, 255), 1.f}}));
  // 21 double clicks 7.9 apart, none within reach of another stop.
  for (int i = 0; i <= 20; ++i) node.DoubleClick(kNode, 4.f + (0.06f + 0.044f * i) * 180.4f, 20.f);
  // The two ends plus the first 14 double clicks make 16; the other seven add nothing. The spacing
  // of 7.9 exceeds the tolerance of 6.9, so none of them removes a stop instead.
  EXPECT_EQ(Base("Key.A").Color->Pattern.NStops(), 16);
  const IRECT e = manager->EditorPlane.Rect();
  // No Press comes before this Drag, so the editor could move only if a refused double click had
  // started a move.
  node.Drag(nullptr, kNode, 0, 0, 10.f, 10.f, kEditorLeft);
  EXPECT_TRUE(SameRect(manager->EditorPlane.Rect(), e));  // a full swatch starts no move
}

TEST_F(ColorNodesTest, DraggingAStopKeepsTheOrderAndClampsAtTheEnds) {
  Open();
  Node& node = *BaseNode("Key.A");
  node.Press(nullptr, kNode, 4.f, 20.f, kEditorLeft);  // the stop at 0
  // The pointer asks for offset 1, which the blue stop already holds, so the red one halts at
  // 0.999 and the two never share an offset.
  node.Drag(nullptr, kNode, 184.4f, 20.f, 180.f, 0.f, kEditorLeft);
  EXPECT_EQ(Offsets("Key.A"), (std::vector<float>{0.999f, 1.f}));
  // The dragged stop is found again as the first at its new offset: the other one.
  EXPECT_EQ(node.DraggedStop, 1);
  EXPECT_EQ(Base("Key.A").Color->Pattern.GetStop(1).mColor, IColor(255, 0, 0, 255));
  // (-100 - 4) / 180.4 is about -0.58, which is clamped to 0. The stop now being dragged is the
  // blue one, so it goes to 0 and red stays at 0.999.
  node.Drag(nullptr, kNode, -100.f, 20.f, -600.f, 0.f, kEditorLeft);
  EXPECT_EQ(Offsets("Key.A"), (std::vector<float>{0.f, 0.999f}));
  node.Release(nullptr, kNode, -100.f, 20.f, kEditorLeft);
  EXPECT_FALSE(node.StopDragActive);
}

TEST_F(ColorNodesTest, TheAngleFieldSetsBothAnglesAndDebugRedGivesBackTheRecordsAngle) {
  Open();
  Node& node = *BaseNode("Key.A");
  ColorManager::BaseColor& base = Base("Key.A");
  // The angle is held twice, in the record and in its colour. Both are set so that the test starts
  // with them in agreement.
  base.Angle = 30.f;
  base.Color->Angle = 30.f;
  // A copy, because the toggle below replaces the pattern.
  const IPattern before = base.Color->Pattern;
  node.ToggleDebugRed(base);
  EXPECT_EQ(base.Color->Name, "Red");
  EXPECT_FLOAT_EQ(base.Color->Angle, 30.f);
  EXPECT_EQ(a.Pattern.GetStop(0).mColor, IColor(255, 255, 0, 0));
  EXPECT_EQ(a.Pattern.GetStop(1).mColor, IColor(255, 0, 255, 0));
  // Writing the number alone has no effect; OnChange is what applies an edit. It is made while
  // debug red is on, so the angle put aside, 30, is out of date when the gradient returns.
  node.AngleValue = 120.0;
  node.AngleVar.Changer.OnChange();
  EXPECT_FLOAT_EQ(base.Angle, 120.f);
  node.ToggleDebugRed(base);
  // Compares stop 1, blue against debug red's green. Stop 0 is red in both gradients and would
  // prove nothing.
  EXPECT_EQ(base.Color->Pattern.GetStop(1).mColor, before.GetStop(1).mColor);
  // The restored gradient follows the record, not the angle it was put aside with.
  EXPECT_FLOAT_EQ(base.Color->Angle, 120.f);
  EXPECT_FLOAT_EQ(a.Angle, 120.f);
}

TEST_F(ColorNodesTest, AConnectorPressAndAReleaseOnAnOutputNodeMakeALink) {
  Open();
  Draw();
  const IRECT baseRect = manager->GetBaseNodeRect("Key.A");
  const Node::SubRects s = Node::GetSubRects(baseRect);
  // The first click only records where the link starts; the click on the output node further down
  // completes it.
  Click(s.Connector.MW(), s.Connector.MH());
  EXPECT_TRUE(manager->PendingLink);
  EXPECT_EQ(manager->PendingLinkBase, "Key.A");
  const OutNode::Geometry geo = OutNode::GetGeometry(manager->GetOutputNodeRect("Key.B"), manager->UnitSize());
  Click(geo.Swatch.MW(), geo.Swatch.MH());
  EXPECT_FALSE(manager->PendingLink);
  // Registration had already linked Key.B to its own base colour. A count of one shows that the
  // new link replaces it rather than joining it.
  ASSERT_EQ(std::count_if(manager->Links.begin(), manager->Links.end(),
                          [](const ColorManager::Link& l) { return l.Output == "Key.B"; }),
            1);
  EXPECT_EQ(b.GetColor(), a.GetColor());
  // Pending again, then a press and release on the graph layer cancels it.
  Click(s.Connector.MW(), s.Connector.MH());
  const IRECT layer = manager->Graph->Rect();
  Down(layer.MW(), layer.B - 2.f);
  Drag(layer.MW() + 10.f, layer.B - 2.f, 10.f, 0.f);
  // While a link is pending, its loose end follows the pointer.
  EXPECT_DOUBLE_EQ(manager->PendingLinkX, layer.MW() + 10.f);
  Up(layer.MW() + 10.f, layer.B - 2.f);
  EXPECT_FALSE(manager->PendingLink);
}

TEST_F(ColorNodesTest, TheOutputFieldsEditTheFirstLinkIntoTheKey) {
  Open();
  // Appended behind the link that registration made, with both adjustments at 50 so that a write
  // to the wrong link would show.
  manager->Links.push_back({"Key.A", "Key.B", 50.f, 50.f});  // a second link: ignored
  OutNode& node = *OutputNode("Key.B");
  node.SaturationValue = -100.0;
  node.SaturationVar.Changer.OnChange();
  node.BrightnessValue = 30.0;
  node.BrightnessVar.Changer.OnChange();
  // The link found is the one from base Key.B, made at registration, and not the appended one from
  // Key.A.
  const ColorManager::Link& first = *node.FindLink();
  EXPECT_EQ(first.Base, "Key.B");
  EXPECT_FLOAT_EQ(first.Saturation, -100.f);
  EXPECT_FLOAT_EQ(first.Brightness, 30.f);
  EXPECT_FLOAT_EQ(manager->Links.back().Saturation, 50.f);
  // A press beside the fields starts nothing.
  const OutNode::Geometry geo = OutNode::GetGeometry(IRECT(0, 0, 300, 40), 50.f);
  node.MouseDown(nullptr, IRECT(0, 0, 300, 40), geo.Swatch.MW(), geo.Swatch.MH(), kEditorLeft);
  EXPECT_FALSE(node.SaturationActive || node.BrightnessActive);
  node.MouseDown(nullptr, IRECT(0, 0, 300, 40), geo.BrightnessField.MW(), geo.BrightnessField.MH(), kEditorLeft);
  EXPECT_TRUE(node.BrightnessActive);
  node.MouseUp(nullptr, IRECT(0, 0, 300, 40), geo.BrightnessField.MW(), geo.BrightnessField.MH(), kEditorLeft);
  EXPECT_FALSE(node.BrightnessActive);
}

TEST_F(ColorNodesTest, GlobalFieldsAtTheirEndsRecolourEveryKey) {
  Open();
  // An alpha other than 255 shows that the global fields leave alpha alone.
  Base("Key.B").Color->SetPattern(IPattern(IColor(200, 200, 100, 50)));
  auto& global = *manager->GlobalControls;
  const struct {
    double saturation, brightness;
    IColor a, b;
  } cases[] = {
      {-100.0, 0.0, IColor(255, 255, 255, 255), IColor(200, 200, 200, 200)},  // grey: stop 0 of A, and B
      {0.0, -100.0, IColor(255, 0, 0, 0), IColor(200, 0, 0, 0)},              // black, alpha kept
      {0.0, 100.0, IColor(255, 255, 0, 0), IColor(200, 255, 127, 63)},        // value doubled, clamped
  };
  // Each case is applied to the base colours, not to the previous result: colour returns after
  // black. In the last case the value 200 / 255 doubles to about 1.57 and is clamped to 1, so 200,
  // 100, 50 scale to 255, 127.5, 63.75, which are cut to 255, 127, 63.
  for (const auto& c : cases) {
    global.SaturationValue = c.saturation;
    global.SaturationVar.Changer.OnChange();
    global.BrightnessValue = c.brightness;
    global.BrightnessVar.Changer.OnChange();
    EXPECT_EQ(a.Pattern.GetStop(0).mColor, c.a) << c.saturation << " " << c.brightness;
    EXPECT_EQ(b.GetColor(), c.b) << c.saturation << " " << c.brightness;
  }
  // Not part of themes: a load leaves them.
  manager->LoadTheme(manager->ExportTheme());
  EXPECT_FLOAT_EQ(manager->GlobalBrightness, 100.f);
}

TEST_F(ColorNodesTest, TheResizeHandlesKeepTheSharesWithinTheirLimits) {
  Open();
  ColorManager& m = *manager;
  const IRECT e = m.EditorPlane.Rect();
  const IRECT handle = m.ResizeBase->Rect();
  Down(handle.MW(), handle.MH());
  const struct {
    float x, share;
  } baseCases[] = {{e.L + 0.3f * e.W(), 0.3f}, {e.R, 0.4f}, {e.L - 50.f, 0.1f}};
  // The share follows the pointer's x, (x - e.L) / e.W(), and not the drag's delta, which is 1
  // throughout. It is held between 0.1 and 0.4. The last case leaves it at 0.1, which the checks
  // below depend on.
  for (const auto& c : baseCases) {
    Drag(c.x, handle.MH(), 1.f, 0.f);
    EXPECT_NEAR(m.BaseListShare, c.share, 1e-6f) << c.x;
  }
  Up(0, 0);
  // The handle is centred half a percent of the editor's width to the left of the list's edge.
  EXPECT_NEAR(m.ResizeBase->Rect().MW(), e.L + 0.1f * e.W() - 0.005f * e.W(), 1e-3f);
  const IRECT out = m.ResizeOut->Rect();
  Down(out.MW(), out.MH());
  Drag(e.L, out.MH(), -1.f, 0.f);
  // The limit depends on the base list's share. With 0.1 and 0.7 taken, a fifth of the width stays
  // free between the lists.
  EXPECT_NEAR(m.OutputListShare, 0.7f, 1e-6f);  // 0.8 - 0.1
  Up(0, 0);
  EXPECT_FALSE(m.ResizeOut->DraggingHandle);
}

TEST_F(ColorNodesTest, CopyAndPasteCarryASingleColourBetweenNodes) {
  Open();
  ColorManager::BaseColor& from = Base("Key.A");
  // Set on the colour alone and not on the record, so the 45 in the copied text shows that copying
  // reads the colour's angle.
  from.Color->Angle = 45.f;
  from.Color->SetPattern(Stops({{IColor(255, 255, 255, 255), 0.f}, {IColor(255, 0, 0, 0), 1.f}}));
  const std::string file = manager->CopyColor(from);
  ASSERT_FALSE(file.empty());
  const std::string text = VELMOR::ReadFileUntil(VELMOR::Utf8ToPath(file));
  // The first line holds the angle, then one colour:offset entry per stop, separated by bars.
  // Colours are written with alpha first.
  EXPECT_EQ(text.substr(0, text.find_first_of("\r\n")), "45|#ffffffff:0|#ff000000:1");
  EXPECT_TRUE(manager->HasClipboardColor);
  ASSERT_TRUE(manager->PasteColor(Base("Key.B")));
  // Pasting sets the record's angle as well, and b below shows that the outputs were evaluated
  // too.
  EXPECT_FLOAT_EQ(Base("Key.B").Angle, 45.f);
  EXPECT_EQ(b.Pattern.NStops(), 2);
  KeepPicture("clipboard-preview.png");
}

}  // namespace
}  // namespace colorstest
