// The wave-table editor window: construction, buttons, layout, the preview,
// the clipboard probe and the state element.
// Thread: ui (see WaveTableEditorGUI.h).
#include "wavetables/WaveTableEditorGUI.h"

#include <algorithm>
#include <cmath>

#include "foundation/StringUtils.h"
#include "graphics/IGfx.h"
#include "planes/DrawHelpers.h"
#include "planes/Hub.h"
#include "planes/ImageManager.h"
#include "planes/RectHelpers.h"
#include "planes/SteadyClock.h"
#include "wavetables/EditorToolTip.h"
#include "widgets/ClipboardIcons.h"
#include "widgets/WidgetGeometry.h"

namespace VELMOR {

using ikit::igfx::IBlend;
using ikit::igfx::IColor;
using ikit::igfx::IControl;
using ikit::igfx::IGfx;
using ikit::igfx::IMouseMod;
using ikit::igfx::IPattern;

namespace {

// Wires one wave table to its editing surface, 3D scene and preview. Construct sets up the planes
// and callbacks, UpdateBounds places them, and Attach and Detach put them on screen and take them
// off. Edits of the waves and of the snap setting end in UpdateWaveTable: the strip and the paste
// button reach it through Strip.OnTableChanged, snapping and state reading call it directly. The
// morph position takes a path of its own through SetMorphPosition. OnIdle has to be called
// regularly, since the clipboard probe and the closing of the strip's menu depend on it.
constexpr const char* kSnapTip = "Snapping: Locks to the closest wave in the wavetable";
constexpr const char* kCopyTip = "Copies the wavetable to the clipboard";
constexpr const char* kPasteTip = "Pastes a full wavetable from the clipboard";

PlaneStyle ControlStyle() { return PlaneStyle(0.1f, IColor(255, 50, 50, 50), IBlend(0, 1.f)); }

}  // namespace

// Members initialise in the order of their declaration, so the two owning pointers have to stay
// declared ahead of Scene and Table, whose references bind to what they hold.
WaveTableEditorGUI::WaveTableEditorGUI()
    : mOwnTable(std::make_unique<WaveTable>()),
      mOwnScene(std::make_unique<Simple3D>()),
      Scene(*mOwnScene),
      Table(*mOwnTable) {
  Scene.HideAxes = true;
  Scene.RotateAroundGlobalAxis = true;
  Scene.rotX = 17.0;
  Scene.rotY = 45.0;
  Scene.cameraZoom = 1.5;
  Scene.InvertHorizontalDrag = false;
}

// mOwnTable stays null, and Construct and ConstructButtons test it to leave the owner's waves and
// snap setting as they are. Table and Scene are plain references, so the owner must keep both
// alive as long as the window.
WaveTableEditorGUI::WaveTableEditorGUI(WaveTable& table, Simple3D& scene) : Scene(scene), Table(table) {}

void WaveTableEditorGUI::ShowTip(const Plane& plane, const char* text, float x, float y) {
  ShowEditorToolTip(Hub, plane.Rect(), text, x, y);
}

void WaveTableEditorGUI::Construct(VELMOR::Hub* hub, const std::string& name, SampleLibrary* library) {
  Hub = hub;
  Table.Library = library;
  if (library != nullptr && mOwnTable) WaveTableModel::StartTable(Table);

  Strip.Construct(hub, &Table, name + ":WTE");
  // The strip's OnIdle shuts the hover menu once the pointer is outside this area, so the whole
  // window counts as inside, not just the bar.
  Strip.ActiveArea = [this] { return BGPlane.Rect(); };
  Strip.OnTableChanged = [this] { UpdateWaveTable(); };
  Strip.OnHover = [this] {
    ShowMorphWave = false;
    UpdateHoverWave();
    UpdateMorphWave();
  };
  Strip.OnMenuClosed = [this] {
    // An edit made from a wave's own menu closes that menu with the wave still hovered; the hover
    // state then stays and ShowMorphWave remains off.
    if (Strip.HoveredWave >= 0) return;
    ShowMorphWave = true;
    UpdateHoverWave();
    UpdateMorphWave();
  };

  BGPlane.ConstructIn(hub, name + ":BGPlane", nullptr);
  BGPlane.DrawStyle = false;

  View3D.ConstructIn(hub, name + ":P_3D", nullptr);
  View3D.DrawStyle = false;
  View3D.SetLayerFunction([hub](IGfx& g, const IRECT& r) {
    g.FillRoundRect(IColor(255, 0, 0, 0), r, SizeUnitOf(hub, 1.f));
  });
  Remote3DFunctions();

  RemoteWaveView.ConstructIn(hub, name + ":RemoteWaveView", nullptr);
  RemoteWaveView.DrawStyle = false;
  Plane::Append(RemoteWaveView.RemoteDrawFuncs, [this](IGfx* g, IControl*, Plane*, const IRECT& r) {
    if (g != nullptr) DrawRemoteWave(*g, r);
  });

  ConstructButtons(name);

  Settings.Table = &Table;
  Settings.Editor = this;
  Settings.construct(hub, name + "WaveGUI", nullptr, ControlStyle());

  SliderShowTime = 200;
  SliderTouchTime = SteadyNowNs();
  ConstructSliders(name);

  Plane::Append(BGPlane.RemoteDrawFuncs, [this](IGfx* g, IControl*, Plane*, const IRECT& r) {
    if (g == nullptr) return;
    const float radius = SizeUnitOf(Hub, 1.f);
    g->PathClear();
    PathRoundedRect(*g, r, radius, radius, radius, radius);
    g->PathFill(OrientedColor(BackgroundColor, r));
  });

  // ConstructButtons already updated the table once, but before the sliders were constructed; this
  // build comes after them.
  Build3DObjects();
}

void WaveTableEditorGUI::ConstructButtons(const std::string& name) {
  const PlaneStyle style = ControlStyle();
  SnapButton.Construct(Hub, name + ":B_SnapToFull", -1, nullptr, nullptr, nullptr, false);
  SnapButton.SetStateStyles(2, &style);
  for (int state = 0; state < 2; ++state) {
    PlaneStyle& s = SnapButton.States[static_cast<size_t>(state)];
    s.Text = "S";
    s.TextSizeFactor = 0.6f;
    // Dimmed while snapping is off.
    s.Blend = IBlend(0, state == 0 ? 0.5f : 1.f);
    if (state == 1) s.TextColor = VelmorColor(IColor(255, 255, 127, 0));
  }
  Plane::Append(SnapButton.RemoteDrawFuncs, [this](IGfx*, IControl*, Plane*, const IRECT&) {
    for (PlaneStyle& s : SnapButton.States) s.FillColor = VelmorColor(ControlColor.GetPattern());
  });
  // An owner's table keeps its setting.
  if (mOwnTable) Table.SnapToFullWave = false;
  const bool snap = Table.SnapToFullWave;
  SnapButton.SetState(snap ? 1 : 0);
  Table.SnapToFullWave = snap;
  UpdateWaveTable();
  Plane::Append(SnapButton.RemoteMouseUpFuncs,
                [this](IControl*, Plane*, const IRECT&, float, float, const IMouseMod&) { ToggleSnap(); });
  Plane::Append(SnapButton.RemoteMouseOverFuncs, [this](IControl*, Plane*, const IRECT&, float x, float y,
                                                        const IMouseMod&) { ShowTip(SnapButton, kSnapTip, x, y); });

  // The copy comes from the dimmed state 0, so both icon buttons inherit its half-weight blend;
  // only the letter is dropped.
  PlaneStyle iconStyle = SnapButton.States[0];
  iconStyle.Text.clear();
  for (Button* button : {&CopyButton, &PasteButton}) {
    const bool copy = button == &CopyButton;
    button->Construct(Hub, name + (copy ? ":B_CopyWaveTable" : ":B_PasteWaveTable"), -1, nullptr, nullptr, nullptr,
                      false);
    button->SetStateStyles(1, &iconStyle);
    Plane::Append(button->RemoteDrawFuncs, [this, button, copy](IGfx* g, IControl*, Plane*, const IRECT& r) {
      if (g != nullptr) DrawButtonIcon(*g, *button, copy ? kCopyImage : kPasteImage, r);
    });
    Plane::Append(button->RemoteMouseOverFuncs, [this, button, copy](IControl*, Plane*, const IRECT&, float x, float y,
                                                                     const IMouseMod&) {
      ShowTip(*button, copy ? kCopyTip : kPasteTip, x, y);
    });
  }
  Plane::Append(CopyButton.RemoteMouseDownFuncs,
                [this](IControl*, Plane*, const IRECT&, float, float, const IMouseMod&) { Table.CopyToClipboard(); });
  Plane::Append(PasteButton.RemoteMouseDownFuncs, [this](IControl*, Plane*, const IRECT&, float, float,
                                                         const IMouseMod&) {
    Table.PasteFromClipboard();
    Strip.OnEdited();
    Strip.OnTableChanged();
  });
}

// Sets the fill before the image is looked up, so the button's face follows ControlColor even when
// the icon cannot be drawn.
void WaveTableEditorGUI::DrawButtonIcon(IGfx& g, Button& button, const char* icon, const IRECT& rect) {
  if (button.States.empty()) return;
  PlaneStyle& style = button.States.front();
  style.FillColor = VelmorColor(ControlColor.GetPattern());
  if (Hub == nullptr || Hub->Images == nullptr) return;
  ImageManager::Image* image = Hub->Images->GetImage(icon, false);
  if (image == nullptr || !image->Load(g) || !image->SVG) return;
  IRECT area = ScaleRectAboutCentre(rect, style.Scale);
  // The paste icon lights up while a wave table waits on the clipboard.
  const bool lit = &button == &PasteButton && PasteHighlight;
  const IBlend blend(0, lit ? 1.f : 0.5f);
  DrawSVGFitted(g, area, image->SVG.get(), &blend, 0.6f, 0.5f, 0.5f);
}

// Goes to UpdateWaveTable directly and announces the edit last, so a listener on OnEdited finds
// the table already sorted and updated.
void WaveTableEditorGUI::ToggleSnap() {
  const bool snap = !Table.SnapToFullWave;
  SnapButton.SetState(snap ? 1 : 0);
  Table.SnapToFullWave = snap;
  UpdateWaveTable();
  Strip.OnEdited();
}

// Sorting comes first so that the update and the 3D objects work from the wave list in its new
// order. It can shift waves within the list, so an index kept across this call may name another
// wave afterwards.
void WaveTableEditorGUI::UpdateWaveTable() {
  Table.SortWaves();
  Table.Update();
  Build3DObjects();
  UpdateHoverWave();
  UpdateMorphWave();
  for (Plane* plane : {&View3D, &RemoteWaveView, static_cast<Plane*>(&SnapButton), static_cast<Plane*>(&Settings.Rows.Plane),
                       static_cast<Plane*>(&CopyButton), static_cast<Plane*>(&PasteButton)})
    plane->Redraw();
}

void WaveTableEditorGUI::Attach(IGfx* g, int base) {
  if (g == nullptr) return;
  EnsureScene();
  BGPlane.Attach(g, base);
  View3D.Attach(g, base + 1);
  CopiesSlider.Attach(g, base + 2);
  RSlider.Attach(g, base + 3);
  GSlider.Attach(g, base + 4);
  BSlider.Attach(g, base + 5);
  SnapButton.Attach(g, base + 6);
  Settings.Rows.Bridge.Plane.Attach(g, base + 7);
  Settings.Rows.Plane.Attach(g, base + 8);
  Settings.Rows.Bridge.ResetView(false, false);
  CopyButton.Attach(g, base + 8);
  PasteButton.Attach(g, base + 9);
  Strip.Attach(g, base + 10);
}

void WaveTableEditorGUI::Detach(IGfx* g) {
  if (g == nullptr) return;
  for (Plane* plane : {&BGPlane, &View3D, static_cast<Plane*>(&CopiesSlider), static_cast<Plane*>(&RSlider),
                       static_cast<Plane*>(&GSlider), static_cast<Plane*>(&BSlider), static_cast<Plane*>(&SnapButton),
                       static_cast<Plane*>(&CopyButton), static_cast<Plane*>(&PasteButton), &Settings.Rows.Plane,
                       &Settings.Rows.Bridge.Plane, static_cast<Plane*>(&Settings), static_cast<Plane*>(&Strip)})
    if (plane->Control != nullptr) plane->Remove(g);
  // The seed field is put on screen by the strip's idle step, not by Attach, so it may or may not
  // be there.
  if (Strip.NoiseSeedField.Control != nullptr) Strip.NoiseSeedField.Remove(g);
}

void WaveTableEditorGUI::SetMorphPosition(double position) {
  // std::clamp would hand a NaN straight through, so NaN is turned into 0 separately; 1.7 becomes
  // 1.
  MorphPosition = std::isnan(position) ? 0.0 : std::clamp(position, 0.0, 1.0);
  UpdateMorphWave();
  View3D.Redraw();
  RemoteWaveView.Redraw();
}

void WaveTableEditorGUI::DrawRemoteWave(IGfx& g, const IRECT& rect, const IColor* color, const float* width) {
  double p = MorphPosition;
  if (Table.SnapToFullWave) p = Table.GetNearestWavePos(p);
  const float mid = (rect.T + rect.B) * 0.5f;
  // A value of 1 uses 0.4 of the height, which leaves a tenth free at top and bottom: in a rect
  // from 0 to 100, values from -1 to 1 run between y 90 and y 10.
  const float reach = (rect.B - rect.T) * 0.4f;
  g.PathClear();
  for (int i = 0; i < kLinePoints; ++i) {
    // The phase stops at 255/256, because 1 would repeat the start of the cycle; in a rect 256
    // wide the last point sits 255 from the left edge.
    const double phase = static_cast<double>(i) / kLinePoints;
    const float x = rect.L + rect.W() * static_cast<float>(phase);
    const float y = mid - reach * static_cast<float>(Table.GetValue(phase, p, -1));
    if (i == 0) g.PathMoveTo(x, y);
    else g.PathLineTo(x, y);
  }
  const float stroke = width != nullptr ? *width : SizeUnitOf(Hub, 1.f) * 0.05f;
  const IColor c = color != nullptr ? *color : Strip.HoverColor.GetColor();
  g.PathStroke(IPattern(c), stroke);
}

bool WaveTableEditorGUI::StringToState(const StorageItem& item, std::string_view text) {
  // An item without this element counts as a success and changes nothing.
  if (item.Find("WaveTableEditorGUI", false) == nullptr) return true;
  const bool read = WaveTableModel::ReadStateText(Table, Scene, item, text);
  // Runs after a failed read as well, so the button shows the setting the table actually holds.
  const bool snap = Table.SnapToFullWave;
  SnapButton.SetState(snap ? 1 : 0);
  Table.SnapToFullWave = snap;
  UpdateWaveTable();
  UpdateWaveTable();
  return read;
}

void WaveTableEditorGUI::UpdateBounds() {
  const IRECT r = GetBounds();
  const float L = r.L, T = r.T, R = r.R, B = r.B, W = r.W(), H = r.H();
  BGPlane.Layout->SetRect(r, true);
  View3D.Layout->SetRect(r, true);
  RemoteWaveView.Layout->SetRect(IRECT(L, B - 0.2f * H, R, B), true);

  const float sliderL = L + 0.855f * W, sliderR = L + 0.955f * W;
  float top = T + 0.04f * H;
  for (SliderUI* slider : {&CopiesSlider, &RSlider, &GSlider, &BSlider}) {
    slider->Layout->SetRect(IRECT(sliderL, top, sliderR, top + 0.05f * H), true);
    top += 0.06f * H;
  }

  const IRECT bar(L, T + 0.855f * H, R, T + 0.955f * H);
  Strip.Layout->SetRect(bar, true);
  // The bridge turns table positions into pixels over its own plane, so that plane must share the
  // bar's rectangle or markers and pointer would disagree.
  Strip.Bridge.Plane.Layout->SetRect(bar, true);

  const IRECT area(L + 0.045f * W, T + 0.04f * H, L + 0.145f * W, T + 0.24f * H);
  // The button takes a third of the area's height. In bounds of 100 by 100 it spans y 4 to 10.67,
  // the panel 11.67 to 51.67, and the copy button x 15.5 to 25.5 with paste directly after it.
  const IRECT snap(area.L, area.T, area.R, area.T + 0.2f * H / 3.f);
  SnapButton.Layout->SetRect(snap, true);
  const float panelTop = snap.B + 0.01f * H;
  const IRECT panel(area.L, panelTop, area.L + 0.35f * W, panelTop + 0.4f * H);
  Settings.Rows.Plane.Layout->SetRect(panel, true);
  Settings.Rows.Bridge.Plane.Layout->SetRect(panel, true);
  Settings.Layout->SetRect(panel, true);
  const float gap = 0.01f * H;
  const IRECT copy(snap.R + gap, snap.T, snap.R + gap + 0.1f * W, snap.B);
  CopyButton.Layout->SetRect(copy, true);
  PasteButton.Layout->SetRect(IRECT(copy.R, copy.T, copy.R + copy.W(), copy.B), true);
}

void WaveTableEditorGUI::OnIdle() {
  if (Hub != nullptr && Hub->Graphics() != nullptr) {
    if (IdleCount >= 10) {
      IdleCount = 0;
      const float found = WaveTable::ClipboardHasTable() ? 1.f : 0.f;
      // Averaging with the last result smooths the probe. From 0, a first find gives 0.5 and
      // lights the icon; further finds give 0.75 and 0.875, and a miss from there gives 0.4375 and
      // puts it out.
      PasteGlow = std::clamp((found + PasteGlow) * 0.5f, 0.f, 1.f);
      PasteHighlight = PasteGlow >= 0.5f;
    }
    PasteButton.Redraw();
    ++IdleCount;
    const IRECT column = CopiesSlider.Rect().Union(BSlider.Rect());
    if (InsideInclusive(column, Hub->MouseX, Hub->MouseY)) SliderTouchTime = SteadyNowNs();
  }
  // Runs without graphics too, because the strip still has to carry out a pending close request.
  Strip.OnIdle();
}

}  // namespace VELMOR
