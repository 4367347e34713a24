// The wave settings panel: rows, their changes on one wave or a whole table,
// the status texts, and the settings icon it hides behind in the editor
// window.
// Thread: ui (see WaveSettingsPanel.h).
#include "wavetables/WaveSettingsPanel.h"

#include <cmath>

#include "foundation/StringUtils.h"
#include "graphics/IGfx.h"
#include "planes/DrawHelpers.h"
#include "planes/Hub.h"
#include "planes/TextDrawing.h"
#include "planes/TextEntryHelper.h"
#include "wavetables/EditorToolTip.h"
#include "widgets/WidgetGeometry.h"
#include "wavetables/WaveTableEditorGUI.h"

namespace VELMOR {

using ikit::igfx::IBlend;
using ikit::igfx::IColor;
using ikit::igfx::IControl;
using ikit::igfx::IGfx;
using ikit::igfx::ILayerPtr;
using ikit::igfx::IMouseMod;
using ikit::igfx::IText;

namespace {

// Ties five option rows to one wave or to every wave of a table, in both directions. A changed row
// writes its panel field, then its callback copies the field to Wave and through ApplyToAll to
// Table, and OnChange runs last. UpdateFromWaves goes the other way, filling the fields and status
// texts from the waves around draws and mouse releases. With an Editor set, the rows are drawn
// into a layer that DrawRows paints or hides, with the settings icon in its place.
constexpr const char* kSettingsIcon = "../../../../VelmorClasses/img/b_settings.svg";
constexpr int kBlendDestinationIn = 5;

}  // namespace

void WaveSettingsPanel::construct(VELMOR::Hub* hub, const std::string& name, WaveTable::Wave* wave, PlaneStyle style) {
  Wave = wave;
  if (hub != nullptr && hub->Images != nullptr) SettingsIcon = hub->Images->GetImage(kSettingsIcon, false);
  Rows.Construct(hub, name + ":VT_WaveGUI", -1, nullptr, &style, nullptr, false);
  ConstructIn(hub, name + ":PL_WaveGUI", nullptr);
  DrawStyle = false;
  // Has to come before the rows are added, because Blend is passed below as the start value of its
  // row.
  UpdateFromWaves();

  InstallRowCallbacks();
  const VarTable::RowPtr rows[] = {
      Rows.AddBoolVar("Normalize", &Normalize), Rows.AddBoolVar("Invert", &Invert),
      Rows.AddBoolVar("ZC Match", &ZCMatch), Rows.AddBoolVar("Symmetric", &Symmetric),
      Rows.AddDoubleVar("Blend", &Blend, 0.0, 0.5, Blend, 2)};
  // Blend is stored as a fraction of the cycle (0 to 0.5) and shown as a
  // percentage of the half cycle (0 to 100 %).
  VarChanger& blend = rows[4]->Variable->Changer;
  // The range and start value are in shown units, and the two lambdas are inverses: 50 shown is
  // stored as 0.25, and 0.1 stored is shown as 20.
  blend.SetRange(0.0, 100.0, Blend * 200.0, 2, 300, [](double shown) { return shown / 200.0; },
                 [](double stored) { return stored * 200.0; });
  rows[4]->Variable->UnitText = "%";
  // The order must match the rows above, since callback i goes to row i. PanelShown also relies on
  // it by reading Vars[4] as the Blend row, and DrawRows by pairing status texts with rows by
  // index.
  std::function<void()>* callbacks[] = {&OnNormalizeRow, &OnInvertRow, &OnZCMatchRow, &OnSymmetricRow, &OnBlendRow};
  Vars.clear();
  for (size_t i = 0; i < 5; ++i) {
    // Captures the address of the member and not a copy of the function, so a callback assigned to
    // the member later takes effect.
    rows[i]->Variable->Changer.OnChange = [callback = callbacks[i]] { (*callback)(); };
    Vars.push_back(rows[i]);
  }
  Rows.Refresh();
  Rows.Bridge.ResetView(false, false);

  if (Editor != nullptr) InstallEditorCallbacks();
  mRemoteFunctions();
}

// Waves are set and re-applied one by one, while sorting and updating the table happen once after
// the loop. The editor window follows last, when the table is complete. Empty slots are skipped,
// and without a table even the editor is left alone.
void WaveSettingsPanel::ApplyToAll(const std::function<void(WaveTable::Wave&)>& set) {
  if (Table == nullptr) return;
  for (const WaveTable::WavePtr& wave : Table->Waves) {
    if (!wave) continue;
    set(*wave);
    wave->ApplyOptions();
  }
  Table->SortWaves();
  Table->Update();
  if (Editor != nullptr) {
    Editor->UpdateWaveTable();
    Editor->Strip.OnEdited();
  }
}

void WaveSettingsPanel::SetNormalizeAll(bool value) {
  Normalize = value;
  ApplyToAll([value](WaveTable::Wave& w) { w.NormalizeWave = value; });
}

void WaveSettingsPanel::SetZeroOffsetAll(bool value) {
  ZCMatch = value;
  ApplyToAll([value](WaveTable::Wave& w) { w.ZeroOffset = value; });
}

// Takes the stored fraction and not the shown percentage: 0.25 for 50 %.
void WaveSettingsPanel::SetBlendAll(double value) {
  Blend = value;
  ApplyToAll([value](WaveTable::Wave& w) { w.WaveBlend = value; });
}

// Each callback writes the single wave first, then the table, then calls OnChange, so a listener
// finds both already changed. A single wave only has its field written here; ApplyOptions is
// called just for the waves of Table.
void WaveSettingsPanel::InstallRowCallbacks() {
  OnNormalizeRow = [this] {
    if (Wave != nullptr) Wave->NormalizeWave = Normalize;
    if (Table != nullptr) SetNormalizeAll(Normalize);
    OnChange();
  };
  OnInvertRow = [this] {
    if (Wave != nullptr) Wave->Invert = Invert;
    const bool value = Invert;
    // Needs no test for Table, as ApplyToAll returns at once without one.
    ApplyToAll([value](WaveTable::Wave& w) { w.Invert = value; });
    OnChange();
  };
  OnZCMatchRow = [this] {
    if (Wave != nullptr) Wave->ZeroOffset = ZCMatch;
    if (Table != nullptr) SetZeroOffsetAll(ZCMatch);
    OnChange();
  };
  OnSymmetricRow = [this] {
    if (Wave != nullptr) Wave->Symmetric = Symmetric;
    const bool value = Symmetric;
    ApplyToAll([value](WaveTable::Wave& w) { w.Symmetric = value; });
    OnChange();
  };
  OnBlendRow = [this] {
    if (Wave != nullptr) Wave->WaveBlend = Blend;
    if (Table != nullptr) SetBlendAll(Blend);
    OnChange();
  };
}

// A single wave takes precedence over the table and leaves StatusTexts empty. For a table the
// texts are either empty or exactly five, in row order.
void WaveSettingsPanel::UpdateFromWaves() {
  StatusTexts.clear();
  if (Wave != nullptr) {
    Normalize = Wave->NormalizeWave;
    Invert = Wave->Invert;
    ZCMatch = Wave->ZeroOffset;
    Blend = Wave->WaveBlend;
    Symmetric = Wave->Symmetric;
    return;
  }
  int n = 0, normalized = 0, inverted = 0, zeroOffset = 0, symmetric = 0;
  bool sameBlend = true;
  double firstBlend = 0.0;
  if (Table != nullptr) {
    for (const WaveTable::WavePtr& wave : Table->Waves) {
      if (!wave) continue;
      // Comparing with the first wave is enough: all blends are equal exactly when none differs
      // from it.
      if (n == 0) firstBlend = wave->WaveBlend;
      else if (wave->WaveBlend != firstBlend) sameBlend = false;
      ++n;
      normalized += wave->NormalizeWave;
      inverted += wave->Invert;
      zeroOffset += wave->ZeroOffset;
      symmetric += wave->Symmetric;
    }
  }
  // Covers a missing table, an empty one and one with only empty slots, and keeps the division by
  // n below from seeing zero.
  if (n == 0) {
    Blend = 0.0;
    Normalize = Invert = ZCMatch = Symmetric = false;
    return;
  }
  // A strict majority switches a row on; a tie reads off.
  const auto majority = [n](int count) { return static_cast<double>(count) / n > 0.5; };
  // Three of five waves give 0.6 and switch the row on; two of four give exactly 0.5 and leave it
  // off.
  Normalize = majority(normalized);
  Invert = majority(inverted);
  ZCMatch = majority(zeroOffset);
  Symmetric = majority(symmetric);
  const std::string total = "/" + std::to_string(n);
  for (int count : {normalized, inverted, zeroOffset, symmetric}) StatusTexts.push_back(std::to_string(count) + total);
  if (sameBlend) {
    Blend = firstBlend;
    // The empty text keeps the fifth slot filled, so the list still has one entry per row.
    StatusTexts.emplace_back();
  } else {
    // Blend itself keeps its previous value here, since no single value stands for all waves.
    StatusTexts.emplace_back("*");
  }
}

// Decides in DrawRows between the rows and the settings icon.
bool WaveSettingsPanel::PanelShown() const {
  if (Rows.Plane.Hovered) return true;
  // A value being typed into the Blend row keeps the rows on screen.
  if (Hub == nullptr || Hub->TextEntry == nullptr || !Hub->TextEntry->IsOpen() || Vars.size() < 5) return false;
  const VarTable::RowPtr blend = Vars[4].lock();
  // The owner is tested for null first; otherwise an entry without an owner would match a control
  // that is null as well.
  return blend && blend->Variable && Hub->TextEntry->Owner != nullptr &&
         (Hub->TextEntry->Owner == blend->Variable->Control || Hub->TextEntry->Owner == Rows.Plane.Control);
}

void WaveSettingsPanel::ShowHelp(float x, float y) {
  // StatusTexts is empty when a single wave is set, so that wave's help wins even if Table is set
  // too.
  ShowEditorToolTip(Hub, Rows.Plane.Rect(), Table != nullptr && !StatusTexts.empty() ? kTableHelp : kWaveHelp, x, y);
}

void WaveSettingsPanel::InstallEditorCallbacks() {
  Plane& rows = Rows.Plane;
  // Goes in front so that the layer is open before the other pre-draw functions run. DrawRows
  // closes it, so the two callbacks belong together.
  rows.RemotePreDrawFuncs.insert(rows.RemotePreDrawFuncs.begin(),
                                 std::make_shared<PlaneGfxFunc>([this](IGfx* g, IControl* c, Plane*, const IRECT& r) {
                                   if (g != nullptr) g->BeginLayer(c, r, false);
                                   Rows.Bridge.ResetView(false, false);
                                   // While the left button is down on the rows, the fields may
                                   // hold a value still being dragged, and reading the waves back
                                   // would overwrite it.
                                   if (!Rows.Plane.Mod.L || !Rows.Plane.MouseIsDown) UpdateFromWaves();
                                 }));
  Append(rows.RemoteDrawFuncs, [this](IGfx* g, IControl*, Plane*, const IRECT&) {
    if (g != nullptr) DrawRows(*g);
  });
  Append(rows.RemoteMouseUpFuncs, [this](IControl*, Plane*, const IRECT&, float, float, const IMouseMod&) {
    UpdateFromWaves();
  });
  Append(rows.RemoteMouseOutFuncs, [this](IGfx*, IControl*, Plane*, const IRECT&) { UpdateFromWaves(); });
  Append(rows.RemoteMouseOverFuncs, [this](IControl*, Plane*, const IRECT&, float x, float y, const IMouseMod&) {
    ShowHelp(x, y);
  });
}

void WaveSettingsPanel::DrawRows(IGfx& g) {
  if (Table != nullptr) {
    const IText style(12.f, IColor(255, 240, 240, 240), "Roboto-Regular", ikit::igfx::kAlignFar);
    for (size_t i = 0; i < StatusTexts.size() && i < Rows.LaidOut.size(); ++i) {
      const std::string& text = StatusTexts[i];
      // "3/5" passes the test below, while "5/5" and "0/5" are dropped. "*" holds no number and so
      // is drawn.
      const std::vector<double> numbers = ExtractNumbers(text);
      // Counts show only when some but not all waves have the option.
      if (!numbers.empty() && !(numbers.size() == 2 && numbers[0] != numbers[1] && numbers[0] != 0.0)) continue;
      if (text.empty()) continue;
      const IRECT row = Rows.LaidOut[i].Rect;
      // The right 30 % of the row, upper half: a row 200 wide and 20 high at the origin gives 140
      // to 200 across and 0 to 10 down.
      const IRECT corner(row.R - 0.3f * row.W(), row.T, row.R, row.T + 0.5f * row.H());
      DrawTextInRect(g, corner, text, style);
    }
  }
  // Ends the layer opened before the draw, so it must run on every path, hidden or not. The status
  // texts above are already inside it and vanish with the rows.
  ILayerPtr layer = g.EndLayer();
  const bool shown = PanelShown();
  // Hidden rows are still drawn, but their layer is painted with weight 0.
  const IBlend blend(0, shown ? 1.f : 0.f);
  if (layer) g.PaintLayer(layer, &blend);
  if (shown || SettingsIcon == nullptr || Editor == nullptr) return;

  // The icon sits under the Snap button, as far below it as Copy lies to its right. With Snap from
  // 10 to 30 both ways and Copy starting at 35, the gap is 5 and the icon spans 35 to 55 down.
  const IRECT snap = Editor->SnapButton.Rect();
  const float gap = Editor->CopyButton.Rect().L - snap.R;
  IconRect = IRECT(snap.L, snap.T + snap.H() + gap, snap.R, snap.B + snap.H() + gap);
  const float radius = 0.2f * std::min(IconRect.W(), IconRect.H());
  g.FillRoundRect(Editor->SettingsFillColor.GetColor(), IconRect, radius);
  // The fill is already painted, so an icon that cannot be loaded leaves a plain rounded square.
  if (!SettingsIcon->Load(g) || !SettingsIcon->SVG) return;
  // The icon's shape cuts the border colour out of a filled layer.
  g.BeginLayer(nullptr, IconRect, false);
  g.FillRect(Editor->SettingsBorderColor.GetColor(), IconRect);
  IRECT area = IconRect;
  const IBlend cut(kBlendDestinationIn, 1.f);
  DrawSVGFitted(g, area, SettingsIcon->SVG.get(), &cut, 0.6f, 0.5f, 0.5f);
  ILayerPtr icon = g.EndLayer();
  if (icon) g.PaintLayer(icon, nullptr);
}

void WaveSettingsPanel::mRemoteFunctions() {
  Append(RemoteDrawFuncs, [this](IGfx* g, IControl* c, Plane*, const IRECT& r) {
    // Both planes take the panel's rectangle on each draw, before the view is reset and the rows
    // are drawn, so they follow a moved or resized panel.
    Rows.Plane.Layout->SetRect(r, true);
    Rows.Bridge.Plane.Layout->SetRect(r, true);
    Rows.Bridge.ResetView(false, false);
    // In the editor window the rows' pre-draw callback does this refresh instead.
    if (!(MouseIsDown && Mod.L) && Editor == nullptr) UpdateFromWaves();
    Rows.Plane.Draw(g, c, r);
  });
  Append(RemoteMouseDownFuncs, [this](IControl* c, Plane*, const IRECT& r, float x, float y, const IMouseMod& m) {
    Rows.Plane.MouseDown(c, r, x, y, m);
  });
  Append(RemoteMouseDragFuncs, [this](IControl* c, Plane*, const IRECT& r, float x, float y, float dx, float dy,
                                      const IMouseMod& m) { Rows.Plane.MouseDrag(c, r, x, y, dx, dy, m); });
  Append(RemoteMouseDoubleFuncs, [this](IControl* c, Plane*, const IRECT& r, float x, float y, const IMouseMod& m) {
    Rows.Plane.MouseDouble(c, r, x, y, m);
  });
  Append(RemoteMouseOverFuncs, [this](IControl* c, Plane*, const IRECT& r, float x, float y, const IMouseMod& m) {
    Rows.Plane.MouseOver(c, r, x, y, m);
  });
  Append(RemoteMouseOverOnceFuncs, [this](IControl* c, Plane*, const IRECT& r, float x, float y, const IMouseMod& m) {
    Rows.Plane.MouseOverOnce(c, r, x, y, m);
  });
  Append(RemoteOnResizeFuncs, [this](IGfx* g, IControl* c, Plane*, const IRECT& r) { Rows.Plane.OnResize(g, c, r); });
  Append(RemoteOnRescaleFuncs, [this](IGfx* g, IControl* c, Plane*, const IRECT& r) { Rows.Plane.OnRescale(g, c, r); });
  Append(RemoteMouseUpFuncs, [this](IControl* c, Plane*, const IRECT& r, float x, float y, const IMouseMod& m) {
    // The rows handle the release first, so a change they make then reaches the waves before the
    // values are read back.
    Rows.Plane.MouseUp(c, r, x, y, m);
    if (Editor == nullptr) UpdateFromWaves();
  });
  Append(RemoteMouseOutFuncs, [this](IGfx* g, IControl* c, Plane*, const IRECT& r) {
    Rows.Plane.OnMouseOut(g, c, r);
    if (Editor == nullptr) UpdateFromWaves();
  });
}

}  // namespace VELMOR
