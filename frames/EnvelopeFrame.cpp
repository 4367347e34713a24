// The envelope's frame. Thread: ui (see EnvelopeFrame.h).
#include "frames/EnvelopeFrame.h"

#include <algorithm>
#include <limits>

#include "engine/DeviceManager.h"
#include "foundation/ColorFunctions.h"
#include "foundation/PitchText.h"
#include "foundation/StringUtils.h"
#include "frames/EffectFrameParts.h"
#include "frames/OscillatorFrame.h"
#include "graphics/IGfx.h"
#include "planes/DataPixelBridge.h"
#include "planes/Hub.h"
#include "planes/PlugMaster.h"
#include "planes/RectHelpers.h"
#include "planes/TextDrawing.h"
#include "widgets/DecibelScale.h"

namespace VELMOR {

using ikit::igfx::IColor;
using ikit::igfx::IControl;
using ikit::igfx::IGfx;
using ikit::igfx::IMouseMod;
using ikit::igfx::IText;

// Lays an editable Bezier chain over the work area and labels its points with pitch, level and
// time. The constructor sets up the chain's ranges, colours and label callbacks, then adds the
// mouse handlers. Attaching places the plane from the time bridge and the level scale, and
// UpdateBounds has to run again when either moves. Idle calls and bounds updates both sync the
// curve link. The header icon draws the same chain at a smaller size, so it has no curve data of
// its own.
EnvelopeFrame::EnvelopeFrame(EnvelopeDevice& modelIn, DeviceManager& managerIn) : DeviceFrameFor(modelIn, managerIn) {
  headerIcon = [this](IGfx& g, const IRECT& r) { DrawPreview(g, r); };
  const IRECT view = manager.Screen.View.Rect;
  chain.Construct(manager.Hub, "ENV:BezierChain", -1, &view);
  chain.LockEndPointsX = true;  // the ends may be dragged away from the kick's start and end
  chain.ViewMaxY = 1.0;         // gain 1 on the view's top edge,
  chain.ViewMinY = 0.5;         // gain 0 on its centre line
  chain.SetDataPixelBridge(manager.TimeBridge(), 0.f, 1.f);
  chain.Plane.DrawStyle = false;  // the waveform under it stays visible

  // Line and points in the level-curve colour, the handles in it doubled.
  DeviceScreen& screen = manager.Screen;
  chain.CurveColor.SetLink(&screen.Skin.LevelCurve);
  chain.NodeColor.SetLink(&screen.Skin.LevelCurve);
  chain.HandleColor = VelmorColor(ScaleColorBrightness(screen.Skin.LevelCurve.GetColor(), 2.f));
  // The curves' accent, segment highlight and menu fill, and their labels' style.
  chain.AccentColor.SetLink(&screen.Skin.CurveAccent);
  chain.SegmentHoverColor.SetLink(&screen.Skin.CurveSegmentHover);
  chain.MenuStyle.FillColor.SetLink(&screen.Skin.CurveMenu);
  chain.Labels.LabelStyle = screen.CurveLabelStyle;

  chain.Labels.PointTag = [this](const Point& p) { return MakePointTag(p); };
  // Hovering uses the same tag builder as the points; MakePointTag tells the two apart through
  // chain.Hovered.
  chain.Labels.HoverTag = chain.Labels.PointTag;
  chain.Labels.PointTagsVisible = [this] { return manager.Screen.ShowFreqLabels(); };
  chain.Labels.HoverTagVisible = chain.Labels.PointTagsVisible;
  InstallHandlers();
}

void EnvelopeFrame::InstallHandlers() {
  Plane& c = chain.Plane;
  // With the default option the chain's own handlers skip right-button gestures that are
  // forwarded.
  ForwardRightButtonToViewPort(c, manager);
  ForwardWheelToViewPort(c, manager);
  Plane::Append(c.RemoteMouseOverFuncs, [this](IControl*, Plane*, const IRECT&, float, float, const IMouseMod&) {
    chain.Redraw();
  });
  Plane::Append(c.RemoteMouseOutFuncs, [this](IGfx*, IControl*, Plane*, const IRECT&) {
    // MakePointTag prefers the hovered point's time over the pixel it is given, so a stale pointer
    // here would tie later labels to a point the mouse has left.
    chain.Hovered = nullptr;
    chain.Plane.Redraw();
  });
}

// Bounds follow the attachment at once, so the plane gets its rectangle and its layer mask without
// waiting for the next layout change.
void EnvelopeFrame::AttachPlanes(IGfx* graphics, int z) {
  chain.Plane.Attach(graphics, z);
  UpdateBounds();
}

void EnvelopeFrame::DetachPlanes(IGfx* graphics) { chain.Plane.Remove(graphics); }

void EnvelopeFrame::UpdateBounds() {
  curveLink.Sync();
  const DeviceScreen::ViewPort& view = manager.Screen.View;
  const DataPixelBridge* time = manager.TimeBridge();
  // Horizontal extent comes from the time axis and vertical extent from the level scale, each
  // falling back to the drawing rectangle by itself. The data rectangles can reach past the
  // visible area when zoomed, which is why the mask below is needed.
  const IRECT span = time != nullptr ? time->GetDataRect(true) : view.DrawRect;
  const IRECT height = view.Scale != nullptr ? view.Scale->GetDataRect(true) : view.DrawRect;
  chain.Plane.Layout->SetRect(IRECT(span.L, height.T, span.R, height.B), true);
  // Only what lies inside the device's drawing rectangle shows.
  chain.Plane.SetLayerFunction([this](IGfx& g, const IRECT&) {
    // The rectangle is asked for at each call of the layer function, not stored when it is
    // installed.
    g.FillRect(IColor(255, 0, 0, 0), GetDrawRect(true, true, false, false));
  });
  chain.Redraw();
}

void EnvelopeFrame::OnIdleGui() {
  chain.OnIdle();
  curveLink.Sync();
}

float EnvelopeFrame::PixelToDecibel(float y) const {
  // The screen's own conversion wins when one is set; otherwise a temporary scale with default
  // settings is stretched over the view.
  if (manager.Screen.PixelToDecibel) return manager.Screen.PixelToDecibel(y);
  DecibelScale scale;
  scale.Rect = manager.Screen.View.Rect;
  return scale.PixelToDecibel(y);
}

BezierChain::TagSystem::Tag EnvelopeFrame::MakePointTag(const Point& p) const {
  BezierChain::TagSystem::Tag tag;
  // The default style in the labels' light grey, readable on their dark box.
  IText plain = DefaultTextStyle();
  plain.mFGColor = IColor(255, 240, 240, 240);

  // The pitch of the oscillator above, at the pixel's time (or the hovered point's).
  const auto* osc = manager.FrameOf<OscillatorFrame>(model.ParentOscillator());
  // Without an oscillator frame the pitch row is left out and the tag has only the level and time
  // row.
  if (osc != nullptr) {
    const OscillatorPitchEditor& pitch = osc->pitchEditor;
    const float x = chain.Hovered != nullptr ? chain.XPercToPixel(chain.Hovered->xperc) : static_cast<float>(p.x);
    const double v = std::clamp(pitch.chain.GetValueAtPixel(x), 0.0, 1.0);
    // v runs over the keyboard's height, and the half key puts whole notes at key centres: v = 0.5
    // / kKeyCount gives exactly keyboardStartNote, while v = 0 gives half a note below it.
    const double note = OscillatorDevice::kKeyCount * v + osc->model.keyboardStartNote - 0.5;
    IText noteStyle = plain;
    noteStyle.mFGColor = pitch.PitchColor(pitch.FrequencyOf(note));
    tag.Rows.push_back({{" " + NoteNumberToName(note, 2), " / " + pitch.keyboard.GetFrequencyText(v) + " "},
                        {noteStyle, noteStyle},
                        {" F#10+88 ", " / 20000.00 Hz "}});
  }

  // The level and the time at the pixel.
  const float dB = PixelToDecibel(static_cast<float>(p.y));
  const DataPixelBridge* time = manager.TimeBridge();
  const double at = time != nullptr ? time->PixelToData(static_cast<float>(p.x)) : 0.0;
  const double rate = manager.Chain.GetSampleRate();
  // The time position is a fraction of the signal, turned into samples and then milliseconds. At
  // 0.5 of 48000 samples and a rate of 48000 this is 24000 / 48 = 500 ms. A rate of zero gives 0
  // instead of a division by zero.
  const double ms = rate > 0.0 ? at * model.signalLength() / (rate / 1000.0) : 0.0;
  IText timeStyle(14.f, ScaleColorBrightness(plain.mFGColor, 0.8f), "Roboto-Regular", ikit::igfx::kAlignNear,
                  ikit::igfx::kVAlignMiddle);
  const std::string timeText = " / " + ToStringFixed(ms, 2, false) + " ms ";
  tag.Rows.push_back({{" " + ToStringFixed(dB, 2, false) + " dB", timeText}, {plain, timeStyle},
                      {" -64.99 dB ", timeText}});
  tag.TextSizeFactor = manager.Screen.LabelScale();
  return tag;
}

void EnvelopeFrame::DrawPreview(IGfx& g, const IRECT& r) {
  const IRECT inner = ScaleRectAboutCentre(r, 0.8);
  // The size unit needs both the hub and its master; without them 20 stands in, which makes the
  // 0.05 factor below come to 1.
  const float unit = manager.Hub != nullptr && manager.Hub->Master != nullptr ? manager.Hub->Master->GetSizeUnit(1.f)
                                                                               : 20.f;
  // The numeric limits leave the range open, so no part of the curve is cut off by value.
  chain.DrawBezierLines(g, false, nullptr, 0.05f * unit, std::numeric_limits<double>::lowest(),
                        std::numeric_limits<double>::max(), &inner);
}

}  // namespace VELMOR
