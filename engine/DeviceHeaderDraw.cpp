// The device header bar drawn: body and border (lit by the device's on state
// and its parents'), name, icon, power and solo switches, delete button, pin,
// oscillogram adjuster, children count with the collapse state, and the link
// mark of an envelope or EQ fed by an oscillator. The pin, delete, solo and
// oscillogram elements fade with the pointer's presence over the table.
// Thread: ui (inside a paint).
#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "engine/DeviceManager.h"
#include "render/ThumpkinDevice.h"
#include "foundation/ColorFunctions.h"
#include "graphics/IGfx.h"
#include "planes/DrawHelpers.h"
#include "planes/RectHelpers.h"
#include "planes/TextDrawing.h"
#include "widgets/WidgetGeometry.h"

namespace VELMOR {

using ikit::igfx::IBlend;
using ikit::igfx::IColor;
using ikit::igfx::IGfx;
using ikit::igfx::ILayerPtr;
using ikit::igfx::IPattern;
using ikit::igfx::IRECT;

namespace {

constexpr int kDestinationIn = 5;
constexpr int kDestinationOut = 6;
const IColor kOpaqueBlack(255, 0, 0, 0);
const IColor kWhite(255, 255, 255, 255);
const IColor kOrange(255, 255, 127, 0);

// Lit: hue and saturation raised by 5 %. Unlit: hue lowered by 10 % and the
// first stop alone at 70 % brightness.
IPattern OnStateRule(const IPattern& pattern, bool lit) {
  if (lit) return AdjustPatternHSV(VelmorColor(pattern), 1.05f, 1.f, 1.05f).GetPattern();
  const IPattern hued = AdjustPatternHSV(VelmorColor(pattern), 1.f, 1.f, 0.9f).GetPattern();
  return IPattern(ScaleColorBrightness(hued.GetStop(0).mColor, 0.7f));
}

IPattern Aim(const IPattern& pattern, const IRECT& box, float angle, bool overBox) {
  return OrientPattern(VelmorColor(pattern), box, angle, overBox);
}

void FillRounded(IGfx& g, const IRECT& r, float radius, const IPattern& pattern, const IBlend* blend = nullptr) {
  g.PathClear();
  g.AddRoundRectToPath(r, radius, radius, radius, radius);
  g.PathFill(pattern, ikit::igfx::IFillStyle(), blend);
}

void StrokeRounded(IGfx& g, const IRECT& r, float radius, const IPattern& pattern, float width,
                   const IBlend* blend = nullptr) {
  g.PathClear();
  g.AddRoundRectToPath(r, radius, radius, radius, radius);
  g.PathStroke(pattern, width, ikit::igfx::IStrokeStyle(), blend);
}

// Runs `draw` in a layer over `r` and paints it at `weight`.
template <class Draw>
void InLayer(IGfx& g, const IRECT& r, float weight, Draw&& draw) {
  if (!(r.W() > 0.f) || !(r.H() > 0.f)) return;
  g.BeginLayer(nullptr, r);
  draw();
  ILayerPtr layer = g.EndLayer();
  const IBlend blend(ikit::igfx::kBlendDefault, weight);
  if (layer) g.PaintLayer(layer, &blend);
}

IRECT CentredSquare(const IRECT& element) { return SquareInRect(SubRectByFraction(element, 0.9, 0.9, 0.5, 0.5)); }

// The power symbol in a square: an arc open at the top and a bar down from
// the top, drawn four times larger and painted scaled down.
void DrawPowerSymbol(IGfx& g, const IRECT& square, const IColor& color, float weight) {
  const float big = 4.f * square.W();
  const IRECT canvas(square.L, square.T, square.L + big, square.T + big);
  g.BeginLayer(nullptr, canvas);
  const float cx = canvas.MW();
  const float cy = canvas.MH();
  ikit::igfx::IStrokeStyle round;
  round.mCapOption = 1;
  g.PathClear();
  g.PathArc(cx, cy, 0.35f * big, -330.f + 360.f, -30.f + 360.f);
  g.PathStroke(IPattern(color), 0.1f * big, round);
  g.PathClear();
  g.PathMoveTo(cx, canvas.T + 0.05f * big);
  g.PathLineTo(cx, canvas.T + 0.35f * big);
  g.PathStroke(IPattern(color), 0.1f * big, round);
  ILayerPtr layer = g.EndLayer();
  const IBlend blend(ikit::igfx::kBlendDefault, weight);
  if (layer) g.PaintLayerFitted(layer, square, &blend);
}

// One drawing of a header bar: what its elements share, and each element.
struct HeaderPaint {
  IGfx& g;
  DeviceFrame& frame;
  ThumpkinDevice& device;
  DeviceScreen::Colors& skin;
  bool effect;
  bool selected;
  bool lit;
  float fade;   // the pointer's presence over the table
  float light;  // the light's angle in degrees

  const IRECT& Part(int part) const { return frame.headerRects[static_cast<size_t>(part)]; }
  IRECT Inset(const IRECT& e) const {
    const float inset = frame.headerBorder / 2.f;
    return IRECT(e.L + inset, e.T, e.R - inset, e.B - inset);
  }

  // The device type's icon, its corners cut round; beside the pin below the top level.
  void Icon() {
    if (!frame.headerIcon) return;
    IRECT area = Part(DeviceFrame::Icon);
    if (!device.IsTopLevel()) area.B = Part(DeviceFrame::Pin).T;
    const IRECT box = FitRectInRect(area, IRECT(0.f, 0.f, 4.f, 1.f), 0.5, 0.5);
    if (!(box.W() > 0.f && box.H() > 0.f)) return;
    g.BeginLayer(nullptr, box);
    frame.headerIcon(g, box);
    const IBlend cut(kDestinationIn, 1.f);
    g.FillRoundRect(kOpaqueBlack, box, 0.2f * std::min(box.W(), box.H()), &cut);
    ILayerPtr layer = g.EndLayer();
    if (layer) g.PaintLayer(layer);
  }

  // An "S" in a box: filled for a source, outlined for an effect.
  void Solo() {
    InLayer(g, Part(DeviceFrame::Solo), device.DeviceIsSolo ? 1.f : fade, [&] {
      const IRECT sq = CentredSquare(Part(DeviceFrame::Solo));
      const float radius = 0.2f * sq.W();
      const IColor boxColor = device.DeviceIsSolo ? IColor(255, 255, 255, 0) : kWhite;
      const IBlend boxBlend(ikit::igfx::kBlendDefault, device.DeviceIsSolo ? 1.f : 0.2f);
      ikit::igfx::IText letter = DefaultTextStyle();
      if (effect) {
        g.DrawRoundRect(boxColor, sq, radius, &boxBlend, 1.f);
        letter.mFGColor = boxColor;
      } else {
        g.FillRoundRect(boxColor, sq, radius, &boxBlend);
        letter.mFGColor = (device.DeviceIsOn ? skin.BGOn : skin.BGOff).GetColor();
      }
      DrawTextInRect(g, sq, "S", letter, effect ? &boxBlend : nullptr, 0.8f);
    });
  }

  // The trash icon, on red once armed.
  void Delete(bool overTable) {
    InLayer(g, Part(DeviceFrame::Delete), overTable ? 1.f : fade, [&] {
      const IRECT box = SubRectByFraction(Part(DeviceFrame::Delete), 0.75, 0.9, 0.95, 0.5);
      if (frame.deleteArmed) g.FillRoundRect(IColor(255, 255, 0, 0), box, 0.2f * std::min(box.W(), box.H()));
      const IBlend iconBlend(ikit::igfx::kBlendDefault, frame.deleteArmed ? 1.f : 0.2f);
      if (frame.trashImage != nullptr) frame.trashImage->Draw(g, box, &iconBlend, 0.8f);
    });
  }

  // A box whose opacity shows the pinned weight.
  void Pin() {
    InLayer(g, Part(DeviceFrame::Pin), device.IsPinned ? 1.f : fade, [&] {
      const IRECT box = Inset(Part(DeviceFrame::Pin));
      const float radius = 0.2f * std::min(box.W(), box.H());
      if (!device.IsPinned) {
        const IBlend weight(ikit::igfx::kBlendDefault, device.viewState.DeviceInactiveWeight);
        FillRounded(g, box, radius, Aim(OnStateRule(skin.BGOn.GetPattern(), lit), box, light, false), &weight);
        return;
      }
      const IBlend weight(ikit::igfx::kBlendDefault, 0.2f * device.viewState.DeviceInactiveWeight);
      FillRounded(g, box, radius, Aim(OnStateRule(IPattern(kWhite), lit), box, light, false), &weight);
      if (selected) return;
      const float border = frame.headerBorder;
      const IRECT outline = SubRectBySize(box, -border, -border, 0.5, 0.5);
      StrokeRounded(g, outline, 0.2f * std::min(outline.W(), outline.H()),
                    Aim(OnStateRule(skin.PinOutline.GetPattern(), lit), outline, light, false), border);
    });
  }

  // The oscillogram adjuster, in the colour of the chosen option.
  void OscillogramAdjuster() {
    InLayer(g, Part(DeviceFrame::Oscillogram), device.oscillogramAdjuster.IsOn ? 1.f : fade, [&] {
      DrawAdjuster& adjuster = frame.oscillogramControl;
      std::vector<VelmorColor>& options = frame.colorOptions;
      const int last = std::max(0, static_cast<int>(options.size()) - 1);
      VelmorColor main = adjuster.OnColor;
      if (!options.empty()) {
        const IPattern option = options[static_cast<size_t>(std::clamp(device.OSCColorIndex, 0, last))].GetPattern();
        adjuster.OnColor = VelmorColor(IColor(option.GetStop(option.NStops() > 1 ? 1 : 0).mColor));
      }
      const VelmorColor back = adjuster.WeightBackground;
      const VelmorColor toggle = adjuster.ToggleBackground;
      adjuster.WeightBackground = VelmorColor(OnStateRule(adjuster.WeightBackground.GetPattern(), lit));
      adjuster.ToggleBackground = VelmorColor(IColor(51, 255, 255, 255));
      adjuster.Draw(g, Inset(Part(DeviceFrame::Oscillogram)), NoRect());
      adjuster.OnColor = main;
      adjuster.WeightBackground = back;
      adjuster.ToggleBackground = toggle;
    });
  }

  // The number of devices below and the collapse state; lit under the
  // pointer at (px, py).
  void Children(int count, float px, float py) {
    const IRECT& element = Part(DeviceFrame::Children);
    const bool hovered = InsideInclusive(element, px, py);
    if (hovered) {
      const IRECT box = SubRectByFraction(element, 0.95, 0.9, 0.0, 0.5);
      const IBlend weight(ikit::igfx::kBlendDefault, 0.2f);
      g.FillRoundRect(kWhite, box, 0.2f * std::min(element.W(), element.H()), &weight);
    }
    ikit::igfx::IText text = DefaultTextStyle();
    if (device.viewState.DeviceIsCollapsed != 0) {
      text.mFGColor = kOrange;
      DrawTextInRect(g, SubRectByFraction(element, 0.6, 1.0, 0.0, 0.5), std::to_string(count), text, nullptr, 0.8f);
      const IRECT arrow = SquareInRect(SubRectByFraction(element, 0.4, 0.5, 1.0, 0.5));
      DrawTriangleInRectV2(g, arrow, IPattern(kOrange), nullptr, 270.f, 0.f);
    } else {
      text.mFGColor = hovered ? (device.DeviceIsOn ? skin.BGOn : skin.BGOff).GetColor() : skin.FunctionFade.GetColor();
      DrawTextInRect(g, element, std::to_string(count), text, nullptr, 0.8f);
    }
  }

  // The link mark at the left edge of `r`, cut free from what lies beside
  // it, and the layer the header was drawn in painted.
  void LinkMark(const IRECT& r, float borderWidth, const IPattern& borderPattern) {
    const float e = borderWidth;
    const float qw = r.W() / 17.f;
    const float qh = r.H() / 3.f;
    const float qx = r.L - 0.3f * e;
    const IRECT q(qx - qw / 2.f, r.MH() - qh / 2.f, qx + qw / 2.f, r.MH() + qh / 2.f);
    FillRounded(g, SubRectBySize(q, 2.f * e, 2.f * e, 0.5, 0.5), 0.2f * qh, borderPattern);
    const IBlend cut(kDestinationOut, 1.f);
    g.FillRoundRect(kOpaqueBlack, q, 5.f, &cut);
    g.FillRect(kOpaqueBlack, IRECT(r.L - 3.f, r.T, r.L, r.B), &cut);
    ILayerPtr layer = g.EndLayer();
    if (layer) g.PaintLayer(layer);
  }
};

}  // namespace

void DeviceFrame::DrawHeader(IGfx& g, const IRECT& r) {
  HeaderLayout(r);
  DeviceScreen& screen = manager.Screen;
  DeviceScreen::Colors& skin = screen.Skin;
  const IRECT row = headerRects[Row];
  const IRECT frame = headerRects[Frame];
  const bool effect = device.dsp && device.dsp->isEffect;
  const bool selected = device.IsSelected();
  float px = 0.f;
  float py = 0.f;
  g.GetMouseLocation(px, py);

  // The light comes from far below the middle of the editor.
  const float gw = static_cast<float>(g.Width());
  const float gh = static_cast<float>(g.Height());
  float light = static_cast<float>(-std::atan2(r.MH() - 4.f * gh, r.MW() - gw / 2.f) * 180.0 / std::numbers::pi);
  light = std::fmod(light + 360.f, 360.f);

  deviceColor.SetPattern(OrientPattern(deviceColor, row, 45.f, false));
  // Through the link to the skin colour: its stops and its own angle.
  const VelmorColor borderBase = *(manager.Chain.IsDesignerChain ? skin.BorderDesigner : skin.Border).Drawn();
  const IRECT borderBox(frame.L, frame.B - 0.8f * frame.W(), frame.R, frame.B);
  const IPattern border = OrientPattern(borderBase, borderBox, borderBase.Angle, true);
  const bool lit = device.ParentsAreOn() && device.DeviceIsOn;
  HeaderPaint paint{g, *this, device, skin, effect, selected, lit, manager.GetTableHoverFade(), light};

  IRECT linkArea = r;
  const bool linked = device.ParentOscillator() != nullptr;
  if (linked) {
    linkArea.L -= r.W() / 17.f + 3.f * headerBorder + 3.f;  // room for the link mark
    g.BeginLayer(nullptr, linkArea);
  }

  // Body and border.
  FillRounded(g, frame, headerCorner, OrientedColor(lit ? skin.BGOn : skin.BGOff, frame));
  IPattern borderPattern;
  if (selected) {
    borderPattern = Aim(skin.BorderSelected.GetPattern(), borderBox, light, true);
  } else {
    borderPattern = OnStateRule(border, lit);
    if (effect) borderPattern = ScalePatternBrightness(VelmorColor(borderPattern), 0.8f);
  }
  const float borderWidth = selected ? headerBorder : 0.75f * headerBorder;
  StrokeRounded(g, frame, headerCorner, borderPattern, borderWidth);

  // Name and icon.
  ikit::igfx::IText nameStyle = DefaultTextStyle();
  nameStyle.mFGColor = skin.HeaderText.GetColor();
  DrawTextInRect(g, headerRects[TypeLabel], Name(), nameStyle, nullptr, 1.f);
  paint.Icon();

  DrawPowerSymbol(g, CentredSquare(headerRects[Power]), device.DeviceIsOn ? skin.SwitchOn.GetColor() : kWhite,
                  device.DeviceIsOn ? 1.f : 0.2f);
  paint.Solo();
  paint.Delete(manager.TablePointerOver);
  paint.Pin();
  paint.OscillogramAdjuster();
  const int count = static_cast<int>(manager.GetDeviceChildren(&device).size());
  if (count > 0) paint.Children(count, px, py);
  if (linked) paint.LinkMark(r, borderWidth, borderPattern);
}

}  // namespace VELMOR
