// The browser's rows: columns and cells, file and folder rows, their drawing,
// hover and presses, and the order of the file rows.
// Thread: ui; SetPath, SetRamFile, SetColumnText, SyncCells and FindRamText
// also on the scan thread, for the scan's records (which read the scan's
// snapshot, never the browser).
#include <algorithm>
#include <system_error>

#include "foundation/ColorFunctions.h"
#include "foundation/Files.h"
#include "graphics/IGfx.h"
#include "graphics/ISVG.h"
#include "planes/DrawHelpers.h"
#include "planes/Hub.h"
#include "planes/PlugMaster.h"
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
using ikit::igfx::IMouseMod;
using ikit::igfx::IText;
using FI = FileBrowser::FileItem;
using FF = FileBrowser::FileFolder;

// ---- columns ------------------------------------------------------------------

void FileBrowser::AddColumn(const std::string& name, float width,
                            std::function<bool(const FileItem&, const FileItem&)> compare) {
  // The width is a weight relative to the other columns, and the name is the key by which cells
  // are matched. Without a compare function, sorting by this column falls back to the row's name.
  Columns.push_back(Column{name, std::string(), width, std::move(compare), false});
}

const std::vector<FileBrowser::Column>* FI::ColumnList() const {
  // A scan record carries a snapshot and must read that, so the browser's live list is never
  // touched from the scan thread.
  if (Snapshot) return &Snapshot->Columns;
  return Browser != nullptr ? &Browser->Columns : nullptr;
}

// Adds a cell and does not replace one: set twice, the first text wins, since FindCell and
// SyncCells both take the first match. A name that is no column is dropped without notice. Cells
// may arrive in any order, as SyncCells sorts them out.
void FI::SetColumnText(const std::string& name, const std::string& text) {
  const std::vector<Column>* columns = ColumnList();
  if (columns == nullptr) return;
  for (const Column& column : *columns) {
    if (column.Name == name) {
      Cells.push_back(Column{name, text, column.Width, column.Compare, false});
      return;
    }
  }
}

// Brings the cells into column order, one for each column. With columns Name, Size, Date and cells
// Date, Name, the result is Name, an empty Size, Date. Cells that match no column are lost.
void FI::SyncCells() {
  const std::vector<Column>* columns = ColumnList();
  if (columns == nullptr || columns->empty()) return;
  // Rows already in order leave here without any allocation.
  bool same = Cells.size() == columns->size();
  for (size_t i = 0; same && i < Cells.size(); ++i) same = Cells[i].Name == (*columns)[i].Name;
  if (same) return;
  std::vector<Column> synced;
  synced.reserve(columns->size());
  // A cell that was moved out must not be looked at again, and two columns of the same name each
  // need a cell of their own.
  std::vector<bool> taken(Cells.size(), false);
  for (const Column& column : *columns) {
    bool found = false;
    for (size_t i = 0; i < Cells.size(); ++i) {
      if (!taken[i] && Cells[i].Name == column.Name) {
        taken[i] = true;
        synced.push_back(std::move(Cells[i]));
        found = true;
        break;
      }
    }
    if (!found) synced.push_back(Column{column.Name, std::string(), column.Width, column.Compare, false});
  }
  Cells = std::move(synced);
}

const FileBrowser::Column* FI::FindCell(std::string_view column) const {
  for (const Column& cell : Cells)
    if (cell.Name == column) return &cell;
  return nullptr;
}

void FileBrowser::FillItemCells(FileItem& row) const {
  if (!ItemInfoFunc) return;
  try {
    ItemInfoFunc(row);
  } catch (...) {
    // An owner's reader that fails leaves the row's cells as they are.
  }
  // Runs after a failure too: cells written before the exception are kept and the missing ones
  // filled with empty text. Drawing and hovering pair cell i with column i, so the order has to
  // hold.
  row.SyncCells();
}

// ---- file rows ----------------------------------------------------------------

namespace {
// Tags in UserData that tell the browser's row planes apart from any other.
const char kFileItemTag = 'f';
// The address of the tag is the mark, not the letter in it, so the two tags have to remain
// separate objects.
const char kFileFolderTag = 'd';
}  // namespace

FI::FileItem() { UserData = const_cast<char*>(&kFileItemTag); }

FI* FI::From(VELMOR::Plane* plane) {
  // The cast is valid because the constructor sets the tag. A row whose UserData is used for
  // something else would no longer be recognised.
  return plane != nullptr && plane->UserData == &kFileItemTag ? static_cast<FI*>(plane) : nullptr;
}

std::shared_ptr<FI> FI::From(const std::shared_ptr<VELMOR::Plane>& plane) {
  // The result shares ownership with the plane passed in, so the row stays alive as long as either
  // pointer does.
  return From(plane.get()) != nullptr ? std::static_pointer_cast<FI>(plane) : nullptr;
}

FF::FileFolder() { UserData = const_cast<char*>(&kFileFolderTag); }

FF* FF::From(VELMOR::Plane* plane) {
  return plane != nullptr && plane->UserData == &kFileFolderTag ? static_cast<FF*>(plane) : nullptr;
}

// The row gets no parent rectangle and no layout manager. The handlers are registered before
// Browser is set, which works because they read it when they run and test it for null.
void FI::Construct(VELMOR::Hub* hub, const std::string& name, FileBrowser* browser) {
  VELMOR::Plane::Construct(hub, name, -1, nullptr, nullptr, nullptr, false);
  RemoteFunctions();
  Browser = browser;
  DrawStyle = false;
}

void FI::SetPath(const FsPath& path) {
  Path = browserfs::Native(path);
  // The stem drops the last extension, for folders too: "kick.wav" shows as "kick" and a folder
  // "v1.2" as "v1".
  Name = Path.stem().string();
  IsFolder = browserfs::IsFolderNoThrow(Path);
  Visible = true;
}

void FI::SetRamFile(const FsPath& name) {
  Name = name.stem().string();
  // A memory file has no place on disk, so its path is just the name and the disk is not asked
  // whether it is a folder.
  Path = name;
  IsFolder = false;
  Visible = true;
  IsRam = true;
}

// Copies what the row shows, not its ties: Browser, Snapshot and the selection stay those of the
// receiving row.
void FI::CopyFrom(const FileItem& other) {
  Cells = other.Cells;
  Path = other.Path;
  Name = other.Name;
  IsRam = other.IsRam;
  Visible = other.Visible;
  // Keeps the rule that a memory file is never a folder, whatever the source says.
  IsFolder = other.IsFolder && !other.IsRam;
}

bool FI::IsSelected() const {
  if (Browser == nullptr) return false;
  const VarTable::RowPtr selected = Browser->FileTable.Selected.lock();
  // Selection is held by the table and not in the row, so it is found by comparing planes. An
  // expired selection counts as none.
  return selected && selected->Plane.get() == this;
}

// The pointer leads into a RAMFile held by the snapshot or the browser, so it must not be kept
// after that list changes. If several files share the name, the first one wins.
const std::string* FI::FindRamText() const {
  const std::vector<std::shared_ptr<RAMFile>>* files =
      Snapshot ? &Snapshot->RamFiles : (Browser != nullptr ? &Browser->RamFiles : nullptr);
  if (files == nullptr) return nullptr;
  for (const std::shared_ptr<RAMFile>& file : *files)
    if (file && file->Name == Name) return &file->Text;
  return nullptr;
}

FI* FileBrowser::GetHoveredItem() const {
  const VarTable::RowPtr hovered = FileTable.Hovered.lock();
  return hovered ? FileItem::From(hovered->Plane.get()) : nullptr;
}

void FI::RemoteFunctions() {
  // Clearing first keeps a repeated Construct from registering the handlers twice.
  ClearRemoteFunctions();
  using P = VELMOR::Plane;
  P::Append(RemoteDrawFuncs, [this](IGfx* g, IControl*, P*, const IRECT& r) {
    if (g != nullptr) DrawRow(*g, r);
  });
  P::Append(RemoteMouseDownFuncs, [this](IControl*, P*, const IRECT&, float, float, const IMouseMod& mod) {
    if (mod.L) PressRow();
  });
  P::Append(RemoteMouseDoubleFuncs, [this](IControl*, P*, const IRECT&, float, float, const IMouseMod&) {
    // A double press on a row that is not selected does nothing. The locked pointer below keeps
    // the table's row alive during the callback.
    if (Browser == nullptr || !IsSelected()) return;
    if (const VarTable::RowPtr selected = Browser->FileTable.Selected.lock())
      Browser->FileTable.SelectCallback(selected);
  });
  P::Append(RemoteMouseOverFuncs,
            [this](IControl*, P*, const IRECT&, float x, float y, const IMouseMod&) { HoverRow(x, y); });
}

namespace {

// The inner rectangle of a row: the margins taken off, the middle 90 % of its height.
IRECT BrowserRowInnerRect(const FileBrowser& browser, const IRECT& r) {
  const float u = browser.RowUnitFunc();
  const float ml = browser.ColumnsLeftMarginFunc();
  const float mr = browser.ColumnsRightMarginFunc();
  const float inset = 0.05f * r.H();
  return IRECT(r.L + ml * u, r.T + inset, r.R - mr * u, r.B - inset);
}

}  // namespace

void FI::DrawRow(IGfx& g, const IRECT& r) {
  if (!Visible || Browser == nullptr) return;
  FileBrowser& b = *Browser;
  const float s = b.SizeUnitFunc();
  const float u = b.RowUnitFunc();
  const float mr = b.ColumnsRightMarginFunc();
  const IRECT inner = BrowserRowInnerRect(b, r);
  const std::vector<IRECT> columns = b.GetColumnRects(inner);
  // With no columns the row still draws from the left margin, which is enough for a folder's icon
  // and name.
  const float c0 = columns.empty() ? inner.L : columns.front().L;
  const IRECT band(c0, inner.T + 0.1f * inner.H(), inner.R, inner.B - 0.1f * inner.H());
  // The background reaches a tenth of the row's height left of the first column, so the text does
  // not touch its edge: 2 for a row 20 high.
  BackgroundRect = IRECT(c0 - r.H() / 10.f, r.T, r.R - mr * u, r.B);

  const bool selected = IsSelected();
  const float radius = 0.2f * ShorterSide(BackgroundRect);
  if (Hovered || selected) {
    g.PathClear();
    PathRoundedRect(g, BackgroundRect, radius, radius, radius, radius);
    g.PathFill(b.Colors[kHoverItemBG].GetPattern());
  }
  // Hovered and selected rows share one fill, so the outline is what sets a selected file apart.
  if (selected && !IsFolderRow()) {
    VelmorColor& outline = b.Colors[kSelectedBorder];
    // The outline's width follows the Master's unit and not SizeUnitFunc, so it keeps its weight
    // when the browser's unit is replaced.
    const float master = Hub != nullptr && Hub->Master != nullptr ? Hub->Master->GetSizeUnit(1.f) : s;
    ikit::igfx::IStrokeStyle stroke;
    stroke.mMiterLimit = 10.f;
    g.PathClear();
    PathRoundedRect(g, BackgroundRect, radius, radius, radius, radius);
    g.PathStroke(OrientedColor(outline, BackgroundRect, true), 0.05f * master, stroke);
  }

  IText style(0.8f * s, b.Colors[kFileText].GetColor(), "Roboto-Regular", ikit::igfx::kAlignNear,
              ikit::igfx::kVAlignMiddle);
  if (IsFolder) {
    const ikit::igfx::ISVG icon = LoadColoredSvg(g, "b_folder", kFolderIconSvg, b.Colors[kFolderIconInk].GetColor());
    const IRECT own(0.f, 0.f, 0.7f * icon.W(), 0.7f * icon.H());
    // An icon without a width cannot give its proportions, so 1.64 times the band's height stands
    // in: 32.8 for a band 20 high.
    const IRECT fitted = icon.W() > 0.f ? FitRectInRect(band, own) : IRECT(0.f, 0.f, band.H() * 1.64f, band.H());
    const float w = fitted.W();
    IRECT iconRect(c0 + 0.1f * w, band.T + 0.1f * band.H(), c0 + 0.9f * w, band.B - 0.1f * band.H());
    const ikit::igfx::IBlend blend(0, 0.85f);
    DrawSVGFitted(g, iconRect, &icon, &blend, 1.f, 0.f, 0.5f);
    const float c = band.MH();
    const float t = style.mSize;
    const IRECT text(c0 + w + 0.2f * band.H(), c - t / 2.f, band.R - 0.2f * band.H(), c + t / 2.f);
    DrawTextInRect(g, text, Name, style, nullptr, 0.8f);
    return;
  }
  // Both limits are needed, since a row filled before the columns changed may hold more or fewer
  // cells than there are rectangles.
  for (size_t i = 0; i < Cells.size() && i < columns.size(); ++i) {
    Column& cell = Cells[i];
    const IRECT& ci = columns[i];
    if (cell.Name == "Date" && IsRam) {
      const ikit::igfx::ISVG chip = LoadColoredSvg(g, "b_chip", kChipIconSvg, b.Colors[kChipInk].GetColor());
      IRECT area = ci;
      DrawSVGFitted(g, area, &chip, nullptr, 0.5f, 0.5f, 0.5f);
      continue;
    }
    cell.Clipped = false;
    // A text equal to the column's own name counts as no value and is left blank.
    if (cell.Text == cell.Name) continue;
    const IRECT area(ci.L, ci.T + 0.05f * ci.H(), ci.L + 0.95f * ci.W(), ci.T + 0.95f * ci.H());
    const double lowest = cell.Name == "Date" ? 0.2 : 0.8;
    bool cut = false;
    DrawTextInRect(g, area, cell.Text, style, nullptr, 0.8f, false, "", lowest, 1.0, false, nullptr, &cut);
    // HoverRow reads this flag, so a tip with the full text appears only for cells that were cut
    // in the last drawing.
    cell.Clipped = cut;
  }
}

// Rebuilds the same rectangles as DrawRow, so what is tested is what was drawn. On an edge shared
// by two columns the left one is tried first, and the right one still gets its turn if the left is
// not clipped.
void FI::HoverRow(float x, float y) {
  if (Browser == nullptr) return;
  const IRECT inner = BrowserRowInnerRect(*Browser, Rect());
  const std::vector<IRECT> columns = Browser->GetColumnRects(inner);
  for (size_t i = 0; i < Cells.size() && i < columns.size(); ++i) {
    if (InsideInclusive(columns[i], x, y) && Cells[i].Clipped) {
      browserui::PointToolTip(Hub, columns[i], Cells[i].Text);
      return;
    }
  }
}

void FI::PressRow() {
  if (Browser == nullptr) return;
  FileBrowser& b = *Browser;
  if (IsFolder) {
    // Leaving search mode clears the text and brings back the folder bar before the folder is
    // opened; the request itself carries an empty search text.
    if (b.SearchMode) b.LeaveSearchMode();
    b.QueueScanRequest(b.RootFolder, Path, std::string(), FsPath());
    return;
  }
  // A press that newly selected this row has already called the selection
  // callback (the table selects before it hands the press on); one on the
  // row that was selected before runs it again.
  if (IsSelected() && b.FileTable.PreviousSelection.lock() == b.FileTable.Selected.lock()) {
    if (const VarTable::RowPtr selected = b.FileTable.Selected.lock()) b.FileTable.SelectCallback(selected);
  }
}

// ---- folder rows ----------------------------------------------------------------

FF::~FileFolder() {
  Row.reset();
  Name.clear();
  Path.clear();
}

void FF::RemoteFunctions() {
  ClearRemoteFunctions();
  using P = VELMOR::Plane;
  P::Append(RemoteDrawFuncs, [this](IGfx* g, IControl*, P*, const IRECT& r) {
    if (g != nullptr) DrawFolder(*g, r);
  });
  P::Append(RemoteMouseDownFuncs, [this](IControl*, P*, const IRECT&, float, float, const IMouseMod& mod) {
    if (mod.L) PressFolder();
  });
  P::Append(RemoteMouseOverFuncs,
            [this](IControl*, P*, const IRECT&, float x, float y, const IMouseMod&) { HoverFolder(x, y); });
  P::Append(RemoteMouseOutFuncs, [this](IGfx* g, IControl*, P*, const IRECT&) { Redraw(g); });
}

void FF::DrawFolder(IGfx& g, const IRECT& r) {
  if (Browser == nullptr) return;
  FileBrowser& b = *Browser;
  // No folder is drawn while Busy is set; the flag is atomic, so it can be read here without a
  // lock.
  if (b.Busy.load()) return;
  const float m = r.H() / 8.f;
  // The text follows changes of the size unit since RebuildSizeUnit was stored: stored 10, now 12,
  // gives 1.2, so a row 40 high has text of 0.4 * 40 * 1.2 = 19.2.
  const float scale = b.RebuildSizeUnit > 0.f ? b.SizeUnitFunc() / b.RebuildSizeUnit : 1.f;
  const bool current = browserfs::SamePathNoThrow(Path, b.CurrentFolder);
  IColor textColor = b.Colors[current ? kCurrentFolderText : kFolderText].GetColor();
  if (!current) textColor = browserui::ScaleRgb(textColor, 0.8f);
  IText style(std::max(1.f, 0.4f * r.H() * scale), textColor, "Roboto-Regular", ikit::igfx::kAlignCenter,
              ikit::igfx::kVAlignMiddle);
  const std::string text = Name + " ";
  const IRECT measured = MeasureText(g, text, style);
  if (b.FolderUnit > 0.f) {
    // Text width plus four margins, in folder units: a text 60 wide with m = 5 and FolderUnit 50
    // gives 1.6.
    const double length = (measured.W() + 4.f * m) / b.FolderUnit;
    // The right length is known only once the text can be measured, so drawing corrects it: it
    // stores the length, lays the folders out again, asks for a redraw and stops. The next pass
    // finds the length matching and draws. The tolerance keeps rounding from repeating this
    // endlessly.
    if (const VarTable::RowPtr row = Row.lock(); row && std::abs(row->Length - length) > 1e-3) {
      row->Length = length;
      b.FolderTable.UpdateVarRects();
      b.FolderTable.ScrollToSelected();
      b.FolderTable.Plane.Redraw();
      Redraw();
      return;
    }
  }
  const float barTop = b.FolderBarTop, barBottom = b.FolderBarBottom;
  // Height and middle come from the folder bar, so boxes sit alike whatever the row's rectangle
  // is. Before UpdateBounds has set the bar's edges, the row's own are used.
  const float barHeight = barBottom > barTop ? barBottom - barTop : r.H();
  const float mid = barBottom > barTop ? 0.5f * (barTop + barBottom) : r.MH();
  const IRECT box(r.L + m / 2.f, mid - 0.475f * barHeight, r.R - m / 2.f, mid + 0.475f * barHeight);
  PlaneStyle boxStyle;
  boxStyle.CornerRadius = 0.2f;
  boxStyle.BorderOn = true;
  boxStyle.FillColor = b.Colors[current ? kCurrentFolderBG : kFolderBG].GetPattern();
  boxStyle.BorderColor = b.Colors[current ? kCurrentFolderBorder : kFolderBorder].GetPattern();
  boxStyle.Draw(g, box);
  const IRECT textRect = SubRectByFraction(box, 1.0, 0.9, 0.5, 0.5);
  style.mFGColor = textColor;
  // At the measured size, so that the box fits the text it was measured for.
  g.BackendDrawText(style, text.c_str(), IRECT(textRect.L + m, textRect.T, textRect.R + m, textRect.B));
}

void FF::PressFolder() {
  if (Browser == nullptr) return;
  FileBrowser& b = *Browser;
  // A press on the folder already shown would only repeat its scan.
  if (browserfs::SamePathNoThrow(b.CurrentFolder, Path)) return;
  b.QueueScanRequest(b.RootFolder, Path, std::string(), FsPath());
}

void FF::HoverFolder(float x, float y) {
  if (!InsideInclusive(Rect(), x, y)) return;
  browserui::PointToolTip(Hub, Rect(), PathText(Path) + "<br> - Mouse click: Navigates into this Folder");
}

// ---- order ------------------------------------------------------------------------

bool FileBrowser::CompareRows(const std::shared_ptr<FileItem>& a, const std::shared_ptr<FileItem>& b) const {
  // A null row sorts behind any real one, and two nulls are equal. Sorting needs this strict
  // order: a row must never come before itself.
  if (!a || !b) return static_cast<bool>(a) && !b;
  const bool fa = a->IsFolderRow(), fb = b->IsFolderRow();
  // Folders stay above files in both directions, since this is decided before SortAscending is
  // looked at.
  if (fa != fb) return fa;
  const Column* ca = a->FindCell(SortColumn);
  const Column* cb = b->FindCell(SortColumn);
  // Both rows need the cell and its compare function; otherwise the names decide.
  if (ca != nullptr && cb != nullptr && ca->Compare && cb->Compare) {
    // Descending order swaps the arguments instead of negating the result. Negation would make two
    // equal rows each come before the other, which breaks the strict order.
    return SortAscending ? ca->Compare(*a, *b) : cb->Compare(*b, *a);
  }
  return SortAscending ? a->Name < b->Name : b->Name < a->Name;
}

}  // namespace VELMOR
