// The browser on screen: its layout numbers, and simulated pointer and key
// events on its planes (search mode, folder icon, sort headers, column
// borders, scroll bar, arrow keys and buttons), with a picture of it.
#include "presets/SortKeys.h"
#include "tests/presets/BrowserRig.h"

namespace presetstest {
namespace {

using ::testing::ElementsAre;
using VELMOR::VelmorColor;

// Drives a FileBrowser by simulated input and by setting its fields, and checks the outcome in
// rectangles, row names, tool tips and pixels. LayoutTest constructs a browser at a chosen size
// unit without opening an editor, while ScreenTest attaches one to an editor over a temporary
// folder tree. A ScreenTest usually calls Populate to scan and draw, sends pointer or key events,
// and then lets Settle or OnIdle deliver the scan or the sorting before it reads Names() or the
// selection. Rows get their places when drawn, so a Frame belongs between a changed list and
// RowRect.
class LayoutTest : public BrowserTest {
 protected:
  // Set SizeUnitFunc before calling this: the planes are placed during Construct, and the tests
  // read their rectangles right after it.
  void BuildAt(const IRECT& r) { browser->Construct(&hub, "Layout:FileBrowser", -1, &r, nullptr, nullptr, false); }
  // Edges are compared within a thousandth because values such as 25.6 or 312.8 have no exact
  // float form. The checks do not stop the test, so one wrong rectangle reports each edge that is
  // off.
  static void ExpectRect(const IRECT& got, const IRECT& want) {
    EXPECT_NEAR(got.L, want.L, 1e-3f);
    EXPECT_NEAR(got.T, want.T, 1e-3f);
    EXPECT_NEAR(got.R, want.R, 1e-3f);
    EXPECT_NEAR(got.B, want.B, 1e-3f);
  }
};

TEST_F(LayoutTest, TheDefaultFunctionsAtUnitTenPlaceEveryPlane) {
  browser->SizeUnitFunc = [] { return 10.f; };
  BuildAt(IRECT(0.f, 0.f, 400.f, 300.f));
  // At unit 10 the margin is 2 and the top bar is 12 high. The icon cell is a 12 by 12 square, and
  // the icon sits 0.6 inside it, a twentieth of its side.
  ExpectRect(browser->FolderIconCell, IRECT(2.f, 2.f, 14.f, 14.f));
  ExpectRect(browser->FolderIcon.Rect(), IRECT(2.6f, 2.6f, 13.4f, 13.4f));
  // The search field is two bar heights wide and ends at the right margin: 398 - 24 = 374. The
  // folder bar fills what is left, from 14 + 2 = 16 to 374, and the sort bar starts one margin
  // below at 16.
  ExpectRect(browser->SearchField.Rect(), IRECT(374.f, 2.f, 398.f, 14.f));
  ExpectRect(browser->FolderTable.Plane.Rect(), IRECT(16.f, 2.f, 374.f, 14.f));
  ExpectRect(browser->SortBar.Rect(), IRECT(2.f, 16.f, 398.f, 25.6f));
  ExpectRect(browser->FileTable.Plane.Rect(), IRECT(2.f, 25.6f, 398.f, 298.f));
  EXPECT_FLOAT_EQ(browser->FileTable.UnitLength, 10.f);
  // The side buttons: 0.63 u wide, 2.83 u, 1.83 u and 1.83 u high, u/6 apart.
  const IRECT speaker = browser->SpeakerButton.Rect();
  const IRECT up = browser->UpButton.Rect();
  const IRECT down = browser->DownButton.Rect();
  EXPECT_NEAR(speaker.W(), 6.3f, 1e-3f);
  EXPECT_NEAR(speaker.H(), 28.333f, 1e-2f);
  EXPECT_NEAR(up.H(), 18.333f, 1e-2f);
  EXPECT_NEAR(down.H(), 18.333f, 1e-2f);
  EXPECT_NEAR(up.T - speaker.B, 10.f / 6.f, 1e-3f);
  EXPECT_NEAR(down.T - up.B, 10.f / 6.f, 1e-3f);
  EXPECT_NEAR(speaker.L, 2.f + 1.35f, 1e-3f);
  EXPECT_NEAR(browser->ButtonColumnRect.T, speaker.T, 1e-3f);
  EXPECT_NEAR(browser->ButtonColumnRect.B, down.B, 1e-3f);
  // The columns share the sort bar less a row unit on each side.
  browser->AddColumn("Name", 1.f, nullptr);
  browser->AddColumn("Length", 0.25f, nullptr);
  // Just the top and bottom of the rectangle passed in count; its left and right (0 and 1) are
  // ignored. Left and right come from the sort bar, 2 to 398, less 10 on each side, which leaves
  // 376. Weights 1 and 0.25 split that into 376 / 1.25 = 300.8 and 75.2.
  const std::vector<IRECT> columns = browser->GetColumnRects(IRECT(0.f, 50.f, 1.f, 60.f));
  ASSERT_EQ(columns.size(), 2u);
  ExpectRect(columns[0], IRECT(12.f, 50.f, 12.f + 300.8f, 60.f));
  ExpectRect(columns[1], IRECT(312.8f, 50.f, 388.f, 60.f));
}

// At a width of 30 the search field would start at 30 - 2 - 24 = 4, left of the folder bar's own
// start at 16, and the bar's width would come out as -12. The check asks for a width of 12 from
// the same start instead.
TEST_F(LayoutTest, ANarrowBrowserGivesTheFolderBarOneAndAHalfUnitsNeverLess) {
  browser->SizeUnitFunc = [] { return 10.f; };
  BuildAt(IRECT(0.f, 0.f, 30.f, 100.f));
  const IRECT folders = browser->FolderTable.Plane.Rect();
  EXPECT_NEAR(folders.L, 16.f, 1e-3f);
  EXPECT_NEAR(folders.W(), 12.f, 1e-3f);
}

TEST_F(LayoutTest, SmallResizesKeepTheFolderUnitAndTheSizeUnitScalesEverything) {
  float unit = 10.f;
  // The lambda holds a reference, so changing the local variable is enough for the next
  // UpdateBounds to see the new unit.
  browser->SizeUnitFunc = [&unit] { return unit; };
  BuildAt(IRECT(0.f, 0.f, 400.f, 300.f));
  const float before = browser->FolderTable.UnitLength;
  // The folder unit is a third of the folder bar's width: the bar is 358 wide here.
  EXPECT_NEAR(before, 358.f / 3.f, 1e-3f);
  // Ten more pixels would make the unit 368 / 3 = 122.67, up 3.33 and below the threshold of 5, so
  // the old value stays. At 430 it would be 129.33, up 10, and the new value is taken.
  browser->BrowserPlane.Layout->SetRect(IRECT(0.f, 0.f, 410.f, 300.f), false);
  browser->UpdateBounds();
  EXPECT_FLOAT_EQ(browser->FolderTable.UnitLength, before);  // 3.3 more is less than half a unit
  browser->BrowserPlane.Layout->SetRect(IRECT(0.f, 0.f, 430.f, 300.f), false);
  browser->UpdateBounds();
  EXPECT_NEAR(browser->FolderTable.UnitLength, 388.f / 3.f, 1e-3f);
  unit = 20.f;  // the row unit follows unless replaced
  browser->UpdateBounds();
  EXPECT_FLOAT_EQ(browser->FileTable.UnitLength, 20.f);
  EXPECT_NEAR(browser->SortBar.Rect().H(), 19.2f, 1e-3f);
  EXPECT_NEAR(browser->SpeakerButton.Rect().W(), 12.6f, 1e-3f);
}

// The browser attached to an editor over a folder of sample files.
class ScreenTest : public BrowserTest {
 protected:
  // The order matters: the columns, filter and row function are in place before Build, and the
  // editor has to be open before Attach can use g.
  ScreenTest() {
    browser->ExtensionFilter = {".wav"};
    browser->AddColumn("Name", 1.f, nullptr);
    browser->AddColumn("Author", 0.6f, nullptr);
    // Length cells are text such as "285.00 ms", so this column brings its own comparison; the
    // other columns pass none.
    browser->AddColumn("Length", 0.4f, [](const FileItem& a, const FileItem& b) {
      return VELMOR::LengthTextBefore(a.FindCell("Length")->Text, b.FindCell("Length")->Text);
    });
    browser->AddColumn("Date", 0.6f, nullptr);
    // Cells are cleared and then added in column order, which the tests rely on when they read
    // Cells[1] as the author. The length grows with the name: "snare" gives 100 + 37 * 5 = 285 and
    // "kick 0" gives 322. Names that do not begin with 'k' get an author too long for its column.
    browser->ItemInfoFunc = [](FileItem& row) {
      row.Cells.clear();
      row.SetColumnText("Name", row.Name);
      row.SetColumnText("Author", row.Name[0] == 'k' ? "Velmor" : "A very long author name indeed");
      row.SetColumnText("Length", std::to_string(100 + 37 * static_cast<int>(row.Name.size())) + ".00 ms");
      row.SetColumnText("Date", "01-08-2025 10:00:00");
    };
    Build();
    OpenEditor();
    last = browser->Attach(g, 0);
  }
  // Lists "Drums", which holds two folders, the numbered kicks and one snare, so Populate(3) shows
  // six rows. It may be called again with a larger number, which writes the files again and
  // rescans. The closing Frame gives the rows the rectangles that RowRect returns.
  void Populate(int files) {
    tree.Folder("Drums/Acoustic");
    tree.Folder("Drums/Electronic");
    for (int i = 0; i < files; ++i) tree.File("Drums/kick " + std::to_string(i) + ".wav");
    tree.File("Drums/snare.wav");
    browser->RootFolder = tree.root;
    browser->QueueScanRequest(tree.root, tree.root / "Drums", {}, {});
    Settle();
    Frame(*g);
  }
  // An unknown name gives an empty rectangle rather than a failure, so a click on it would miss
  // quietly. Check the width first where that matters, as the picture test does.
  IRECT RowRect(const std::string& name) {
    for (FileItem* item : browser->GetItems())
      if (item->Name == name) return browser->FileTable.FindVar(item)->Rect;
    return IRECT();
  }
  // Colours as a skin would link them, for the pictures.
  void UsePalette() {
    browser->Colors[FileBrowser::kBG] = VelmorColor(IColor(255, 30, 32, 44));
    browser->Colors[FileBrowser::kFileListBG] = VelmorColor(IColor(255, 24, 26, 36));
    browser->Colors[FileBrowser::kSortBarBG] = VelmorColor(IColor(255, 60, 62, 90));
    browser->Colors[FileBrowser::kSortBarText] = VelmorColor(IColor(255, 230, 230, 240));
    browser->Colors[FileBrowser::kFileText] = VelmorColor(IColor(255, 220, 220, 230));
    browser->Colors[FileBrowser::kHoverItemBG] = VelmorColor(IColor(255, 70, 60, 120));
    browser->Colors[FileBrowser::kSelectedBorder] = VelmorColor(IColor(255, 255, 127, 0));
    browser->Colors[FileBrowser::kFolderBG] = VelmorColor(IColor(255, 50, 52, 70));
    browser->Colors[FileBrowser::kFolderText] = VelmorColor(IColor(255, 240, 240, 240));
    browser->Colors[FileBrowser::kCurrentFolderBG] = VelmorColor(IColor(255, 90, 70, 160));
    browser->Colors[FileBrowser::kCurrentFolderText] = VelmorColor(IColor(255, 255, 255, 255));
    browser->Colors[FileBrowser::kRootButtonBG] = VelmorColor(IColor(255, 60, 62, 90));
    browser->Colors[FileBrowser::kSearchText] = VelmorColor(IColor(255, 240, 240, 240));
    browser->Colors[FileBrowser::kSearchBG] = VelmorColor(IColor(255, 44, 46, 64));
    browser->Detach(g);  // attaching takes the search field's text colour
    browser->Attach(g, 0);
  }
  TempTree tree;
  // The index Attach returned, the first one after those the browser took.
  int last = 0;
};

TEST_F(ScreenTest, AttachUsesElevenIndicesWithTheSpeakerAndTenWithout) {
  EXPECT_EQ(last, 11);
  browser->Detach(g);
  // The flag is changed while the browser is detached, because Attach is where the speaker control
  // is made or left out.
  browser->ShowSpeakerButton = false;
  EXPECT_EQ(browser->Attach(g, 0), 10);
  EXPECT_EQ(browser->SpeakerButton.Control, nullptr);
}

TEST_F(ScreenTest, TheFolderIconReturnsToTheRootAndSaysWhatItDoes) {
  Populate(3);
  const IRECT icon = browser->FolderIcon.Rect();
  Move(icon.MW(), icon.MH());
  EXPECT_EQ(hub.Tips->Text, "Return to Root Folder");
  Click(icon.MW(), icon.MH());
  Settle();
  EXPECT_TRUE(fs::equivalent(browser->CurrentFolder, tree.root));
  // The tip depends on the folder shown at the time of the move, so the pointer moves again once
  // the browser has arrived at the root. The new text also differs because at the root there is
  // nothing to return to.
  Move(icon.MW() + 1.f, icon.MH());
  EXPECT_EQ(hub.Tips->Text, "Select Root Folder");
  EXPECT_THAT(Names(), ElementsAre("Drums"));
}

TEST_F(ScreenTest, SearchingWidensTheFieldAndTheFolderIconCancelsIt) {
  UsePalette();
  Populate(3);
  // Both rectangles are taken before the press, since search mode moves the field's left edge to
  // the folder bar's left. They serve later to check that cancelling puts the edge back at the
  // folder bar's right.
  const IRECT narrow = browser->SearchField.Rect();
  const IRECT folders = browser->FolderTable.Plane.Rect();
  Down(narrow.MW(), narrow.MH());  // the press enters search mode before the field opens its entry
  Up(narrow.MW(), narrow.MH());
  EXPECT_TRUE(browser->SearchMode);
  EXPECT_FLOAT_EQ(browser->SearchField.Rect().L, folders.L);
  EXPECT_FALSE(browser->FolderTable.Plane.DrawEnabled);
  ASSERT_TRUE(hub.TextEntry->IsOpen());
  Frame(*g);                         // the entry opens over the widened field
  g->ApplyTextEntryResult("snare");  // the user commits
  Settle();
  EXPECT_THAT(Names(), ElementsAre("snare"));
  EXPECT_TRUE(browser->SearchMode);
  Frame(*g);
  KeepPicture("file-browser-search.png");
  const IRECT icon = browser->FolderIcon.Rect();
  Move(icon.MW(), icon.MH());
  EXPECT_EQ(hub.Tips->Text, "Cancel Search");
  Click(icon.MW(), icon.MH());
  // Cancelling changes the mode, the text and the layout at once, so these are checked before
  // Settle. The rows come back only with the following scan: two folders, three kicks and the
  // snare.
  EXPECT_FALSE(browser->SearchMode);
  EXPECT_TRUE(browser->SearchText.empty());
  EXPECT_FLOAT_EQ(browser->SearchField.Rect().L, folders.R);
  EXPECT_TRUE(browser->FolderTable.Plane.DrawEnabled);
  Settle();
  EXPECT_EQ(Names().size(), 6u);  // the current folder again
}

// Unlike the folder icon, which ends search mode on the click, an empty commit is checked after
// Settle, when its scan has been delivered.
TEST_F(ScreenTest, CommittingAnEmptySearchLeavesSearchModeWhenTheResultArrives) {
  Populate(2);
  const IRECT field = browser->SearchField.Rect();
  Click(field.MW(), field.MH());
  ASSERT_TRUE(browser->SearchMode);
  Frame(*g);
  g->ApplyTextEntryResult("");
  Settle();
  EXPECT_FALSE(browser->SearchMode);
}

TEST_F(ScreenTest, HeaderClicksSortAndTurnTheOrder) {
  Populate(3);
  const std::vector<IRECT> headers = browser->GetColumnRects(browser->SortBar.Rect());
  // The press lands 5 pixels inside the header's left edge, away from the border at its right,
  // which would start a drag. "Name" is already the ascending sort column, so the click turns the
  // order; a different header starts ascending, as "Length" does below.
  Click(headers[0].L + 5.f, headers[0].MH());
  EXPECT_EQ(browser->SortColumn, "Name");
  EXPECT_FALSE(browser->SortAscending);
  EXPECT_TRUE(browser->ResortPending);
  // The click just marks the sort as pending and OnIdle carries it out. Folders stay ahead of
  // files in descending order too, with each group reversed on its own.
  browser->OnIdle();
  EXPECT_THAT(Names(), ElementsAre("Electronic", "Acoustic", "snare", "kick 2", "kick 1", "kick 0"));
  Click(headers[2].L + 5.f, headers[2].MH());
  EXPECT_EQ(browser->SortColumn, "Length");
  EXPECT_TRUE(browser->SortAscending);
  browser->OnIdle();
  // Indices 0 and 1 are the two folders, so 2 is the first file. The snare's 285 ms sorts before
  // the 322 ms of each kick.
  EXPECT_EQ(Names()[2], "snare");  // the shortest name gives the shortest length
  // Between the margin and the first column nothing is hit.
  const IRECT bar = browser->SortBar.Rect();
  Click(bar.L + 2.f, bar.MH());
  EXPECT_EQ(browser->SortColumn, "Length");
  EXPECT_TRUE(browser->SortAscending);
}

TEST_F(ScreenTest, ColumnBordersDragWithinTheirPairAndStopAtTheMinimumWidth) {
  Populate(1);
  const std::vector<IRECT> columns = browser->GetColumnRects(browser->SortBar.Rect());
  // A border's grab point lies this far left of its column's right edge, so the test aims at R -
  // inset. Borders are numbered by the column on their left.
  const float inset = browser->ColumnBorderInsetFunc();
  const float border = columns[0].R - inset;
  const float y = browser->SortBar.Rect().MH();
  // A drag moves width between the two neighbours of the border, so their sum, 1 + 0.6 = 1.6, has
  // to survive, and the third column keeps its 0.4.
  const float pair = browser->Columns[0].Width + browser->Columns[1].Width;
  Move(border + 1.f, y);
  EXPECT_EQ(browser->HoveredBorder, 0);
  Down(border + 1.f, y);
  EXPECT_TRUE(browser->BorderDragging);
  EXPECT_EQ(browser->DraggedBorder, 0);
  EXPECT_EQ(browser->SortColumn, "Name");  // a grabbing press does not sort
  EXPECT_TRUE(browser->SortAscending);
  Drag(columns[1].R + 100.f, y, 300.f, 0.f);  // far past the neighbour
  const std::vector<IRECT> after = browser->GetColumnRects(browser->SortBar.Rect());
  EXPECT_NEAR(after[1].W(), browser->MinColumnWidth, 1e-2f);
  EXPECT_NEAR(browser->Columns[0].Width + browser->Columns[1].Width, pair, 1e-5f);
  EXPECT_FLOAT_EQ(browser->Columns[2].Width, 0.4f);
  Up(columns[1].R + 100.f, y);
  EXPECT_FALSE(browser->BorderDragging);
  EXPECT_EQ(browser->DraggedBorder, -1);
  // Two columns narrower than twice the minimum: the border stays in their middle.
  browser->MinColumnWidth = 1000.f;
  const std::vector<IRECT> now = browser->GetColumnRects(browser->SortBar.Rect());
  Down(now[0].R - inset, y);
  Drag(now[0].L, y, -50.f, 0.f);
  const std::vector<IRECT> middle = browser->GetColumnRects(browser->SortBar.Rect());
  EXPECT_NEAR(middle[0].R, 0.5f * (now[0].L + now[1].R), 1e-2f);
  Up(now[0].L, y);
  // No marker after the last column: its right edge grabs nothing.
  EXPECT_EQ(browser->BorderAt(middle.back().R - inset), -1);
}

TEST_F(ScreenTest, TheScrollBarTakesPressesInItsZoneOnlyWhenRowsOverflow) {
  Populate(3);
  const IRECT table = browser->FileTable.Plane.Rect();
  EXPECT_FALSE(browser->FileTable.Bridge.IsScrollable());
  const IRECT row = RowRect("kick 0");
  // One pixel from the right edge is where the scroll bar would be. With six rows that fit, the
  // same place belongs to the row.
  Click(table.R - 1.f, row.MH());  // no bar: the press selects the row
  ASSERT_NE(browser->GetSelectedItem(), nullptr);
  EXPECT_EQ(browser->GetSelectedItem()->Name, "kick 0");

  Populate(60);
  ASSERT_TRUE(browser->FileTable.Bridge.IsScrollable());
  const IRECT thumb = browser->FileTable.Bridge.GetScrollThumbRect();
  const float x = thumb.R - 1.f;
  // The thumb's top can lie above the table, so the larger of the two tops keeps the press inside
  // the table.
  const float y = std::max(thumb.T, table.T) + 5.f;
  const double before = browser->FileTable.Bridge.GetDataRect(true).T;
  Down(x, y);
  EXPECT_TRUE(browser->ScrollDragging);
  // The rescan passed no path to select and the press went to the scroll bar, so no row is
  // selected.
  EXPECT_EQ(browser->GetSelectedItem(), nullptr);
  Drag(x, y + 20.f, 0.f, 20.f);
  EXPECT_LT(browser->FileTable.Bridge.GetDataRect(true).T, before);  // the rows move up as the thumb goes down
  Up(x, y + 20.f);
  EXPECT_FALSE(browser->ScrollDragging);
}

TEST_F(ScreenTest, ArrowKeysAndButtonsStepTheSelection) {
  Populate(3);
  bool hubSawKey = false;
  // Stands for the owner's key handling: it records a key the browser passes on. The arrows have
  // to be used up by the browser, while 'a' has to get through.
  hub.KeyCallback = [&hubSawKey](VELMOR::Plane*, float, float, const IKeyPress&) {
    hubSawKey = true;
    return true;
  };
  const IRECT table = browser->FileTable.Plane.Rect();
  Move(table.MW(), table.B - 5.f);
  // 40 and 38 are the virtual key codes for down and up. With nothing selected, down goes to the
  // first file and steps over the two folder rows above it.
  EXPECT_TRUE(g->OnKeyDown(table.MW(), table.B - 5.f, IKeyPress("", 40)));
  ASSERT_NE(browser->GetSelectedItem(), nullptr);
  EXPECT_EQ(browser->GetSelectedItem()->Name, "kick 0");
  EXPECT_FALSE(hubSawKey);
  g->OnKeyDown(table.MW(), table.B - 5.f, IKeyPress("", 38));
  EXPECT_EQ(browser->GetSelectedItem()->Name, "snare");  // wraps past the folder rows
  g->OnKeyDown(table.MW(), table.B - 5.f, IKeyPress("a", 65));
  EXPECT_TRUE(hubSawKey);
  const IRECT down = browser->DownButton.Rect();  // "B:PrevButton", the lower one
  Click(down.MW(), down.MH());
  EXPECT_EQ(browser->GetSelectedItem()->Name, "kick 0");
  const IRECT up = browser->UpButton.Rect();  // "B:NextButton", the upper one
  Click(up.MW(), up.MH());
  EXPECT_EQ(browser->GetSelectedItem()->Name, "snare");
}

TEST_F(ScreenTest, FolderRowsNavigateAndTheCurrentFolderRowDoesNothing) {
  Populate(2);
  const IRECT acoustic = RowRect("Acoustic");
  Click(acoustic.MW(), acoustic.MH());
  Settle();
  EXPECT_TRUE(fs::equivalent(browser->CurrentFolder, tree.root / "Drums" / "Acoustic"));
  browser->OnIdle();
  Frame(*g);
  const VELMOR::VarTable::Rows* chain = browser->FolderTable.GetVars();
  ASSERT_NE(chain, nullptr);
  ASSERT_EQ(chain->size(), 3u);  // root, Drums, Acoustic
  // The rectangles are copied out of the chain before each click, because navigating replaces the
  // rows that chain points to.
  const IRECT current = chain->back()->Rect;
  Click(current.MW(), current.MH());
  // A click on the last row of the chain would rescan the folder already shown, so no request may
  // be queued.
  EXPECT_FALSE(RequestsWaiting());
  const IRECT drums = (*chain)[1]->Rect;
  Move(drums.MW(), drums.MH());
  EXPECT_NE(hub.Tips->Text.find("<br> - Mouse click: Navigates into this Folder"), std::string::npos);
  Click(drums.MW(), drums.MH());
  EXPECT_TRUE(RequestsWaiting());
  Settle();
  EXPECT_TRUE(fs::equivalent(browser->CurrentFolder, tree.root / "Drums"));
}

TEST_F(ScreenTest, ALongCellIsShortenedAndShowsItsTextOnHover) {
  Populate(1);
  Frame(*g);
  FileItem* snare = nullptr;
  for (FileItem* item : browser->GetItems())
    if (item->Name == "snare") snare = item;
  ASSERT_NE(snare, nullptr);
  EXPECT_TRUE(snare->Cells[1].Clipped);   // the long author
  EXPECT_FALSE(snare->Cells[0].Clipped);  // "snare" fits
  const IRECT row = RowRect("snare");
  const std::vector<IRECT> columns = browser->GetColumnRects(row);
  Move(columns[1].MW(), row.MH());
  EXPECT_EQ(hub.Tips->Text, "A very long author name indeed");
}

TEST_F(ScreenTest, APressOnTheSelectedRowRunsTheSelectionAgain) {
  Populate(2);
  int calls = 0;
  // Replacing the callback counts selections without loading anything. Moving from one row to
  // another adds exactly one call, so dropping the old selection does not make a call of its own.
  browser->FileTable.SelectCallback = [&calls](const VELMOR::VarTable::RowPtr&) { ++calls; };
  const IRECT kick = RowRect("kick 1");
  Click(kick.MW(), kick.MH());
  EXPECT_EQ(calls, 1);  // newly selected: once
  Click(kick.MW(), kick.MH());
  EXPECT_EQ(calls, 2);  // already selected: the owner loads or plays it again
  const IRECT other = RowRect("kick 0");
  Click(other.MW(), other.MH());
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(browser->GetSelectedItem()->Name, "kick 0");
}

TEST_F(ScreenTest, AHiddenRowDrawsNothingButStillTakesTheMouse) {
  browser->Colors[FileBrowser::kFileListBG] = VelmorColor(IColor(255, 24, 26, 36));
  browser->Colors[FileBrowser::kFileText] = VelmorColor(IColor(255, 255, 255, 255));
  Populate(1);
  FileItem* snare = browser->GetItems().back();
  ASSERT_EQ(snare->Name, "snare");
  const IRECT row = RowRect("snare");
  const std::vector<IRECT> columns = browser->GetColumnRects(row);
  // Counts bright pixels along the middle of the row, over the first 40 pixels of the Name column.
  // The low byte is blue: white text reaches 255 and the list's background 36, so 150 tells them
  // apart.
  auto lightPixels = [&] {
    int light = 0;
    for (float x = columns[0].L; x < columns[0].L + 40.f; x += 1.f)
      if ((Pixel(*g, static_cast<int>(x), static_cast<int>(row.MH())) & 0xff) > 150) ++light;
    return light;
  };
  browser->FileTable.Plane.Redraw();
  Frame(*g);
  EXPECT_GT(lightPixels(), 0);
  snare->Visible = false;
  browser->FileTable.Plane.Redraw();
  Frame(*g);
  EXPECT_EQ(lightPixels(), 0);
  Click(row.MW(), row.MH());
  EXPECT_EQ(browser->GetSelectedItem(), snare);
}

TEST_F(ScreenTest, TheProgressStripGrowsFromTheLeftWhileAScanRuns) {
  browser->Colors[FileBrowser::kSortBarBG] = VelmorColor(IColor(255, 100, 100, 100));
  Populate(1);
  const IRECT bar = browser->SortBar.Rect();
  // The strip is sampled near the bottom of the sort bar, 30 pixels from either end: at a progress
  // of 0.5 the left point is inside it and the right one outside. At 1 no strip is drawn and the
  // left point has its first colour again.
  const int y = static_cast<int>(bar.B - 2.f);
  const uint32_t plain = Pixel(*g, static_cast<int>(bar.L + 30.f), y);
  browser->Progress = 0.5f;
  browser->SortBar.Redraw();
  Frame(*g);
  EXPECT_NE(Pixel(*g, static_cast<int>(bar.L + 30.f), y), plain);  // brighter inside the strip
  EXPECT_EQ(Pixel(*g, static_cast<int>(bar.R - 30.f), y), plain);
  browser->Progress = 1.f;
  browser->SortBar.Redraw();
  Frame(*g);
  EXPECT_EQ(Pixel(*g, static_cast<int>(bar.L + 30.f), y), plain);
}

TEST_F(ScreenTest, AScrolledFolderBarFadesAtItsLeftEdgeWhenAsked) {
  Populate(1);
  browser->FolderBarEdgeShade = true;
  const IRECT r = browser->FolderTable.Plane.Rect();
  // Draws the bar's layer shape over white and reads one pixel at mid-height. An opaque black
  // shape gives 0, and the more transparent it is the more white comes through, so high values
  // mean faded.
  auto shapeAt = [&](float x) {
    DrawInFrame(*g, [&](IGfx& gg) {
      gg.FillRect(IColor(255, 255, 255, 255), r);
      browser->FolderTable.Plane.LayerFunction(gg, r);
    });
    return Pixel(*g, static_cast<int>(x), static_cast<int>(r.MH())) & 0xffffffu;
  };
  EXPECT_EQ(shapeAt(r.L + 3.f), 0u);  // unscrolled: the plain opaque shape
  // A chain of folders longer than the bar: it scrolls to show the current folder at its end.
  std::string deep = "Drums";
  for (int i = 0; i < 8; ++i) deep += "/a rather long folder name " + std::to_string(i);
  const fs::path folder = tree.Folder(deep);
  browser->QueueScanRequest(tree.root, folder, {}, {});
  Settle();
  for (int i = 0; i < 4; ++i) {  // the rows take their lengths from their first draws
    Frame(*g);
    browser->OnIdle();
  }
  // Confirms that the rows really have moved left out of the bar; without scrolling, the fade
  // checks below would mean nothing.
  ASSERT_LT(browser->FolderTable.Bridge.GetDataRect(true).L, r.L);
  EXPECT_GT(shapeAt(r.L + 3.f) & 0xff, 0xc0u);   // nearly transparent at the left edge
  EXPECT_LT(shapeAt(r.R - 3.f) & 0xff, 0x08u);    // opaque at the right
  browser->FolderBarEdgeShade = false;
  EXPECT_EQ(shapeAt(r.L + 3.f), 0u);
}

TEST_F(ScreenTest, APictureOfTheBrowser) {
  // The factory row has to be in RamFiles, and the switch on, before Populate scans, or it would
  // be missing from the list.
  browser->IncludeRamFiles = true;
  browser->RamFiles.push_back(std::make_shared<FileBrowser::RAMFile>(FileBrowser::RAMFile{"kick factory", "doc"}));
  UsePalette();
  Populate(4);
  browser->SelectItemByPath(tree.root / "Drums" / "kick 1.wav");
  browser->FileTable.Plane.Redraw();
  Move(RowRect("kick 2").MW(), RowRect("kick 2").MH());
  Frame(*g);
  KeepPicture("file-browser.png");
  // The selected row is outlined in orange at its left end.
  const IRECT selected = RowRect("kick 1");
  ASSERT_NE(selected.W(), 0.f);
  bool orange = false;
  for (float x = selected.L; x < selected.L + 40.f && !orange; x += 1.f) {
    for (float y = selected.T; y <= selected.B && !orange; y += 1.f) {
      const uint32_t p = Pixel(*g, static_cast<int>(x), static_cast<int>(y));
      // Accepts a band around the border colour 255, 127, 0, since smoothed edges blend with the
      // background. Both loops stop at the first match.
      orange = ((p >> 16) & 0xff) > 200 && ((p >> 8) & 0xff) > 80 && ((p >> 8) & 0xff) < 170 && (p & 0xff) < 60;
    }
  }
  EXPECT_TRUE(orange);
}

}  // namespace
}  // namespace presetstest
