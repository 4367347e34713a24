// The browser's planes: construction, the drawing and gestures of the
// browser plane, the two tables, the folder icon, the search field and the
// three side buttons, search mode, and attaching, hiding and detaching.
// The sort bar's drawing and gestures are in FileBrowserSortBar.cpp.
// Thread: ui.
#include <algorithm>

#include "foundation/ColorFunctions.h"
#include "foundation/FolderPrompt.h"
#include "graphics/IGfx.h"
#include "graphics/ISVG.h"
#include "planes/DrawHelpers.h"
#include "planes/Hub.h"
#include "planes/RectHelpers.h"
#include "planes/TextDrawing.h"
#include "presets/BrowserIcons.h"
#include "presets/FileBrowser.h"
#include "presets/FileBrowserShared.h"
#include "widgets/WidgetGeometry.h"

namespace VELMOR {

using ikit::igfx::IColor;
using ikit::igfx::IControl;
using ikit::igfx::IGfx;
using ikit::igfx::IKeyPress;
using ikit::igfx::IMouseMod;
using P = VELMOR::Plane;

namespace {

// Inserting at the front puts the callable ahead of the handlers already in the list, which is
// what backgrounds and press filters need.
template <class F, class Callable>
void PlanesPrepend(PlaneFuncList<F>& list, Callable&& callable) {
  list.insert(list.begin(), std::make_shared<F>(std::forward<Callable>(callable)));
}

// The background of the side buttons: rounded, grey, fill and border linked.
void BrowserButtonBackground(IGfx& g, const IRECT& r, VelmorColor& fill, VelmorColor& border) {
  PlaneStyle style(0.1f, IColor(255, 50, 50, 50));
  style.FillOn = true;
  style.BorderOn = true;
  // The style is built anew for each draw and takes its colours through links to the browser's
  // slots, so fill and border have to outlive the call to Draw.
  style.FillColor.SetLink(&fill);
  style.BorderColor.SetLink(&border);
  style.BorderWidth *= 0.5f;
  style.Draw(g, r);
}

// The button's rectangle scaled about its centre by its state style's press scale.
IRECT BrowserPressedRect(Button& button, const IRECT& r) {
  const int state = button.GetState();
  // A state without a style of its own gets scale 1, which also keeps the index inside States.
  const float scale = state < button.StateCount() ? button.States[static_cast<size_t>(state)].Scale : 1.f;
  return ScaleRectAboutCentre(r, scale);
}

}  // namespace

// Hub is stored first because SizeUnitFunc reads it during the layout below. The browser's own
// handlers are added after RemoteFunctions, and the sub-planes get the browser's layout rectangle
// as their parent.
void FileBrowser::Construct(VELMOR::Hub* hub, const std::string& name, int paramIdx, const IRECT* rect,
                            const PlaneStyle* style, LayoutManager::LayoutRect* parent, bool useLayoutManager) {
  (void)paramIdx;
  Hub = hub;
  BrowserName = name;
  OwnStyle = style != nullptr ? *style : PlaneStyle();
  BrowserPlane.Construct(hub, name, -1, rect, style, parent, useLayoutManager);
  RemoteFunctions();
  LayoutManager::LayoutRect* own = BrowserPlane.Layout.get();

  // Placed at the front of the pre-draw list so that the fill lies beneath whatever the browser
  // plane draws later.
  PlanesPrepend(BrowserPlane.RemotePreDrawFuncs, [this](IGfx* g, IControl*, P*, const IRECT& r) {
    if (g == nullptr) return;
    g->FillRect(Colors[kBG].GetColor(), r);
    g->DrawRect(Colors[kBorder].GetColor(), r, nullptr, 1.f);
  });
  // The sub-planes do not follow a resize by proportion: their places are computed afresh from the
  // new rectangle and unit.
  P::Append(BrowserPlane.RemoteOnResizeFuncs, [this](IGfx*, IControl*, P*, const IRECT&) { UpdateBounds(); });

  ConstructFileTable(hub, name, style, own);
  ConstructFolderBar(hub, name, style, own);
  ConstructFolderIcon(hub, name, style, own);
  ConstructSortBar(hub, name, style, own);
  ConstructSearchField(hub, name, style, own);
  UpdateBounds();
  ConstructSideButtons(hub, name, own);
  // The buttons exist only now: place them too.
  UpdateBounds();
}

// The file table: a vertical bridge with a scroll bar that can be dragged,
// rows reaching the edges of its rounded layer, the arrow keys stepping.
void FileBrowser::ConstructFileTable(VELMOR::Hub* hub, const std::string& name, const PlaneStyle* style,
                                     LayoutManager::LayoutRect* own) {
  FileTable.Construct(hub, name + ":VT_Files", -1, nullptr, style, own, true);
  DataPixelBridge& files = FileTable.Bridge;
  files.Horizontal = false;
  files.Locked = false;
  files.InitialZoom = -1.0;
  files.MarginStart = files.MarginEnd = 0.f;
  files.MinVisible = 0.9f;
  files.StickToMargin = false;
  files.SnapBack = true;
  files.WheelScroll = true;
  FileTable.Plane.DrawStyle = false;
  FileTable.Plane.Style.CornerRadius = 0.f;  // the layer's shape rounds the table; rows reach its edges
  // A reset moves the view, so the selected row is brought back into sight.
  files.OnReset = [this] { FileTable.ScrollToSelected(); };
  // The first two radii are 0, so two corners stay square while the other two take the sort bar's
  // radius.
  FileTable.Plane.SetLayerFunction([this](IGfx& g, const IRECT& r) {
    const float radius = SortBarRadiusFunc();
    g.PathClear();
    PathRoundedRect(g, r, 0.f, 0.f, radius, radius);
    g.PathFill(ikit::igfx::IPattern(IColor(255, 0, 0, 0)));
  });
  PlanesPrepend(FileTable.Plane.RemotePreDrawFuncs, [this](IGfx* g, IControl*, P*, const IRECT& r) {
    if (g == nullptr) return;
    g->PathClear();
    g->AddRectToPath(r);
    g->PathFill(OrientedColor(Colors[kFileListBG], r, true));
  });
  P::Append(FileTable.Plane.RemoteDrawFuncs, [this](IGfx* g, IControl*, P*, const IRECT&) {
    if (g != nullptr) DrawScrollBar(*g);
  });
  // This runs ahead of the normal press handlers. A press in the grab zone starts a scroll drag
  // and raises the stop flag, so that it is not also taken as a press on the row beneath. When all
  // rows fit there is nothing to drag and the press goes through.
  PlanesPrepend(FileTable.Plane.RemotePreMouseDownFuncs,
                [this](IControl*, P*, const IRECT&, float x, float y, const IMouseMod&) {
                  if (FileTable.Bridge.IsScrollable() && InsideInclusive(ScrollGrabZone(), x, y)) {
                    ScrollDragging = true;
                    FileTable.Plane.StopRemoteMouseDownFuncs = true;
                  }
                });
  P::Append(FileTable.Plane.RemoteMouseDragFuncs,
            [this](IControl*, P*, const IRECT&, float, float, float, float dy, const IMouseMod&) {
              if (!ScrollDragging || FileTable.Bridge.Horizontal) return;
              DataPixelBridge& bridge = FileTable.Bridge;
              // A glide still running from an earlier scroll would add its own movement to the
              // drag.
              bridge.InertiaActive = false;
              const IRECT thumb = bridge.GetScrollThumbRect();
              const IRECT table = FileTable.Plane.Rect();
              const float usable = table.H() - (bridge.MarginStart + bridge.MarginEnd) * table.H();
              // An empty thumb would make the division below meaningless.
              if (thumb.H() <= 0.f) return;
              // A thumb step is scaled up to a content step, and the sign turns because content
              // moves against the thumb. With a usable height of 400 and a thumb of 100, dragging
              // down by 5 shifts the rows by -20.
              const float shift = -dy * (usable / thumb.H());
              bridge.Scroll(shift, shift, true);
              FileTable.Plane.Redraw();
            });
  // The drag flag is cleared on release whether or not a drag was running, so a plain click leaves
  // no state behind.
  P::Append(FileTable.Plane.RemoteMouseUpFuncs,
            [this](IControl*, P*, const IRECT&, float, float, const IMouseMod&) { ScrollDragging = false; });
  P::Append(FileTable.Plane.RemoteOnKeyDownFuncs,
            [this](IGfx*, IControl*, P* plane, float, float, const IKeyPress& key) {
              // Other keys leave before KeyHandled is set, so they are not reported as consumed.
              if (key.VK != kKeyDown && key.VK != kKeyUp) return;
              StepSelection(key.VK == kKeyDown);
              plane->KeyHandled = true;
            });
}

// The folder bar: a horizontal bridge whose left edge shades off while
// folders lie beyond it; a reset selects the deepest folder.
void FileBrowser::ConstructFolderBar(VELMOR::Hub* hub, const std::string& name, const PlaneStyle* style,
                                     LayoutManager::LayoutRect* own) {
  FolderTable.Construct(hub, name + ":VT_Folder", -1, nullptr, style, own, true);
  DataPixelBridge& folders = FolderTable.Bridge;
  folders.Horizontal = true;
  folders.Locked = false;
  folders.InitialZoom = -1.0;
  folders.MarginStart = folders.MarginEnd = 0.f;
  folders.MinVisible = 0.9f;
  folders.StickToMargin = true;
  FolderTable.Plane.DrawStyle = false;
  FolderTable.Plane.Style.CornerRadius = 0.f;
  // Leaving the bar asks for a redraw so that no hover look stays behind.
  P::Append(FolderTable.Plane.RemoteMouseOutFuncs,
            [this](IGfx* g, IControl*, P*, const IRECT&) { FolderTable.Plane.Redraw(g); });
  FolderTable.Plane.SetLayerFunction([this](IGfx& g, const IRECT& r) {
    const float radius = 0.2f * r.H();
    g.PathClear();
    PathRoundedRect(g, r, radius, radius, radius, radius);
    const IRECT data = FolderTable.Bridge.GetDataRect(true);
    // Data starting left of the visible rectangle means that folders are scrolled out on that
    // side. The layer's alpha then runs from 0 to 255 across the bar instead of being solid.
    if (FolderBarEdgeShade && data.L < r.L) {
      g.PathFill(TwoColorGradient(IColor(0, 0, 0, 0), IColor(255, 0, 0, 0), 0.f, r));
    } else {
      g.PathFill(ikit::igfx::IPattern(IColor(255, 0, 0, 0)));
    }
  });
  folders.OnReset = [this] {
    const VarTable::Rows* rows = FolderTable.GetVars();
    // The table can be reset before it has rows, and back() on an empty list is undefined.
    if (rows == nullptr || rows->empty()) return;
    FolderTable.Select(rows->back(), true);
    FolderTable.ScrollToSelected();
  };
}

void FileBrowser::ConstructFolderIcon(VELMOR::Hub* hub, const std::string& name, const PlaneStyle* style,
                                      LayoutManager::LayoutRect* own) {
  FolderIcon.Construct(hub, name + "P:FolderIcon", -1, nullptr, style, own, true);
  FolderIcon.DrawStyle = false;
  P::Append(FolderIcon.RemoteDrawFuncs, [this](IGfx* g, IControl*, P*, const IRECT& r) {
    if (g != nullptr) DrawFolderIcon(*g, r);
  });
  P::Append(FolderIcon.RemoteMouseDownFuncs,
            [this](IControl*, P*, const IRECT&, float, float, const IMouseMod&) { PressFolderIcon(); });
  P::Append(FolderIcon.RemoteMouseOverFuncs, [this](IControl*, P*, const IRECT& r, float x, float y, const IMouseMod&) {
    // The redraw comes before the inside test so that the hover shade in DrawFolderIcon is
    // refreshed even when no tip is shown.
    FolderIcon.Redraw();
    if (InsideInclusive(r, x, y)) browserui::PointToolTip(Hub, r, FolderIconTip());
  });
}

// The search field: its text starts a scan; a press enters search mode.
void FileBrowser::ConstructSearchField(VELMOR::Hub* hub, const std::string& name, const PlaneStyle* style,
                                       LayoutManager::LayoutRect* own) {
  SearchField.Construct(hub, name + "V:Search", -1, nullptr, style, own, true);
  SearchField.Changer.Kind = VarChanger::Text;
  // The changer works directly on SearchText, so the field, the folder icon and the search mode
  // tests all see the same string.
  SearchField.Changer.BoundText = &SearchText;
  // Root and current folder are passed on as they are, so a new text changes what is searched for
  // and not where.
  SearchField.Changer.OnChange = [this] { QueueScanRequest(RootFolder, CurrentFolder, SearchText, FsPath()); };
  P::Append(SearchField.RemoteDrawFuncs, [this](IGfx* g, IControl*, P*, const IRECT& r) {
    if (g == nullptr) return;
    // While the text entry box is open on this control the magnifier is left out, or it would lie
    // under the typed text.
    if (SearchField.Control != nullptr && g->GetControlInTextEntry() == SearchField.Control) return;
    const ikit::igfx::ISVG icon =
        LoadColoredSvg(*g, "b_magnifier", kMagnifierIconSvg, Colors[kMagnifierInk].GetColor());
    IRECT area = SubRectByFraction(r, 1.0, 0.8, 0.5, 0.5);
    // With an empty field the magnifier is fully opaque; behind a search text it fades to 0.1 so
    // that the text stays readable.
    const ikit::igfx::IBlend blend(0, SearchText.empty() ? 1.f : 0.1f);
    DrawSVGFitted(*g, area, &icon, &blend, 0.8f, 0.5f, 0.5f);
  });
  // The field is widened before the ordinary press handling, so a text entry opened by the same
  // press finds the wide rectangle.
  PlanesPrepend(SearchField.RemotePreMouseDownFuncs,
                [this](IControl*, P*, const IRECT&, float, float, const IMouseMod&) { EnterSearchMode(); });
}

// The play switch and the two arrow buttons.
void FileBrowser::ConstructSideButtons(VELMOR::Hub* hub, const std::string& name, LayoutManager::LayoutRect* own) {
  SpeakerButton.Construct(hub, name + "B:Speaker", -1, nullptr, nullptr, own, true);
  SpeakerButton.DrawStyle = false;
  // The second press of a quick pair counts as a press of its own, so fast toggling loses none.
  SpeakerButton.SetDblAsSingleClick(true);
  const PlaneStyle grey(0.1f, IColor(255, 50, 50, 50));
  // State 0 is off and drawn at opacity 0.4, state 1 is on and drawn at full opacity. The styles
  // are set before SetState so that state 1 exists when it is chosen.
  SpeakerButton.SetStateStyles(2, &grey);
  if (ShowSpeakerButton) SpeakerButton.SetState(1);
  PlanesPrepend(SpeakerButton.RemotePreDrawFuncs, [this](IGfx* g, IControl*, P*, const IRECT& r) {
    // The stop flag is raised even without graphics, because this function replaces the button's
    // own drawing altogether.
    SpeakerButton.StopRemoteDrawFuncs = true;
    if (g == nullptr) return;
    const IRECT area = BrowserPressedRect(SpeakerButton, r);
    BrowserButtonBackground(*g, area, Colors[kSpeakerBG], Colors[kSpeakerBorder]);
    const ikit::igfx::ISVG icon = LoadColoredSvg(*g, "b_loudness", kLoudnessIconSvg, Colors[kSpeakerInk].GetColor());
    IRECT iconArea = area;
    const ikit::igfx::IBlend blend(0, SpeakerButton.GetState() != 0 ? 1.f : 0.4f);
    DrawSVGFitted(*g, iconArea, &icon, &blend, 0.8f, 0.5f, 0.5f);
  });
  struct Arrow {
    Button* button;
    const char* suffix;
    ColorSlot fill, border;
    bool forward;
  };
  // The forward flag alone decides the direction: UpButton steps back through the files,
  // DownButton steps on. Both the triangle's rotation and the press handler read it.
  for (const Arrow& arrow : {Arrow{&UpButton, "B:NextButton", kPrevBG, kPrevBorder, false},
                             Arrow{&DownButton, "B:PrevButton", kNextBG, kNextBorder, true}}) {
    Button& button = *arrow.button;
    button.Construct(hub, name + arrow.suffix, -1, nullptr, nullptr, own, true);
    button.DrawStyle = false;
    button.SetDblAsSingleClick(true);
    // The Arrow is captured by value because the list being looped over is gone once the loop
    // ends. Its button pointer refers to a member of the browser and stays valid with it.
    PlanesPrepend(button.RemotePreDrawFuncs, [this, arrow](IGfx* g, IControl*, P*, const IRECT& r) {
      Button& b = *arrow.button;
      b.StopRemoteDrawFuncs = true;
      if (g == nullptr) return;
      const IRECT area = BrowserPressedRect(b, r);
      BrowserButtonBackground(*g, area, Colors[arrow.fill], Colors[arrow.border]);
      // Drawing inside a centred square keeps the triangle's proportions when the button is higher
      // than it is wide.
      const IRECT square = SquareInRect(area);
      const IRECT box = SubRectByFraction(square, 0.8, 0.4, 0.5, 0.5);
      DrawTriangleInRectV2(*g, box, ikit::igfx::IPattern(IColor(255, 255, 255, 255)), nullptr,
                           arrow.forward ? 180.f : 0.f, 0.f);
    });
    P::Append(button.RemoteMouseDownFuncs, [this, arrow](IControl*, P*, const IRECT&, float, float, const IMouseMod&) {
      StepSelection(arrow.forward);
    });
  }
}

// ---- the file table's scroll bar ------------------------------------------------

IRECT FileBrowser::ScrollGrabZone() const {
  // The zone is a strip at the right end of the thumb rectangle, as high as the thumb: with the
  // default share of 0.05 and a thumb rectangle 400 wide, it is the last 20.
  const IRECT thumb = FileTable.Bridge.GetScrollThumbRect();
  const float width = static_cast<float>(ScrollBarWidthFunc()) * (thumb.R - thumb.L);
  return IRECT(thumb.R - width, thumb.T, thumb.R, thumb.B);
}

void FileBrowser::DrawScrollBar(IGfx& g) {
  if (!FileTable.Bridge.IsScrollable()) return;
  const IRECT thumb = FileTable.Bridge.GetScrollThumbRect();
  const IRECT table = FileTable.Plane.Rect();
  // The bar is faint at 0.1 and turns solid while the pointer is in the grab zone. ScrollDragging
  // keeps it solid when a drag carries the pointer outside.
  const bool over = FileTable.Plane.Hovered && InsideInclusive(ScrollGrabZone(), FileTable.Plane.X, FileTable.Plane.Y);
  const float opacity = ScrollDragging || over ? 1.f : 0.1f;
  const float r = RowUnitFunc();
  // The drawn bar has its own width, taken from the right column margin and not from the grab
  // zone: margin 1 and a row unit of 12 give 4.2. It ends half a sort bar height above the table's
  // bottom, which clears the rounding at the default radius.
  const IRECT bar(thumb.R - 0.35f * ColumnsRightMarginFunc() * r, std::max(thumb.T, table.T), thumb.R,
                  std::min(thumb.B, table.B - 0.5f * SortBar.Rect().H()));
  // Clamping to the table can leave nothing of the thumb, and a zero right margin leaves no width.
  if (bar.W() <= 0.f || bar.H() <= 0.f) return;
  const ikit::igfx::IBlend blend(0, opacity);
  g.FillRoundRect(IColor(255, 255, 255, 255), bar, 0.5f * ShorterSide(bar), &blend);
}

// ---- the folder icon ---------------------------------------------------------------

std::string FileBrowser::FolderIconTip() const {
  // The tip, the drawing and the press test the same states in the same order: searching, at the
  // root, below the root. A change to one has to be made in all three, or the icon will promise
  // something a press does not do.
  if (SearchMode || !SearchText.empty()) return "Cancel Search";
  if (browserfs::SamePathNoThrow(CurrentFolder, RootFolder)) return "Select Root Folder";
  return "Return to Root Folder";
}

void FileBrowser::DrawFolderIcon(IGfx& g, const IRECT& r) {
  PlaneStyle background(0.1f);
  background.BorderOn = true;
  background.BorderColor.SetLink(&Colors[kRootButtonBorder]);
  // The hover colour is computed, 10 % brighter, so it is stored as a value; the normal colour can
  // simply be linked.
  if (FolderIcon.Hovered)
    background.FillColor = VelmorColor(browserui::ScaleRgb(Colors[kRootButtonBG].GetColor(), 1.1f));
  else
    background.FillColor.SetLink(&Colors[kRootButtonBG]);
  background.Draw(g, r);
  IRECT inner = ScaleRectAboutCentre(r, 0.9);
  if (SearchMode || !SearchText.empty()) {
    const ikit::igfx::ISVG icon = LoadColoredSvg(g, "b_close", kCloseIconSvg, Colors[kCloseInk].GetColor());
    DrawSVGFitted(g, inner, &icon, nullptr, 0.5f, 0.5f, 0.5f);
  } else if (browserfs::SamePathNoThrow(CurrentFolder, RootFolder)) {
    const ikit::igfx::ISVG icon = LoadColoredSvg(g, "b_folder", kFolderIconSvg, Colors[kFolderIconInk].GetColor());
    DrawSVGFitted(g, inner, &icon, nullptr, 0.7f, 0.5f, 0.5f);
  } else {
    // The "<" beneath the folder picture marks that a press leads back to the root.
    ikit::igfx::IText text = DefaultTextStyle();
    DrawTextInRect(g, inner, "<", text, nullptr, 0.5f);
    const ikit::igfx::ISVG icon =
        LoadColoredSvg(g, "b_newfolder", kNewFolderIconSvg, Colors[kFolderIconInk].GetColor());
    DrawSVGFitted(g, inner, &icon, nullptr, 0.7f, 0.5f, 0.5f);
  }
}

// Each branch ends in at most one scan request: cancelling a search, choosing a new root while at
// the root, or going back to the root from a folder below it.
void FileBrowser::PressFolderIcon() {
  if (SearchMode || !SearchText.empty()) {
    SearchText.clear();
    LeaveSearchMode();
    QueueScanRequest(FsPath(), FsPath(), std::string(), FsPath());
    return;
  }
  if (browserfs::SamePathNoThrow(CurrentFolder, RootFolder)) {
    IGfx* g = Hub != nullptr ? Hub->Graphics() : nullptr;
    if (g == nullptr) return;
    const FsPath chosen = PromptForFolder(*g);
    // The chosen folder becomes both root and current folder. An empty path means that nothing was
    // chosen, and the browser stays where it is.
    if (!chosen.empty()) QueueScanRequest(chosen, chosen, std::string(), FsPath());
    return;
  }
  QueueScanRequest(RootFolder, RootFolder, std::string(), FsPath());
}

// ---- search mode --------------------------------------------------------------------

void FileBrowser::EnterSearchMode() {
  // The field keeps its right edge and takes the folder bar's left one: with a bar from 16 to 174
  // and a field from 174 to 198, it becomes 16 to 198. The edge is set and not moved by a step, so
  // entering twice gives the same result.
  IRECT field = SearchField.Rect();
  field.L = FolderTable.Plane.Rect().L;
  SearchField.Layout->SetRect(field, true);
  // The bar now lies under the field, so it must neither draw nor take presses. The mouse is
  // switched off on the table plane and on its bridge plane, since both cover the same area.
  FolderTable.Plane.DrawEnabled = false;
  FolderTable.Plane.SetIgnoreMouse(true);
  FolderTable.Bridge.Plane.SetIgnoreMouse(true);
  SearchField.Redraw();
  FolderIcon.Redraw();
  SearchMode = true;
}

void FileBrowser::LeaveSearchMode() {
  // Leaving drops the text as well; a text left behind would make the next UpdateBounds enter
  // search mode again.
  SearchText.clear();
  // With memory files alone there are no folders to walk through, so the folder bar stays hidden
  // and deaf even outside a search.
  const bool memoryOnly = IncludeRamFiles && !IncludeDiskFiles;
  FolderTable.Plane.DrawEnabled = !memoryOnly;
  FolderTable.Plane.SetIgnoreMouse(memoryOnly);
  FolderTable.Bridge.Plane.SetIgnoreMouse(memoryOnly);
  IRECT field = SearchField.Rect();
  // The field starts again where the folder bar ends, so the bar has to be in its final place
  // before this is called.
  field.L = FolderTable.Plane.Rect().R;
  SearchField.Layout->SetRect(field, true);
  SearchField.Redraw();
  FolderIcon.Redraw();
  SearchMode = false;
  FolderTable.Plane.Redraw();
}

// ---- attaching -------------------------------------------------------------------------

int FileBrowser::Attach(IGfx* g, int n) {
  // Planes take successive indices from n + 1, and the last one used is returned so that the
  // caller can carry on from there. For n = 0 that is 11 with the speaker button and 10 without
  // it, as the index advances only for planes that are attached.
  BrowserPlane.Attach(g, n + 1);
  FileTable.Bridge.Plane.Attach(g, n + 2);
  FileTable.Plane.Attach(g, n + 3);
  FileTable.Bridge.ResetView(true, true);
  FolderTable.Bridge.Plane.Attach(g, n + 4);
  FolderTable.Plane.Attach(g, n + 5);
  FolderTable.Bridge.ResetView(true, true);
  SearchField.Attach(g, n + 6);
  // Fill and border are linked to their slots, while the text colours below are taken as values. A
  // slot changed later reaches those text colours only at the next Attach.
  SearchField.Style.FillColor.SetLink(&Colors[kSearchBG]);
  SearchField.Style.BorderColor.SetLink(&Colors[kSearchBorder]);
  SearchField.Style.TextStyle.mTextEntryBGColor = Colors[kSearchEntryBG].GetColor();
  SearchField.Style.TextStyle.mTextEntryFGColor = Colors[kSearchEntryBorder].GetColor();
  SearchField.Style.TextStyle.mFGColor = Colors[kSearchText].GetColor();
  SearchField.Style.TextColor = VelmorColor(Colors[kSearchText].GetColor());
  SortBar.Attach(g, n + 7);
  FolderIcon.Attach(g, n + 8);
  int index = n + 8;
  if (ShowSpeakerButton) SpeakerButton.Attach(g, ++index);
  UpButton.Attach(g, ++index);
  DownButton.Attach(g, ++index);
  UpdateBounds();
  // Folder lengths depend on measured text, so their layout is asked for with a flag and not done
  // here.
  RelayoutFolders = true;
  return index;
}

// Both tables consist of two planes, and both have to be switched or half a table would stay on
// screen.
void FileBrowser::Hide(bool hide) {
  BrowserPlane.Hide(hide);
  FileTable.Bridge.Plane.Hide(hide);
  FileTable.Plane.Hide(hide);
  FolderTable.Bridge.Plane.Hide(hide);
  FolderTable.Plane.Hide(hide);
  SearchField.Hide(hide);
  SortBar.Hide(hide);
  FolderIcon.Hide(hide);
  if (ShowSpeakerButton) SpeakerButton.Hide(hide);
  UpButton.Hide(hide);
  DownButton.Hide(hide);
  // The layout pass also puts search mode back in line with SearchText.
  UpdateBounds();
  if (!hide) {
    // On showing, the selection is brought into view again, in case it changed while the browser
    // was hidden.
    if (GetSelectedItem() != nullptr) FileTable.ScrollToSelected();
    RelayoutFolders = true;
  }
}

// Takes out the same planes that Attach put in. ShowSpeakerButton has to keep its value in
// between, because both test it: switching it off while attached would leave the speaker button
// behind.
void FileBrowser::Detach(IGfx* g) {
  FileTable.Plane.Remove(g);
  FileTable.Bridge.Plane.Remove(g);
  FolderTable.Plane.Remove(g);
  FolderTable.Bridge.Plane.Remove(g);
  BrowserPlane.Remove(g);
  SearchField.Remove(g);
  SortBar.Remove(g);
  FolderIcon.Remove(g);
  if (ShowSpeakerButton) SpeakerButton.Remove(g);
  UpButton.Remove(g);
  DownButton.Remove(g);
}

}  // namespace VELMOR
