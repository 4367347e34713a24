// The colour editor's window: the planes the manager builds, opening and
// closing the editor, its layout from the unit size and the two column
// shares, the corner resizer, the clipboard preview and the checkerboard
// under every swatch.
// Thread: ui (built while the main object is built). Owns the planes.
#include <algorithm>
#include <cmath>

#include "colors/ColorManager.h"
#include "colors/ColorNodes.h"
#include "colors/ColorSelector.h"
#include "colors/EditorFields.h"
#include "colors/GlobalControls.h"
#include "colors/GraphLayer.h"
#include "colors/OutputNodes.h"
#include "colors/ResizeHandles.h"
#include "foundation/ColorFunctions.h"
#include "graphics/IGfx.h"
#include "planes/Hub.h"
#include "planes/TextDrawing.h"

namespace VELMOR {

using ikit::igfx::IColor;
using ikit::igfx::IControl;
using ikit::igfx::IGfx;
using ikit::igfx::IMouseMod;
using ikit::igfx::IRECT;

// The white fill covers r as given, while the grey cells start from the floored top-left corner
// and floored size, so they sit on whole pixels when the cell size is whole. An area under one
// pixel wide or high stays white.
void DrawCheckerboard(IGfx& g, const IRECT& r, float cellSize) {
  g.FillRect(IColor(255, 255, 255, 255), r);
  // The lower limit keeps the divisions below from seeing zero and bounds the number of cells for
  // a tiny swatch.
  const float cell = std::max(cellSize, 2.f);
  const float x0 = std::floor(r.L), y0 = std::floor(r.T);
  const float w = std::floor(r.R - r.L), h = std::floor(r.B - r.T);
  if (!(w > 0.f) || !(h > 0.f)) return;
  const int rows = static_cast<int>(std::ceil(h / cell));
  const int columns = static_cast<int>(std::ceil(w / cell));
  for (int i = 0; i < rows; ++i) {
    for (int j = 0; j < columns; ++j) {
      if ((i + j) % 2 == 0) continue;
      const float left = x0 + static_cast<float>(j) * cell;
      const float top = y0 + static_cast<float>(i) * cell;
      // The last cell is cut to what is left. With w = 25 and cell = 10 there are 3 columns, and
      // the third starts at x0 + 20 and is min(5, 10) = 5 wide.
      g.FillRect(IColor(255, 204, 204, 204), IRECT(left, top, left + std::min(x0 + w - left, cell),
                                                   top + std::min(y0 + h - top, cell)));
    }
  }
}

void DrawPatternSwatch(IGfx& g, const IRECT& sw, const ikit::igfx::IPattern& pattern) {
  // Cells are a quarter of the full swatch height, so about four rows fit: a 40 px swatch gives 10
  // px cells in a 36 px inset, the fourth row cut to 6 px.
  DrawCheckerboard(g, IRECT(sw.L + 2.f, sw.T + 2.f, sw.R - 2.f, sw.B - 2.f), 0.25f * sw.H());
  FillRectPath(g, sw, pattern);
  g.DrawRect(IColor(100, 80, 80, 80), sw);
}

// The planes are made before Construct runs, because Construct sets up the graph layer at once and
// installs callbacks that reach Graph and Selector. They take the hub as an argument since mHub is
// still null here.
ColorManager::ColorManager(Hub* hub) {
  ToggleEditor = [this] {
    // The hub is looked up at each call, so the function can be stored before Construct has set
    // mHub. Without a graphics context a request to open does nothing.
    IGfx* g = mHub != nullptr ? mHub->Graphics() : nullptr;
    if (!EditorOpen()) {
      if (g != nullptr) AttachEditor(g);
    } else {
      HideRequest = true;
    }
  };
  Graph = std::make_unique<GraphLayer>(hub);
  Selector = std::make_unique<ColorSelectorPlane>(hub, this);
  GlobalControls = std::make_unique<GlobalControlsPlane>(hub, this);
  ResizeBase = std::make_unique<ResizeHandle>(hub, this, true);
  ResizeOut = std::make_unique<ResizeHandle>(hub, this, false);
  BuildClipboardPreview(hub);
  // Must be filled before Construct, which puts a copy into the hub's idle list; a later
  // assignment would not change that copy.
  IdleFunction = [this] { OnIdle(); };
  Construct(hub);
}

// Defined here, where the plane headers are included: the class header only declares those types,
// and the unique_ptr members need them complete to delete them.
ColorManager::~ColorManager() = default;

// The order matters: the graph layer needs its Manager before SetupRemotes, and the Build steps
// pass mHub on to every plane they construct. The example graph comes before the export, so that
// the text "Reset" goes back to contains it.
void ColorManager::Construct(Hub* hub) {
  Graph->Manager = this;
  Graph->SetupRemotes();
  mHub = hub;
  BuildLists();
  BuildSearchFields();
  if (mHub != nullptr) mHub->IdleCallbacks.push_back(IdleFunction);
  BuildResizer();
  BuildButtons();
  EditorPlane.Construct(hub, "ColorManager", -1, nullptr, nullptr, nullptr, false);
  RemoteFunctions();
  if (BaseColors.empty()) AddExampleGraph();
  if (CurrentThemeText.empty()) CurrentThemeText = ExportTheme();
}

void ColorManager::BuildLists() {
  for (VarTable* list : {&BaseList, &OutputList}) {
    list->Construct(mHub, list == &BaseList ? "BaseList" : "OutputList", -1, nullptr, nullptr, nullptr, false);
    list->Bridge.Locked = false;
    list->Bridge.InitialZoom = -1.0;
    list->Config.WheelStep = 1.f;
    // A change of either list's view also redraws the graph layer, which is a separate plane lying
    // under both columns.
    list->Bridge.OnViewChanged = [this] { Graph->Redraw(); };
  }
  BaseList.Bridge.OnReset = [this] { BaseList.ScrollToSelected(); };
}

void ColorManager::BuildSearchFields() {
  BaseSearchChanged = [this] { RebuildGraph(); };
  OutputSearchChanged = [this] { RebuildGraph(); };
  // Each field works on the manager's own search string through a pointer, and RebuildGraph
  // filters the rows by those same strings. The two callbacks above must be assigned before build
  // hands them to the fields.
  const auto build = [this](Variable& field, const char* name, std::string* text, const char* label,
                            const std::function<void()>& changed) {
    field.Construct(mHub, name, -1, nullptr, nullptr, nullptr, false);
    field.Changer.Kind = VarChanger::Text;
    field.Changer.BoundText = text;
    field.UnitText = label;
    field.UnitAfterValue = false;
    field.Changer.OnChange = changed;
  };
  build(BaseSearchField, "SearchBase", &BaseSearchText, "Search Base...", BaseSearchChanged);
  build(OutputSearchField, "SearchOutput", &OutputSearchText, "Search Output...", OutputSearchChanged);
}

void ColorManager::BuildResizer() {
  Resizer.Construct(mHub, "Resizer", -1, nullptr, nullptr, nullptr, false);
  Resizer.DrawStyle = false;
  Plane::Append(Resizer.RemoteDrawFuncs, [this](IGfx* g, IControl*, Plane*, const IRECT& r) {
    if (g == nullptr) return;
    const float w = 0.75f * (r.R - r.L);
    // A right-angled triangle in the bottom-right corner, its legs three quarters of the plane's
    // width: 30 px in a 40 px square.
    g->FillTriangle(Resizer.Hovered ? IColor(255, 255, 255, 255) : IColor(100, 200, 200, 200), r.R, r.B, r.R,
                    r.B - w, r.R - w, r.B);
  });
  Plane::Append(Resizer.RemoteMouseOverFuncs,
                [this](IControl*, Plane*, const IRECT&, float, float, const IMouseMod&) { Resizer.Redraw(); });
  Plane::Append(Resizer.RemoteMouseDragFuncs,
                [this](IControl*, Plane*, const IRECT&, float, float, float dx, float dy, const IMouseMod&) {
                  ResizeEditor(dx, dy);
                });
}

// Uses its hub argument and not mHub, because the constructor calls it before Construct stores the
// hub.
void ColorManager::BuildClipboardPreview(Hub* hub) {
  ClipboardPreview.Construct(hub, "ClipboardPreview", -1, nullptr, nullptr, nullptr, false);
  ClipboardPreview.DrawStyle = false;
  Plane::Append(ClipboardPreview.RemoteDrawFuncs, [this](IGfx* g, IControl*, Plane*, const IRECT& r) {
    if (g == nullptr) return;
    g->FillRoundRect(IColor(255, 20, 20, 20), r, 3.f);
    // Both values are read at each draw, so CopyColor and PasteColor only have to set them and
    // call Redraw. The 2 px inset leaves a dark frame around the gradient.
    if (HasClipboardColor) {
      const IRECT inner(r.L + 2.f, r.T + 2.f, r.R - 2.f, r.B - 2.f);
      DrawCheckerboard(*g, inner, 0.25f * r.H());
      g->PathClear();
      g->PathMoveTo(inner.L, inner.T);
      g->PathLineTo(inner.R, inner.T);
      g->PathLineTo(inner.R, inner.B);
      g->PathLineTo(inner.L, inner.B);
      g->PathClose();
      g->PathFill(OrientPattern(ClipboardColor, inner, ClipboardColor.Angle, false));
      g->DrawRoundRect(IColor(255, 255, 255, 255), r, 3.f);
    } else {
      DrawTextInRect(*g, r, "Empty", ikit::igfx::IText(0.5f * r.H(), IColor(255, 100, 100, 100), "Roboto-Regular"));
    }
  });
}

void ColorManager::RemoteFunctions() {
  Plane::Append(EditorPlane.RemoteDrawFuncs, [this](IGfx* g, IControl*, Plane*, const IRECT&) {
    if (g == nullptr) return;
    const IRECT e = EditorPlane.Rect();
    // The title bar's height, computed just as in LayoutEditor; change both together or the
    // painted bar and the buttons drift apart. A smaller side of 800 gives a unit of 80 and a bar
    // of 32; below 625 the minimum of 25 applies.
    const float t = std::max(0.4f * UnitSize(), 25.f);
    g->FillRect(IColor(255, 0, 0, 0), e);
    g->FillRect(IColor(255, 18, 18, 18), IRECT(e.L, e.T, e.R, e.T + t));
    g->DrawLine(IColor(255, 40, 40, 40), e.L, e.T + t, e.R, e.T + t);
  });
  Plane::Append(EditorPlane.RemoteMouseDownFuncs,
                [this](IControl*, Plane*, const IRECT&, float x, float y, const IMouseMod&) {
                  // A press on the frame outside the open selector asks the idle step to close it.
                  // The right and bottom edges count as outside, and so does every point while the
                  // selector's rectangle is all zero.
                  if (!Selector->Visible) return;
                  const IRECT s = Selector->Rect();
                  const bool empty = s.L == 0.f && s.T == 0.f && s.R == 0.f && s.B == 0.f;
                  if (empty || x < s.L || x >= s.R || y < s.T || y >= s.B) SelectorCloseRequest = true;
                });
  Plane::Append(EditorPlane.RemoteMouseDragFuncs,
                [](IControl*, Plane*, const IRECT&, float, float, float, float, const IMouseMod&) {});
  Plane::Append(EditorPlane.RemoteMouseUpFuncs, [](IControl*, Plane*, const IRECT&, float, float, const IMouseMod&) {});
  // Resizing the frame is what lays out the rest, so code that changes the editor's size only has
  // to place EditorPlane.
  Plane::Append(EditorPlane.RemoteOnResizeFuncs, [this](IGfx*, IControl*, Plane*, const IRECT&) { LayoutEditor(); });
}

float ColorManager::UnitSize() const {
  if (IGfx* g = mHub != nullptr ? mHub->Graphics() : nullptr) {
    const float w = static_cast<float>(g->Width());
    const float h = static_cast<float>(g->Height());
    const float c = std::min(w, h);
    // Left and right bound a centred square, so the result is a tenth of its side: 1200 x 800
    // gives 200 and 1000, hence 80. It doesn't depend on the editor's own size, so dragging the
    // corner leaves the bar height and row unit alone.
    const float left = w / 2.f - c / 2.f;
    const float right = w / 2.f + c / 2.f;
    return (right - left) * 0.1f;
  }
  const IRECT e = EditorPlane.Rect();
  return 0.2f * (e.R - e.L);
}

void ColorManager::Place(Plane& plane, const IRECT& r) { plane.Layout->SetRect(r, true); }

void ColorManager::LayoutEditor() {
  IGfx* g = mHub != nullptr ? mHub->Graphics() : nullptr;
  if (g == nullptr) return;
  if (CenterOnOpen) {
    const float wg = static_cast<float>(g->Width());
    const float hg = static_cast<float>(g->Height());
    const float c = std::min(wg, hg);
    // Centred, as wide as the smaller side and half as high: in 1200 x 800 this is (200, 200) to
    // (1000, 600). Later layouts start from the rectangle the frame has by then.
    Place(EditorPlane, IRECT(wg / 2.f - c / 2.f, hg / 2.f - c / 4.f, wg / 2.f + c / 2.f, hg / 2.f + c / 4.f));
    CenterOnOpen = false;
  }
  const IRECT e = EditorPlane.Rect();
  const float L = e.L, T = e.T, R = e.R, B = e.B;
  const float w = R - L;
  const float u = UnitSize();
  const float t = std::max(0.4f * u, 25.f);
  const float m = 0.005f * w;
  // The inner edges of the two columns. With w = 800 the margin is 4, so the default shares give
  // xb = L + 304 - 4 = L + 300 and xo = R - 320 + 4 = R - 316, leaving 168 + 16 = 184 px between
  // them for the graph.
  const float xb = L + BaseListShare * w - m;
  const float xo = R - OutputListShare * w + m;
  const float s = std::max(0.05f * u, 2.f);

  Place(*Graph, IRECT(L, T + t, R, B));
  Place(BaseSearchField, IRECT(L + m, T + t + m, xb, T + 2.f * t + m));
  Place(OutputSearchField, IRECT(xo, T + t + m, R - m, T + 2.f * t + m));
  const IRECT baseColumn(L + m, T + 2.f * t + m, xb, B - m);
  const IRECT outputColumn(xo, T + 2.f * t + m, R - m, B - m);
  Place(BaseList.Plane, baseColumn);
  Place(BaseList.Bridge.Plane, baseColumn);
  Place(OutputList.Plane, outputColumn);
  Place(OutputList.Bridge.Plane, outputColumn);
  Place(Resizer, IRECT(R - 0.4f * u, B - 0.4f * u, R, B));
  // Each handle is centred on its column's inner edge, half over the list and half over the graph,
  // and spans the list's height without the search field.
  Place(*ResizeBase, IRECT(xb - s / 2.f, T + 2.f * t + m, xb + s / 2.f, B - m));
  Place(*ResizeOut, IRECT(xo - s / 2.f, T + 2.f * t + m, xo + s / 2.f, B - m));
  // Row units and column rectangles must be set before the UpdateVarRects calls at the end, which
  // place the rows.
  BaseList.UnitLength = 0.9f * u;
  OutputList.UnitLength = 0.9f * u;

  // The title-bar row: five command buttons on the left; the clipboard
  // preview and the close box on the right; the global controls between
  // them when there is room. Both groups shrink alike when they don't fit.
  const float x0 = L + 2.f, x1 = R - 2.f;
  const float h = t - 4.f;
  const float a = w - 4.f;
  const float b = std::max(2.f * h, 50.f);
  float G = 5.f * b + 10.f;
  float H = b + h + 10.f;
  // For w = 800 and t = 32, G = 290 and H = 94 fit into a = 796. After a squeeze G + H equals a,
  // so the gap computed below is -10 wide and the global controls are hidden.
  if (G + H > a) {
    const float squeeze = a / (G + H);
    G *= squeeze;
    H *= squeeze;
  }
  const float k = G / 5.f;
  // Left to right on screen. The count of five also stands in G, k and the loop, so another button
  // means changing all of them, along with the lists in AttachEditor and HideEditor.
  Plane* buttons[] = {&SaveButton, &SaveAsButton, &LoadButton, &ResetButton, &DebugRedButton};
  for (int i = 0; i < 5; ++i) {
    const float fi = static_cast<float>(i);
    Place(*buttons[i], IRECT(x0 + fi * k + 1.f, T + 3.f, x0 + (fi + 1.f) * k - 1.f, T + t - 3.f));
  }
  Place(ClipboardPreview, IRECT(x1 - H + 2.f, T + 4.f, x1 - H + b - 2.f, T + t - 4.f));
  const float q = std::max(1.f, 0.8f * h);
  const float cx = x1 - h / 2.f, cy = T + t / 2.f;
  Place(CloseButton, IRECT(cx - q / 2.f, cy - q / 2.f, cx + q / 2.f, cy + q / 2.f));
  const IRECT gap(x0 + G + 5.f, T + 2.f, x1 - H - 5.f, T + t - 2.f);
  // In the example above the gap is 796 - 290 - 94 - 10 = 402, so the controls show. When hidden
  // they keep their old rectangle until there is room again.
  if (gap.W() > 100.f) {
    Place(*GlobalControls, gap);
    GlobalControls->Hide(false);
  } else {
    GlobalControls->Hide(true);
  }
  BaseList.UpdateVarRects();
  OutputList.UpdateVarRects();
}

// Attach order is stacking order: frame, graph layer, lists with their rows, then the controls.
// The frame must be attached before RebuildGraph, which does nothing while EditorOpen is false.
// LayoutEditor comes last, when every plane and row it places is there.
void ColorManager::AttachEditor(IGfx* g) {
  if (g == nullptr) return;
  EditorPlane.Attach(g, -1);
  Graph->Attach(g, -1);
  for (VarTable* list : {&BaseList, &OutputList}) {
    list->Bridge.Plane.Attach(g, -1);
    list->Plane.Attach(g, -1);
    list->Bridge.ResetView(false, false);
    list->LaidOut.clear();
  }
  RebuildGraph();
  for (Plane* plane : {&SaveButton, &SaveAsButton, &LoadButton, &ResetButton, &DebugRedButton, &CloseButton,
                       static_cast<Plane*>(&BaseSearchField), static_cast<Plane*>(&OutputSearchField), &Resizer,
                       static_cast<Plane*>(GlobalControls.get()), static_cast<Plane*>(ResizeBase.get()),
                       static_cast<Plane*>(ResizeOut.get()), &ClipboardPreview})
    plane->Attach(g, -1);
  LayoutEditor();
}

void ColorManager::MoveEditor(float dx, float dy, float resizerSide) {
  IRECT e = EditorPlane.Rect();
  e = IRECT(e.L + dx, e.T + dy, e.R + dx, e.B + dy);
  // The frame goes first, because the layout that follows it sets the graph layer and the resizer
  // too and would undo the two calls below.
  Place(EditorPlane, e);
  Place(*Graph, e);
  Place(Resizer, IRECT(e.R - resizerSide, e.B - resizerSide, e.R, e.B));
}

void ColorManager::ResizeEditor(float dx, float dy) {
  IRECT r = EditorPlane.Rect();
  r.R += dx;
  r.B += dy;
  // Only the right and bottom edges are corrected, so the top-left corner stays put: a width of
  // 120 dragged by -50 becomes 70 and is set to 100.
  if (r.R - r.L < 100.f) r.R = r.L + 100.f;
  if (r.B - r.T < 100.f) r.B = r.T + 100.f;
  Place(EditorPlane, r);
  Place(Resizer, IRECT(r.R - 20.f, r.B - 20.f, r.R, r.B));
  Place(*Graph, r);
}

void ColorManager::CloseSelector(IGfx* g) {
  Selector->Detach(g);
  Selector->Placed = false;
  Selector->Visible = false;
  // Attaching again brings the resizer back on top, but only if it is on screen already; otherwise
  // it would appear without an editor.
  if (Resizer.Control != nullptr) Resizer.Attach(g, -1);
}

// The counterpart of AttachEditor: a plane added there must be removed here as well. The lists go
// through DetachNodeList, which also drops their rows; RebuildGraph makes them anew at the next
// opening.
void ColorManager::HideEditor(IGfx* g) {
  for (Plane* plane : {&EditorPlane, static_cast<Plane*>(Graph.get()), &SaveButton, &SaveAsButton, &LoadButton,
                       &ResetButton, &DebugRedButton, &CloseButton, static_cast<Plane*>(&BaseSearchField),
                       static_cast<Plane*>(&OutputSearchField), &Resizer, static_cast<Plane*>(GlobalControls.get()),
                       static_cast<Plane*>(ResizeBase.get()), static_cast<Plane*>(ResizeOut.get()), &ClipboardPreview})
    plane->Remove(g);
  DetachNodeList(g, BaseList);
  DetachNodeList(g, OutputList);
  Selector->Detach(g);
  Selector->Placed = false;
}

}  // namespace VELMOR
