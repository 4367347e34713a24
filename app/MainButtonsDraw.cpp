// The side menu's drawn buttons: the tags adjuster, the WAV export with its
// drag-out, the grid button with its "A" corner button and the decibel
// scale button.
// Thread: ui.
#include <algorithm>
#include <cmath>

#include "app/KickWav.h"
#include "app/VelmorThumpkin.h"
#include "foundation/BarFraction.h"
#include "foundation/Files.h"
#include "graphics/IGfx.h"
#include "host/IKitProcessor.h"
#include "planes/Hub.h"
#include "planes/PlugMaster.h"
#include "planes/RectHelpers.h"
#include "planes/TextDrawing.h"

namespace VELMOR {

using ikit::igfx::IBlend;
using ikit::igfx::IColor;
using ikit::igfx::IControl;
using ikit::igfx::IGfx;
using ikit::igfx::IMouseMod;
using ikit::igfx::IRECT;

void VelmorThumpkin::SetupTagsAdjuster(LayoutManager::LayoutRect* menu) {
  MainWindow& w = Window;
  w.LabelPanel.Construct(&mHub, "P_LabelAdjuster", -1, nullptr, &w.MainButtonStyle, menu, true);
  w.LabelPanel.SetIgnoreMouse(true);
  w.LabelAdjuster.Construct(&mHub, "V_LabelAdjuster", -1, nullptr, &w.MainButtonStyle, w.LabelPanel.Layout.get(), true);
  w.LabelSize = State.Settings.LabelSize;
  w.LabelAdjuster.Changer.BoundDouble = &w.LabelSize;
  w.LabelAdjuster.Changer.Kind = VarChanger::Double;
  w.LabelAdjuster.SetToolTip(
      "Tags:<br>- Drag: Sets the tag size<br>- Click: Turns tags on or off<br>- Double-click: Resets the tag size");
  w.LabelAdjuster.RemotePreDrawFuncs.insert(
      w.LabelAdjuster.RemotePreDrawFuncs.begin(),
      std::make_shared<PlaneGfxFunc>([this](IGfx* g, IControl*, Plane* p, const IRECT& r) {
        if (g == nullptr) return;
        const double n = std::clamp(Window.LabelAdjuster.Changer.GetNormalized(), 0.0, 1.0);
        const IColor ink = Icons.Ink(State.Settings.ShowFreqLabels ? 1.f : 0.3f);
        const float split = r.L + static_cast<float>(0.2 + 0.2 * (1.0 - n)) * r.W();
        ikit::igfx::IText text = DefaultTextStyle();
        text.mFGColor = ink;
        DrawTextInRect(*g, IRECT(r.L, r.T, split, r.B), "TAGS", text, nullptr, 0.8f);
        const IRECT square = ScaleRectAboutCentre(SquareInRect(IRECT(split, r.T, r.R, r.B)), 0.7);
        const float line = mHub.Master != nullptr ? mHub.Master->GetSizeUnit(0.05f) : 1.f;
        g->DrawRoundRect(ink, square, 0.2f * square.W(), nullptr, line);
        g->FillCircle(ink, square.MW(), square.MH(), 0.2f * square.W());
        p->StopRemotePreDrawFuncs = true;
        p->StopRemoteDrawFuncs = true;
      }));
  Plane::Append(w.LabelAdjuster.RemoteMouseDragFuncs,
                [this](IControl*, Plane*, const IRECT&, float, float, float, float, const IMouseMod&) {
                  State.Settings.LabelSize = Window.LabelSize;
                  RefreshOscillatorDisplays();
                });
  Plane::Append(w.LabelAdjuster.RemoteMouseUpFuncs, [this](IControl*, Plane* p, const IRECT&, float, float, const IMouseMod&) {
    Window.TagsBeforeClick = State.Settings.ShowFreqLabels;
    if (!p->MovedBeyondClick) State.Settings.ShowFreqLabels = !State.Settings.ShowFreqLabels;
    RefreshOscillatorDisplays();
  });
  Plane::Append(w.LabelAdjuster.RemoteMouseDoubleFuncs,
                [this](IControl*, Plane*, const IRECT&, float, float, const IMouseMod&) {
                  State.Settings.ShowFreqLabels = Window.TagsBeforeClick;
                  State.Settings.LabelSize = Window.LabelSize;
                  RefreshOscillatorDisplays();
                });
}

Path VelmorThumpkin::CopyKickToClipboard() {
  const auto& processor = MainChain->Chain.processor;
  const int slot = processor.PlayingSlot();
  if (slot < 0) return {};
  const AudioData* left = processor.LeftSlot(slot);
  const AudioData* right = processor.RightSlot(slot);
  if (left == nullptr) return {};
  const double rate = mHub.Processor != nullptr ? mHub.Processor->GetSampleRate() : 48000.0;
  const std::string bytes = KickWavBytes(left->Samples, right != nullptr ? right->Samples : std::vector<double>(), rate);
  const Path folder = PrivateTempFolder();
  if (folder.empty()) return {};
  const Path file = folder / "Thumpkin Kick.wav";
  if (!ReplaceFile(file, bytes)) return {};
  SetClipboardFile(file);
  return file;
}

void VelmorThumpkin::SetupExportButton(LayoutManager::LayoutRect* menu) {
  MainWindow& w = Window;
  const PlaneStyle icon = Icons.Style("b_export.svg", 0.7f);
  w.Export.Construct(&mHub, "B:Export", -1, nullptr, &icon, menu, true);
  w.Export.States[1].Image = nullptr;
  w.Export.States[1].Text = ".wav copied</br>to clipboard";
  w.Export.States[1].TextSeparator = "</br>";
  w.Export.States[1].ContentScale = 0.7f;
  w.Export.SetState(0);
  w.Export.SetToolTip(
      "WAV Export:<br>- Click: Copies the current kick as a .wav file to the clipboard<br>- Drag: Drags and drops the "
      "current kick as a .wav file");
  w.Export.RemotePreMouseDownFuncs.insert(
      w.Export.RemotePreMouseDownFuncs.begin(),
      std::make_shared<PlaneMouseFunc>([this](IControl*, Plane*, const IRECT&, float, float, const IMouseMod&) {
        Window.Export.SetState(1);
        Window.ExportDraggedOut = false;
        ExportFile = CopyKickToClipboard();
      }));
  Plane::Append(w.Export.RemoteMouseDragFuncs,
                [this](IControl*, Plane* p, const IRECT& r, float, float, float, float, const IMouseMod&) {
                  if (Window.ExportDraggedOut || p->DragDistance < 0.7f * r.H()) return;
                  Window.ExportDraggedOut = true;
                  // Only the file this press wrote, never whatever else the
                  // clipboard may hold by now.
                  if (ExportFile.empty()) return;
                  const std::string path = ExportFile.string();
                  if (IGfx* g = mHub.Graphics()) g->StartFileDragOut(path.c_str());
                  LastExportDrag = ExportFile;
                  ExportDragsStarted++;
                  Window.Export.SkipNextAdvance = true;
                  Window.Export.SetState(0);
                });
  Plane::Append(w.Export.RemoteMouseUpFuncs, [this](IControl*, Plane*, const IRECT&, float, float, const IMouseMod&) {
    Window.Export.SetState(0);
  });
}

void VelmorThumpkin::SetupGridButton(LayoutManager::LayoutRect* menu) {
  MainWindow& w = Window;
  w.ShowGrid.Construct(&mHub, "B:ShowGrid", -1, nullptr, &w.MainButtonStyle, menu, true);
  w.ShowGrid.SetState(State.Settings.ShowGrid ? 1 : 0);
  w.ShowGrid.PressEffect = false;
  w.ShowGrid.SetToolTip("Grid:<br>- Click: Turns the grid on or off<br>- Drag: Adjusts the grid spacing");
  w.GridSpacingEditor.Changer.BoundDouble = &w.GridSpacing;
  w.GridSpacingEditor.Changer.Kind = VarChanger::Double;
  w.GridSpacingEditor.Changer.ScreenRect = IRECT(0.f, 0.f, 1200.f, 500.f);
  Plane::Append(w.ShowGrid.RemoteMouseDownFuncs, [this](IControl*, Plane*, const IRECT&, float x, float y, const IMouseMod& mod) {
    Window.GridSpacingEditor.Changer.OnMouseDown(mHub.Graphics(), x, y, mod);
  });
  Plane::Append(w.ShowGrid.RemoteMouseDragFuncs,
                [this](IControl*, Plane* p, const IRECT&, float x, float y, float, float, const IMouseMod& mod) {
                  if (!p->MovedBeyondClick) return;
                  Window.GridSpacingEditor.Changer.OnMouseDrag(x, y, mod);
                  State.Settings.ShowGrid = true;
                  ActiveViewPort().Grid.UnitWidth = Window.GridSpacing;
                  UpdateGridLines(true);
                  Window.ShowGrid.Redraw();
                });
  Plane::Append(w.ShowGrid.RemoteMouseUpFuncs, [this](IControl*, Plane* p, const IRECT&, float, float, const IMouseMod&) {
    State.Settings.ShowGrid = p->MovedBeyondClick ? true : !State.Settings.ShowGrid;
    Window.ShowGrid.SetState(State.Settings.ShowGrid ? 1 : 0);
    SetAutomaticScaling(State.Settings.AutomaticScaling);
    UpdateGridLines(false);
    UpdateWorkAreaBounds();
  });
  Plane::Append(w.ShowGrid.RemoteMouseOverOnceFuncs, [this](IControl*, Plane* p, const IRECT&, float, float, const IMouseMod&) {
    if (mHub.PlayCursorAnimation) mHub.PlayCursorAnimation(p->Rect());
  });
  Plane::Append(w.ShowGrid.RemoteDrawFuncs, [this](IGfx* g, IControl*, Plane*, const IRECT& r) {
    if (g != nullptr) DrawGridButton(*g, r);
  });

  PlaneStyle corner = w.CornerButtonStyle;
  corner.Text = "A";
  w.GridAutomaticScaling.Construct(&mHub, "B:GridAutomaticScaling", -1, nullptr, &corner, w.ShowGrid.Layout.get(), true);
  w.GridAutomaticScaling.SetToolTip(
      "Grid, Adaptive/Static:<br>- 'A' On: Grid is adaptive to zoom<br>- 'A' Off: Grid is static and does not change on "
      "zoom");
  Plane::Append(w.GridAutomaticScaling.RemoteMouseUpFuncs,
                [this](IControl*, Plane*, const IRECT&, float, float, const IMouseMod&) {
                  SetAutomaticScaling(Window.GridAutomaticScaling.GetState() != 0);
                });
  SetAutomaticScaling(State.Settings.AutomaticScaling);
}

void VelmorThumpkin::DrawGridButton(IGfx& g, const IRECT& r) {
  Window.GridAutomaticScaling.Layout->SetRect(IRECT(r.L, r.T, r.L + 0.25f * r.W(), r.T + r.H() / 3.f), true);
  const IRECT a = Window.GridAutomaticScaling.Rect();
  const IRECT box = ScaleRectAboutCentre(r, 0.8);
  const IColor ink = Icons.Ink(State.Settings.ShowGrid ? 1.f : 0.1f);
  const float w = box.W();
  const double n = std::clamp(Window.GridSpacingEditor.Changer.GetNormalized(), 0.0, 1.0);
  const float spacing = std::clamp(static_cast<float>(w / 8.0 + (w / 3.0 - w / 8.0) * n), w / 8.f, w / 3.f);
  const float linesBottom = box.T + 0.55f * box.H();
  const auto line = [&](float x, float width) {
    const float top = (x >= a.L && x <= a.R) ? std::max(box.T, a.B) : box.T;
    g.DrawLine(ink, x, top, x, linesBottom, nullptr, width);
  };
  line(box.MW(), 3.f);
  for (float d = spacing; box.MW() + d <= box.R; d += spacing) {
    line(box.MW() - d, 1.f);
    line(box.MW() + d, 1.f);
  }
  ikit::igfx::IText text = DefaultTextStyle();
  text.mSize = 12.f;
  text.mFGColor = ink;
  DrawTextInRect(g, IRECT(box.L, linesBottom, box.R, box.B), BreakToString(State.Settings.GridSize), text);
}

void VelmorThumpkin::SetupScaleButton(LayoutManager::LayoutRect* menu) {
  MainWindow& w = Window;
  w.DecibelScale.Construct(&mHub, "B:DecibelScale", -1, nullptr, &w.MainButtonStyle, menu, true);
  w.DecibelScale.SetState(State.Settings.ShowScale ? 1 : 0);
  w.DecibelScale.SetToolTip("Turns the decibel scale on or off");
  Plane::Append(w.DecibelScale.RemoteMouseUpFuncs, [this](IControl*, Plane* p, const IRECT&, float, float, const IMouseMod&) {
    State.Settings.ShowScale = p->MovedBeyondClick ? true : !State.Settings.ShowScale;
    Window.DecibelScale.SetState(State.Settings.ShowScale ? 1 : 0);
    UpdateGainScaling();
    UpdateDecibelScale();
  });
  Plane::Append(w.DecibelScale.RemoteMouseDoubleFuncs, [this](IControl*, Plane*, const IRECT&, float, float, const IMouseMod&) {
    State.Settings.ShowScale = true;
    Window.DecibelScale.SetState(1);
    UpdateGainScaling();
    UpdateDecibelScale();
  });
  Plane::Append(w.DecibelScale.RemoteDrawFuncs, [this](IGfx* g, IControl*, Plane*, const IRECT& r) {
        if (g == nullptr) return;
        const IRECT box = ScaleRectAboutCentre(r, 0.8);
        const IColor ink = Icons.Ink(State.Settings.ShowScale ? 1.f : 0.1f);
        float inset = 0.2f * box.W();
        g->DrawLine(ink, box.L + inset, box.MH(), box.R - inset, box.MH(), nullptr, 0.5f);
        for (float d = 0.1875f * box.H(); box.MH() - d >= box.T; d += 0.1875f * box.H()) {
          inset *= 0.95f;
          g->DrawLine(ink, box.L + inset, box.MH() - d, box.R - inset, box.MH() - d, nullptr, 0.5f);
          g->DrawLine(ink, box.L + inset, box.MH() + d, box.R - inset, box.MH() + d, nullptr, 0.5f);
        }
      });
}

void VelmorThumpkin::UpdateDecibelScale() {
  for (ViewPort* vp : {&CDCVP, &WTDVP}) {
    vp->DecibelLines.Hide(!State.Settings.ShowScale || vp->Hidden);
    vp->DecibelLines.Redraw();
    vp->Scale.Plane.Redraw();
  }
}

}  // namespace VELMOR
