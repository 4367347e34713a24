// The preset bar: planes, layout, drawing and the requests its buttons leave.
// Thread: ui.
#include "presets/PresetBar.h"

#include <algorithm>

#include "graphics/IGfx.h"
#include "planes/DrawHelpers.h"
#include "planes/Hub.h"
#include "planes/TextDrawing.h"
#include "presets/PresetManager.h"
#include "widgets/ToolTips.h"

namespace VELMOR {

using ikit::igfx::IControl;
using ikit::igfx::IGfx;
using ikit::igfx::IMouseMod;
using ikit::igfx::IRECT;

namespace {

// All four edges count as inside, unlike the half-open test the sort bar uses for header clicks.
bool InsideBar(const IRECT& r, float x, float y) { return x >= r.L && x <= r.R && y >= r.T && y <= r.B; }

// The arrow buttons' look: the default style with its own fill switched off.
PlaneStyle ArrowStyle() {
  PlaneStyle style(0.1f, ikit::igfx::IColor(255, 50, 50, 50));
  style.FillOn = false;
  return style;
}

}  // namespace

// Points the hub's shared tip at this region with the preset's plain display name, without the "*"
// of NameText. Repeated calls with the same region and text return early, so Armed is reset only
// when something changed, not on every mouse move.
void PresetRemoteControl::PointTip(const IRECT& region) {
  if (Hub == nullptr || Hub->Tips == nullptr || Manager == nullptr) return;
  const std::string text = Manager->CurrentPreset().GetDisplayName();
  if (Hub->Tips->Region == region && Hub->Tips->Text == text) return;
  Hub->Tips->Region = region;
  Hub->Tips->Text = text;
  Hub->Tips->Armed = false;
}

// Bar has to be constructed first, because its Layout is the parent handed to the other four
// planes. The unnamed parameters are ignored. The callbacks capture this, so the object must not
// move, and they read Manager when they run.
void PresetRemoteControl::Construct(PresetManager* manager, VELMOR::Hub* hub, const std::string& name, int,
                                    const IRECT*, const PlaneStyle*, LayoutManager::LayoutRect* parent,
                                    bool useLayout, bool) {
  Hub = hub;
  // With the layout manager the bar takes the main window's named rectangle.
  Bar.Construct(hub, name, -1, nullptr, nullptr, parent, useLayout);
  Manager = manager;
  Bar.SetIgnoreMouse(true);
  Bar.DrawStyle = false;

  const PlaneStyle arrow = ArrowStyle();
  // Both arrows are set up alike and differ only in name here; WireArrowButtons gives them their
  // step and drawing.
  for (Button* b : {&PrevButton, &NextButton}) {
    b->Construct(hub, name + (b == &PrevButton ? ":B_Prev" : ":B_Next"), -1, nullptr, nullptr, Bar.Layout.get());
    b->SetStateStyles(1, &arrow);
    b->SetDblAsSingleClick(true);
  }
  NamePlane.Construct(hub, name + ":V_PresetName", -1, nullptr, nullptr, Bar.Layout.get());
  NamePlane.DrawStyle = false;

  ConstructSaveButton(manager, hub, name);
  WireArrowButtons();

  Plane::Append(NamePlane.RemoteDrawFuncs, [this](IGfx* g, IControl*, Plane*, const IRECT& r) {
    if (g != nullptr) DrawPresetName(*g, r);
  });
  Plane::Append(NamePlane.RemoteMouseOverFuncs,
                [this](IControl*, Plane*, const IRECT& r, float x, float y, const IMouseMod&) {
                  // NameClipped comes from the last DrawPresetName, so the tip appears only when
                  // the name did not fit.
                  if (NameClipped && InsideBar(r, x, y)) PointTip(r);
                  // With the pointer on the name neither arrow is hovered, so the name plane takes
                  // the full width again.
                  UpdateBounds(false, false);
                });
  Plane::Append(Bar.RemoteOnResizeFuncs,
                [this](IGfx*, IControl*, Plane*, const IRECT&) { UpdateBounds(false, false); });
}

void PresetRemoteControl::ConstructSaveButton(PresetManager* manager, VELMOR::Hub* hub, const std::string& name) {
  SaveButton.Construct(hub, name + ":B_SaveCopy", -1, nullptr, nullptr, Bar.Layout.get());
  PlaneStyle save;
  save.Text = "Save";
  SaveButton.SetStateStyles(1, &save);
  // The colours are linked to the manager's slots rather than copied here. Without a manager the
  // button keeps the colours of its own style.
  if (manager != nullptr) {
    SaveButton.States[0].FillColor.SetLink(&manager->Colors[PresetManager::kSaveCopyFill]);
    SaveButton.States[0].BorderColor.SetLink(&manager->Colors[PresetManager::kSaveCopyBorder]);
    SaveButton.States[0].TextColor.SetLink(&manager->Colors[PresetManager::kSaveCopyText]);
  }
  SaveButton.SetDblAsSingleClick(true);
  SaveButton.SetIgnoreMouse(false);
  // Starts fully transparent; the pre-draw function below sets the weights again before each draw.
  SaveButton.Style.Blend.mWeight = 0.f;
  SaveButton.States[0].Blend.mWeight = 0.f;
  // The Save button shows only while the pointer is on it and there is a
  // preset to save; otherwise neither it nor its label is drawn.
  SaveButton.RemotePreDrawFuncs.insert(
      SaveButton.RemotePreDrawFuncs.begin(),
      std::make_shared<PlaneGfxFunc>([this](IGfx*, IControl*, Plane*, const IRECT&) {
        const bool show = SaveAvailable && SaveButton.Hovered;
        SaveButton.Style.Blend.mWeight = show ? 1.f : 0.f;
        // The base style and every state style get the same weight, so the button is equally
        // hidden whichever state it is in.
        for (PlaneStyle& s : SaveButton.States) s.Blend.mWeight = show ? 1.f : 0.f;
        SaveButton.StopRemoteDrawFuncs = !show;
      }));
  Plane::Append(SaveButton.RemoteMouseUpFuncs, [this](IControl*, Plane*, const IRECT&, float, float, const IMouseMod&) {
    // Checked again because the button receives the mouse even while it is not drawn.
    if (Manager == nullptr || !SaveAvailable) return;
    // Only the row's pointer is left for the manager; nothing is written here. Without a selected
    // row an earlier request stays as it was.
    if (FileBrowser::FileItem* row = Manager->PresetBrowser.GetSelectedItem()) Manager->PendingSaveRow = row;
  });
  Plane::Append(SaveButton.RemoteMouseOverFuncs,
                [this](IControl*, Plane*, const IRECT& r, float x, float y, const IMouseMod&) {
                  UpdateBounds(false, false);
                  // This button is attached last and covers the middle of the bar, so it repeats
                  // the name plane's tip and bounds handling for a pointer that rests here.
                  if (NameClipped && InsideBar(r, x, y)) PointTip(r);
                  SaveButton.Redraw();
                });
}

// Gives both arrows the same callbacks from a small table. The lambdas copy their Arrow entry
// because the table exists only during the loop; the button pointer inside stays valid, as it
// points to a member.
void PresetRemoteControl::WireArrowButtons() {
  struct Arrow {
    Button* button;
    int step;  // PresetManager::PendingStep
    void (PresetRemoteControl::*draw)(ikit::igfx::IGfx&, const IRECT&);
  };
  for (const Arrow& arrow : {Arrow{&PrevButton, 0, &PresetRemoteControl::DrawPrevButton},
                             Arrow{&NextButton, 1, &PresetRemoteControl::DrawNextButton}}) {
    Button& button = *arrow.button;
    const bool previous = arrow.step == 0;
    Plane::Append(button.RemoteDrawFuncs, [this, arrow](IGfx* g, IControl*, Plane*, const IRECT& r) {
      if (g != nullptr) (this->*arrow.draw)(*g, r);
    });
    Plane::Append(button.RemoteMouseUpFuncs,
                  [this, arrow](IControl*, Plane*, const IRECT&, float, float, const IMouseMod&) {
                    // A single slot, 0 for previous and 1 for next: a second click before the
                    // manager has taken the first replaces it.
                    if (Manager != nullptr) Manager->PendingStep = arrow.step;
                    NamePlane.Redraw();
                  });
    Plane::Append(button.RemoteMouseOverFuncs,
                  [this, arrow, previous](IControl*, Plane*, const IRECT& r, float x, float y, const IMouseMod&) {
                    arrow.button->Redraw();
                    // The arrows show the tip whether or not the name is clipped, unlike the name
                    // plane.
                    if (InsideBar(r, x, y)) PointTip(r);
                    // Exactly one flag is true, so the name gives way on the hovered arrow's side
                    // only.
                    UpdateBounds(previous, !previous);
                  });
    Plane::Append(button.RemoteMouseOutFuncs,
                  [this](IGfx*, IControl*, Plane*, const IRECT&) { UpdateBounds(false, false); });
  }
}

// The order sets the stacking, with the Save button on top. With n = 10 the planes take 10 to 14
// and 15 is returned; a negative n returns -1, so a caller can pass the result on and keep
// appending.
int PresetRemoteControl::Attach(IGfx* g, int n) {
  // A negative index appends each plane on top of the ones before it.
  const auto at = [n](int k) { return n < 0 ? -1 : n + k; };
  Bar.Attach(g, at(0));
  NamePlane.Attach(g, at(1));
  PrevButton.Attach(g, at(2));
  NextButton.Attach(g, at(3));
  SaveButton.Attach(g, at(4));
  UpdateBounds(false, false);
  return n < 0 ? -1 : n + 5;
}

// Everything derives from the bar's height h. For a bar 300 by 30 the arrows are 30 wide squares
// at the ends, and the Save button spans 33 to 267 across and 3 to 27 down. The name fills the
// whole width, but starts at 33 while the previous arrow is hovered, or ends at 267 for the next
// one.
void PresetRemoteControl::UpdateBounds(bool previousHovered, bool nextHovered) {
  // A plane without a layout rectangle cannot be placed, so nothing moves until all five have one.
  if (!Bar.Layout || !PrevButton.Layout || !NextButton.Layout || !NamePlane.Layout || !SaveButton.Layout) return;
  const IRECT b = Bar.Rect();
  const float h = b.B - b.T;
  PrevButton.Layout->SetRect(IRECT(b.L, b.T, b.L + h, b.B), true);
  NextButton.Layout->SetRect(IRECT(b.R - h, b.T, b.R, b.B), true);
  NamePlane.Layout->SetRect(IRECT(previousHovered ? b.L + 1.1f * h : b.L, b.T, nextHovered ? b.R - 1.1f * h : b.R, b.B),
                            true);
  SaveButton.Layout->SetRect(IRECT(b.L + 1.1f * h, b.T + 0.1f * h, b.R - 1.1f * h, b.T + 0.9f * h), true);
}

// Shared by both arrows; draws nothing unless the button is hovered, which keeps the arrows hidden
// at rest.
void PresetRemoteControl::DrawArrow(Button& button, IGfx& g, const IRECT& q, float angle) {
  if (!button.Hovered || Manager == nullptr) return;
  const float r = 0.2f * std::min(q.W(), q.H());
  PathRoundedRect(g, q, r, r, r, r);
  g.PathFill(Manager->Colors[PresetManager::kNavButtonFill].GetPattern());
  // The outline is laid again, so the stroke does not depend on the path surviving the fill.
  PathRoundedRect(g, q, r, r, r, r);
  ikit::igfx::IStrokeStyle stroke;
  stroke.mMiterLimit = 10.f;
  g.PathStroke(Manager->Colors[PresetManager::kNavButtonBorder].GetPattern(), 1.f, stroke);
  const float s = button.States.empty() ? 1.f : button.States[0].Scale;
  // The triangle's box is centred, half as wide and 0.3 as high as the button: at scale 1 a 30 by
  // 30 button gets 15 by 9.
  const float w = s * 0.5f * q.W(), h = s * 0.3f * q.H();
  const IRECT box(q.MW() - w / 2.f, q.MH() - h / 2.f, q.MW() + w / 2.f, q.MH() + h / 2.f);
  DrawTriangleInRectV2(g, box, Manager->Colors[PresetManager::kNavButtonArrow].GetPattern(), nullptr, angle, 0.f);
}

// The drawing helper's triangle points up at 0 degrees: the arrows point
// left and right, one the other turned by 180 degrees.
void PresetRemoteControl::DrawPrevButton(IGfx& g, const IRECT& r) { DrawArrow(PrevButton, g, r, 270.f); }

void PresetRemoteControl::DrawNextButton(IGfx& g, const IRECT& r) { DrawArrow(NextButton, g, r, 90.f); }

// The "-" that stands for no preset never gets the "*", even when the record is marked as altered.
std::string PresetRemoteControl::NameText() const {
  if (Manager == nullptr) return "-";
  const WorkPreset& work = Manager->CurrentPreset();
  std::string text = work.GetDisplayName();
  if (work.IsAltered && text != "-") text = "*" + text;
  return text;
}

void PresetRemoteControl::DrawPresetName(IGfx& g, const IRECT& q) {
  if (Manager == nullptr) return;
  g.FillRoundRect(Manager->Colors[PresetManager::kPresetNameFill].GetColor(), q, 0.2f * std::min(q.W(), q.H()));
  const ikit::igfx::IText style(14.f, Manager->Colors[PresetManager::kPresetNameText].GetColor(), "Roboto-Regular",
                                ikit::igfx::kAlignCenter, ikit::igfx::kVAlignMiddle);
  // Leaves a margin of 5% of the width and height on each side for the text.
  const IRECT box(q.MW() - 0.45f * q.W(), q.MH() - 0.45f * q.H(), q.MW() + 0.45f * q.W(), q.MH() + 0.45f * q.H());
  // The helper reports through NameClipped whether the text was cut; the mouse-over callbacks of
  // the name plane and the Save button read it, so it is as current as the last draw.
  DrawTextInRect(g, box, NameText(), style, nullptr, 0.8f, false, "", 0.8, 1.0, false, nullptr, &NameClipped);
}

}  // namespace VELMOR
