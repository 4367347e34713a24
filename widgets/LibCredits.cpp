// The credits panel: the credit list, building the table and its rows,
// collapsing and expanding, the layout, and the rows' drawing and presses
// (see the header).
// Thread: ui. Owns nothing beyond the panel's members.
#include "widgets/LibCredits.h"

#include <algorithm>
#include <cctype>
#include <memory>

#include "foundation/TextFit.h"
#include "graphics/IGfx.h"
#include "planes/Hub.h"
#include "planes/RectHelpers.h"
#include "planes/TextDrawing.h"
#include "widgets/PlaneNoOps.h"
#include "widgets/WidgetGeometry.h"

namespace VELMOR {

using ikit::igfx::IColor;
using ikit::igfx::IControl;
using ikit::igfx::IGfx;
using ikit::igfx::IMouseMod;

namespace {

// Only web pages are opened: anything else could start a program or open a
// local file.
bool IsWebAddress(const std::string& link) {
  std::string head = link.substr(0, 8);
  for (char& c : head) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // Searching backwards from position 0 can only match at the very start, so a prefix further
  // inside the text does not count.
  return head.rfind("http://", 0) == 0 || head.rfind("https://", 0) == 0;
}

}  // namespace

const std::vector<LibCredits::Library>& LibCredits::BundleLibraries() {
  static const std::vector<Library> libraries = {
      {"VST 3", "https://www.steinberg.net/", "trademark", "../../../../VelmorClasses/img/vst_logo_steinberg.png", true,
       true},
      {"IKit", kMakerLink, "GPL-3.0+", "../../../../VelmorClasses/img/ikit_logo.png", true, true},
      {"FFTW", "https://www.fftw.org/", "GPL-2.0+", nullptr, false, true},
      {"libFLAC", "https://xiph.org/flac/", "BSD-3", nullptr, false, true},
      {"Cairo", "https://www.cairographics.org/", "LGPL/MPL", nullptr, false, true},
      {"FreeType", "https://freetype.org/", "FTL", nullptr, false, true},
      {"HarfBuzz", "https://harfbuzz.github.io/", "MIT", nullptr, false, true},
      {"ICU", "https://icu.unicode.org/", "Unicode", nullptr, false, true},
      {"expat", "https://libexpat.github.io/", "MIT", nullptr, false, true},
      {"libpng", "http://www.libpng.org/pub/png/", "Libpng", nullptr, false, true},
      {"libjpeg-turbo", "https://libjpeg-turbo.org/", "IJG/BSD", nullptr, false, true},
      {"zlib", "https://zlib.net/", "Zlib", nullptr, false, true},
      {"fontconfig", "https://www.freedesktop.org/wiki/Software/fontconfig/", "MIT-style", nullptr, false, true},
      {"Roboto font", "https://github.com/googlefonts/roboto", "ASL-2.0", nullptr, false, true},
      {"Comfortaa font", "https://github.com/googlefonts/comfortaa", "OFL-1.1", nullptr, false, true},
      {"[...]", "", "", nullptr, true, false},
  };
  return libraries;
}

float LibCredits::SizeUnit() const { return SizeUnitOf(Hub, 1.f); }

// The functions stored in the table capture this panel, so the panel has to keep its address for
// as long as the table can call them. Horizontal and Locked set here hold only until the first
// SetCollapsed, which writes both.
void LibCredits::Construct(VELMOR::Hub* hub, const std::string& name, int, const IRECT*, const PlaneStyle*,
                           LayoutManager::LayoutRect* parent) {
  Hub = hub;
  Table.Construct(hub, name + ":VarTable", -1, nullptr, nullptr, parent, false);
  Table.Bridge.WheelZoom = true;
  Table.Bridge.InitialZoom = -1.0;
  Table.Bridge.Locked = false;
  Table.Bridge.Horizontal = true;
  Table.Plane.DrawStyle = true;
  Table.Plane.HideCallback = [this](bool) { UpdateLayout(); };
  // Put in front of the other pre-draw functions so that the style is chosen before they run. The
  // style is copied again at each draw: FillOn changes only the table's copy, and an edit to
  // CollapsedStyle or ExpandedStyle shows at the next draw.
  Table.Plane.RemotePreDrawFuncs.insert(
      Table.Plane.RemotePreDrawFuncs.begin(),
      std::make_shared<PlaneGfxFunc>([this](IGfx*, IControl*, Plane*, const IRECT&) {
        if (Collapsed) {
          Table.Plane.Style = CollapsedStyle;
          Table.Plane.Style.FillOn = Table.Plane.Hovered;
        } else {
          Table.Plane.Style = ExpandedStyle;
        }
      }));
  // Behind the table's own press handling, which hands the press to the rows.
  Plane::Append(Table.Plane.RemoteMouseDownFuncs,
                [this](IControl*, Plane*, const IRECT&, float, float, const IMouseMod&) {
                  // Only a press that Credit::OnPress noted on a collapsed strip gets past this
                  // test; presses on an expanded list leave the flag false. The flag is cleared
                  // before SetCollapsed runs, so nothing called from there can find it still set.
                  if (!mExpandPending) return;
                  mExpandPending = false;
                  SetCollapsed(false);
                });
  Plane::Append(Table.Plane.RemoteMouseOutFuncs, [this](IGfx*, IControl*, Plane*, const IRECT&) { SetCollapsed(true); });
}

// The credit is shared with the table's row, so the returned pointer is for access only and must
// not be deleted. Call it after Construct, which supplies the hub and the table used here. The two
// show flags are only stored: SetCollapsed is what turns them into the row's Hidden.
LibCredits::Credit* LibCredits::AddCredit(const std::string& libName, const std::string& link,
                                          const std::string& license, ImageManager::Image* logo, bool showCollapsed,
                                          bool showExpanded) {
  auto credit = std::make_shared<Credit>();
  credit->LibName = libName;
  credit->Link = link;
  credit->License = license;
  credit->Logo = logo;
  credit->ShowCollapsed = showCollapsed;
  credit->ShowExpanded = showExpanded;
  credit->Table = &Table;
  credit->Panel = this;
  credit->Construct(nullptr, "LibCredits:" + libName);
  credit->RemoteFunctions();
  credit->Hub = Hub;
  credit->DrawStyle = false;
  // SetCollapsed casts this pointer back to a Credit without any check, so it has to be the credit
  // itself.
  credit->UserData = credit.get();
  // A unit of zero is not written, because zero in the table is the value UpdateLayout uses to
  // have the unit recomputed.
  if (const float unit = SizeUnit(); unit != 0.f) {
    Table.UnitLength = unit;
    Table.UpdateVarRects();
  }
  Table.AddVariable(libName, credit, -1, nullptr, false);
  return credit.get();
}

// A library without a picture, or a panel without a hub or image manager, gets a null logo, and
// its row then draws the name in the strip. Nothing here looks for rows added earlier, so call it
// once.
void LibCredits::AddBundleCredits() {
  for (const Library& library : BundleLibraries()) {
    ImageManager::Image* logo =
        library.Logo != nullptr && Hub != nullptr && Hub->Images != nullptr ? Hub->Images->GetImage(library.Logo, true)
                                                                             : nullptr;
    AddCredit(library.Name, library.Link, library.License, logo, library.ShowCollapsed, library.ShowExpanded);
  }
}

// Sets the state even when it is already the current one, so a repeated call lays out and notifies
// again. Direction, lock and row visibility change before the first layout, which therefore
// already works with the new set of rows.
void LibCredits::SetCollapsed(bool collapsed) {
  Collapsed = collapsed;
  Table.Bridge.Horizontal = collapsed;
  Table.Bridge.Locked = collapsed;
  if (VarTable::Rows* rows = Table.GetVars()) {
    for (const VarTable::RowPtr& row : *rows) {
      // Every row is a credit, which its plane's user data points at.
      const auto* credit = row && row->Plane ? static_cast<const Credit*>(row->Plane->UserData) : nullptr;
      // The expander has ShowCollapsed true and ShowExpanded false, so it is visible in the strip
      // and hidden in the list; FFTW has the opposite flags and appears only in the list.
      if (credit != nullptr) row->Hidden = collapsed ? !credit->ShowCollapsed : !credit->ShowExpanded;
    }
  }
  // Laid out before the callback, so that a listener finds the panel in its new form, and once
  // more after it, since the listener may have changed the space around the panel.
  UpdateLayout();
  if (OnCollapsedChanged) OnCollapsedChanged(collapsed);
  UpdateLayout();
  Table.Plane.Redraw();
}

// Called by SetCollapsed, by the hide callbacks of the table and its rows, by a row's resize and
// at the start of each row's Draw. It must therefore stay cheap and give the same result when
// repeated.
void LibCredits::UpdateLayout() {
  DataPixelBridge& bridge = Table.Bridge;
  if (Collapsed) {
    bridge.CenterView();
    bridge.InitialZoom = 0.0;
    bridge.ResetView(true, false);
    // Recomputed at the next layout over all top-level rows, hidden ones included.
    Table.UnitLength = 0.f;
    Table.UpdateVarRects();
  } else {
    bridge.ResetView(true, false);
    // The expanded list takes its row unit from the hub instead of having it computed from the
    // rows, so the number of libraries does not set the height of a line.
    if (const float unit = SizeUnit(); unit != 0.f) {
      Table.UnitLength = unit;
      Table.UpdateVarRects();
    }
  }
  bridge.CenterView();
  // Runs again after the view is centred, in both states, so that the row rectangles belong to the
  // final view.
  Table.UpdateVarRects();
  if (!mDrawingRow) Table.Plane.Redraw();
}

void LibCredits::Credit::RemoteFunctions() {
  HideCallback = [this](bool) {
    if (Panel != nullptr) Panel->UpdateLayout();
    Redraw();
  };
  Append(RemoteDrawFuncs, [this](IGfx* g, IControl*, Plane*, const IRECT& r) {
    if (g != nullptr) Draw(*g, r);
  });
  // OnPress goes first in the row's pre-press list. While collapsed it only leaves a note, which
  // the function that Construct appended to the table's own press list picks up afterwards.
  RemotePreMouseDownFuncs.insert(
      RemotePreMouseDownFuncs.begin(),
      std::make_shared<PlaneMouseFunc>([this](IControl*, Plane*, const IRECT&, float, float, const IMouseMod&) {
        OnPress();
      }));
  const auto none = [](IControl*, Plane*, const IRECT&, float, float, const IMouseMod&) {};
  const auto noDrag = [](IControl*, Plane*, const IRECT&, float, float, float, float, const IMouseMod&) {};
  RemotePreMouseDragFuncs.insert(RemotePreMouseDragFuncs.begin(), std::make_shared<PlaneDragFunc>(noDrag));
  RemotePreMouseUpFuncs.insert(RemotePreMouseUpFuncs.begin(), std::make_shared<PlaneMouseFunc>(none));
  RemotePreMouseDoubleFuncs.insert(RemotePreMouseDoubleFuncs.begin(), std::make_shared<PlaneMouseFunc>(none));
  AppendNoOps(*this, {PlaneEvent::MouseDown, PlaneEvent::MouseDrag, PlaneEvent::MouseUp, PlaneEvent::MouseDouble,
                      PlaneEvent::MouseOver, PlaneEvent::MouseOverOnce, PlaneEvent::MouseOut});
  Append(RemoteOnResizeFuncs, [this](IGfx*, IControl*, Plane*, const IRECT&) {
    if (Panel != nullptr) Panel->UpdateLayout();
  });
}

void LibCredits::Credit::OnPress() {
  if (Panel == nullptr) return;
  // Expanding right here would move the rows while the table is still handing them this press.
  if (Panel->Collapsed) {
    Panel->mExpandPending = true;
    return;
  }
  // A row the expanded list hides (the expander) takes no press.
  if (Table != nullptr) {
    const VarTable::RowPtr row = Table->FindVar(this);
    if (row && row->Hidden) return;
  }
  // Without a window layer, or with a link that IsWebAddress refuses, the press ends here without
  // effect.
  IGfx* g = Hub != nullptr ? Hub->Graphics() : nullptr;
  if (g == nullptr || !IsWebAddress(Link)) return;
  g->OpenURL(Link.c_str());
  // The browser may come to the front before the button is released, so the release might not
  // arrive here; giving up the captures keeps the row from holding the mouse.
  g->ReleaseAllCaptures();
}

// Each row lays out the whole panel before it paints, with mDrawingRow set around that call. The
// rectangle was passed in earlier, so this pass still paints at the old place if the layout moved
// the row.
void LibCredits::Credit::Draw(IGfx& g, const IRECT& rr) {
  if (Panel == nullptr) return;
  Panel->mDrawingRow = true;
  Panel->UpdateLayout();
  Panel->mDrawingRow = false;
  const IRECT r = SubRectByFraction(rr, 1.0, 0.9, 0.5, 0.5);
  // The framework's default style in the row's text colour: its own black
  // would not show on the row.
  ikit::igfx::IText text = DefaultTextStyle();
  text.mFGColor = Style.TextColor.GetColor();
  if (Panel->Collapsed) {
    if (Logo != nullptr) {
      Logo->Draw(g, ScaleRectAboutCentre(r, 0.9), nullptr, 1.f, 0.5f, 0.5f, false);
      return;
    }
    DrawTextInRect(g, r, LibName, text, nullptr, 0.8f, false, "", 0.5, 10.0, true);
    return;
  }
  const float radius = 0.2f * std::min(rr.W(), rr.H());
  g.FillRoundRect(Style.Shade50.GetColor(), r, radius);
  g.DrawRoundRect(Style.Shade75.GetColor(), r, radius, nullptr, 1.f);
  if (const float unit = Panel->SizeUnit(); unit != 0.f && Table != nullptr) {
    Table->UnitLength = unit;
    Table->UpdateVarRects();
  }
  if (Logo != nullptr) {
    // The logo takes the left tenth of the line, the same 0.1 at which ExpandedCells starts the
    // name column when there is a logo. Change both together.
    const IRECT logo(r.L, r.T, r.L + 0.1f * r.W(), r.B);
    Logo->Draw(g, SubRectByFraction(logo, 0.9, 0.9, 0.5, 0.5), nullptr, 1.f, 0.5f, 0.5f, false);
  }
  const std::array<Cell, 3> cells = ExpandedCells(g, r);
  for (size_t i = 0; i < cells.size(); ++i) {
    ikit::igfx::IText style = text;
    // Cell 1 is the link, by the order in which ExpandedCells builds the array. The style is
    // copied for each cell, so the colour does not carry over to the licence.
    if (i == 1 && InsideInclusive(r, X, Y)) style.mFGColor = IColor(255, 0, 128, 255);
    const Cell& cell = cells[i];
    const float cap = CapSize(g, cell.Column, style, 0.8f);
    // A column too small for any text has no cap size; skipping it also avoids the division by
    // zero below.
    if (cap <= 0.f) continue;
    // The size is passed on as a share of the cap: 14 with a cap of 20 gives 0.7. This works
    // because column, fill 0.8 and font are the ones ExpandedCells measured with; the style
    // differs only in colour.
    const double factor = cell.Size / cap;
    DrawTextInRect(g, cell.Column, cell.Text, style, nullptr, 0.8f, false, "", factor, factor, true);
  }
}

std::array<LibCredits::Credit::Cell, 3> LibCredits::Credit::ExpandedCells(IGfx& g, const IRECT& r) const {
  const auto column = [&](double from, double to) {
    return IRECT(static_cast<float>(r.L + from * r.W()), r.T, static_cast<float>(r.L + to * r.W()), r.B);
  };
  // A line without a logo gives the logo's column to its name.
  std::array<Cell, 3> cells = {Cell{column(Logo != nullptr ? 0.1 : 0.0, 0.3), LibName},
                               Cell{column(0.3, 0.7), ShownLink(Link)}, Cell{column(0.7, 0.9), License}};
  const ikit::igfx::IText style = DefaultTextStyle();
  for (Cell& cell : cells) {
    const float cap = CapSize(g, cell.Column, style, 0.8f);
    const float fitted = FitTextToRect(g, cell.Column, cell.Text, &style, 0.8f).mSize;
    // With a cap of 20 the lower bound is 14: a fitted size of 30 becomes 20, 17 stays 17, and 10
    // becomes 14 and goes on to be cut. The bounds are in order, as clamp requires, as long as the
    // cap is not negative.
    cell.Size = std::clamp(fitted, kSmallestText * cap, cap);
    if (fitted >= kSmallestText * cap || cell.Text.empty()) continue;
    ikit::igfx::IText measuring = style;
    // The cut is measured at the size the text will be drawn in, but never below 1.
    measuring.mSize = std::max(cell.Size, 1.f);
    IRECT measured;
    int best = 0;
    FitTextWithEllipsis(cell.Text, g, measuring, measured, cell.Column, best, 0, static_cast<int>(cell.Text.size()));
    cell.Text = cell.Text.substr(0, static_cast<size_t>(best)) + "...";
  }
  return cells;
}

std::string LibCredits::Credit::ShownLink(const std::string& link) {
  std::string shown = link;
  for (const char* prefix : {"https://", "http://", "www."})
    if (shown.rfind(prefix, 0) == 0) shown.erase(0, std::char_traits<char>::length(prefix));
  while (!shown.empty() && shown.back() == '/') shown.pop_back();
  return shown;
}

}  // namespace VELMOR
