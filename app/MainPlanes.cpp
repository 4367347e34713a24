// The main window's frame planes: the styles they share, the background
// (with the logo until the planes are attached), the work-area draw surface,
// the side menu's backdrop and frame, the options panel with its pages,
// click catcher and about plane; and the attach of everything the main
// window shows into its layers.
// Thread: ui (SetupPlanes on setup, from Construct).
#include <algorithm>
#include <cmath>

#include "app/MainLayout.h"
#include "app/VelmorThumpkin.h"
#include "foundation/ColorFunctions.h"
#include "foundation/Logger.h"
#include "graphics/IGfx.h"
#include "planes/DrawHelpers.h"
#include "planes/ImageManager.h"
#include "planes/PlaneRows.h"
#include "planes/PlugMaster.h"
#include "planes/RectHelpers.h"
#include "planes/TextDrawing.h"
#include "widgets/ContextMenu.h"
#include "widgets/CursorAnimation.h"
#include "widgets/ToolTips.h"
#include "widgets/WidgetGeometry.h"

namespace VELMOR {

using ikit::igfx::IBlend;
using ikit::igfx::IColor;
using ikit::igfx::IControl;
using ikit::igfx::IGfx;
using ikit::igfx::IMouseMod;
using ikit::igfx::IPattern;
using ikit::igfx::IRECT;

namespace {

constexpr const char* kLogoImage = "../../../../VelmorClasses/img/velmor_logo_240.png";
constexpr const char* kAboutImage = "../../../../VelmorClasses/img/velmor_plugin_about_screen.png";
constexpr const char* kProductPage = "https://velmor.audio/thumpkin";


}  // namespace

VelmorColor* VelmorThumpkin::SkinColor(const char* key) { return Skin.Find(key); }

void VelmorThumpkin::LinkColor(VelmorColor& color, const char* key) { Skin.Link(color, key); }

void VelmorThumpkin::BuildMainStyles() {
  MainWindow& w = Window;
  w.BackgroundStyle = PlaneStyle(0.f);
  LinkColor(w.BackgroundStyle.FillColor, "Plug.BG");
  w.WorkAreaStyle = PlaneStyle(0.02f, IColor(255, 24, 21, 44));
  LinkColor(w.WorkAreaStyle.FillColor, "UI.STD.Panel.BG");
  w.WorkAreaStyle.Blend = IBlend(0, 0.55f);

  w.MainButtonStyle = PlaneStyle(0.2f);
  w.MainButtonStyle.BorderOn = true;
  w.MainButtonStyle.BorderWidth = 1.f;
  w.MainButtonStyle.ContentScale = 0.7f;
  w.MainButtonStyle.TextStyle = DefaultTextStyle();
  LinkColor(w.MainButtonStyle.SvgColor, "Menu.SVGIcons");
  LinkColor(w.MainButtonStyle.TextColor, "Menu.SVGIcons");

  w.PanelStyle = PlaneStyle(0.1f);
  w.PanelStyle.BorderOn = true;
  LinkColor(w.PanelStyle.FillColor, "Menu.DeviceControls.BG");
  LinkColor(w.PanelStyle.BorderColor, "Menu.DeviceControls.Border");

  w.TextButtonStyle = PlaneStyle(0.2f);
  w.TextButtonStyle.TextStyle = DefaultTextStyle();
  LinkColor(w.TextButtonStyle.TextColor, "Menu.SVGIcons");

  w.CornerButtonStyle = PlaneStyle(0.3f);
  w.CornerButtonStyle.FillOn = false;
  w.CornerButtonStyle.TextStyle = DefaultTextStyle();
  LinkColor(w.CornerButtonStyle.TextColor, "Menu.SVGIcons");

  w.LengthSelectorStyle = PlaneStyle(0.2f);
  w.LengthSelectorStyle.BorderOn = true;
  w.LengthSelectorStyle.TextStyle = DefaultTextStyle();
  LinkColor(w.LengthSelectorStyle.FillColor, "Menu.VL.BG");
  LinkColor(w.LengthSelectorStyle.BorderColor, "Menu.VL.Border");
  LinkColor(w.LengthSelectorStyle.TextColor, "Menu.VL.Text");

  w.MenuPanelStyle = PlaneStyle(0.f);
  LinkColor(w.MenuPanelStyle.FillColor, "Menu.Options.BG");
}

void VelmorThumpkin::DrawStyledBackground(IGfx& g, const IRECT& r, float opacity, float alpha) {
  IPattern pattern = Window.BackgroundStyle.FillColor.GetPattern();
  if (alpha != 1.f)
    for (int i = 0; i < pattern.NStops(); ++i) pattern.mStops[i].mColor.A = static_cast<int>(pattern.mStops[i].mColor.A * alpha);
  const IBlend blend(0, std::clamp(opacity, 0.f, 1.f));
  g.PathClear();
  g.AddRectToPath(r);
  g.PathFill(pattern, ikit::igfx::IFillStyle(), &blend);
}

void VelmorThumpkin::ConstructBackGround() {
  Plane& bg = Window.BackGround;
  const IRECT whole(0.f, 0.f, mWindowWidth, mWindowHeight);
  bg.Construct(&mHub, "BackGround", -1, &whole);
  bg.Layout->SetRect(whole, false);
  bg.DrawStyle = false;
  bg.SetIgnoreMouse(true);
  Plane::Append(bg.RemoteDrawFuncs, [this](IGfx* g, IControl*, Plane* p, const IRECT&) {
    if (g == nullptr) return;
    DrawStyledBackground(*g, IRECT(0.f, 0.f, std::ceil(static_cast<float>(g->Width())), std::ceil(static_cast<float>(g->Height()))),
                         1.f, 1.f);
    if (mAttached) return;
    // Until the planes are attached: the logo in the middle.
    const IRECT box = FitRectInRect(p->Rect(), IRECT(0.f, 0.f, 200.f, 100.f));
    const IRECT logo = SubRectByFraction(box, 0.1, 0.1, 0.5, 0.5);
    if (ImageManager::Image* image = mHub.Images->GetImage(kLogoImage, true)) image->Draw(*g, logo);
    p->Redraw();
  });
}

void VelmorThumpkin::DrawMenuBackdrop(IGfx& g, const IRECT& rect) {
  const float u = static_cast<float>(GetLayoutUnit());
  const IRECT r = MainLayout::BackdropShape(rect, Window.OptionsOpen, u);
  const IPattern fill = Window.MenuPanelStyle.FillColor.GetPattern();
  const IRECT side = Window.SidePanel;
  const float half = 0.5f * std::max(side.W(), side.H());
  const IPattern shade = IPattern::MakeLinear(
      side.MW() - half, side.MH(), side.MW() + half, side.MH(),
      {ikit::igfx::IColorStop(IColor(255, 0, 0, 0), 0.f), ikit::igfx::IColorStop(IColor(0, 0, 0, 0), 0.5f),
       ikit::igfx::IColorStop(IColor(0, 0, 0, 0), 1.f)});
  for (const IPattern* p : {&fill, &shade}) {
    PathRoundedRect(g, r, u, u, u, u);
    g.PathFill(*p);
  }
}

void VelmorThumpkin::DrawAboutScreen(IGfx& g, const IRECT& area) {
  const IRECT r = MainLayout::AboutSquare(area);
  if (r.W() <= 0.f) return;
  // The picture at the square's top, cut to the square's rounded outline.
  if (ImageManager::Image* image = mHub.Images->GetImage(kAboutImage, true)) {
    g.BeginLayer(nullptr, r, false);
    image->Draw(g, r, nullptr, 1.f, 0.5f, 0.f);
    ikit::igfx::ILayerPtr picture = g.EndLayer();
    PaintRoundedClip(g, picture, r, 0.2f * r.W());
  }
  ikit::igfx::IText title = DefaultTextStyle();
  title.mFGColor = IColor(255, 236, 234, 246);
  title.SetFont("Comfortaa");
  DrawTextInRect(g, IRECT(r.L + 0.2f * r.W(), r.T + 0.41f * r.H(), r.L + 0.8f * r.W(), r.T + 0.47f * r.H()), "Thumpkin",
                 title);
  ikit::igfx::IText version = DefaultTextStyle();
  version.mFGColor = IColor(255, 170, 166, 210);
  DrawTextInRect(g, IRECT(r.L + 0.35f * r.W(), r.T + 0.48f * r.H(), r.L + 0.65f * r.W(), r.T + 0.52f * r.H()), "2.8.2",
                 version);
  const IRECT band = MainLayout::CreditsBand(r);
  if (band != Window.CreditsRect) {
    Window.CreditsRect = band;
    if (Window.Credits.Collapsed) PlaceCredits(true);
  }
}

void VelmorThumpkin::SetupCredits() {
  LibCredits& c = Window.Credits;
  c.Construct(&mHub, "LibCredits", -1, nullptr, nullptr, Window.About.Layout.get());
  // Rows in the options style with smaller corners and the teal gradient.
  PlaneStyle row = Styles.OptionsStyle;
  row.CornerRadius = 0.05f;
  row.FillColor = VelmorColor(TwoColorGradient(IColor(255, 0x0a, 0x65, 0x7a), IColor(255, 0x08, 0xa5, 0x89), 45.f,
                                               IRECT(0.f, 0.f, 1200.f, 500.f)));
  c.CollapsedStyle = row;
  c.ExpandedStyle = row;
  c.OnCollapsedChanged = [this](bool collapsed) { PlaceCredits(collapsed); };
  c.AddBundleCredits();
  c.SetCollapsed(true);
}

void VelmorThumpkin::PlaceCredits(bool collapsed) {
  LibCredits& c = Window.Credits;
  if (!c.Table.Plane.Layout) return;
  // The short list lies in the about drawing's credits band; the full list
  // over the middle 80 % of the about plane, its whole height.
  const IRECT about = Window.About.Rect();
  const IRECT r = collapsed ? Window.CreditsRect : IRECT(about.L + 0.1f * about.W(), about.T, about.R - 0.1f * about.W(), about.B);
  c.Table.Plane.Layout->SetRect(r, true);
  c.UpdateLayout();
  c.Table.Plane.Redraw();
}

void VelmorThumpkin::SetupPlanes() {
  MainWindow& w = Window;
  ConstructBackGround();
  LayoutManager::LayoutRect* content = mHub.Master->GetContentRect();
  LayoutManager::LayoutRect* options = w.Options.Layout.get();
  using Row = PlaneRow;
  constexpr unsigned kFrame = Row::kNoStyle | Row::kIgnoreMouse;  // drawn by its callbacks, mouse passes
  // One row per plane.
  // clang-format off
  const PlaneRow frames[] = {
      {.plane = w.WorkArea, .key = "VuvAdudoDodu", .parent = content, .flags = kFrame,
       .draw = DrawWith([this](IGfx& g, const IRECT&) { DrawWorkAreaOverlay(g); })},
      {.plane = w.MenuAndOptionsBG, .key = "Plane:MenuAndOptionsBG", .parent = content, .style = &w.MenuPanelStyle,
       .flags = kFrame, .draw = DrawWith([this](IGfx& g, const IRECT& r) { DrawMenuBackdrop(g, r); })},
      {.plane = w.MenuBorder, .key = "Plane:MenuBorder", .parent = nullptr, .flags = kFrame},
      {.plane = w.Options, .key = "Plane:Options", .parent = nullptr, .flags = kFrame},
      // The click catcher right of the options panel: a press closes them.
      {.plane = w.OptionsCatcher, .key = "Plane:Options", .parent = nullptr, .flags = Row::kNoStyle | Row::kOwnPlace,
       .press = RunStep([this] { SetPresetPanelOpen(false); })},
      {.plane = w.OptionsPresets, .key = "Plane:OptionsPresets", .parent = options, .flags = kFrame},
      {.plane = w.OptionsConfig, .key = "Plane:OptionsConfig", .parent = options, .flags = kFrame},
      // The about plane: a press beside the credits opens the product page.
      {.plane = w.About, .key = "Plane:About", .parent = w.OptionsConfig.Layout.get(), .flags = Row::kNoStyle,
       .draw = DrawWith([this](IGfx& g, const IRECT& r) { DrawAboutScreen(g, r); }),
       .press = [this](IControl*, Plane*, const IRECT&, float x, float y, const IMouseMod&) { AboutPressed(x, y); }},
  };
  // clang-format on
  BuildPlanes(&mHub, frames);
  Plane::Append(w.Options.RemoteOnResizeFuncs, [this](IGfx*, IControl*, Plane*, const IRECT&) { LayoutOptionsPanel(); });
  Plane::Append(w.About.RemoteMouseOverFuncs,
                [](IControl*, Plane* p, const IRECT&, float, float, const IMouseMod&) { p->Redraw(); });
  Plane::Append(w.About.RemoteMouseOutFuncs, [](IGfx*, IControl*, Plane* p, const IRECT&) { p->Redraw(); });
  // Its bottom keeps the margin below that its top has above.
  Plane::Append(w.About.RemoteOnResizeFuncs, [this](IGfx*, IControl*, Plane* p, const IRECT&) {
    IRECT r = p->Rect();
    r.B = mWindowHeight - r.T;
    if (r.B > r.T) p->Layout->SetRect(r, false);
  });
  SetupCredits();
  // The layout manager's rectangles over the window while "LM" shows them.
  // clang-format off
  const PlaneRow control[] = {
      {.plane = w.LayoutControl, .key = "Plane:LayoutControl", .parent = nullptr, .flags = kFrame,
       .draw = DrawWith([this](IGfx& g, const IRECT&) {
         if (mHub.Layout != nullptr && mHub.Layout->ControlShown) mHub.Layout->DrawControl(g);
       })},
  };
  // clang-format on
  BuildPlanes(&mHub, control);
  for (Plane* p : {&w.Options, &w.OptionsCatcher, &w.OptionsPresets, &w.OptionsConfig, &w.About, &w.Credits.Table.Plane})
    p->Hide(true);
  Output.Construct(w.MainButtonStyle, w.TextButtonStyle, OutputLinks());
}

void VelmorThumpkin::AboutPressed(float x, float y) {
  if (InsideInclusive(Window.CreditsRect, x, y)) return;
  if (IGfx* g = mHub.Graphics()) {
    g->OpenURL(kProductPage);
    g->ReleaseAllCaptures();
  }
}

void VelmorThumpkin::DrawWorkAreaOverlay(IGfx& g) {
  if (Core.TakeGainChanged()) Output.RefreshGainDisplays();
  // The view ports and the chains' attach order hold still while the editor
  // is being resized.
  if (Window.WorkArea.GetControlIndex() >= 0) {
    EditorResizing = g.IsResizing();
    if (Watch_IsResizeing.Changed()) {
      ActiveViewPort().Resizing = EditorResizing;
      for (DeviceManager* chain : {MainChain.get(), &DesignerChain}) chain->Screen.Resizing = EditorResizing;
    }
  }
}

void VelmorThumpkin::AttachMainWindow(IGfx* g) {
  MainWindow& w = Window;
  const auto at = [this](ZIndexes::Layer layer) { return [this, layer] { return ZI[layer].Index(); }; };
  // Lowest first: each plane goes in just below its layer's marker.
  w.BackGround.Attach(g, ZI[ZIndexes::kUnderWorkArea].Index());
  for (ViewPort* vp : {&CDCVP, &WTDVP}) vp->Attach(g, at(ZIndexes::kUnderWorkArea), at(ZIndexes::kMenu));
  w.WorkArea.Attach(g, ZI[ZIndexes::kWorkArea].Index());
  KPB.Plane.Attach(g, ZI[ZIndexes::kWorkArea].Index());
  for (Plane* p : {static_cast<Plane*>(&w.MenuAndOptionsBG), static_cast<Plane*>(&w.MenuBorder),
                   static_cast<Plane*>(&w.Options), static_cast<Plane*>(&w.OptionsCatcher),
                   static_cast<Plane*>(&w.About), static_cast<Plane*>(&w.Credits.Table.Plane)})
    p->Attach(g, ZI[ZIndexes::kMenu].Index());
  AttachSideMenu(g);
  // The developer switches in the window's bottom strip, at their table place.
  Options.DebugMenu.Plane.Attach(g, ZI[ZIndexes::kOptions].Index());
  Options.DebugMenu.UpdateVarRects();
  // The layout manager's control over the window's content planes (below
  // the layer markers, so menus and tooltips stay on top).
  w.LayoutControl.Attach(g, ZI[ZIndexes::kOptions].Index());
  Output.Attach(g, [this] { return ZI[ZIndexes::kMasterOut].Index(); });
  MainChain->Attach(g);
  ShowChain(false);
}

}  // namespace VELMOR
