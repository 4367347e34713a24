// The editor window's 3D view: the wave lines, the cloud of crossfaded
// copies, the morph and hover markers, the gestures that turn and zoom the
// view, and the four sliders (copies and the three axis scales) that show
// while the pointer is near them.
// Thread: ui (see WaveTableEditorGUI.h).
#include <algorithm>
#include <cmath>

#include "graphics/IGfx.h"
#include "planes/Hub.h"
#include "planes/SteadyClock.h"
#include "widgets/ContextMenu.h"
#include "widgets/WidgetGeometry.h"
#include "wavetables/WaveTableEditorGUI.h"

namespace VELMOR {

using ikit::igfx::IColor;
using ikit::igfx::IControl;
using ikit::igfx::IGfx;
using ikit::igfx::IMouseMod;

namespace {

// The slider value that gives the default ScaleY: GSlider maps v to
// 0.647213595499958 x v.
constexpr double kScaleYPerSlider = 0.647213595499958;

// A line without points in the look of one kind of object.
Simple3D::Object3D LineOf(const IColor& color, float thickness, bool fade, float fadeBase, int32_t kind) {
  Simple3D::Object3D object;
  object.Color = color;
  object.Thickness = thickness;
  object.FadeByDistance = fade;
  object.FadeBase = fadeBase;
  object.Id = kind;
  return object;
}

}  // namespace

// Maps wave position to x, value to y and phase to z, each moved by SceneCenter and then scaled.
// With centre 0.5, 0, 0.5 and scales of 1, position 1, value 0.5 and phase 0.25 become 0.5, 0.5,
// -0.25. The old points are cleared first, so one object can be filled repeatedly.
void WaveTableEditorGUI::FillLine(Simple3D::Object3D& object, double position, int snapMode) const {
  object.Points.clear();
  object.Points.reserve(kLinePoints);
  // Phase starts at 0 and stops one step short of 1, so the end of the cycle does not repeat its
  // start.
  for (int i = 0; i < kLinePoints; ++i) {
    const double phase = static_cast<double>(i) / kLinePoints;
    const double value = Table.GetValue(phase, position, snapMode);
    object.Points.push_back({(position - SceneCenter[0]) * ScaleX, (value - SceneCenter[1]) * ScaleY,
                             (phase - SceneCenter[2]) * ScaleZ});
  }
}

void WaveTableEditorGUI::EnsureScene() {
  if (!SceneStale) return;
  SceneStale = false;
  // Deferral is switched off for this one build. Otherwise Build3DObjects would just mark the
  // scene stale again while View3D has no control, which can be the case when the switch draws its
  // thumbnail.
  const bool defer = DeferScene;
  DeferScene = false;
  Build3DObjects();
  DeferScene = defer;
}

// Rebuilds the scene from scratch: crossfaded copies, then the table's own waves, then the two
// markers. Scales and centre are baked into the points, so a change of scale needs a new build,
// while turning and zooming act on the Scene alone.
void WaveTableEditorGUI::Build3DObjects() {
  // With deferral on and no control to draw into, the work is left to EnsureScene, which runs at
  // the next draw that needs the scene.
  if (DeferScene && View3D.GetControlIndex() < 0) {
    SceneStale = true;
    return;
  }
  SceneStale = false;
  Scene.Objects.clear();
  if (Table.Waves.empty()) {
    View3D.Redraw();
    return;
  }
  // Positions and phases from 0 to 1 become -0.5 to 0.5 before scaling, which centres the scene on
  // the origin.
  SceneCenter = {0.5, 0.0, 0.5};

  // With a slider at 0.5 and MaxCopies 40 there are 20 copies at 0, 1/19 and so on up to 1. The
  // lower bound on spacing avoids dividing zero by zero for a single copy, which then sits at 0. A
  // count of 0 draws none.
  const int copies = static_cast<int>(std::round(CopiesSlider.SliderValue * MaxCopies));
  const int spacing = std::max(copies - 1, 1);
  Simple3D::Object3D copy = LineOf(Strip.WaveCopiesColor.GetColor(), 1.f, true, 0.2f, kCopyKind);
  for (int k = 0; k < copies; ++k) {
    FillLine(copy, static_cast<double>(k) / spacing, 0);
    Scene.AddObject(copy);
  }

  // These lines come from each wave's own processed values, not from the table's value at that
  // position as the copies do.
  for (const WaveTable::WavePtr& wave : Table.Waves) {
    if (!wave) continue;
    Simple3D::Object3D line = LineOf(Strip.WaveLineColor.GetColor(), 1.f, false, 0.25f, kWaveKind);
    line.Points.reserve(kLinePoints);
    for (int i = 0; i < kLinePoints; ++i) {
      const double phase = static_cast<double>(i) / kLinePoints;
      line.Points.push_back({(wave->Pos - SceneCenter[0]) * ScaleX,
                             (wave->GetProcessedValue(phase) - SceneCenter[1]) * ScaleY,
                             (phase - SceneCenter[2]) * ScaleZ});
    }
    Scene.AddObject(std::move(line));
  }

  // The markers are shared with the scene, so moving them needs no rebuild.
  MorphWave = std::make_shared<Simple3D::Object3D>(LineOf(Strip.HoverColor.GetColor(), 2.f, false, 0.25f, -1));
  // The id stays -1 until an update gives the marker its kind, and Draw3D does not recolour
  // objects with that id.
  HoverWave = std::make_shared<Simple3D::Object3D>(LineOf(HoverWaveColor.GetColor(), 2.f, false, 0.25f, -1));
  Scene.Objects.push_back(MorphWave);
  Scene.Objects.push_back(HoverWave);
  // Both updates test ShowMorphWave in opposite senses, so one marker is filled and the other is
  // emptied.
  UpdateMorphWave();
  UpdateHoverWave();
}

void WaveTableEditorGUI::UpdateMorphWave() {
  // The marker does not exist before the first build of a table with waves.
  if (!MorphWave) return;
  if (!ShowMorphWave) {
    MorphWave->Points.clear();
    return;
  }
  MorphWave->Id = kMorphKind;
  double p = MorphPosition;
  // Snapping moves the marker to the nearest wave, and the snap mode passed to FillLine is
  // switched to match.
  if (Table.SnapToFullWave) p = Table.GetNearestWavePos(p);
  FillLine(*MorphWave, p, Table.SnapToFullWave ? 1 : 0);
  View3D.Redraw();
  RemoteWaveView.Redraw();
}

void WaveTableEditorGUI::UpdateHoverWave() {
  if (!HoverWave) return;
  if (ShowMorphWave) {
    HoverWave->Points.clear();
    return;
  }
  // Outside the strip this value is clamped to 0, so the hover line then rests at the first
  // position.
  double q = -1.0;
  const bool overStrip = Strip.Hovered;
  // An open menu anchored over the strip counts as hovering, so the marker holds its place while
  // the pointer is in the menu.
  const bool overMenu = Hub != nullptr && Hub->Menu != nullptr && Hub->Menu->IsOpen() &&
                        InsideInclusive(Hub->Menu->Current.Anchor, Strip.X, Strip.Y);
  if (overStrip || overMenu) q = Strip.XToPosition(Strip.MenuX);
  // NaN needs its own test because std::clamp would return it unchanged. A position of 1.2 becomes
  // 1.
  const double e = std::isnan(q) ? 0.0 : std::clamp(q, 0.0, 1.0);
  HoverWave->Id = kHoverKind;
  HoverWave->Color = HoverWaveColor.GetColor();
  FillLine(*HoverWave, e, 0);
  View3D.Redraw();
  RemoteWaveView.Redraw();
}

void WaveTableEditorGUI::Remote3DFunctions() {
  Plane::Append(View3D.RemoteDrawFuncs, [this](IGfx* g, IControl*, Plane*, const IRECT& r) {
    if (g != nullptr) Draw3D(*g, r);
  });
  Plane::Append(View3D.RemoteMouseDownFuncs, [this](IControl*, Plane*, const IRECT&, float, float, const IMouseMod& mod) {
    // Both flags are reset first, so a drag does one thing: the right button zooms, any other
    // turns the view.
    DragRotate = DragZoom = false;
    if (mod.R) DragZoom = true;
    else DragRotate = true;
  });
  Plane::Append(View3D.RemoteMouseDragFuncs, [this](IControl*, Plane*, const IRECT&, float, float, float dx, float dy,
                                                    const IMouseMod&) {
    if (DragZoom) {
      // A vertical move of 10 changes the zoom by 0.1. The floor of 0.01 keeps it from reaching
      // zero or turning negative.
      Scene.cameraZoom += dy * 0.01;
      if (Scene.cameraZoom < 0.01) Scene.cameraZoom = 0.01;
    } else if (DragRotate) {
      // A horizontal move of 100 changes rotY by 30, with the sign set by InvertHorizontalDrag.
      Scene.rotY += (Scene.InvertHorizontalDrag ? -dx : dx) * 0.3;
      Scene.rotX += dy * 0.3;
    }
  });
  Plane::Append(View3D.RemoteMouseUpFuncs, [this](IControl*, Plane*, const IRECT&, float, float, const IMouseMod&) {
    DragRotate = DragZoom = false;
  });
  Plane::Append(View3D.RemoteMouseDoubleFuncs, [this](IControl*, Plane*, const IRECT&, float, float, const IMouseMod&) {
    // The reset hook may be empty, and calling an empty std::function would throw.
    if (Scene.ResetView) Scene.ResetView(&Scene);
  });
  Plane::Append(View3D.RemoteOnResizeFuncs, [this](IGfx*, IControl*, Plane*, const IRECT&) { UpdateBounds(); });
}

// Colours are read again at each draw, so a theme change shows without rebuilding any points.
void WaveTableEditorGUI::Draw3D(IGfx& g, const IRECT& rect) {
  EnsureScene();
  for (const std::shared_ptr<Simple3D::Object3D>& object : Scene.Objects) {
    if (!object) continue;
    switch (object->Id) {
      case kCopyKind: object->Color = Strip.WaveCopiesColor.GetColor(); break;
      case kWaveKind: object->Color = Strip.WaveLineColor.GetColor(); break;
      case kMorphKind: object->Color = Strip.HoverColor.GetColor(); break;
      case kHoverKind: object->Color = HoverWaveColor.GetColor(); break;
      default: break;
    }
  }
  Scene.Draw(g, rect);
}

void WaveTableEditorGUI::ConstructSliders(const std::string& name) {
  struct Entry {
    SliderUI* slider;
    const char* suffix;
    std::function<void(double)> apply;
  };
  // The copies slider applies nothing because Build3DObjects reads its value directly. The others
  // set a scale: RSlider at 0.5 gives ScaleX 1.
  const Entry entries[] = {
      {&CopiesSlider, ":CopiesSlider", [](double) {}},
      {&RSlider, ":RSlider", [this](double v) { ScaleX = 2.0 * v; }},
      {&GSlider, ":GSlider", [this](double v) { ScaleY = kScaleYPerSlider * v; }},
      {&BSlider, ":BSlider", [this](double v) { ScaleZ = 2.0 * v; }},
  };
  const IColor color = SliderColor.GetColor();
  for (const Entry& entry : entries) {
    // The apply function is copied into the callback because the entries array ends with this
    // method. It runs before the rebuild, which uses the new scale.
    entry.slider->Construct(Hub, name + entry.suffix, color, [this, apply = entry.apply](double v) {
                              apply(v);
                              Build3DObjects();
                              View3D.Redraw();
                            });
    entry.slider->TrackColor.SetLink(&SliderColor);  // a theme reaches the sliders
    entry.slider->InitCallbacks();
    entry.slider->DrawCondition = [this](IGfx*, IControl*, Plane*) { return SlidersVisible(); };
  }
}

// Serves as the draw condition of all four sliders, so hovering one shows the whole group. Each
// check also asks for a redraw of the four, which lets the timeout take effect without pointer
// movement.
bool WaveTableEditorGUI::SlidersVisible() {
  bool over = false;
  for (SliderUI* slider : {&CopiesSlider, &RSlider, &GSlider, &BSlider}) {
    over = over || slider->Hovered;
    slider->Redraw();
  }
  if (over) {
    SliderTouchTime = SteadyNowNs();
    return true;
  }
  // Zero means no slider has been hovered yet, so they stay visible until the first touch.
  if (SliderTouchTime == 0) return true;
  const int64_t elapsedMs = (SteadyNowNs() - SliderTouchTime) / 1000000;
  // With SliderShowTime 2000, 1500 ms after the last hover gives 0.75 and the sliders show; at
  // 2000 ms the ratio is 1 and they hide. A show time of 0 hides them as soon as the pointer
  // leaves, and the test before the division avoids dividing by it.
  return SliderShowTime > 0 && static_cast<double>(elapsedMs) / static_cast<double>(SliderShowTime) < 1.0;
}

}  // namespace VELMOR
