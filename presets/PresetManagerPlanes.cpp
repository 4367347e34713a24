// The preset manager's planes: construction, attaching, the row buttons, the
// add, edit, folder and factory buttons.
// Thread: ui.
#include <algorithm>
#include <limits>

#include "foundation/Files.h"
#include "foundation/Logger.h"
#include "graphics/IGfx.h"
#include "planes/DrawHelpers.h"
#include "planes/Hub.h"
#include "planes/PlugMaster.h"
#include "planes/TextDrawing.h"
#include "planes/TextEntryHelper.h"
#include "presets/BrowserIcons.h"
#include "presets/PresetManager.h"

namespace VELMOR {

namespace fs = std::filesystem;
using ikit::igfx::IControl;
using ikit::igfx::IGfx;
using ikit::igfx::IMouseMod;
using ikit::igfx::IRECT;
using FI = FileBrowser::FileItem;

namespace {

constexpr const char* kFactoryTip =
    "Factory Presets:<br> - Factory Presets off: Shows only User Presets<br> - Factory Presets only: Shows only "
    "Factory Presets<br> - Factory Presets mixed: Shows both Factory and User Presets";
// Doubles as the "nothing typed" marker: BeginNewFolder opens the entry with this text, and
// EndNewFolder makes no folder when it comes back unchanged.
constexpr const char* kNewFolderText = "New Folder";
// The row buttons' icons (editor resources; one lasting name each).
constexpr const char* kPencilIcon = "../../../../VelmorClasses/img/b_pencilbox.svg";
constexpr const char* kTrashIcon = "../../../../VelmorClasses/img/b_trashbin.svg";
constexpr const char* kTrashFolderIcon = "../../../../VelmorClasses/img/b_deletefolder.svg";

// The edges belong to the rectangle on all four sides, so two rectangles that touch both hold a
// point on the shared edge.
bool Inside(const IRECT& r, float x, float y) { return x >= r.L && x <= r.R && y >= r.T && y <= r.B; }

// The smallest rectangle around both, the gap between them included. A rectangle of zeros gets no
// special treatment: it would pull the result out to the origin.
IRECT Union(const IRECT& a, const IRECT& b) {
  return IRECT(std::min(a.L, b.L), std::min(a.T, b.T), std::max(a.R, b.R), std::max(a.B, b.B));
}

IRECT ScaledAbout(const IRECT& r, float f) {
  const float w = r.W() * f / 2.f, h = r.H() * f / 2.f;
  return IRECT(r.MW() - w, r.MH() - h, r.MW() + w, r.MH() + h);
}

// A plane whose Layout is not made yet is skipped, so a call that comes too early does nothing
// instead of dereferencing null.
void Place(Plane& plane, const IRECT& r) {
  if (plane.Layout) plane.Layout->SetRect(r, true);
}

}  // namespace

// Fills the colour slots and ties the bar and the work preset to this object. Styles later link to
// the addresses of Colors' elements and the callbacks capture this, so the manager must stay at
// one address once it is built.
PresetManager::PresetManager() {
  using ikit::igfx::IColor;
  // The position carries the meaning: entry i becomes Colors[i], which is read through slot
  // constants such as kFactoryFill. A new slot needs its colour at the matching place, or the
  // colours after it shift by one.
  const IColor defaults[kColorSlotCount] = {
      IColor(255, 0x15, 0x0f, 0x45), IColor(0, 0, 0, 0),          IColor(255, 240, 240, 240),
      IColor(255, 255, 255, 255),    IColor(255, 0x55, 0x3e, 0x8b), IColor(0, 0, 0, 0),
      IColor(255, 255, 255, 255),    IColor(255, 0x15, 0x0f, 0x45), IColor(255, 255, 255, 255),
      IColor(255, 0x15, 0x0f, 0x45), IColor(0, 0, 0, 0),          IColor(255, 0x22, 0x18, 0x4a),
      IColor(255, 255, 255, 255),    IColor(255, 255, 255, 255),  IColor(255, 0x55, 0x3e, 0x8b),
      IColor(0, 0, 0, 0),            IColor(255, 0x42, 0x55, 0xe6), IColor(0, 0, 0, 0),
      IColor(255, 255, 255, 255),    IColor(255, 0x0d, 0x0d, 0x6c), IColor(0, 0, 0, 0),
      IColor(0, 0, 0, 0),            IColor(255, 0x0d, 0xad, 0x9a), IColor(255, 255, 255, 255),
      IColor(0, 0, 0, 0),            IColor(255, 0x42, 0x55, 0xe6), IColor(0, 0, 0, 0),
      IColor(255, 255, 255, 255),    IColor(255, 0x15, 0x0f, 0x45), IColor(255, 0x2e, 0x3b, 0xa1),
      IColor(255, 255, 255, 255),    IColor(255, 0x0a, 0x0a, 0x31), IColor(255, 255, 255, 255),
      IColor(255, 0x0d, 0xad, 0x9a), IColor(255, 0x1b, 0x2a, 0x6b), IColor(255, 0x55, 0, 0)};
  for (int i = 0; i < kColorSlotCount; ++i) Colors[i] = VelmorColor(defaults[i]);
  PresetBar.Manager = this;
  // Dereferences Current, which must therefore already point at a work preset when this body runs.
  InstallWorkHooks();
}

PresetManager::~PresetManager() = default;

void PresetManager::RemoteFunctions() {
  Plane::Append(OwnPlane.RemoteOnResizeFuncs, [](IGfx*, IControl*, Plane*, const IRECT&) {});
}

void PresetManager::Construct(VELMOR::Hub* hub, const std::string& name, int paramIdx, const IRECT* rect,
                              PlaneStyle* style, LayoutManager::LayoutRect* parent, bool useLayout, bool) {
  Hub = hub;
  Name = name;
  // With the layout manager, the page, the browser and the three page
  // buttons take the main window's named rectangles.
  OwnPlane.Construct(hub, name, paramIdx, rect, style, parent, useLayout);
  RemoteFunctions();
  // The page's plane is a mere parent: it paints no style of its own and takes no mouse.
  OwnPlane.DrawStyle = false;
  OwnPlane.SetIgnoreMouse(true);
  // The factory switch's style.
  ButtonStyle.FillColor.SetLink(&Colors[kFactoryFill]);
  // The style holds the slot's address, not a copy of its colour. DrawFactoryButton reads the
  // three links back through GetColor.
  ButtonStyle.BorderColor.SetLink(&Colors[kFactoryBorder]);
  ButtonStyle.TextColor.SetLink(&Colors[kFactoryText]);
  ButtonStyle.BorderOn = true;
  BuildBrowser(style, useLayout);
  AttributePanel.Construct(hub, name + ":PresetPanel", style);
  AttributePanel.SetOpen(false, true);
  BuildFolderFields(style);
  BuildRowButtons(style, useLayout);
  BuildPageButtons(style, useLayout);
  // Comes after the buttons, because ReloadPresets touches B_FactoryPresets' style as well as the
  // browser's include flags.
  ReloadPresets(true);
  PresetBrowser.QueueScanRequest(fs::path(), fs::path(), std::string(), fs::path());
}

// Fits the general file browser to presets: which files it lists, which columns it sorts by and
// what it calls back here. It runs before the row buttons are constructed, so a callback installed
// here must cope with their layouts being unmade.
void PresetManager::BuildBrowser(PlaneStyle* style, bool useLayout) {
  VELMOR::Hub* hub = Hub;
  const std::string& name = Name;
  PresetBrowser.Construct(hub, name + ":FileBrowser", -1, nullptr, style, OwnPlane.Layout.get(), useLayout);
  // The filter gets the extension in lower case, so "Abc" would become ".abc". The cast to
  // unsigned char keeps std::tolower defined for bytes above 127, which are negative in a signed
  // char.
  PresetBrowser.ExtensionFilter = {"." + [&] {
    std::string ext = GetPresetExtension();
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
  }()};
  PresetBrowser.BrowserPlane.DrawStyle = false;
  // A new scan may bring other rows, so the row of the work preset is looked for and selected
  // again.
  PresetBrowser.ScanTakenFunc = [this] { SelectWorkPresetRow(); };
  PresetBrowser.ScrollBarWidthFunc = [] { return 0.02; };
  // The unit follows the add button's height once that has a layout: 30 high gives 24. Before that
  // the hub's master supplies it, and 20 is the last resort without a hub or master.
  PresetBrowser.SizeUnitFunc = [this] {
    return B_AddPreset.Layout ? 0.8f * B_AddPreset.Rect().H() : (Hub && Hub->Master ? Hub->Master->GetSizeUnit() : 20.f);
  };
  // A press, a move or the wheel can put another row under the mouse or change the selection, so
  // the buttons are placed again at once instead of at the next OnIdle.
  Plane::Append(PresetBrowser.FileTable.Plane.RemoteMouseDownFuncs,
                [this](IControl*, Plane*, const IRECT&, float, float, const IMouseMod&) {
                  UpdateRowButtons(Hub ? Hub->Graphics() : nullptr);
                });
  Plane::Append(PresetBrowser.FileTable.Plane.RemoteMouseOverFuncs,
                [this](IControl*, Plane*, const IRECT&, float, float, const IMouseMod&) {
                  UpdateRowButtons(Hub ? Hub->Graphics() : nullptr);
                });
  Plane::Append(PresetBrowser.FileTable.Plane.RemoteMouseWheelFuncs,
                [this](IControl*, Plane*, const IRECT&, float, float, float, float, const IMouseMod&) {
                  UpdateRowButtons(Hub ? Hub->Graphics() : nullptr);
                });

  // A false result is not acted on: construction goes on, and factory presets can still be listed
  // from memory.
  SetupUserPresetFolder();
  // These names are keys: ReadHeaderInto fills the cells and the comparators read them by the same
  // strings. ReadHeaderInto writes no "Length" or "Note" of its own; their text has to come from
  // the AttributeProvider.
  PresetBrowser.AddColumn("Name", 0.7f, CompareName);
  PresetBrowser.AddColumn("Author", 0.5f, CompareAuthor);
  PresetBrowser.AddColumn("Tags", 1.0f, CompareTags);
  PresetBrowser.AddColumn("Length", 0.3f, CompareLength);
  PresetBrowser.AddColumn("Note", 0.3f, CompareNote);
  PresetBrowser.AddColumn("Date", 0.3f, CompareDate);
  // Two ways to the same header reader: ItemInfoFunc uses the manager's members, while
  // MakeScanItemInfo makes a reader with copies, so the scan thread does not touch members that
  // the ui thread may change.
  PresetBrowser.ItemInfoFunc = [this](FI& row) { ReadRowHeader(row); };
  PresetBrowser.MakeScanItemInfo = [this] { return MakeRowHeaderReader(); };
  // A null row is passed on as null, which SelectFunc logs and turns away.
  PresetBrowser.FileTable.SelectCallback = [this](const VarTable::RowPtr& row) {
    SelectFunc(row ? FI::From(row->Plane.get()) : nullptr);
  };
}

// Makes the two fields in which a folder name is typed. Both are bound to the same FolderNameText,
// so BeginNewFolder and BeginRenameFolder must write it before they open their entry.
void PresetManager::BuildFolderFields(PlaneStyle* style) {
  VELMOR::Hub* hub = Hub;
  const std::string& name = Name;
  for (Variable* field : {&V_NewFolder, &V_RenameFolder}) {
    field->Construct(hub, name + (field == &V_NewFolder ? ":V_NewFolder" : ":V_RenameFolder"), -1, nullptr, style,
                     OwnPlane.Layout.get(), false);
    field->Changer.Kind = VarChanger::Text;
    field->Changer.BoundText = &FolderNameText;
    // Shown only while its entry is open: it looks like the entry.
    field->Style.FillColor.SetLink(&Colors[kFolderEntryFill]);
    field->Style.TextColor.SetLink(&Colors[kFolderEntryText]);
    field->Style.EntryBorder.emplace().SetLink(&Colors[kFolderEntryBorder]);
    field->SetDblAsSingleClick(true);
    // Off the page until an entry opens over it.
    Place(*field, IRECT(-100.f, -100.f, -50.f, -50.f));
    field->Hide(true);
  }
}

// Makes the add button and the panel that is moved onto a row, with the edit and delete buttons on
// it. P_EditPanel has to be constructed before the first ConstructIconButton call, which parents
// its button to the panel's layout.
void PresetManager::BuildRowButtons(PlaneStyle* style, bool useLayout) {
  VELMOR::Hub* hub = Hub;
  const std::string& name = Name;
  B_AddPreset.Construct(hub, name + ":B_AddPreset", -1, nullptr, nullptr, OwnPlane.Layout.get(), useLayout);
  B_AddPreset.SetStateStyles(1, style);
  // Guards the access to States[0] in case no state was made.
  if (!B_AddPreset.States.empty()) {
    PlaneStyle& add = B_AddPreset.States[0];
    add.Text = "+";
    add.TextSizeFactor = 0.8f;
    add.CornerRadius = 0.2f;
    add.BorderOn = true;
    add.FillColor.SetLink(&Colors[kButtonFill]);
    add.BorderColor.SetLink(&Colors[kButtonBorder]);
    add.TextColor.SetLink(&Colors[kButtonText]);
  }
  Plane::Append(B_AddPreset.RemoteMouseUpFuncs,
                [this](IControl*, Plane*, const IRECT&, float, float, const IMouseMod&) { AddPreset(); });
  P_EditPanel.Construct(hub, name + ":P_EditPanel", -1, nullptr, style, OwnPlane.Layout.get());
  P_EditPanel.Style.FillColor.SetLink(&Colors[kRowPanelFill]);
  // The panel is a backdrop, so the mouse is left to the buttons on it.
  P_EditPanel.SetIgnoreMouse(true);
  Place(P_EditPanel, IRECT(-100.f, -100.f, -50.f, -50.f));
  P_EditPanel.Hide(true);
  ConstructIconButton(B_EditPreset, "B_EditPreset", style, kPencilIcon, 0.8f, 0.8f, 0.85f);
  Plane::Append(B_EditPreset.RemoteMouseUpFuncs,
                [this](IControl*, Plane*, const IRECT&, float, float, const IMouseMod&) { EditPreset(); });
  ConstructIconButton(B_DeletePreset, ":B_DeletePreset", style, kTrashIcon, 0.7f, 0.95f, 1.f);
  Plane::Append(B_DeletePreset.RemoteMouseUpFuncs,
                [this](IControl*, Plane*, const IRECT&, float, float, const IMouseMod&) { DeletePresetPress(); });
  // Leaving the button calls off a waiting delete: the flag returns to true, its resting value,
  // and the fill goes off, so the next press counts as a first press again.
  Plane::Append(B_DeletePreset.RemoteMouseOutFuncs, [this](IGfx*, IControl*, Plane*, const IRECT&) {
    DeletePresetArmed = true;
    B_DeletePreset.Style.FillOn = false;
    for (PlaneStyle& s : B_DeletePreset.States) s.FillOn = false;
  });
  ConstructIconButton(B_DeleteFolder, ":B_DeleteFolder", style, kTrashFolderIcon, 0.7f, 0.95f, 1.f);
  Plane::Append(B_DeleteFolder.RemoteMouseUpFuncs,
                [this](IControl*, Plane*, const IRECT&, float, float, const IMouseMod&) { DeleteFolderPress(); });
  // The folder button has a flag of its own, so a first press on one delete button cannot be
  // confirmed by a press on the other.
  Plane::Append(B_DeleteFolder.RemoteMouseOutFuncs, [this](IGfx*, IControl*, Plane*, const IRECT&) {
    DeleteFolderArmed = true;
    B_DeleteFolder.Style.FillOn = false;
    for (PlaneStyle& s : B_DeleteFolder.States) s.FillOn = false;
  });
  // The second press is the confirmation, so a quick pair of clicks must arrive as two presses and
  // not as a double click.
  for (Button* b : {&B_DeletePreset, &B_DeleteFolder}) {
    b->SetDblAsSingleClick(true);
    b->Style.FillOn = false;
    for (PlaneStyle& s : b->States) {
      s.FillOn = false;  // the fill shows while armed
      s.FillColor.SetLink(&Colors[kDeleteArmedFill]);
    }
  }
}

// Must run after BuildRowButtons, because the rename pencil made here sits on P_EditPanel. The new
// folder button and the factory switch have their style turned off and are painted by functions of
// this class.
void PresetManager::BuildPageButtons(PlaneStyle* style, bool useLayout) {
  VELMOR::Hub* hub = Hub;
  const std::string& name = Name;
  B_NewFolder.Construct(hub, name + ":B_NewFolder", -1, nullptr, nullptr, OwnPlane.Layout.get(), useLayout);
  B_NewFolder.SetStateStyles(1, style);
  B_NewFolder.DrawStyle = false;
  // Put at the front so that it runs before the draw functions already in the list;
  // StopRemoteDrawFuncs is then set so that those do not paint over it.
  B_NewFolder.RemotePreDrawFuncs.insert(
      B_NewFolder.RemotePreDrawFuncs.begin(),
      std::make_shared<PlaneGfxFunc>([this](IGfx* g, IControl*, Plane*, const IRECT& r) {
        if (g != nullptr) DrawNewFolderButton(*g, r);
        B_NewFolder.StopRemoteDrawFuncs = true;
      }));
  Plane::Append(B_NewFolder.RemoteMouseUpFuncs,
                [this](IControl*, Plane*, const IRECT&, float, float, const IMouseMod&) { BeginNewFolder(); });
  ConstructIconButton(B_RenameFolder, ":B_RenameFolder", style, kPencilIcon, 0.8f, 0.8f, 0.85f);
  Plane::Append(B_RenameFolder.RemoteMouseUpFuncs,
                [this](IControl*, Plane*, const IRECT&, float, float, const IMouseMod&) { BeginRenameFolder(); });
  B_FactoryPresets.Construct(hub, name + ":B_FactoryPresets", -1, nullptr, nullptr, OwnPlane.Layout.get(), useLayout);
  B_FactoryPresets.SetStateStyles(1, &ButtonStyle);
  B_FactoryPresets.PressFactor = 1.f;
  B_FactoryPresets.SetDblAsSingleClick(true);
  B_FactoryPresets.DrawStyle = false;
  B_FactoryPresets.SetToolTip(kFactoryTip);
  B_FactoryPresets.RemotePreDrawFuncs.insert(
      B_FactoryPresets.RemotePreDrawFuncs.begin(),
      std::make_shared<PlaneGfxFunc>([this](IGfx* g, IControl*, Plane*, const IRECT& r) {
        if (g != nullptr) DrawFactoryButton(*g, r);
        B_FactoryPresets.StopRemoteDrawFuncs = true;
      }));
  // The boxes tested are the ones DrawFactoryButton stored when it last painted. A press on a box
  // picks its mode; a press on the title or in a gap leaves box at -1, which makes
  // ChooseFactoryMode step on to the next mode.
  Plane::Append(B_FactoryPresets.RemoteMouseDownFuncs,
                [this](IControl*, Plane*, const IRECT&, float x, float y, const IMouseMod&) {
                  int box = -1;
                  for (int i = 0; i < 3 && box < 0; ++i)
                    if (Inside(FactoryOptionRects[i], x, y)) box = i;
                  ChooseFactoryMode(box);
                  B_FactoryPresets.Redraw();
                });
}

// Shared maker of the row buttons: one state, an icon without text, and an opacity that goes from
// rest to hovered under the mouse, 0.8 to 0.85 for the pencils and 0.95 to 1 for the bins. The
// draw function keeps a reference to b, so b must be a lasting object; the callers pass members.
void PresetManager::ConstructIconButton(Button& b, const std::string& suffix, const PlaneStyle* style,
                                        const char* icon, float scale, float rest, float hovered) {
  b.Construct(Hub, Name + suffix, -1, nullptr, nullptr, P_EditPanel.Layout.get(), false);
  b.SetStateStyles(1, style);
  if (b.States.empty()) return;
  PlaneStyle& face = b.States[0];
  face.Text.clear();
  // Without a hub or its image store the face gets a null image, and the rest of the button is
  // still built.
  face.Image = Hub != nullptr && Hub->Images != nullptr ? Hub->Images->GetImage(icon, false) : nullptr;
  face.ImageScale = scale;
  face.ImageBlend.mWeight = rest;
  // Compares pointers, not characters, so a caller must pass the kPencilIcon constant itself; an
  // equal path in another string would keep the fill and border.
  if (icon == kPencilIcon) face.FillOn = face.BorderOn = false;  // the pencil draws its icon alone
  const auto opacity = [&b, rest, hovered](IGfx*, IControl*, Plane*, const IRECT&) {
    // Worked out afresh before a draw, so no separate hover handler has to keep the weight up to
    // date.
    for (PlaneStyle& state : b.States) state.ImageBlend.mWeight = b.Hovered ? hovered : rest;
  };
  b.RemotePreDrawFuncs.insert(b.RemotePreDrawFuncs.begin(), std::make_shared<PlaneGfxFunc>(opacity));
}

// Hands out running numbers and returns the next one for the caller. With n = 10 and a browser
// that returns 40, b is 41: the add button takes 41, V_RenameFolder takes 50 and the caller gets
// 51. The browser decides how far it counts, so b must come from its return value.
int PresetManager::Attach(IGfx* g, int n) {
  OwnPlane.Attach(g, n);
  const int b = PresetBrowser.Attach(g, n + 1) + 1;
  B_AddPreset.Attach(g, b);
  P_EditPanel.Attach(g, b + 1);
  B_EditPreset.Attach(g, b + 2);
  B_DeletePreset.Attach(g, b + 3);
  B_NewFolder.Attach(g, b + 4);
  B_DeleteFolder.Attach(g, b + 5);
  B_RenameFolder.Attach(g, -1);
  B_FactoryPresets.Attach(g, b + 7);
  V_NewFolder.Attach(g, b + 8);
  V_RenameFolder.Attach(g, b + 9);
  AttributePanel.Attach(g, std::numeric_limits<int>::lowest());
  AttributePanel.SetOpen(false, true);
  // These belong to a row or to an open entry, so they start hidden; UpdateRowButtons and the two
  // Begin functions bring them up.
  for (Plane* p : {&P_EditPanel, static_cast<Plane*>(&B_DeletePreset), static_cast<Plane*>(&B_EditPreset),
                   static_cast<Plane*>(&V_NewFolder), static_cast<Plane*>(&V_RenameFolder)})
    p->Hide(true);
  return b + 10;
}

// ---- row buttons ----------------------------------------------------------------------

namespace {

// True while the hub's shared text entry is open for one of the two folder fields; an entry owned
// by another control does not count.
bool FolderEntryOpen(const PresetManager& m) {
  const VELMOR::Hub* hub = m.Hub;
  if (hub == nullptr || hub->TextEntry == nullptr || !hub->TextEntry->IsOpen()) return false;
  const IControl* owner = hub->TextEntry->Owner;
  // The null checks matter: an unattached field has a null Control, which would equal a missing
  // owner and report a folder entry that is not there.
  return (m.V_NewFolder.Control != nullptr && owner == m.V_NewFolder.Control) ||
         (m.V_RenameFolder.Control != nullptr && owner == m.V_RenameFolder.Control);
}

}  // namespace

// Moves the one set of row buttons to the row under the mouse. A hovered folder gets rename and
// delete; a hovered preset gets its buttons if it is also the selected row, and otherwise the set
// is hidden. It keeps no state between calls, so OnIdle and the mouse functions can run it as
// often as they like.
void PresetManager::UpdateRowButtons(IGfx*) {
  Plane* all[] = {&P_EditPanel, &B_EditPreset, &B_DeletePreset, &B_RenameFolder, &B_DeleteFolder};
  const auto hideAll = [&] {
    for (Plane* p : all) {
      p->Hide(true);
      p->Redraw();
    }
  };
  // While a name is typed or the attribute panel is open, the buttons would cover the field or act
  // on a row being edited, so they go away.
  if (OwnPlane.Hidden || FolderEntryOpen(*this) || AttributePanel.IsOpen) return hideAll();
  // Refreshes the row rectangles first, since the rectangle comparison below relies on them.
  PresetBrowser.FileTable.UpdateVarRects();
  FI* row = PresetBrowser.GetHoveredItem();
  if (row == nullptr) return hideAll();
  const VarTable::RowPtr var = PresetBrowser.FileTable.FindVar(row);
  const IRECT entry = var && var->Plane && var->Plane->Layout ? var->Plane->Rect() : IRECT();
  // The row's own rectangle must agree with the table's. If it does not, the buttons stay as they
  // are and a later call tries again.
  if (!row->Layout || !(row->Rect() == entry)) return;
  const std::vector<IRECT> columns = PresetBrowser.GetColumnRects(entry);
  if (columns.empty()) return;
  // Starting at the second column leaves the name readable; with a single column the buttons start
  // at its left edge.
  const float x0 = columns.size() > 1 ? columns[1].L : columns[0].L;
  // For a row 20 high and x0 = 100, w is 40 and gap is 8: the first button spans 100 to 140 and
  // the second 148 to 188.
  const float h = entry.H(), w = 2.f * h, gap = 0.2f * w;
  const IRECT first(x0, entry.T, x0 + w, entry.B), second(x0 + w + gap, entry.T, x0 + 2.f * w + gap, entry.B);
  // The panel first: its buttons, its children, would follow its move.
  if (row->IsFolderRow()) {
    Place(P_EditPanel, ScaledAbout(Union(first, second), 1.1f));
    Place(B_RenameFolder, first);
    Place(B_DeleteFolder, second);
    // Placed now, while the columns are at hand: BeginRenameFolder opens its entry at the
    // rectangle the field was given here.
    Place(V_RenameFolder, columns.size() > 1 ? Union(columns[0], columns[1]) : columns[0]);
    ShowRowButtons(true, false);
  } else if (row == PresetBrowser.GetSelectedItem()) {
    Place(P_EditPanel, ScaledAbout(Union(first, second), 1.1f));
    Place(B_EditPreset, first);
    Place(B_DeletePreset, second);
    ShowRowButtons(false, row->IsRam);
  } else {
    hideAll();
  }
}

// Shows the buttons that fit the row and hides the others; a factory preset keeps the panel and
// the edit button. The test from UpdateRowButtons is repeated because EditPreset and
// BeginRenameFolder call this directly.
void PresetManager::ShowRowButtons(bool folderRow, bool ramRow) {
  if (FolderEntryOpen(*this) || AttributePanel.IsOpen) {
    for (Plane* p : {&P_EditPanel, static_cast<Plane*>(&B_EditPreset), static_cast<Plane*>(&B_DeletePreset),
                     static_cast<Plane*>(&B_RenameFolder), static_cast<Plane*>(&B_DeleteFolder)})
      p->Hide(true);
  } else {
    P_EditPanel.Hide(false);
    B_RenameFolder.Hide(!folderRow);
    B_DeleteFolder.Hide(!folderRow);
    B_EditPreset.Hide(folderRow);
    B_DeletePreset.Hide(folderRow || ramRow);  // factory presets cannot be deleted
  }
  for (Plane* p : {&P_EditPanel, static_cast<Plane*>(&B_EditPreset), static_cast<Plane*>(&B_DeletePreset),
                   static_cast<Plane*>(&B_RenameFolder), static_cast<Plane*>(&B_DeleteFolder)})
    p->Redraw();
}

// ---- preset and folder buttons ----------------------------------------------------------

void PresetManager::AddPreset() {
  const WorkPreset& work = CurrentPreset();
  AttributePanel.SetRowTextByName("Name", work.GetDisplayName());
  AttributePanel.SetRowTextByName("Author", work.Author);
  AttributePanel.SetRowTextByName("Tags", work.Tags);
  // A new preset has no row behind it, so the one left by an earlier EditPreset is dropped before
  // the panel opens.
  AttributePanel.Row.reset();
  AttributePanel.Mode = 1;
  AttributePanel.SetOpen(true, false);
  AttributePanel.UpdateSaveButton();
}

void PresetManager::EditPreset() {
  FI* row = PresetBrowser.GetSelectedItem();
  if (row == nullptr) return;
  AttributePanel.Row = PresetBrowser.FileTable.FindVar(row);
  // A factory preset or a preset file gives 2; a folder on disk gives 1, the mode AddPreset uses.
  AttributePanel.Mode = row->IsRam || !row->IsFolder ? 2 : 1;
  ShowRowAttributes(row);
  ShowRowButtons(row->IsFolderRow(), row->IsRam);
  AttributePanel.SetOpen(true, true);
}

// Swaps the button for a text field in the same place. FolderNameText is written first because the
// field is bound to it; EndNewFolder swaps back when the entry completes.
void PresetManager::BeginNewFolder() {
  FolderNameText = kNewFolderText;
  B_NewFolder.Hide(true);
  const IRECT b = B_NewFolder.Layout ? B_NewFolder.Rect() : IRECT();
  // Same left edge and height, twice the width: a button from 10 to 40 opens a field from 10 to
  // 70.
  const IRECT box(b.L, b.T, b.L + 2.f * b.W(), b.B);
  Place(V_NewFolder, box);
  V_NewFolder.Hide(false);
  V_NewFolder.Redraw();
  // The completion may be given null, which is turned into empty text and so makes no folder.
  OpenFolderEntry(V_NewFolder, box, kNewFolderText,
                  [this](const char* text) { EndNewFolder(text != nullptr ? text : ""); });
}

// Opens the shared text entry over a folder field in that field's entry colours. The completion
// runs after this has returned, so what it captures must still be alive then; both callers capture
// the manager.
void PresetManager::OpenFolderEntry(Variable& field, const IRECT& box, const std::string& text,
                                    std::function<void(const char*)> completion) {
  if (Hub == nullptr || Hub->TextEntry == nullptr || field.Control == nullptr) return;
  // The two sizes passed on follow the shorter side: a box of 60 by 20 gives 4 and 1.
  const float side = std::min(box.W(), box.H());
  ikit::igfx::IText style = field.Style.TextStyle;
  style.mTextEntryBGColor = field.Style.EntryFillColor().GetColor();
  style.mTextEntryFGColor = field.Style.EntryTextColor().GetColor();
  Hub->TextEntry->OpenTextEntry(field.Control, box, text, style, std::move(completion), 0.2f * side, 0.05f * side,
                                field.Style.EntryBorderColor().GetPattern());
}

// Empty text and the unchanged default count as a cancel. The button comes back whether or not
// CreateFolder succeeds.
void PresetManager::EndNewFolder(const std::string& text) {
  if (!text.empty() && text != kNewFolderText) CreateFolder(text);
  V_NewFolder.Hide(true);
  B_NewFolder.Hide(false);
  V_NewFolder.Redraw();
  B_NewFolder.Redraw();
}

// Works on the hovered row, since the pencil sits on it. The path is copied to RenamePath because
// a scan may replace the rows before the typing ends, and a kept row pointer might not last that
// long.
void PresetManager::BeginRenameFolder() {
  FI* row = PresetBrowser.GetHoveredItem();
  if (row == nullptr || !row->IsFolderRow()) return;
  FolderNameText = WideToUtf8Text(row->Path.filename());
  RenamePath = row->Path;
  V_RenameFolder.Hide(false);
  V_RenameFolder.Redraw();
  ShowRowButtons(true, false);
  if (!V_RenameFolder.Layout) return;
  OpenFolderEntry(V_RenameFolder, V_RenameFolder.Rect(), FolderNameText,
                  [this](const char* text) { EndRenameFolder(text != nullptr ? text : ""); });
}

// An unchanged name stops here; RenameFolder would find the target already present and refuse it.
void PresetManager::EndRenameFolder(const std::string& text) {
  if (!text.empty() && text != WideToUtf8Text(RenamePath.filename())) RenameFolder(text, RenamePath);
  V_RenameFolder.Hide(true);
  V_RenameFolder.Redraw();
  PresetBrowser.FileTable.Plane.Redraw();
}

// ---- the factory switch ------------------------------------------------------------------

void PresetManager::DrawFactoryButton(IGfx& g, const IRECT& r) {
  // Title, icon and options are placed as fractions of the button's size, so the switch scales as
  // a whole.
  const float w = r.W(), h = r.H();
  const float radius = 0.2f * std::min(w, h);
  g.FillRoundRect(ButtonStyle.FillColor.GetColor(), r, radius);
  if (ButtonStyle.BorderOn) g.DrawRoundRect(ButtonStyle.BorderColor.GetColor(), r, radius, nullptr, BorderWidths[2]);
  const IRECT band(r.L, r.T + 0.1f * h, r.R, r.B - 0.1f * h);
  const ikit::igfx::IColor ink = ButtonStyle.TextColor.GetColor();
  const ikit::igfx::IText title(0.8f * h, ink, "Roboto-Regular");
  // Mode 0 is off, so the title and its icon are drawn at half strength.
  const ikit::igfx::IBlend titleBlend(0, FactoryMode == 0 ? 0.5f : 1.f);
  DrawTextInRect(g, IRECT(r.L + 0.15f * w, band.T, r.L + 0.5f * w, band.B), "Factory Presets", title, &titleBlend);
  const ikit::igfx::ISVG chip = LoadColoredSvg(g, "b_chip", kChipIconSvg, ink);
  IRECT chipBox(r.L + 0.05f * w, band.T, r.L + 0.15f * w, band.B);
  DrawSVGFitted(g, chipBox, &chip, &titleBlend, 0.7f, 0.5f, 0.5f);
  // The options share a strip 0.4 w wide that starts at 0.55 w. For w = 200 and r.L = 0 it runs
  // from 110 to 190, with the boxes at 110 to 131.6, 133.2 to 166.8 and 168.4 to 190.
  const float d = 0.4f * w, start = r.L + 0.55f * w;
  // Kept in a member because the mouse-down function tests presses against them. Box index, label
  // and FactoryMode share one numbering, so they must be reordered together.
  FactoryOptionRects[0] = IRECT(start, band.T, start + 0.27f * d, band.B);
  FactoryOptionRects[1] = IRECT(start + 0.29f * d, band.T, start + 0.71f * d, band.B);
  FactoryOptionRects[2] = IRECT(start + 0.73f * d, band.T, start + d, band.B);
  const char* labels[3] = {"Off", "Mixed", "Only"};
  const ikit::igfx::IText label(0.8f * h, Colors[kOptionText].GetColor(), "Roboto-Regular");
  for (int i = 0; i < 3; ++i) {
    const IRECT& box = FactoryOptionRects[i];
    const float corner = 0.2f * std::min(box.W(), box.H());
    g.FillRoundRect(Colors[kOptionFill].GetColor(), box, corner);
    if (ButtonStyle.BorderOn) g.DrawRoundRect(Colors[kOptionBorder].GetColor(), box, corner, nullptr, BorderWidths[2]);
    // The chosen mode shows in its label alone, at full weight against half for the other two;
    // fill and border are the same for the three.
    const ikit::igfx::IBlend blend(0, FactoryMode == i ? 1.f : 0.5f);
    DrawTextInRect(g, box, labels[i], label, &blend, 0.6f);
  }
}

// The order of painting counts: face, then icon, then "+", because the "+" has to land on top of
// the icon.
void PresetManager::DrawNewFolderButton(IGfx& g, const IRECT& r) {
  const float radius = 0.2f * std::min(r.W(), r.H());
  const ikit::igfx::IColor fill = Colors[kFolderButtonFill].GetColor();
  g.FillRoundRect(fill, r, radius);
  g.DrawRoundRect(Colors[kFolderButtonBorder].GetColor(), r, radius, nullptr, BorderWidths[1]);
  // The folder in the text colour, the "+" cut into it in the fill's.
  const ikit::igfx::IColor ink = Colors[kFolderButtonText].GetColor();
  const ikit::igfx::ISVG folder = LoadColoredSvg(g, "b_newfolder", kNewFolderIconSvg, ink);
  IRECT iconBox = ScaledAbout(r, 0.6f);
  DrawSVGFitted(g, iconBox, &folder, nullptr, 0.8f, 0.5f, 0.5f);
  DrawTextInRect(g, ScaledAbout(r, 0.8f), "+", ikit::igfx::IText(0.5f * r.H(), fill, "Roboto-Regular"));
}

}  // namespace VELMOR
