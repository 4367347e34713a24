// The browser's member defaults, its layout functions and the placing of
// every sub-plane inside the browser's rectangle.
// Thread: ui.
#include <algorithm>
#include <cmath>

#include "planes/Hub.h"
#include "planes/PlugMaster.h"
#include "planes/RectHelpers.h"
#include "presets/FileBrowser.h"

namespace VELMOR {

using ikit::igfx::IColor;
using ikit::igfx::IControl;
using ikit::igfx::IGfx;
using ikit::igfx::IMouseMod;

// The defaults are callables that look up their values when called, so replacing SizeUnitFunc also
// changes RowUnitFunc as long as that keeps its default.
FileBrowser::FileBrowser() {
  ScanTakenFunc = [] {};
  ScrollBarWidthFunc = [] { return 0.05; };
  // Hub is filled in by Construct, so until then, or with no Master, the unit is 10.
  SizeUnitFunc = [this] { return Hub != nullptr && Hub->Master != nullptr ? Hub->Master->GetSizeUnit(1.f) : 10.f; };
  RowUnitFunc = [this] { return SizeUnitFunc(); };
  SortBarRadiusFunc = [this] { return 0.5f * SortBar.Rect().H(); };
  ColumnBorderInsetFunc = [this] { return std::max(0.12f * SortBar.Rect().H(), BorderGrabDistance); };
  ColumnsLeftMarginFunc = [] { return 1.f; };
  ColumnsRightMarginFunc = [] { return 1.f; };
  // The loop relies on the order of ColorSlot: slots before kFolderIconInk keep the default
  // colour, those from it onwards start opaque white.
  for (int i = 0; i < kColorSlotCount; ++i) {
    Colors[static_cast<size_t>(i)] = i < kFolderIconInk ? VelmorColor() : VelmorColor(IColor(255, 255, 255, 255));
  }
}

// The position in the list is the key, and one key may colour several slots: colors[3] links both
// kSearchBorder and kSearchEntryBorder. A null entry leaves its slots alone but still takes up its
// position, and entries beyond the table are ignored.
void FileBrowser::LinkSampleBrowserColors(const std::vector<VelmorColor*>& colors) {
  // For each key of the sampler's list, the slots it colours.
  static const std::vector<std::vector<ColorSlot>> kSlotsOfKey = {
      {kBG},
      {kBorder},
      {kSearchBG},
      {kSearchBorder, kSearchEntryBorder},
      {kSearchText, kSearchEntryText},
      {kSearchEntryBG},
      {kFileListBG},
      {kFileText, kSelectedText},
      {kSortBarBG},
      {kSortBarBorder},
      {kSortBarText},
      {kSelectButtonsBG, kSpeakerBG, kPrevBG, kNextBG},
      {kSelectButtonsBorder, kSpeakerBorder, kPrevBorder, kNextBorder},
      {kFolderBG},
      {kFolderBorder, kCurrentFolderBorder},
      {kFolderText, kCurrentFolderText},
      {kCurrentFolderBG},
      {kHoverItemBG, kSelectedBG},
      {kSelectedBorder},
      {kRootButtonBG},
      {kRootButtonBorder},
      {kRootButtonText},
  };
  for (size_t key = 0; key < colors.size() && key < kSlotsOfKey.size(); ++key) {
    if (colors[key] == nullptr) continue;
    for (const ColorSlot slot : kSlotsOfKey[key]) Colors[static_cast<size_t>(slot)].SetLink(colors[key]);
  }
}

void FileBrowser::RemoteFunctions() {
  using P = VELMOR::Plane;
  auto gfx = [](IGfx*, IControl*, P*, const IRECT&) {};
  auto mouse = [](IControl*, P*, const IRECT&, float, float, const IMouseMod&) {};
  auto drag = [](IControl*, P*, const IRECT&, float, float, float, float, const IMouseMod&) {};
  P::Append(BrowserPlane.RemoteDrawFuncs, gfx);
  P::Append(BrowserPlane.RemoteMouseDownFuncs, mouse);
  P::Append(BrowserPlane.RemoteMouseUpFuncs, mouse);
  P::Append(BrowserPlane.RemoteMouseDoubleFuncs, mouse);
  P::Append(BrowserPlane.RemoteMouseOverFuncs, mouse);
  P::Append(BrowserPlane.RemoteMouseOverOnceFuncs, mouse);
  P::Append(BrowserPlane.RemoteMouseDragFuncs, drag);
  P::Append(BrowserPlane.RemoteOnResizeFuncs, gfx);
  P::Append(BrowserPlane.RemoteOnRescaleFuncs, gfx);
  P::Append(BrowserPlane.RemoteMouseOutFuncs, gfx);
}

// Runs on construction, attaching, hiding and each resize. With u = 10 and a browser from x = 0 to
// 200, m is 2 and h is 12: the folder icon starts at 2, the folder bar runs from 16 to 174 and the
// search field from 174 to 198.
void FileBrowser::UpdateBounds() {
  const IRECT b = BrowserPlane.Rect();
  const float u = SizeUnitFunc();
  const float r = RowUnitFunc();
  const float m = 0.2f * u;
  const float h = 1.2f * u;
  const float iL = b.L + m, iT = b.T + m, iR = b.R - m, iB = b.B - m;

  FolderIconCell = IRECT(iL, iT, iL + h, iT + h);
  const IRECT icon = ScaleRectAboutCentre(FolderIconCell, 0.9);
  const IRECT search(iR - 2.f * h, iT, iR, iT + h);
  const float folderLeft = iL + h + m;
  float folderRight = iR - 2.f * h;
  // In a very narrow browser the bar would end before it starts, so it gets a positive width
  // instead.
  if (folderRight <= folderLeft) folderRight = folderLeft + std::max(u, h);
  const IRECT folders(folderLeft, iT, folderRight, iT + h);
  const float sortTop = iT + h + m;
  const float sortBottom = sortTop + 0.8f * h;
  const IRECT sortBar(iL, sortTop, iR, sortBottom);
  const IRECT files(iL, sortBottom, iR, iB);
  FolderBarTop = iT;
  FolderBarBottom = iT + h;

  FileTable.UnitLength = u;
  const float c = std::max(2.f * u, folders.W() / 3.f);
  // FolderUnit moves only when c has drifted more than half a size unit, so small resizes leave
  // folder lengths, which DrawFolder measures in this unit, unchanged. With u = 10 and a stored
  // 50, a c of 53 keeps 50 and a c of 56 replaces it.
  if (FolderUnit <= 0.f || c > FolderUnit + 0.5f * u || c < FolderUnit - 0.5f * u) FolderUnit = c;
  FolderTable.UnitLength = FolderUnit;

  FolderIcon.Layout->SetRect(icon, true);
  FolderTable.Plane.Layout->SetRect(folders, true);
  FolderTable.Bridge.Plane.Layout->SetRect(folders, true);
  FileTable.Plane.Layout->SetRect(files, true);
  FileTable.Bridge.Plane.Layout->SetRect(files, true);
  SearchField.Layout->SetRect(search, true);
  SortBar.Layout->SetRect(sortBar, true);

  ButtonColumnRect = IRECT(iL, sortBottom, iL + r, iB);
  const float height = iB - sortBottom;
  // The buttons start a fifth of the way into the height left after three units: with height 130
  // and u = 10, that is 20 below the sort bar.
  const float top = sortBottom + 0.2f * (height - 3.f * u);
  const float left = iL + 0.135f * r, right = iL + 0.765f * r;
  auto centred = [&](float cellTop, float cellBottom, float buttonHeight) {
    const float mid = 0.5f * (cellTop + cellBottom);
    return IRECT(left, mid - buttonHeight / 2.f, right, mid + buttonHeight / 2.f);
  };
  // The cells are 3, 2 and 2 units high, and each button is r / 6 shorter than its cell, which
  // leaves the gaps between them.
  const IRECT speaker = centred(top, top + 3.f * u, 3.f * u - r / 6.f);
  const IRECT up = centred(top + 3.f * u, top + 5.f * u, 2.f * u - r / 6.f);
  const IRECT down = centred(top + 5.f * u, top + 7.f * u, 2.f * u - r / 6.f);
  SpeakerButton.Layout->SetRect(speaker, true);
  UpButton.Layout->SetRect(up, true);
  DownButton.Layout->SetRect(down, true);
  // The column shrinks to the span the buttons really take, so this has to follow their placing.
  ButtonColumnRect.T = speaker.T;
  ButtonColumnRect.B = down.B;

  // The search field was just set to its narrow place, so a pending search has to widen it again.
  // Search mode with no text ends here.
  if (!SearchText.empty())
    EnterSearchMode();
  else if (SearchMode)
    LeaveSearchMode();
}

// The left and right edges come from the sort bar and range gives only top and bottom, so header
// cells and row cells line up whatever rectangle a row passes.
std::vector<IRECT> FileBrowser::GetColumnRects(const IRECT& range) const {
  std::vector<IRECT> rects;
  if (Columns.empty()) return rects;
  const IRECT bar = SortBar.Rect();
  const float r = RowUnitFunc();
  const float left = bar.L + ColumnsLeftMarginFunc() * r;
  const float right = bar.R - ColumnsRightMarginFunc() * r;
  double total = 0.0;
  for (const Column& column : Columns) total += column.Width;
  double x = left;
  for (const Column& column : Columns) {
    // Widths are weights, not lengths: 2, 1 and 1 over 200 give 100, 50 and 50. If they add up to
    // zero the columns share the space equally.
    const double share = total > 0.0 ? column.Width / total : 1.0 / static_cast<double>(Columns.size());
    const double next = x + share * (right - left);
    rects.emplace_back(static_cast<float>(x), range.T, static_cast<float>(next), range.B);
    x = next;
  }
  return rects;
}

// Returns k for the border between columns k and k + 1, or -1 when x is near none. The right edge
// of the last column is not a border, and writing the test as k + 1 < size also keeps an empty
// list from wrapping round.
int FileBrowser::BorderAt(float x) const {
  const std::vector<IRECT> rects = GetColumnRects(SortBar.Rect());
  const float grab = std::max(0.1f * SortBar.Rect().H(), BorderGrabDistance);
  const float inset = ColumnBorderInsetFunc();
  for (size_t k = 0; k + 1 < rects.size(); ++k) {
    // The grab point lies inset to the left of the true column edge, so the inset has to be taken
    // off here as well.
    if (std::fabs(x - (rects[k].R - inset)) <= grab) return static_cast<int>(k);
  }
  return -1;
}

}  // namespace VELMOR
