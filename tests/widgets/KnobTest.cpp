// The knob: layout of the value text, stepping on drags and SetNormalized,
// which gestures notify the owner, the text entry on the value text (and its
// mark after the editor closed), and a picture of knobs.
#include "widgets/Knob.h"

#include <memory>
#include <string>
#include <vector>

#include "planes/RectHelpers.h"
#include "tests/widgets/WidgetTestRig.h"

namespace {

using namespace widgetstest;
using VELMOR::Knob;
using VELMOR::VarChanger;

class KnobTest : public WidgetTest {
 public:  // the gesture rows call the helpers
  KnobTest() {
    OpenEditor();
    AddBackground();
  }
  // A knob on 0..100 (default 50) at (100, 100, 200, 200), attached and
  // drawn once, counting the owner's callbacks.
  void Build(Knob& k) {
    k.Construct(&hub, "Knob");
    k.Plane.Layout->SetRect(IRECT(100.f, 100.f, 200.f, 200.f), true);
    k.SetRange(0.0, 100.0, 50.0);
    k.Settings.ChangeCallback = [this](Knob*) { ++callbacks; };
    k.Changer.OnChange = [this] { ++changes; };
    k.Plane.Attach(g);
    Frame(*g);
  }
  void Press(Knob& k, float x, float y, const IMouseMod& mod = kLeft) {
    k.Plane.MouseDown(k.Plane.Control, k.Plane.Rect(), x, y, mod);
  }
  void DragTo(Knob& k, float x, float y, const IMouseMod& mod = kLeft) {
    k.Plane.MouseDrag(k.Plane.Control, k.Plane.Rect(), x, y, 0.f, 0.f, mod);
  }
  void Release(Knob& k, float x, float y, const IMouseMod& mod = kLeft) {
    k.Plane.MouseUp(k.Plane.Control, k.Plane.Rect(), x, y, mod);
  }
  // A vertical drag upwards from (150, 180) by 10 + `units` units: the
  // value editor counts the first 10 while it decides the axis, loses the
  // 1 of the deciding step, and then follows (150 units cover the range at
  // 1200 x 500).
  void DragUp(Knob& k, float units) {
    Press(k, 150.f, 180.f);
    DragTo(k, 150.f, 170.f);
    DragTo(k, 150.f, 169.f);
    DragTo(k, 150.f, 169.f - units);
    Release(k, 150.f, 169.f - units);
  }

  int callbacks = 0;
  int changes = 0;
};

TEST_F(KnobTest, ConstructBindsTheEditorToTheValue) {
  Knob k;
  k.Construct(&hub, "Env:K_Attack");
  EXPECT_EQ(k.Name, "Env:K_Attack");
  EXPECT_EQ(k.Plane.Name(), "Env:K_Attack");
  EXPECT_EQ(k.Plane.Layout->GetParent(), hub.Layout->Root);
  EXPECT_EQ(k.Changer.Kind, VarChanger::Double);
  EXPECT_EQ(k.Changer.BoundDouble, &k.Value);
  EXPECT_EQ(k.Changer.ClickTarget, &k.ChangeTarget);
  EXPECT_TRUE(k.Changer.NotifyWhileDragging);
  EXPECT_FALSE(k.Plane.DrawStyle);
  EXPECT_TRUE(VELMOR::IsNoRect(k.TextRect));
  EXPECT_TRUE(k.Plane.RemoteMouseWheelFuncs.size() == 1 && k.Plane.RemotePreDrawFuncs.empty());

  k.Settings.Precision = 1;
  k.SetRange(-20.0, 10.0, 0.0);
  EXPECT_EQ(k.Value, 0.0);
  EXPECT_EQ(k.Changer.SnapDecimals, 1);
  EXPECT_EQ(k.Changer.Resolution, 300);
  EXPECT_NEAR(k.GetNormalized(), 2.0 / 3.0, 1e-12);
}

TEST_F(KnobTest, TheValueTextSitsInABandAboveOrBelowTheDial) {
  struct Row {
    int position;
    IRECT text;
    float size;
  } rows[] = {{1, IRECT(100.f, 109.f, 200.f, 130.f), 16.8f},
              {2, IRECT(100.f, 170.f, 200.f, 191.f), 16.8f},
              {0, VELMOR::NoRect(), 0.f},
              {3, VELMOR::NoRect(), 0.f}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.position);
    Knob k;
    Build(k);
    k.Settings.TextPosition = row.position;
    k.Plane.Redraw(g);
    Frame(*g);
    EXPECT_NEAR(k.TextRect.L, row.text.L, 1e-3f);
    EXPECT_NEAR(k.TextRect.T, row.text.T, 1e-3f);
    EXPECT_NEAR(k.TextRect.R, row.text.R, 1e-3f);
    EXPECT_NEAR(k.TextRect.B, row.text.B, 1e-3f);
    if (row.size > 0.f) {
      EXPECT_NEAR(k.Settings.Text.mSize, row.size, 1e-3f);
    }
  }
  Knob tiny;
  Build(tiny);
  tiny.Plane.Layout->SetRect(IRECT(0.f, 0.f, 20.f, 20.f), true);
  tiny.Plane.Redraw(g);
  Frame(*g);
  EXPECT_EQ(tiny.Settings.Text.mSize, 6.f);  // never below 6
}

TEST_F(KnobTest, SteppedKnobsSnapDragsAndProgrammaticValues) {
  Knob k;
  Build(k);
  k.Settings.Stepped = true;
  k.Settings.Step = 5.0;
  k.SetRange(0.0, 100.0, 0.0);
  DragUp(k, 8.6f);  // 18.6 units: 12.4 in display units
  EXPECT_EQ(k.Value, 10.0);
  EXPECT_GT(callbacks, 0);

  callbacks = 0;
  k.Value = 0.0;
  k.SetNormalized(0.124);
  EXPECT_EQ(k.Value, 10.0);
  EXPECT_EQ(k.Changer.GetValue(), 10.0);
  EXPECT_EQ(callbacks, 0);

  k.Settings.Step = 0.0;  // no step to snap to: the value is kept as it is
  k.SetNormalized(0.123);
  EXPECT_NEAR(k.Value, 12.3, 1e-12);
}

TEST_F(KnobTest, SetNormalizedRedrawsOnlyOnAChangeAndNeverNotifies) {
  Knob k;
  Build(k);
  int redraws = 0;
  k.Plane.RedrawHook = [&] { ++redraws; };
  k.SetNormalized(0.5);  // the current value
  EXPECT_EQ(redraws, 0);
  k.SetNormalized(1.5);  // clamped
  EXPECT_EQ(k.Value, 100.0);
  EXPECT_EQ(redraws, 1);
  EXPECT_EQ(callbacks + changes, 0);
}

TEST_F(KnobTest, GesturesNotifyTheOwnerAsTheValueEditorDecides) {
  struct Row {
    const char* name;
    std::function<void(KnobTest&, Knob&)> gesture;
    double value;
    int callbacks;
    int changes;
  } rows[] = {
      {"ctrl-press and release away from the text",
       [](KnobTest& t, Knob& k) {
         t.Press(k, 150.f, 180.f, kCtrlLeft);
         t.Release(k, 150.f, 180.f, kCtrlLeft);
       },
       50.0, 1, 1},
      {"drag: every decided step, then the release twice",
       [](KnobTest& t, Knob& k) { t.DragUp(k, 5.f); }, 80.0, 4, 2},
      {"click on the dial", [](KnobTest& t, Knob& k) {
         t.Press(k, 150.f, 180.f);
         t.Release(k, 150.f, 180.f);
       },
       70.0, 1, 1},
      {"double click", [](KnobTest& t, Knob& k) {
         k.Plane.MouseDouble(k.Plane.Control, k.Plane.Rect(), 150.f, 180.f, kLeft);
       },
       50.0, 1, 1},
      {"wheel", [](KnobTest& t, Knob& k) {
         k.Plane.MouseWheel(k.Plane.Control, k.Plane.Rect(), 150.f, 180.f, 3.f, kNoButton);
       },
       70.0, 0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Knob k;
    Build(k);
    k.Value = 70.0;
    callbacks = changes = 0;
    row.gesture(*this, k);
    EXPECT_NEAR(k.Value, row.value, 1e-9);
    EXPECT_EQ(callbacks, row.callbacks);
    EXPECT_EQ(changes, row.changes);
  }
}

TEST_F(KnobTest, WithoutTextAClickNeverOpensAnEntry) {
  Knob k;
  Build(k);
  k.Settings.TextPosition = 0;
  k.Plane.Redraw(g);
  Frame(*g);
  Press(k, 150.f, 120.f);
  Release(k, 150.f, 120.f);
  EXPECT_FALSE(hub.TextEntry->IsOpen());
  EXPECT_EQ(callbacks, 1);
  EXPECT_EQ(changes, 1);
}

TEST_F(KnobTest, AClickOnTheValueTextOpensAnEntryThatSetsTheValue) {
  Knob k;
  Build(k);
  Press(k, 150.f, 120.f);
  Release(k, 150.f, 120.f);
  ASSERT_TRUE(hub.TextEntry->IsOpen());
  EXPECT_EQ(hub.TextEntry->Owner, k.Plane.Control);
  EXPECT_EQ(hub.TextEntry->Text, "50.00");
  EXPECT_TRUE(k.IsTextEntryOpen());
  EXPECT_EQ(callbacks, 0);

  Press(k, 150.f, 180.f);  // ignored while the entry is open
  DragTo(k, 150.f, 100.f);
  EXPECT_EQ(k.Value, 50.0);

  Frame(*g);  // the entry opens in the context
  g->ApplyTextEntryResult("1,25");
  EXPECT_EQ(k.Value, 1.25);
  EXPECT_EQ(callbacks, 1);
  EXPECT_EQ(changes, 1);
  EXPECT_FALSE(k.IsTextEntryOpen());
  Idle();
}

// The mark of an open entry used to be cleared only by a typed value, so an
// entry dropped by closing the editor left the knob deaf to every later press.
TEST_F(KnobTest, AnEntryDroppedWithTheEditorLeavesTheKnobWorking) {
  Knob k;
  Build(k);
  Press(k, 150.f, 120.f);
  Release(k, 150.f, 120.f);
  ASSERT_TRUE(k.IsTextEntryOpen());
  api.CloseEditor();
  OpenEditor();
  k.Plane.Attach(g);
  Frame(*g);
  EXPECT_FALSE(k.IsTextEntryOpen());
  DragUp(k, 5.f);
  EXPECT_NEAR(k.Value, 60.0, 1e-9);
}

TEST_F(KnobTest, DoubleClickOnATextValueDoesNothing) {
  Knob k;
  Build(k);
  std::string text = "abc";
  k.Changer.Kind = VarChanger::Text;
  k.Changer.BoundText = &text;
  k.Plane.MouseDouble(k.Plane.Control, k.Plane.Rect(), 150.f, 180.f, kLeft);
  EXPECT_EQ(text, "abc");
  EXPECT_EQ(callbacks + changes, 0);
}

TEST_F(KnobTest, Picture) {
  struct Look {
    double value;
    int textPosition;
    const char* suffix;
    bool gradient;
  } looks[] = {{0.0, 1, " %", false}, {25.0, 1, " %", false}, {50.0, 2, " ms", true}, {100.0, 0, "", false},
               {73.0, 1, " dB", true}};
  std::vector<std::unique_ptr<Knob>> knobs;
  for (size_t i = 0; i < std::size(looks); ++i) {
    auto k = std::make_unique<Knob>();
    k->Construct(&hub, "K" + std::to_string(i));
    k->Plane.Layout->SetRect(IRECT(30.f + i * 130.f, 40.f, 150.f + i * 130.f, 160.f), true);
    k->SetRange(0.0, 100.0, 50.0);
    k->Value = looks[i].value;
    k->Settings.TextPosition = looks[i].textPosition;
    k->Settings.Suffix = looks[i].suffix;
    if (looks[i].gradient) {
      k->Settings.ArcColor = VELMOR::VelmorColor(IPattern::MakeLinear(
          0.f, 0.f, 1.f, 0.f, {IColorStop(IColor(255, 0, 186, 186), 0.f), IColorStop(IColor(255, 255, 127, 0), 1.f)}));
      k->Settings.BodyColor = VELMOR::VelmorColor(IColor(255, 60, 64, 80));
    }
    k->Plane.Attach(g);
    knobs.push_back(std::move(k));
  }
  Frame(*g);
  KeepWidgetPng(*g, "knobs.png");
  // Arc at the maximum: the ring's top left and top right are orange.
  EXPECT_GE(Rgb(420.f + 60.f - 52.f, 100.f - 30.f) >> 16, 0xF0u);
}

}  // namespace
