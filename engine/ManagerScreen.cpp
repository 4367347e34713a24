// The device manager on screen: the device table's callbacks (plus rows,
// rows moved, hovering, the delete-all menu), putting the table and the
// devices into the editor and out, the stacking order of the device panels,
// the table's layout and its hover fade.
// Thread: ui.
#include <algorithm>
#include <numbers>

#include "engine/DeviceManager.h"
#include "engine/ManagerLog.h"
#include "foundation/Logger.h"
#include "graphics/IGfx.h"
#include "planes/Hub.h"
#include "planes/RectHelpers.h"
#include "widgets/WidgetGeometry.h"

namespace VELMOR {

using ikit::igfx::IControl;
using ikit::igfx::IGfx;
using ikit::igfx::IMouseMod;
using ikit::igfx::IRECT;

namespace {

// Connects the device table to the chain and to the editor's planes. The callbacks turn gestures
// on the table into chain moves, selections and menus. Attach puts the table's planes in first and
// the device frames after them, Detach takes both out again, and UpdateAttachOrder rebuilds the
// stacking by taking the frames out and putting them back. AttachIndex carries the frames'
// insertion point from one call to the next, and a change of layout runs through UpdateBounds.
constexpr double kPhi = std::numbers::phi;

}  // namespace

void DeviceManager::InstallTableCallbacks() {
  Table.Bridge.Horizontal = true;  // the devices stand side by side
  Table.Bridge.Inverted = false;
  Table.Config.DragToMove = true;
  Table.Config.Spacing = 1.05f;
  Table.Config.NestedRowColor.SetLink(&Screen.Skin.TableNested);
  Table.Config.ConnectorColor.SetLink(&Screen.Skin.TableConnector);
  Table.Config.SelectedParentConnectorColor.SetLink(&Screen.Skin.TableSelectedConnector);
  Table.Plane.Style.FillOn = false;  // the connectors erase above nested rows

  Links.MenuRowDrawer = [this](DeviceMenuLook look, const std::string& caption) {
    return MenuRowDrawing(look, caption);
  };
  Table.PlusCallback = [this](float x, float y, const Row& parent, int index) {
    OpenAddDeviceMenu(x, y, index, GetDevice(parent));
  };
  Table.PlusDrawCallback = [this](IGfx& g, const IRECT& r) {
    IRECT s = SquareInRect(r, 0.5, 0.5);
    s = SquareInRect(ScaleRectAboutCentre(s, 0.8), 0.5, 0.5);
    // Half the thickness of a bar, so both bars are 16 % of the square's side thick: a side of 50
    // gives t = 4 and bars of 8. The radius t rounds their ends fully.
    const float t = 0.08f * s.W();
    const ikit::igfx::IColor color = Screen.Skin.PlusSign.GetColor();
    g.FillRoundRect(color, IRECT(s.L, s.MH() - t, s.R, s.MH() + t), t);
    g.FillRoundRect(color, IRECT(s.MW() - t, s.T, s.MW() + t, s.B), t);
  };
  // A row the table moved by dragging (its selected one, a copy of the row
  // in its new place): the chain moves its device there, the table follows.
  Table.OrderCallback = [this] {
    const Row moved = Table.Selected.lock();
    ThumpkinDevice* device = GetDevice(moved);
    if (device == nullptr) return;
    // The dragged row is a copy, so the map must name the new row before the chain moves the
    // device and the rows are refreshed.
    mRows[device] = moved;
    const Row parentRow = moved->Parent.lock();
    ThumpkinDevice* parent = GetDevice(parentRow);
    // The chain's index counts devices only, while the row list also holds plus rows. With the
    // rows A, plus, moved the result is 1, not 2. Without a parent row or active rows it stays 0.
    int index = 0;
    if (const VarTable::Rows* rows = parentRow ? parentRow->ActiveRows() : nullptr) {
      for (const Row& row : *rows) {
        if (row == moved) break;
        if (GetDevice(row) != nullptr) ++index;
      }
    }
    Chain.Move(device, parent, index);
    UpdateHideFromTableStates();
  };
  // A press on a row selected it in the table: the chain takes it.
  Table.SelectCallback = [this](const Row& row) { Chain.TakeSelection(GetDevice(row)); };
  Plane::Append(Table.Plane.RemotePreMouseDownFuncs,
                [this](IControl*, Plane*, const IRECT&, float, float, const IMouseMod&) {
                  // The state is taken at the press, because the release handler has to know
                  // whether a view reset was pending when the gesture began.
                  TableMenuGuard = Table.ViewResetPending;
                });
  Plane::Append(Table.Plane.RemoteMouseUpFuncs, [this](IControl*, Plane*, const IRECT& r, float x, float y,
                                                       const IMouseMod& mod) {
    // Opens the menu only for a right click that did not turn into a drag and that ends in the
    // upper third of the plane: with r.T = 100 and a height of 90, down to y = 130.
    if (mod.R && !TableMenuGuard && !Table.Plane.MovedBeyondClick && y <= r.T + r.H() / 3.f)
      OpenDeleteAllDevicesMenu(x, y);
  });
  const auto hover = [this](bool over) {
    TablePointerOver = over;
    // Entering and leaving both restart the one timer; TablePointerOver tells GetTableHoverFade
    // which way to read it.
    TableHoverFade.Restart(static_cast<double>(kTableHoverFadeMs));
    Table.Plane.Redraw();
  };
  Plane::Append(Table.Plane.RemoteMouseOverOnceFuncs,
                [hover](IControl*, Plane*, const IRECT&, float, float, const IMouseMod&) { hover(true); });
  Plane::Append(Table.Plane.RemoteMouseOutFuncs, [hover](IGfx*, IControl*, Plane*, const IRECT&) { hover(false); });
  TableHoverFade.Restart(static_cast<double>(kTableHoverFadeMs));
}

// Gives the hover strength from 0 to 1 out of the time since the last enter or leave. A quarter of
// the way through the fade it is 0.25 after entering and 0.75 after leaving. While the fade runs,
// the call itself asks for the next redraw; once it has ended no more are asked for, so an idle
// table does not keep drawing.
float DeviceManager::GetTableHoverFade() {
  const float elapsed = static_cast<float>(TableHoverFade.ElapsedMs()) / static_cast<float>(kTableHoverFadeMs);
  float fade = 0.f;
  bool running = false;
  if (TablePointerOver) {
    fade = std::clamp(elapsed, 0.f, 1.f);
    running = fade < 1.f;
  } else if (!TableHoverFade.IsExpired()) {
    fade = std::clamp(1.f - elapsed, 0.f, 1.f);
    running = true;
  }
  if (running) Table.Plane.Redraw();  // the fade animates
  return fade;
}

void DeviceManager::Attach(IGfx* graphics) {
  if (graphics == nullptr) return;
  // The table goes in at the master output's index, or on top of all controls when there is none,
  // with its own plane one above the bridge's.
  const int masterOut = Screen.MasterOutZ();
  AttachIndex = masterOut >= 0 ? masterOut : graphics->NControls();
  Table.Bridge.Plane.Attach(graphics, AttachIndex);
  Table.Plane.Attach(graphics, AttachIndex + 1);
  Table.Bridge.ResetView(false, false);
  const int workArea = Links.WorkAreaZIndex();
  // From here on the index is for the device frames, which go in at the work area instead of
  // beside the table.
  if (workArea >= 0) AttachIndex = workArea;
  Table.UpdateVarRects();
  BuildFrames();
  for (ThumpkinDevice* device : GetListedDevices())
    if (DeviceFrame* frame = FrameOf(device)) frame->Attach(graphics, AttachIndex);
  SelectDevice(nullptr, true);
  Screen.ApplyControlDrawWeight();
}

void DeviceManager::Detach(IGfx* graphics) {
  if (graphics == nullptr) return;
  Table.UpdateVarRects();
  for (ThumpkinDevice* device : GetListedDevices())
    if (DeviceFrame* frame = FrameOf(device)) frame->Detach(graphics);
  ClearSelection();
  Table.Plane.Remove(graphics);
  Table.Bridge.Plane.Remove(graphics);
}

void DeviceManager::UpdateAttachOrder() {
  IGfx* graphics = Hub != nullptr ? Hub->Graphics() : nullptr;
  if (graphics == nullptr) return;
  // With the table out of the editor the work goes on only if some device still has its drawing
  // plane attached; otherwise there is no stacking to renew.
  if (Table.Plane.GetControlIndex() < 0) {
    Table.UpdateVarRects();
    const auto devices = GetListedDevices();
    const bool anyAttached = std::any_of(devices.begin(), devices.end(), [this](ThumpkinDevice* d) {
      const DeviceFrame* frame = FrameOf(d);
      return frame != nullptr && frame->deviceDraw.GetControlIndex() >= 0;
    });
    if (!anyAttached) return;
  }
  const std::vector<ThumpkinDevice*> devices = GetListedDevices();
  ThumpkinDevice* selected = GetSelectedDevice();
  if (!Screen.Resizing) Screen.SyncViewPortRanges(selected != nullptr && selected->viewState.SidePanelIsOpen);
  // All frames come out before the first goes back, since the new order results only from the
  // order of the attaches below.
  for (ThumpkinDevice* device : devices)
    if (DeviceFrame* frame = FrameOf(device)) frame->Detach(graphics);
  const int workArea = Links.WorkAreaZIndex();
  if (workArea >= 0) AttachIndex = workArea;
  // Each attach at the same index goes below the ones before: the selected
  // device ends on top, the pinned ones below it in table order, then the rest.
  if (DeviceFrame* frame = FrameOf(selected)) {
    frame->Attach(graphics, AttachIndex);
    frame->SetSidePanel(selected->viewState.SidePanelIsOpen, -1.f);
  }
  for (ThumpkinDevice* device : devices)
    if (DeviceFrame* frame = FrameOf(device); frame != nullptr && device != selected && device->IsPinned)
      frame->Attach(graphics, AttachIndex);
  for (ThumpkinDevice* device : devices)
    if (DeviceFrame* frame = FrameOf(device); frame != nullptr && device != selected && !device->IsPinned)
      frame->Attach(graphics, AttachIndex);

  UpdateAllDataDrawers();
  LogManagerCall("UpdateAllEnvAndEQConnectionStates");
  for (ThumpkinDevice* device : devices) device->FindParentOscillator();
  UpdateHideFromTableStates();
  LogManagerCall("UpdateAllVarRects");
  for (ThumpkinDevice* device : devices)
    if (DeviceFrame* frame = FrameOf(device)) frame->laneTable.UpdateVarRects();
  Table.Plane.Redraw();
  Screen.RedrawPanel();
}

void DeviceManager::UpdateBounds() {
  // The scaled height factor stays within 1 and 2: a product of 0.8 counts as 1, one of 2.5 as 2.
  const float s = std::clamp(Screen.TableHeightFactor * Screen.UIScaling, 1.f, 2.f);
  const float u = SizeUnitOf(Hub, 1.f);
  const IRECT c = ContentRectOf(Hub);
  const IRECT& split = Screen.SplitRect;
  // The left edge keeps a gap of about 0.31 split widths from the split bar: with the bar from 100
  // to 120 it lies at 120 + 20 * 0.309, about 126.2. Top and bottom are drawn in by 0.2 size
  // units.
  IRECT r(static_cast<float>(split.R + (split.R - split.L) * 0.5 / kPhi), c.T + 0.2f * u, Screen.TableBorder.L,
          c.T + s * Screen.HeightShare * c.H() - 0.2f * u);
  if (Chain.IsDesignerChain) {
    // The designer's table keeps the right and bottom edges, at 95 % and 90 %.
    r.L = r.R - 0.95f * (r.R - r.L);
    // The top is computed from the bottom edge, which stays: from 100 to 300 the table shrinks to
    // 120 to 300.
    r.T = r.B - 0.9f * (r.B - r.T);
  }
  Table.Plane.Layout->SetRect(r, true);
  Table.UnitLength = r.H() * Screen.RowFactor;
  Table.UpdateVarRects();
  for (ThumpkinDevice* device : GetListedDevices())
    if (DeviceFrame* frame = FrameOf(device)) frame->UpdateBaseBounds();
}

}  // namespace VELMOR
