// The side menu's drawn buttons: the tags adjuster, the WAV export with its
// drag-out, the grid button with its "A" corner button and the decibel
// scale button.
// Thread: ui.
#include <algorithm>
#include <cmath>

#include "app/KickWav.h"
#include "app/MainButtons.h"
#include "foundation/BarFraction.h"
#include "foundation/Files.h"
#include "graphics/IGfx.h"
#include "host/IKitProcessor.h"
#include "planes/Hub.h"
#include "planes/PlugMaster.h"
#include "planes/RectHelpers.h"
#include "planes/TextDrawing.h"

namespace VELMOR {

using ikit::igfx::IColor;
using ikit::igfx::IControl;
using ikit::igfx::IGfx;
using ikit::igfx::IMouseMod;
using ikit::igfx::IRECT;

// Binds the tags adjuster to the settings. The callbacks capture the Settings object by reference,
// so it must stay at the same address for as long as the plane can call them.
void MainButtons::WireTags() {
  GlobalSettings& settings = mContext.State().Settings;
  LabelSize = settings.LabelSize;
  // The changer edits the LabelSize member and not the setting; the drag and double-click handlers
  // copy it over.
  LabelAdjuster.Changer.BoundDouble = &LabelSize;
  LabelAdjuster.Changer.Kind = VarChanger::Double;
  // Put at the front so that DrawTags runs ahead of the plane's other pre-draw functions and can
  // stop them.
  LabelAdjuster.RemotePreDrawFuncs.insert(
      LabelAdjuster.RemotePreDrawFuncs.begin(),
      std::make_shared<PlaneGfxFunc>([this](IGfx* g, IControl*, Plane* p, const IRECT& r) {
        if (g != nullptr) DrawTags(*g, *p, r);
      }));
  Plane::Append(LabelAdjuster.RemoteMouseDragFuncs,
                [this, &settings](IControl*, Plane*, const IRECT&, float, float, float, float, const IMouseMod&) {
                  settings.LabelSize = LabelSize;
                  RefreshOscillatorDisplays();
                });
  Plane::Append(LabelAdjuster.RemoteMouseUpFuncs,
                [this, &settings](IControl*, Plane* p, const IRECT&, float, float, const IMouseMod&) {
                  // Keeps the visibility from before this release for the double-click handler.
                  // With tags on, the first release stores true and turns them off; the
                  // double-click then puts true back, so it changes the size alone.
                  TagsBeforeClick = settings.ShowFreqLabels;
                  if (!p->MovedBeyondClick) settings.ShowFreqLabels = !settings.ShowFreqLabels;
                  RefreshOscillatorDisplays();
                });
  Plane::Append(LabelAdjuster.RemoteMouseDoubleFuncs,
                [this, &settings](IControl*, Plane*, const IRECT&, float, float, const IMouseMod&) {
                  settings.ShowFreqLabels = TagsBeforeClick;
                  settings.LabelSize = LabelSize;
                  RefreshOscillatorDisplays();
                });
}

// Draws the word on the left and a symbol on the right that grows with the tag size, faint while
// tags are off.
void MainButtons::DrawTags(IGfx& g, Plane& p, const IRECT& r) {
  const double n = std::clamp(LabelAdjuster.Changer.GetNormalized(), 0.0, 1.0);
  const IColor ink = mContext.Icons.Ink(mContext.State().Settings.ShowFreqLabels ? 1.f : 0.3f);
  // The word gets 0.4 of the width at the smallest size (n = 0), 0.3 at n = 0.5 and 0.2 at the
  // largest, and the symbol takes the rest.
  const float split = r.L + static_cast<float>(0.2 + 0.2 * (1.0 - n)) * r.W();
  ikit::igfx::IText text = DefaultTextStyle();
  text.mFGColor = ink;
  DrawTextInRect(g, IRECT(r.L, r.T, split, r.B), "TAGS", text, nullptr, 0.8f);
  const IRECT square = ScaleRectAboutCentre(SquareInRect(IRECT(split, r.T, r.R, r.B)), 0.7);
  // Without a master plane there is no size unit to ask for, so the outline falls back to a width
  // of 1.
  const float line = mContext.Hub.Master != nullptr ? mContext.Hub.Master->GetSizeUnit(0.05f) : 1.f;
  g.DrawRoundRect(ink, square, 0.2f * square.W(), nullptr, line);
  g.FillCircle(ink, square.MW(), square.MH(), 0.2f * square.W());
  // Raises the plane's stop flags so that the adjuster's standard face is not painted over this
  // one.
  p.StopRemotePreDrawFuncs = true;
  p.StopRemoteDrawFuncs = true;
}

// Every failure returns an empty path before the clipboard is touched: no playing slot, no left
// channel, no temporary folder or a failed write.
Path MainButtons::CopyKickToClipboard() {
  const auto& processor = mContext.MainChain()->Chain.processor;
  const int slot = processor.PlayingSlot();
  if (slot < 0) return {};
  const AudioData* left = processor.LeftSlot(slot);
  const AudioData* right = processor.RightSlot(slot);
  if (left == nullptr) return {};
  const double rate = mContext.Hub.Processor != nullptr ? mContext.Hub.Processor->GetSampleRate() : 48000.0;
  // A missing right channel is passed as an empty vector, which KickWavBytes turns into a mono
  // file.
  const std::string bytes = KickWavBytes(left->Samples, right != nullptr ? right->Samples : std::vector<double>(), rate);
  const Path folder = PrivateTempFolder();
  if (folder.empty()) return {};
  // The name is fixed, so each export replaces the one before it.
  const Path file = folder / "Thumpkin Kick.wav";
  if (!ReplaceFile(file, bytes)) return {};
  SetClipboardFile(file);
  return file;
}

// Sets up the press and the drag of the export button. The file is written on the press, so it is
// ready before a drag can begin, and the row's click handler puts the button back to state 0.
void MainButtons::WireExport() {
  Button& e = Export;
  e.States[1].Image = nullptr;
  e.States[1].Text = ".wav copied</br>to clipboard";
  e.States[1].TextSeparator = "</br>";
  e.States[1].ContentScale = 0.7f;
  e.SetState(0);
  e.RemotePreMouseDownFuncs.insert(
      e.RemotePreMouseDownFuncs.begin(),
      std::make_shared<PlaneMouseFunc>([this](IControl*, Plane*, const IRECT&, float, float, const IMouseMod&) {
        Export.SetState(1);
        ExportDraggedOut = false;
        ExportFile = CopyKickToClipboard();
      }));
  Plane::Append(e.RemoteMouseDragFuncs,
                [this](IControl*, Plane* p, const IRECT& r, float, float, float, float, const IMouseMod&) {
                  // A drag-out starts once per press, and only after the pointer has travelled 0.7
                  // of the button's height, for example 28 on a button 40 high.
                  if (ExportDraggedOut || p->DragDistance < 0.7f * r.H()) return;
                  // Set before the check for an empty file, so a press that wrote nothing is given
                  // up at once and not tried again on each further move.
                  ExportDraggedOut = true;
                  // Only the file this press wrote, never whatever else the
                  // clipboard may hold by now.
                  if (ExportFile.empty()) return;
                  const std::string path = ExportFile.string();
                  if (IGfx* g = mContext.Hub.Graphics()) g->StartFileDragOut(path.c_str());
                  LastExportDrag = ExportFile;
                  ExportDragsStarted++;
                  // State 0 is set directly here, so the button is told to skip its next advance,
                  // which would otherwise move it on again.
                  Export.SkipNextAdvance = true;
                  Export.SetState(0);
                });
}

// Makes the grid button a value editor as well: GridPressed and the drag handler below feed
// GridSpacingEditor, which writes into GridSpacing.
void MainButtons::WireGrid() {
  GlobalSettings& settings = mContext.State().Settings;
  ShowGrid.SetState(settings.ShowGrid ? 1 : 0);
  ShowGrid.PressEffect = false;
  GridSpacingEditor.Changer.BoundDouble = &GridSpacing;
  GridSpacingEditor.Changer.Kind = VarChanger::Double;
  // The editor is not in the row table and gets no place in the layout, so its changer is given a
  // fixed rectangle.
  GridSpacingEditor.Changer.ScreenRect = IRECT(0.f, 0.f, 1200.f, 500.f);
  Plane::Append(ShowGrid.RemoteMouseDragFuncs, [this, &settings](IControl*, Plane* p, const IRECT&, float x, float y,
                                                                 float, float, const IMouseMod& mod) {
    // Small movements within a click must not alter the spacing. Beyond that the grid is switched
    // on during the drag, and GridClicked keeps it on at the release.
    if (!p->MovedBeyondClick) return;
    GridSpacingEditor.Changer.OnMouseDrag(x, y, mod);
    settings.ShowGrid = true;
    // The new spacing goes to the view first, because the lines are recomputed from it next.
    mLinks.SetGridSpacing(GridSpacing);
    mLinks.UpdateGridLines(true);
    ShowGrid.Redraw();
  });
  Plane::Append(ShowGrid.RemoteMouseOverOnceFuncs,
                [this](IControl*, Plane* p, const IRECT&, float, float, const IMouseMod&) {
                  if (mContext.Hub.PlayCursorAnimation) mContext.Hub.PlayCursorAnimation(p->Rect());
                });
  mLinks.SetAutomaticScaling(settings.AutomaticScaling);
}

void MainButtons::DrawGridButton(IGfx& g, const IRECT& r) {
  const GlobalSettings& settings = mContext.State().Settings;
  // The corner button is placed during drawing, at a quarter of the width and a third of the
  // height, and its rectangle is read back for the lines to avoid.
  GridAutomaticScaling.Layout->SetRect(IRECT(r.L, r.T, r.L + 0.25f * r.W(), r.T + r.H() / 3.f), true);
  const IRECT a = GridAutomaticScaling.Rect();
  const IRECT box = ScaleRectAboutCentre(r, 0.8);
  const IColor ink = mContext.Icons.Ink(settings.ShowGrid ? 1.f : 0.1f);
  const float w = box.W();
  const double n = std::clamp(GridSpacingEditor.Changer.GetNormalized(), 0.0, 1.0);
  // The drawn spacing runs from an eighth to a third of the box width. For a box 48 wide that is 6
  // to 16, and 11 at n = 0.5.
  const float spacing = std::clamp(static_cast<float>(w / 8.0 + (w / 3.0 - w / 8.0) * n), w / 8.f, w / 3.f);
  const float linesBottom = box.T + 0.55f * box.H();
  const auto line = [&](float x, float width) {
    // A line that would cross the "A" corner starts at that button's lower edge.
    const float top = (x >= a.L && x <= a.R) ? std::max(box.T, a.B) : box.T;
    g.DrawLine(ink, x, top, x, linesBottom, nullptr, width);
  };
  line(box.MW(), 3.f);
  // Works outwards from the thick centre line in pairs. With a width of 48 and a spacing of 11,
  // pairs stand at 11 and 22; 33 lies past the half width of 24.
  for (float d = spacing; box.MW() + d <= box.R; d += spacing) {
    line(box.MW() - d, 1.f);
    line(box.MW() + d, 1.f);
  }
  ikit::igfx::IText text = DefaultTextStyle();
  text.mSize = 12.f;
  text.mFGColor = ink;
  DrawTextInRect(g, IRECT(box.L, linesBottom, box.R, box.B), BreakToString(settings.GridSize), text);
}

void MainButtons::WireScale() {
  GlobalSettings& settings = mContext.State().Settings;
  DecibelScale.SetState(settings.ShowScale ? 1 : 0);
  Plane::Append(DecibelScale.RemoteMouseDoubleFuncs,
                [this, &settings](IControl*, Plane*, const IRECT&, float, float, const IMouseMod&) {
                  // A double-click leaves the scale on, whatever the single clicks before it did.
                  settings.ShowScale = true;
                  DecibelScale.SetState(1);
                  mLinks.UpdateGainScaling();
                  mLinks.UpdateDecibelScale();
                });
}

void MainButtons::DrawScaleButton(IGfx& g, const IRECT& r) {
  const IRECT box = ScaleRectAboutCentre(r, 0.8);
  const IColor ink = mContext.Icons.Ink(mContext.State().Settings.ShowScale ? 1.f : 0.1f);
  float inset = 0.2f * box.W();
  g.DrawLine(ink, box.L + inset, box.MH(), box.R - inset, box.MH(), nullptr, 0.5f);
  // In a box 80 high the step is 15, so pairs stand at 15 and 30 from the middle and 45 falls
  // outside. The inset shrinks by 5 percent per pair, which makes the outer lines longer.
  for (float d = 0.1875f * box.H(); box.MH() - d >= box.T; d += 0.1875f * box.H()) {
    inset *= 0.95f;
    g.DrawLine(ink, box.L + inset, box.MH() - d, box.R - inset, box.MH() - d, nullptr, 0.5f);
    g.DrawLine(ink, box.L + inset, box.MH() + d, box.R - inset, box.MH() + d, nullptr, 0.5f);
  }
}

}  // namespace VELMOR
