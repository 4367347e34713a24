// The value editor: value text, normalised positions, resets, drag mathematics,
// typed text and the notifications of a finished edit.
#include "planes/VarChanger.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <locale>
#include <sstream>

using VELMOR::VarChanger;
using ikit::igfx::IMouseMod;
using ikit::igfx::IRECT;

namespace {

// The first flag is the left button, the second the right one and the fourth Ctrl.
const IMouseMod kChangerLeft(true, false);
const IMouseMod kRight(false, true);
const IMouseMod kChangerCtrl(true, false, false, true);

// A double editor on 0..1 in a 1200 x 500 context.
struct DoubleEditor {
  // The changer holds the address of this member and the callbacks capture this, so an editor must
  // not be copied or moved: the copy would go on editing and counting in the original.
  double value = 0.5;
  int clicks = 0;
  int changes = 0;
  // A member and not a temporary, because SetClickTarget takes its address and the function has to
  // live as long as the changer.
  std::function<void()> click = [this] { ++clicks; };
  VarChanger changer;
  DoubleEditor(double min = 0.0, double max = 1.0) {
    changer.Kind = VarChanger::Double;
    changer.BoundDouble = &value;
    // Default 0.5, three decimals and a resolution of 100, without converters. The three decimals
    // are why value texts below read like "0.500".
    changer.SetRange(min, max, 0.5, 3, 100, nullptr, nullptr);
    // With true the target is notified of edits and the editor keeps its own kind; with false, as
    // in the action tests, the changer becomes a button that shows "FUNCTION".
    changer.SetClickTarget(&click, true);
    changer.OnChange = [this] { ++changes; };
    // This context size makes a left-button drag over the full range 150 units long, the figure
    // behind the numbers in the drag tests.
    changer.ScreenRect = IRECT(0.f, 0.f, 1200.f, 500.f);
  }
  // Press at (100, 300), move up by `up` units after a 20-unit step that decides the axis.
  void DragUp(float up, const IMouseMod& mod) {
    changer.OnMouseDown(nullptr, 100.f, 300.f, mod);
    changer.OnMouseDrag(100.f, 280.f, mod);  // decides the vertical axis, restarts the travel here
    // Screen y grows downwards, so moving up subtracts; a negative `up` drags down.
    changer.OnMouseDrag(100.f, 280.f - up, mod);
  }
};

}  // namespace

TEST(VarChangerText, FormatsEachKind) {
  bool b = true;
  int32_t i = 7;
  float f = 0.25f;
  double d = 0.5;
  std::string s = "abc";
  std::function<void()> action = [] {};
  struct Row {
    const char* name;
    // Sets the kind together with the pointer that belongs to it, on a changer made fresh for each
    // row, so no setting carries over to the next.
    std::function<void(VarChanger&)> bind;
    std::string expected;
  } rows[] = {
      {"bool on", [&](VarChanger& c) { c.Kind = VarChanger::Bool; c.BoundBool = &b; }, "ON"},
      {"int", [&](VarChanger& c) { c.Kind = VarChanger::Int; c.BoundInt = &i; }, "7"},
      {"float", [&](VarChanger& c) { c.Kind = VarChanger::Float; c.BoundFloat = &f; }, "0.250"},
      {"double, 1 decimal", [&](VarChanger& c) { c.Kind = VarChanger::Double; c.BoundDouble = &d; c.Precision = 1; },
       "0.5"},
      {"text", [&](VarChanger& c) { c.Kind = VarChanger::Text; c.BoundText = &s; }, "abc"},
      {"action", [&](VarChanger& c) { c.SetClickTarget(&action, false); }, "FUNCTION"},
      {"none", [](VarChanger&) {}, ""},
      {"custom text gets the display value",
       [&](VarChanger& c) {
         // The bound 0.5 goes through ToDisplay first, so CustomText receives 50 and the text is
         // "at 50".
         c.Kind = VarChanger::Double;
         c.BoundDouble = &d;
         c.ToDisplay = [](double v) { return v * 100.0; };
         c.CustomText = [](double v) { return "at " + std::to_string(static_cast<int>(v)); };
       },
       "at 50"},
  };
  for (auto& row : rows) {
    SCOPED_TRACE(row.name);
    VarChanger changer;
    row.bind(changer);
    EXPECT_EQ(changer.GetValueText(), row.expected);
  }
}

TEST(VarChangerText, IgnoresTheLocaleOfTheHost) {
  struct CommaDecimals : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
  };
  // The locale takes over the facet and deletes it, so the bare new does not leak. A locale built
  // from a custom facet has no name and so cannot be relied on to change the C locale, which is
  // why that one is set separately below.
  const std::locale saved = std::locale::global(std::locale(std::locale::classic(), new CommaDecimals));
  // Copied into a string because a later setlocale call may overwrite the buffer behind the
  // returned pointer.
  const std::string savedC = std::setlocale(LC_NUMERIC, nullptr);
  // The second name is tried if the first is not installed. With neither, the test still runs
  // against the C++ locale and says so at its end.
  const bool commaC = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") || std::setlocale(LC_NUMERIC, "fr_FR.UTF-8");
  DoubleEditor editor;
  editor.value = 0.25;
  EXPECT_EQ(editor.changer.GetValueText(), "0.250");
  editor.changer.SetValueFromText("0.75");
  EXPECT_DOUBLE_EQ(editor.value, 0.75);
  // Typed text may use a comma or a point as the decimal sign, whatever the locale is.
  editor.changer.SetValueFromText("0,125");
  EXPECT_DOUBLE_EQ(editor.value, 0.125);
  // Both locales belong to the whole process, so they are put back for the tests that follow. The
  // checks above are EXPECT and not ASSERT for the same reason: an early return would skip this.
  std::setlocale(LC_NUMERIC, savedC.c_str());
  std::locale::global(saved);
  if (!commaC) RecordProperty("c_locale", "no comma-decimal C locale installed; the C++ global locale was checked");
}

TEST(VarChangerRange, StoresConvertedBoundsWithoutReordering) {
  VarChanger changer;
  // The bounds are given high to low and stay that way, while clamping has to work on the sorted
  // pair.
  changer.SetRange(10, 0, 20, 2, 300, nullptr, nullptr);
  EXPECT_EQ(changer.Min, 10);
  EXPECT_EQ(changer.Max, 0);
  EXPECT_EQ(changer.Default, 10);  // 20 clamped into [0, 10]
  EXPECT_EQ(changer.Precision, 2);
  EXPECT_EQ(changer.Resolution, 300);

  // The first function turns display values into stored ones, the second turns them back. The
  // bounds and the default are given as display values, so 100 is stored as 1.0 and 50 as 0.5.
  changer.SetRange(0, 100, 50, 0, 200, [](double v) { return v / 100.0; }, [](double v) { return v * 100.0; });
  EXPECT_DOUBLE_EQ(changer.Max, 1.0);
  EXPECT_DOUBLE_EQ(changer.Default, 0.5);
  EXPECT_DOUBLE_EQ(changer.ToDisplay(changer.Default), 50.0);
}

TEST(VarChangerValue, ClampsAndNeverWritesNaN) {
  DoubleEditor editor(-1.0, 1.0);
  editor.changer.SetValue(5.0, false);
  EXPECT_EQ(editor.value, 1.0);
  // Clamping alone would not stop a NaN, as every ordered comparison with it is false; it has to
  // be rejected before the write.
  editor.changer.SetValue(std::nan(""), false);
  EXPECT_EQ(editor.value, 1.0);
  editor.changer.ToValue = [](double v) { return std::log(v); };
  // True marks the number as a display value that goes through ToValue. As -1 lies inside the
  // range, the old value can survive only if the converted result is tested for NaN.
  editor.changer.SetValue(-1.0, true);  // log of a negative number
  EXPECT_EQ(editor.value, 1.0);

  int32_t i = 0;
  VarChanger wide;  // the default range +-DBL_MAX
  wide.Kind = VarChanger::Int;
  wide.BoundInt = &i;
  // 1e300 is within the default range but far beyond int32_t, and converting such a double is
  // undefined in C++, so the value has to be limited to the integer's range first.
  wide.SetValue(1e300, false);
  EXPECT_EQ(i, std::numeric_limits<int32_t>::max());
}

TEST(VarChangerValue, NormalisesAndMapsBack) {
  DoubleEditor editor(0.0, 2.0);
  editor.value = 0.5;
  EXPECT_DOUBLE_EQ(editor.changer.GetNormalized(), 0.25);
  EXPECT_DOUBLE_EQ(editor.changer.FromNormalized(0.75), 1.5);
  EXPECT_DOUBLE_EQ(editor.changer.FromNormalized(7.0), 2.0);

  // The width of the default range, DBL_MAX minus -DBL_MAX, overflows to infinity. Plain division
  // and multiplication by it could give NaN or infinity, so the position reads 0 and the way back
  // has to stay finite.
  VarChanger wide;  // default range
  double v = 3.0;
  wide.Kind = VarChanger::Double;
  wide.BoundDouble = &v;
  EXPECT_EQ(wide.GetNormalized(), 0.0);
  EXPECT_TRUE(std::isfinite(wide.FromNormalized(0.0)));
  EXPECT_TRUE(std::isfinite(wide.FromNormalized(0.5)));

  int32_t i = 0;
  VarChanger list;
  list.Kind = VarChanger::Int;
  list.BoundInt = &i;
  list.ListKind = VarChanger::IntListKind;
  list.IntList = {1, 2, 4, 8};
  // With a list the position picks an element and not a number in the range: 0.6 falls on the
  // third of four, and 1.0 has to give the last one without running past the end.
  EXPECT_EQ(list.FromNormalized(0.6), 4);
  EXPECT_EQ(list.FromNormalized(1.0), 8);
}

TEST(VarChangerDrag, FullRangeTakes150UnitsAnd1500WithTheRightButton) {
  DoubleEditor left;
  left.value = 0.0;
  // Snapping would round left-button results to one decimal and hide the exact ratio of travel to
  // value.
  left.changer.SnapOnDrag = false;
  left.DragUp(75.f, kChangerLeft);
  EXPECT_NEAR(left.value, 0.5, 1e-6);
  // Travel counts from y 280, where the axis was decided, so this is 150 units in all and reaches
  // the top of the range.
  left.changer.OnMouseDrag(100.f, 280.f - 150.f, kChangerLeft);
  EXPECT_NEAR(left.value, 1.0, 1e-6);
  left.changer.OnMouseDrag(100.f, 280.f - 400.f, kChangerLeft);
  EXPECT_EQ(left.value, 1.0);  // clamped

  DoubleEditor right;
  right.value = 0.0;
  right.DragUp(150.f, kRight);
  // The right button is ten times finer: 150 of 1500 units give 0.1.
  EXPECT_NEAR(right.value, 0.1, 1e-6);
  right.changer.OnMouseDrag(100.f, 280.f - 1500.f, kRight);
  EXPECT_NEAR(right.value, 1.0, 1e-6);
}

TEST(VarChangerDrag, LeftButtonSnapsToOneDisplayDecimal) {
  DoubleEditor editor;
  editor.value = 0.0;
  // The value is not set back between drags, so each one starts from the last result. The first
  // covers 10/150 of the range, about 0.067, which would fail the check below without snapping.
  for (float up : {10.f, 23.f, 47.f, 101.f}) {
    editor.DragUp(up, kChangerLeft);
    SCOPED_TRACE(up);
    EXPECT_NEAR(editor.value * 10.0, std::round(editor.value * 10.0), 1e-9);
    editor.changer.OnMouseUp(nullptr, nullptr, nullptr, "");
  }
}

TEST(VarChangerDrag, FixedResolutionAndFineUnitSteps) {
  DoubleEditor editor(0.0, 10.0);
  editor.changer.FixedResolution = true;
  editor.changer.SnapOnDrag = false;
  editor.value = 0.0;
  // With a fixed resolution the 100 passed to SetRange is the travel for the full range, in place
  // of the 150 derived from the screen.
  editor.DragUp(100.f, kChangerLeft);
  EXPECT_NEAR(editor.value, 10.0, 1e-6);

  editor.value = 3.7;
  // Half a unit on top of 3.7 would be 4.2, but the fine drag stays within the whole numbers
  // around its start, so it stops at 4.
  editor.DragUp(500.f, kRight);  // half of the 1000 units of one unit step
  EXPECT_NEAR(editor.value, 4.0, 1e-6);
  editor.changer.OnMouseDrag(100.f, 280.f - 5000.f, kRight);
  EXPECT_NEAR(editor.value, 4.0, 1e-6);  // never leaves [3, 4]
  editor.changer.OnMouseDrag(100.f, 280.f + 5000.f, kRight);
  EXPECT_NEAR(editor.value, 3.0, 1e-6);
}

TEST(VarChangerDrag, IntegerOptionListStepsPerElement) {
  int32_t value = 2;
  VarChanger changer;
  changer.Kind = VarChanger::Int;
  changer.BoundInt = &value;
  changer.SetRange(0, 10, 2, 0, 100, nullptr, nullptr);
  changer.ListKind = VarChanger::IntListKind;
  changer.IntList = {1, 2, 4, 8};
  changer.SnapOnDrag = false;
  changer.ScreenRect = IRECT(0.f, 0.f, 1200.f, 500.f);  // 150 units; a quarter is 37.5
  struct Row {
    float up;
    int32_t expected;
  } rows[] = {{0.f, 2}, {38.f, 4}, {76.f, 8}, {1000.f, 8}, {-38.f, 1}, {-1000.f, 1}};
  // A step is one list element for every 37.5 units: 38 up goes from 2 to 4, 76 up to 8, and 38
  // down to 1. Longer drags stop at the ends of the list.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.up);
    value = 2;
    changer.OnMouseDown(nullptr, 100.f, 300.f, kChangerLeft);
    changer.OnMouseDrag(100.f, 280.f, kChangerLeft);
    changer.OnMouseDrag(100.f, 280.f - row.up, kChangerLeft);
    EXPECT_EQ(value, row.expected);
  }
  value = 3;  // not in the list: moves linearly
  changer.OnMouseDown(nullptr, 100.f, 300.f, kChangerLeft);
  changer.OnMouseDrag(100.f, 280.f, kChangerLeft);
  // 15 of 150 units are a tenth of the range 0..10, so the value rises by 1 from 3 to 4, although
  // 4 is also a list element.
  changer.OnMouseDrag(100.f, 280.f - 15.f, kChangerLeft);
  EXPECT_EQ(value, 4);
}

TEST(VarChangerDrag, KeepFractionChangesOnlyTheIntegerPart) {
  DoubleEditor editor(-10.0, 10.0);
  editor.changer.KeepFraction = true;
  editor.changer.SnapOnDrag = false;
  // Plain subtraction would give -0.7 at the third step. Here the integer part moves and the .3
  // stays, so below zero the sequence goes on with -0.3 and -1.3.
  const double expected[] = {1.3, 0.3, -0.3, -1.3};
  for (int step = 1; step <= 4; ++step) {
    editor.value = 2.3;
    editor.DragUp(-7.5f * step, kChangerLeft);  // 150 units cover 20, so 7.5 units are one
    SCOPED_TRACE(step);
    EXPECT_NEAR(editor.value, expected[step - 1], 1e-9);
  }
}

TEST(VarChangerDrag, DefaultRangeGivesNoMovementAndNoNaN) {
  double value = 3.0;
  float f = 2.f;
  struct Row {
    const char* name;
    int kind;
    IMouseMod mod;
    bool fixed;
  } rows[] = {
      {"double, left", VarChanger::Double, kChangerLeft, false},
      {"double, right", VarChanger::Double, kRight, false},
      {"double, fixed resolution", VarChanger::Double, kChangerLeft, true},
      {"float, left", VarChanger::Float, kChangerLeft, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    VarChanger changer;  // Min and Max stay at the lowest and highest double
    changer.Kind = row.kind;
    // Both pointers are bound in every row and both values checked, so a write through the pointer
    // of the other kind would show as well.
    changer.BoundDouble = &value;
    changer.BoundFloat = &f;
    changer.FixedResolution = row.fixed;
    changer.ScreenRect = IRECT(0.f, 0.f, 1200.f, 500.f);
    changer.OnMouseDown(nullptr, 100.f, 300.f, row.mod);
    changer.OnMouseDrag(100.f, 280.f, row.mod);
    changer.OnMouseDrag(100.f, 100.f, row.mod);
    EXPECT_EQ(value, 3.0);
    EXPECT_EQ(f, 2.f);
  }
}

TEST(VarChangerDrag, NoScreenMeansNoMovement) {
  DoubleEditor editor;
  // An empty rectangle gives a drag length of zero; dividing the travel by it would throw the
  // value to a bound or to NaN.
  editor.changer.ScreenRect = IRECT();
  editor.DragUp(100.f, kChangerLeft);
  EXPECT_EQ(editor.value, 0.5);
}

TEST(VarChangerGesture, CtrlResetIgnoresTheRestOfTheGesture) {
  DoubleEditor editor;
  editor.value = 0.9;
  editor.changer.Default = 0.2;
  // The reset happens on the press. ResetDone then makes the changer ignore drags, even ones
  // without Ctrl, until the release clears it, so that a small movement of the hand cannot undo
  // the reset.
  editor.changer.OnMouseDown(nullptr, 100.f, 300.f, kChangerCtrl);
  EXPECT_EQ(editor.value, 0.2);
  editor.changer.OnMouseDrag(100.f, 100.f, kChangerLeft);
  EXPECT_EQ(editor.value, 0.2);
  editor.changer.OnMouseUp(nullptr, nullptr, nullptr, "");
  // Neither counter can go below zero, so a sum of 0 shows that both are 0: a reset is not
  // reported as an edit.
  EXPECT_EQ(editor.clicks + editor.changes, 0);
  EXPECT_FALSE(editor.changer.ResetDone);
}

TEST(VarChangerGesture, ReleaseNotifiesDragsSwitchesAndActions) {
  DoubleEditor dragged;
  dragged.DragUp(30.f, kChangerLeft);
  dragged.changer.OnMouseUp(nullptr, nullptr, nullptr, "");
  EXPECT_EQ(dragged.clicks, 1);
  EXPECT_EQ(dragged.changes, 1);

  bool on = false;
  int changes = 0;
  VarChanger toggle;
  toggle.Kind = VarChanger::Bool;
  toggle.BoundBool = &on;
  toggle.OnChange = [&] { ++changes; };
  toggle.OnMouseDown(nullptr, 0.f, 0.f, kChangerLeft);
  // A switch flips on the press, while OnChange follows on the release.
  EXPECT_TRUE(on);
  EXPECT_FALSE(toggle.CanEnterText());
  toggle.OnMouseUp(nullptr, nullptr, nullptr, "");
  EXPECT_EQ(changes, 1);

  int runs = 0;
  std::function<void()> action = [&] { ++runs; };
  VarChanger button;
  button.SetClickTarget(&action, false);
  button.OnChange = [&] { ++changes; };
  button.OnMouseDown(nullptr, 0.f, 0.f, kChangerLeft);
  button.OnMouseUp(nullptr, nullptr, nullptr, "");
  EXPECT_EQ(runs, 1);
  // The counter is shared with the switch above and still holds its single call: an action runs
  // its function but does not report a changed value.
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(button.GetValueText(), "FUNCTION");
}

TEST(VarChangerGesture, PlainClickAsksForTextEntryWithTheValueText) {
  DoubleEditor editor;
  std::string opened;
  VarChanger::OpenTextFunc open = [&](const IRECT&, std::string text, ikit::igfx::IText*, std::function<void()>*) {
    opened = text;
  };
  const IRECT rect(0.f, 0.f, 100.f, 20.f);
  editor.changer.OnMouseDown(nullptr, 10.f, 10.f, kChangerLeft);
  EXPECT_TRUE(editor.changer.CanEnterText());
  // A press and release without a drag ends here in the open function. Nothing has been edited
  // yet, so no notification goes out; the typed text comes back later through SetValueFromText.
  editor.changer.OnMouseUp(&open, &rect, nullptr, "");
  EXPECT_EQ(opened, "0.500");
  EXPECT_EQ(editor.clicks + editor.changes, 0);

  editor.changer.SetValueFromText("1,25");
  EXPECT_EQ(editor.value, 1.0);  // clamped into 0..1
  EXPECT_EQ(editor.clicks, 1);
  EXPECT_EQ(editor.changes, 1);
}

TEST(VarChangerGesture, NotifyWhileDraggingWaitsForTheAxis) {
  DoubleEditor editor;
  editor.changer.NotifyWhileDragging = true;
  editor.changer.OnMouseDown(nullptr, 100.f, 300.f, kChangerLeft);
  // Two units of travel are too few to choose an axis. Notifying here would report a change
  // although the gesture may still turn out to be a click.
  editor.changer.OnMouseDrag(100.f, 298.f, kChangerLeft);  // axis still undecided: still a click
  EXPECT_EQ(editor.clicks, 0);
  editor.changer.OnMouseDrag(100.f, 270.f, kChangerLeft);
  editor.changer.OnMouseDrag(100.f, 250.f, kChangerLeft);
  EXPECT_EQ(editor.clicks, 2);
}

TEST(VarChangerTyping, FirstNumberCountsAndNothingRestoresTheStart) {
  struct Row {
    const char* typed;
    double expected;
    int notifications;
  } rows[] = {
      {"1,25", 1.25, 2},  {"1.5", 1.5, 2},          {"-3 dB", -3.0, 2}, {"2 and 4", 2.0, 2},
      {"99", 10.0, 2},    {"letters", 0.5, 0},      {"", 0.5, 0},       {"0,5e1", 5.0, 2},
  };
  // Text without a number brings back the value from the press, 0.5, and not the 7.0 set in
  // between, and it notifies nobody. A number outside the range still counts and is clamped: "99"
  // becomes 10. In "0,5e1" the comma and the exponent are both read, giving 5.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.typed);
    DoubleEditor editor(-10.0, 10.0);
    editor.value = 0.5;
    editor.changer.OnMouseDown(nullptr, 0.f, 0.f, kChangerLeft);  // StartValue 0.5
    editor.value = 7.0;                                     // changed meanwhile
    editor.changer.SetValueFromText(row.typed);
    EXPECT_DOUBLE_EQ(editor.value, row.expected);
    EXPECT_EQ(editor.clicks + editor.changes, row.notifications);
  }
}

TEST(VarChangerTyping, TextMembersNotifyTwiceWhenChanged) {
  std::string text = "old";
  int clicks = 0;
  int changes = 0;
  std::function<void()> click = [&] { ++clicks; };
  VarChanger changer;
  changer.Kind = VarChanger::Text;
  changer.BoundText = &text;
  changer.SetClickTarget(&click, true);
  changer.OnChange = [&] { ++changes; };
  // Commas become points even in plain text. A changed text calls the click target twice and
  // OnChange once.
  changer.SetValueFromText("new, text");
  EXPECT_EQ(text, "new. text");
  EXPECT_EQ(clicks, 2);
  EXPECT_EQ(changes, 1);
  // An unchanged text still calls both targets once, so the totals grow to 3 clicks and 2 changes.
  // The empty text after it is stored like any other and adds 2 and 1, which gives 5 and 3.
  changer.SetValueFromText("new. text");  // unchanged
  EXPECT_EQ(clicks, 3);
  changer.SetValueFromText("");
  EXPECT_EQ(text, "");
  EXPECT_EQ(clicks, 5);
  EXPECT_EQ(changes, 3);
}
