// Thread: ui. The EQ editor's readout panel (placement, rows, drawing) and
// its gestures, the Q wheel, text-entry completions and the keyboard strip;
// see the gesture table in EQGUI.h.
#include "eq/EQGUI.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "foundation/NoteColors.h"
#include "foundation/PitchText.h"
#include "foundation/StringUtils.h"
#include "foundation/TextTests.h"
#include "graphics/IGfx.h"
#include "planes/Hub.h"
#include "planes/PlaneGraphics.h"
#include "planes/RectHelpers.h"
#include "planes/TextEntryHelper.h"

namespace VELMOR {

using ikit::igfx::IColor;
using ikit::igfx::IText;
using EQMath::kFrequency;
using EQMath::kGain;
using EQMath::kOff;
using EQMath::kOrder;
using EQMath::kQ;
using EQMath::kType;

namespace {

// Filter types in the order of the icons from left to right. Drawing and hit testing both read
// this table, and its values also index TypeIcons, so a reordering here moves picture and click
// target together.
constexpr int kSlotTypes[7] = {EQMath::HighPass, 1, 2, 3, 4, 5, EQMath::LowPass};

bool IsPass(const BezierSplinePoint* p)
{
  const int t = static_cast<int>(p->dblattri[kType]);
  return t == EQMath::LowPass || t == EQMath::HighPass;
}

std::string Lower(std::string s)
{
  // The cast to unsigned char matters: std::tolower is undefined for negative values, which a
  // plain char can hold for non-ASCII text.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return s;
}

// The holder a readout mode moves on a band's FilterMod, the band attribute
// its value goes back to and what of the band follows it (UpdateFilterMod's
// gain, frequency and Q flags).
struct ModeHolder
{
  // A pointer to member, so one constant entry serves the FilterMod of whichever band is being
  // edited.
  VarChanger EQGUI::FilterMod::*holder;
  int attribute;
  bool gain, frequency, q;
};

constexpr ModeHolder kFrequencyHolder{&EQGUI::FilterMod::FreqHolder, kFrequency, false, true, false};
constexpr ModeHolder kGainHolder{&EQGUI::FilterMod::GainHolder, kGain, true, false, false};
constexpr ModeHolder kQHolder{&EQGUI::FilterMod::QHolder, kQ, false, false, true};
// The order belongs to none of the three flags, so the filter is updated with all of them off, as
// it is after a change of type.
constexpr ModeHolder kOrderHolder{&EQGUI::FilterMod::OrderHolder, kOrder, false, false, false};

// The holder a mode moves on `band`: the Q row moves a pass filter's handle
// height (its gain) instead; null for the rows without one (type, mute).
const ModeHolder* HolderOf(int mode, const BezierSplinePoint* band)
{
  // Type, mute and kModeNone end in the default branch, so a caller must test for null unless it
  // has already narrowed the mode to a row with a holder.
  switch (mode) {
  case EQGUI::kModeFrequency:
  case EQGUI::kModeNote:
    return &kFrequencyHolder;
  case EQGUI::kModeGain:
    return &kGainHolder;
  case EQGUI::kModeQ:
    return IsPass(band) ? &kGainHolder : &kQHolder;
  case EQGUI::kModeOrder:
    return &kOrderHolder;
  default:
    return nullptr;
  }
}

// The holder's value goes into the band, and its filter follows.
void WriteBack(EQMath::EQBandModel& model, BezierSplinePoint* band, const EQGUI::FilterMod& mod, const ModeHolder& h)
{
  // The attribute is stored before UpdateFilterMod is called, so that call sees the band with its
  // new value.
  band->dblattri[h.attribute] = (mod.*h.holder).GetValue();
  model.UpdateFilterMod(band, h.gain, h.frequency, h.q);
}

// The note number (MIDI, fractional) of a frequency under the tuning `a4`.
double NoteOfFrequency(double hz, double a4) { return 12.0 * std::log2(hz / (a4 / 32.0)) + 9.0; }

}  // namespace

// ---- The band shown ---------------------------------------------------------------------

EQGUI::SplinePoint* EQGUI::FocusedBand() const
{
  // The hovered point comes first and the held one stands in when nothing is hovered. HeldBand is
  // a weak reference, so a band that has been destroyed gives null here.
  SplinePoint* p = Chain.Hovered;
  if (p == nullptr) p = HeldBand.lock().get();
  // Fixed points, points that are not bands and points no longer in the chain do not count as
  // focused. A hovered point rejected here does not fall back to the held band.
  if (!p || p->fixedx || p->fixedy || !EQMath::IsBand(*p) || Chain.IndexOf(p) < 0)
    return nullptr;
  return p;
}

// The band whose values the panel shows: the focused one, else the first band in the selection.
// BandsConcerned follows the same order, so its front element is this band.
EQGUI::SplinePoint* EQGUI::ShownBand() const
{
  if (SplinePoint* p = FocusedBand())
    return p;
  for (SplinePoint* p : Chain.Selection)
    if (p && EQMath::IsBand(*p))
      return p;
  return nullptr;
}

// The bands a panel gesture edits. A focused band is edited alone even while others are selected;
// without one, the selected bands are edited together. The result can be empty, so test before
// using front().
std::vector<EQGUI::SplinePoint*> EQGUI::BandsConcerned() const
{
  if (SplinePoint* p = FocusedBand())
    return {p};
  std::vector<SplinePoint*> bands;
  for (SplinePoint* p : Chain.Selection)
    if (p && EQMath::IsBand(*p))
      bands.push_back(p);
  return bands;
}

// ---- Geometry -------------------------------------------------------------------------------

void EQGUI::UpdateReadoutRect()
{
  const float side = 1.2f * Unit() * 2.7f * 1.618033988749895f;
  const IRECT bridge = FreqBridge.Plane.Rect();
  // The room for the panel: the plane without the gain strip on the right and without the keyboard
  // below.
  const IRECT area(bridge.L, bridge.T, bridge.R - GainStripWidth, KeyBoard.Plane.Rect().T);
  SelectionExists = !Chain.Selection.empty();
  IRECT anchor;
  HoverOnly = false;
  const Plane& hover = FreqBridge.Plane;
  // The focused band wins over the selection, and the selection over the bare pointer. The row
  // rects and the drawing depend on the ReadoutRect, SelectionExists and HoverOnly set here, so
  // this runs before they are used.
  if (SplinePoint* p = FocusedBand()) {
    anchor = Chain.GetPointRect(p);
  } else if (SelectionExists) {
    anchor = Chain.SelectionRect;
  } else if (hover.Hovered && area.Contains(hover.X, hover.Y)) {
    // Only hovering: the frequency, note and gain under the pointer.
    const float half = 0.6f * Unit();
    anchor = IRECT(hover.X - half, hover.Y - half, hover.X + half, hover.Y + half);
    HoverOnly = true;
  } else {
    // An empty rect means no panel: DrawReadout tests its width before painting.
    ReadoutRect = IRECT();
    return;
  }
  // Right of the anchor, else left of it; vertically centred on it and kept
  // inside the plot above the keyboard.
  float left = anchor.R + 0.5f * Unit();
  // With a panel 100 wide, a unit of 20, an anchor from 880 to 900 and the area ending at 1000,
  // the right side needs 910 + 100 = 1010, so the panel goes left to 880 - 10 - 100 = 770.
  if (left + side > area.R)
    left = anchor.L - 0.5f * Unit() - side;
  // The inner std::max keeps the upper bound from falling below the lower one, which std::clamp
  // requires. In an area smaller than the panel the left and top edges win.
  left = std::clamp(left, area.L, std::max(area.L, area.R - side));
  float top = std::clamp(anchor.MH() - side / 2.f, area.T, std::max(area.T, area.B - side));
  ReadoutRect = IRECT(left, top, left + side, top + side);
}

// Splits the inner 90% of the panel into six equal rows. In a panel 100 high starting at 0, a
// focused band gets rows of 15 from y = 5, so row 2 spans 35 to 50. A selection gives up the top
// tenth for the heading, which is row -1.
EQGUI::IRECT EQGUI::GetReadoutRowRect(int row) const
{
  const IRECT p = ReadoutRect;
  const float top = SelectionExists && !FocusedBand() ? p.T + p.H() / 10.f : p.T;
  const float w = 0.9f * p.W();
  const float h = 0.9f * (p.B - top);
  const float left = p.L + (p.W() - w) / 2.f;
  const float contentTop = top + (p.B - top - h) / 2.f;
  if (row < 0)
    return IRECT(left, p.T + 0.05f * p.H(), left + w, contentTop);
  const float rh = h / 6.f;
  return IRECT(left, contentTop + rh * row, left + w, contentTop + rh * (row + 1));
}

EQGUI::IRECT EQGUI::GetReadoutModeRect(int mode) const
{
  switch (mode) {
  case kModeFrequency:
    return GetReadoutRowRect(0);
  case kModeNote:
    return GetReadoutRowRect(1);
  case kModeGain:
    return GetReadoutRowRect(2);
  case kModeQ:
  case kModeOrder: {
    const IRECT r3 = GetReadoutRowRect(3);
    // Q and order share row 3, Q in the left half and order in the right.
    return mode == kModeQ ? IRECT(r3.L, r3.T, r3.MW(), r3.B) : IRECT(r3.MW(), r3.T, r3.R, r3.B);
  }
  case kModeType:
    return GetReadoutRowRect(4);
  case kModeMute:
    return GetReadoutRowRect(5);
  default:
    return IRECT();
  }
}

int EQGUI::ReadoutModeAt(float x, float y) const
{
  // Relies on the mode values running without gaps from kModeFrequency to kModeMute. The first
  // rect that contains the point wins.
  for (int mode = kModeFrequency; mode <= kModeMute; ++mode)
    if (GetReadoutModeRect(mode).Contains(x, y))
      return mode;
  return kModeNone;
}

EQGUI::IRECT EQGUI::GetTypeIconRect(int slot) const
{
  const IRECT r = GetReadoutRowRect(4);
  const float w = r.W() / 7.f;
  return IRECT(r.L + w * slot, r.T, r.L + w * (slot + 1), r.B);
}

// Returns the filter type, not the slot, or -1 when the point is on no icon.
int EQGUI::TypeIconAt(float x, float y) const
{
  for (int slot = 0; slot < 7; ++slot)
    if (GetTypeIconRect(slot).Contains(x, y))
      return kSlotTypes[slot];
  return -1;
}

// ---- Drawing ----------------------------------------------------------------------------------

void EQGUI::MarkKeyOf(double hz)
{
  // The keyboard shows the key while it shows pressed keys at all.
  if (KeyBoard.Settings.ShowPressed || KeyBoard.Settings.Active)
    KeyBoard.PressNote(NoteOfFrequency(hz, A4()));
}

void EQGUI::DrawRowHighlights(IGfx& g, const FilterMod* mod)
{
  // Indexed by mode: the leading false fills the place of index 0, and the rest must follow the
  // mode order from frequency to Q. The later modes have no text entry and are kept out by the
  // size test in the loop.
  const bool entries[] = {false, mod && mod->FrequencyEntry, mod && mod->NoteEntry, mod && mod->GainEntry,
                          mod && mod->QEntry};
  const bool anyEntry = mod && mod->EntryOpen;
  const Plane& pointer = FreqBridge.Plane;
  // While a row is pressed, the pointer lights up no other row.
  const int hovered = pointer.Hovered && ReadoutModeNow == kModeNone ? ReadoutModeAt(pointer.X, pointer.Y) : kModeNone;
  for (int mode = kModeFrequency; mode <= kModeMute; ++mode) {
    const bool entry = mode < static_cast<int>(std::size(entries)) && entries[mode];
    // An open text entry takes over the highlight: its own row is marked and the pressed or
    // hovered rows are passed over until it closes.
    if (!entry && (anyEntry || (mode != ReadoutModeNow && mode != hovered)))
      continue;
    const IRECT row = GetReadoutModeRect(mode);
    const float grow = 0.025f * row.H();
    const IRECT r(row.L, row.T - grow, row.R, row.B + grow);
    const IColor color = entry ? Style.TextEntry.GetColor() : Style.ReadoutHover.GetColor();
    g.FillRoundRect(color, r, 0.2f * std::min(r.W(), r.H()));
  }
}

// Takes one of three paths: plain text for the point under the pointer, no panel and the keys
// released, or the full panel for ShownBand. UpdateReadoutRect comes first because the row rects
// derive from its results.
void EQGUI::DrawReadout(IGfx& g)
{
  UpdateReadoutRect();
  SplinePoint* band = ShownBand();
  // The text appears at full opacity alone, so nothing is drawn while the plane is partly
  // transparent. No panel is painted behind these three rows.
  if (HoverOnly && ReadoutRect.W() > 0.f && FreqBridge.Plane.Opacity == 1.f) {
    const IText value(14.f, Style.ReadoutText.GetColor(), "Roboto-Regular");
    const double hz = FrequencyAt(Chain.PixelToXPerc(FreqBridge.Plane.X));
    MarkKeyOf(hz);
    g.BackendDrawText(value, (FixedText(hz, 2, false) + " Hz").c_str(), GetReadoutRowRect(0));
    g.BackendDrawText(value, NoteNumberToName(NoteOfFrequency(hz, A4()), 2).c_str(), GetReadoutRowRect(1));
    g.BackendDrawText(value, (FixedText(PixelToGain(FreqBridge.Plane.Y), 2, false) + "dB").c_str(),
                      GetReadoutRowRect(2));
    return;
  }
  if (!band || !(ReadoutRect.W() > 0.f) || FreqBridge.Plane.Opacity != 1.f) {
    KeyBoard.ReleaseAll();
    return;
  }
  const FilterMod* mod = ModOf(band);
  const auto& d = band->dblattri;
  const IColor textColor = Style.ReadoutText.GetColor();
  const IText value(14.f, textColor, "Roboto-Regular");
  const IText small(10.f, textColor, "Roboto-Regular");

  IColor fill = Style.Readout.FillColor.GetColor();
  const int mean = (fill.R + fill.G + fill.B) / 3;
  // Takes a fifth of the colour out by pulling the channels towards their mean: (200, 100, 0) has
  // mean 100 and becomes (180, 100, 20).
  fill = IColor(255, mean + (fill.R - mean) * 4 / 5, mean + (fill.G - mean) * 4 / 5, mean + (fill.B - mean) * 4 / 5);
  const ikit::igfx::IBlend panelBlend(0, 0.8f);
  g.FillRoundRect(fill, ReadoutRect, 0.7f * Chain.NodeRadius(), &panelBlend);
  if (SelectionExists && !FocusedBand())
    g.BackendDrawText(small, "lowest:", GetReadoutRowRect(-1));

  DrawRowHighlights(g, mod);

  const double hz = d[kFrequency];
  MarkKeyOf(hz);
  IText freqText = value;
  const IColor noteColor = NoteColor(hz, A4(), Model.Axis.LowEdge(), Model.Axis.HighEdge());
  // Mixes the note colour half and half with white so that it stays readable as text; a channel of
  // 100 becomes 177.
  freqText.mFGColor = IColor(255, (noteColor.R + 255) / 2, (noteColor.G + 255) / 2, (noteColor.B + 255) / 2);
  g.BackendDrawText(freqText, (FixedText(hz, 2, false) + " Hz").c_str(), GetReadoutRowRect(0));
  g.BackendDrawText(value, NoteNumberToName(NoteOfFrequency(hz, A4()), 2).c_str(), GetReadoutRowRect(1));
  // The gain comes from the height of the band's handle, not from its kGain attribute.
  g.BackendDrawText(value, (FixedText(EQMath::GainAtY(band->yperc), 2, false) + "dB").c_str(), GetReadoutRowRect(2));

  g.BackendDrawText(small, ("Q " + FixedText(d[kQ], 2, false)).c_str(), GetReadoutModeRect(kModeQ));
  const int order = static_cast<int>(d[kOrder]);
  // The slope is 6 dB per octave for each order, so order 2 reads "2 | 12 dB/oct".
  g.BackendDrawText(small, (std::to_string(order) + " | " + std::to_string(6 * order) + " dB/oct").c_str(),
                    GetReadoutModeRect(kModeOrder));

  const int type = static_cast<int>(d[kType]);
  for (int slot = 0; slot < 7; ++slot) {
    ImageManager::Image* icon = TypeIcons[static_cast<size_t>(kSlotTypes[slot])];
    // A type without an icon leaves its slot blank, but TypeIconAt still answers for that slot.
    if (!icon)
      continue;
    const ikit::igfx::IBlend b(0, kSlotTypes[slot] == type ? 1.f : 0.5f);
    icon->Draw(g, GetTypeIconRect(slot), &b);
  }

  const IRECT r5 = GetReadoutRowRect(5);
  // The visible button is the middle half of the row, while the click area is the whole row that
  // GetReadoutModeRect returns.
  const IRECT mute(r5.L + r5.W() / 4.f, r5.T + 0.2f * r5.H(), r5.R - r5.W() / 4.f, r5.B);
  const bool activeBand = d[kOff] == 0.0;
  IColor muteColor = activeBand ? Style.Mute.GetColor() : Style.MuteButton.GetColor();
  const ikit::igfx::IBlend muteBlend(0, activeBand ? 0.2f : 0.7f);
  g.FillRoundRect(muteColor, mute, 0.2f * std::min(mute.W(), mute.H()), &muteBlend);
  IText letter = value;
  letter.mSize = 14.f * 0.9f;
  g.BackendDrawText(letter, "M", mute);
}

// ---- Gestures ------------------------------------------------------------------------------------

void EQGUI::BandChanged()
{
  Chain.Changed = true;
  Chain.EditCommitted = true;
  Model.ResponseDirty = true;
}

// Starts a gesture on the row under the pointer. It returns true for a press anywhere on the
// panel, but PanelPressed is set for a press on a row alone, and drag and release depend on that
// flag.
bool EQGUI::OnReadoutDown(float x, float y, const IMouseMod& mod)
{
  ReadoutModeNow = kModeNone;
  if (!FocusedBand() && Chain.Selection.empty())
    return false;
  // Computed afresh so that the hit test uses the present position of the band or selection, not
  // that of the last paint.
  UpdateReadoutRect();
  if (!ReadoutRect.Contains(x, y))
    return false;
  ReadoutModeNow = ReadoutModeAt(x, y);
  if (ReadoutModeNow != kModeNone)
    PanelPressed = true;
  SyncModel();
  const bool focused = FocusedBand() != nullptr;
  IGfx* graphics = nullptr;
  for (SplinePoint* p : BandsConcerned()) {
    FilterMod* m = ModOf(p);
    if (!m)
      continue;
    auto& d = p->dblattri;
    switch (ReadoutModeNow) {
    case kModeFrequency:
    case kModeNote:
      m->SetupFreq(Model.Axis, d[kFrequency],
                   static_cast<int>(focused ? KeyBoard.Plane.Rect().W() : Chain.Plane.Rect().H()));
      m->FreqHolder.OnMouseDown(graphics, x, y, mod);
      break;
    case kModeGain:
      m->SetupGain(d[kGain], static_cast<int>(Chain.Plane.Rect().H()));
      m->GainHolder.OnMouseDown(graphics, x, y, mod);
      break;
    case kModeQ:
      // Both holders are prepared because HolderOf picks gain for a pass filter and Q for other
      // bands, and a selection can mix the two.
      m->SetupQ(d[kQ]);
      m->SetupGain(d[kGain], static_cast<int>(Chain.Plane.Rect().H()));
      m->QHolder.OnMouseDown(graphics, x, y, mod);
      m->GainHolder.OnMouseDown(graphics, x, y, mod);
      break;
    case kModeOrder:
      m->SetupOrder(static_cast<int>(d[kOrder]));
      m->OrderHolder.OnMouseDown(graphics, x, y, mod);
      break;
    // Type and mute need nothing at the press; they act on release.
    default:
      break;
    }
  }
  return true;
}

// Moves the holders that OnReadoutDown set up from the values at the press. With a selection, each
// band has a holder of its own, so the bands move from their own starting values and are not set
// to one common value.
bool EQGUI::OnReadoutDrag(float x, float y, float, float, const IMouseMod& mod)
{
  if (!PanelPressed || (!FocusedBand() && Chain.Selection.empty()))
    return false;
  UpdateReadoutRect();
  // Stays true until FinishGesture clears it, and BandEdited is called on both sides, so a
  // listener can tell a running edit from its end.
  BandEditing = true;
  if (BandEdited)
    BandEdited();
  SyncModel();
  for (SplinePoint* p : BandsConcerned()) {
    FilterMod* m = ModOf(p);
    const ModeHolder* h = HolderOf(ReadoutModeNow, p);
    if (!m || !h)
      continue;
    (m->*h->holder).OnMouseDrag(x, y, mod);
    WriteBack(Model, p, *m, *h);
  }
  BandChanged();
  FitView();
  return true;
}

// Keeps the rect, text and completion even when no text entry can be opened; OnGainEntered and
// OnQEntered run the stored completion as well. A new entry replaces the previous completion.
void EQGUI::OpenEntry(const IRECT& r, const std::string& text, std::function<void(std::string)> completion)
{
  EntryRect = r;
  EntryText = text;
  TextEntryCompletion = std::move(completion);
  if (Hub && Hub->TextEntry && FreqBridge.Plane.Control) {
    Hub->TextEntry->OpenTextEntry(
        FreqBridge.Plane.Control, r, text, IText(14.f, Style.ReadoutText.GetColor(), "Roboto-Regular"),
        [this](const char* typed) {
          // Null text is passed on as an empty string, since building a std::string from a null
          // pointer is undefined. The callback holds this, so the editor must outlive the open
          // entry.
          if (TextEntryCompletion)
            TextEntryCompletion(typed ? typed : "");
        },
        0.2f, 0.05f, ikit::igfx::IPattern(Style.ReadoutText.GetColor()));
  }
}

// Ends the press. Frequency, note, gain and Q tell a drag from a click; order writes its value,
// and type and mute act here. FinishGesture then clears the mode, so the entries opened here must
// not read it later.
bool EQGUI::OnReadoutUp(float x, float y, const IMouseMod&)
{
  if (!PanelPressed || (!FocusedBand() && Chain.Selection.empty())) {
    PanelPressed = false;
    return false;
  }
  BandEditing = true;
  if (BandEdited)
    BandEdited();
  SyncModel();
  const std::vector<SplinePoint*> bands = BandsConcerned();
  SplinePoint* first = bands.empty() ? nullptr : bands.front();
  FilterMod* firstMod = ModOf(first);
  switch (ReadoutModeNow) {
  case kModeFrequency:
  case kModeNote:
  case kModeGain:
  case kModeQ:
    // A drag leaves its values in the bands; a click opens the row's entry.
    if (!firstMod)
      break;
    // These four modes have a holder, so the result is not null. A DragAxis other than 0 marks a
    // drag; for a pass filter's Q row it is the gain holder that is asked.
    if ((firstMod->*HolderOf(ReadoutModeNow, first)->holder).DragAxis != 0)
      WriteHeldValues(bands);
    else if (ReadoutModeNow == kModeGain || ReadoutModeNow == kModeQ)
      OpenGainOrQEntry(bands);
    else
      OpenFrequencyEntry(*first, *firstMod);
    break;
  case kModeOrder:
    WriteHeldValues(bands);
    break;
  case kModeType: {
    const int t = TypeIconAt(x, y);
    // The icon under the release point counts, not the one pressed. Letting go beside the icons
    // leaves the type as it was.
    if (t != -1)
      for (SplinePoint* p : bands) {
        p->dblattri[kType] = t;
        Model.UpdateFilterMod(p, false, false, false);
      }
    break;
  }
  case kModeMute:
    if (first) {
      // The first band decides for the whole group: with the first active and the second muted,
      // both end up muted.
      const double off = first->dblattri[kOff] == 0.0 ? 1.0 : 0.0;
      for (SplinePoint* p : bands)
        p->dblattri[kOff] = off;
    }
    break;
  default:
    break;
  }
  FinishGesture();
  return true;
}

// Stores the held values once more at the end of a drag or an order click. Bands without a filter,
// or without a holder for this mode, are passed over.
void EQGUI::WriteHeldValues(const std::vector<SplinePoint*>& bands)
{
  for (SplinePoint* p : bands) {
    const FilterMod* m = ModOf(p);
    const ModeHolder* h = HolderOf(ReadoutModeNow, p);
    if (m && h)
      WriteBack(Model, p, *m, *h);
  }
}

void EQGUI::OpenGainOrQEntry(const std::vector<SplinePoint*>& bands)
{
  // The caller guarantees at least one band and that the first has a FilterMod; neither is tested
  // here.
  SplinePoint* first = bands.front();
  FilterMod* firstMod = ModOf(first);
  // Taken now and captured by the completion, because FinishGesture resets ReadoutModeNow before
  // any text is typed.
  const bool gainRow = ReadoutModeNow == kModeGain;
  firstMod->EntryOpen = true;
  (gainRow ? firstMod->GainEntry : firstMod->QEntry) = true;
  const std::string text =
      gainRow ? FixedText(first->dblattri[kGain], 2, false) + "dB" : FixedText(first->dblattri[kQ], 2, false);
  // Typed, the value goes to every band concerned, the Q row's to Q even on
  // a pass filter.
  OpenEntry(GetReadoutRowRect(gainRow ? 2 : 3), text, [this, bands, gainRow](std::string typed) {
    const ModeHolder& h = gainRow ? kGainHolder : kQHolder;
    for (SplinePoint* p : bands) {
      // The list was captured when the entry opened, so a band taken out of the chain since then
      // is skipped before its attributes are read.
      if (Chain.IndexOf(p) < 0)
        continue;
      FilterMod* m = ModOf(p);
      if (!m)
        continue;
      SyncModel();
      if (gainRow)
        m->SetupGain(p->dblattri[kGain], 100);
      else
        m->SetupQ(p->dblattri[kQ]);
      (m->*h.holder).SetValueFromText(typed);
      WriteBack(Model, p, *m, h);
      m->CloseEntry();
    }
    BandChanged();
    FitView();
  });
}

void EQGUI::OpenFrequencyEntry(const SplinePoint& first, FilterMod& firstMod)
{
  // Decided at the click: with a focused band the typed value goes to a single band, otherwise to
  // the whole selection. A change of focus while typing does not switch the completion.
  const bool selection = FocusedBand() == nullptr;
  firstMod.EntryOpen = true;
  const bool noteRow = ReadoutModeNow == kModeNote;
  (noteRow ? firstMod.NoteEntry : firstMod.FrequencyEntry) = true;
  const double hz = first.dblattri[kFrequency];
  IRECT r = GetReadoutRowRect(noteRow ? 1 : 0);
  if (noteRow)
    r = IRECT(r.MW() - 0.4f * r.W(), r.T, r.MW() + 0.4f * r.W(), r.B);
  const std::string text = noteRow ? NoteNumberToName(NoteOfFrequency(hz, A4()), 2) : FixedText(hz, 2, false) + " Hz";
  if (selection)
    OpenEntry(r, text, [this](std::string typed) { OnSelectionFrequencyEntered(typed); });
  else
    OpenEntry(r, text, [this](std::string typed) { OnFrequencyEntered(typed); });
}

// The common end of panel gestures and wheel steps. BandEditing is cleared before BandEdited is
// called, so the listener sees the edit as finished.
void EQGUI::FinishGesture()
{
  BandChanged();
  BandEditing = false;
  if (BandEdited)
    BandEdited();
  ReadoutModeNow = kModeNone;
  FitView();
  FreqBridge.Plane.Redraw();
  PanelPressed = false;
}

void EQGUI::OnReadoutWheel(float x, float y, float delta)
{
  SplinePoint* focused = FocusedBand();
  if (!focused)
    return;
  SyncModel();
  std::vector<SplinePoint*> bands = Chain.Selection.empty() ? std::vector<SplinePoint*>{focused} : BandsConcerned();
  // A focused band makes BandsConcerned return that band alone, so the list is rebuilt from the
  // selection here. The wheel therefore needs a focused band, but turns the whole selection when
  // there is one.
  if (!Chain.Selection.empty()) {
    bands.clear();
    for (SplinePoint* p : Chain.Selection)
      if (p && EQMath::IsBand(*p))
        bands.push_back(p);
  }
  for (SplinePoint* p : bands) {
    FilterMod* m = ModOf(p);
    if (!m)
      continue;
    if (IsPass(p)) {
      // The handle moves by a fixed step of its height per wheel step, and Q
      // follows the handle: 1 dB per step, up for a positive delta.
      const double gain = std::clamp(p->dblattri[kGain] + delta, -EQMath::kMaxGainDb, EQMath::kMaxGainDb);
      m->SetupGain(gain, 100);
    } else {
      m->SetupQ(p->dblattri[kQ]);
      // The step is added to log2 of Q, which makes it proportional: a delta of 5 adds 1, a
      // doubling, and a delta of 1 multiplies Q by about 1.15.
      m->QHolder.SetValue(std::log2(m->GetQ()) + delta / 5.0, true);
    }
    // Asking for the Q row gives the same choice as the branch above: the gain holder for a pass
    // filter, the Q holder otherwise.
    WriteBack(Model, p, *m, *HolderOf(kModeQ, p));
  }
  (void)x;
  (void)y;
  FinishGesture();
}

void EQGUI::OnFrequencyEntered(const std::string& typed)
{
  // The band is looked up again when the text arrives, so the value goes to the band shown at that
  // moment.
  SplinePoint* p = ShownBand();
  FilterMod* m = ModOf(p);
  if (!m)
    return;
  std::string text = Lower(typed);
  // Removes each "hz" from the lowered text, then the spaces around it: "440 Hz" becomes "440 "
  // and then "440".
  for (size_t at; (at = text.find("hz")) != std::string::npos;)
    text.erase(at, 2);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
    text.pop_back();
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
    text.erase(text.begin());
  // A note name is turned into a frequency in text form so that both kinds of input pass through
  // SetValueFromText. This inverts NoteOfFrequency: with A4 at 440, note 69 gives 13.75 *
  // 2^(60/12) = 440.
  if (IsNoteNameText(text))
    text = FixedText(A4() / 32.0 * std::pow(2.0, (NoteNameToNumber(text) - 9.0) / 12.0), 16, false);
  SyncModel();
  m->SetupFreqText(Model.Axis, p->dblattri[kFrequency]);
  m->FreqHolder.SetValueFromText(text);
  WriteBack(Model, p, *m, kFrequencyHolder);
  m->CloseEntry();
  BandChanged();
  FitView();
}

void EQGUI::OnSelectionFrequencyEntered(const std::string& typed)
{
  std::vector<SplinePoint*> bands = BandsConcerned();
  if (bands.empty() || !ModOf(bands.front()))
    return;
  std::string text = typed;
  if (IsNoteNameText(text))
    text = FixedText(A4() / 32.0 * std::pow(2.0, (NoteNameToNumber(text) - 9.0) / 12.0), 16, false);
  SyncModel();
  FilterMod* firstMod = ModOf(bands.front());
  firstMod->SetupFreqText(Model.Axis, bands.front()->dblattri[kFrequency]);
  firstMod->FreqHolder.SetValueFromText(text);
  // The first band's holder alone reads the text; its resulting frequency is copied to the rest,
  // so the whole selection lands on one frequency.
  const double hz = firstMod->GetFrequency();
  for (SplinePoint* p : bands) {
    p->dblattri[kFrequency] = hz;
    if (FilterMod* m = ModOf(p))
      m->EntryOpen = m->FrequencyEntry = m->NoteEntry = false;
    Model.UpdateFilterMod(p, false, true, false);
  }
  // Comes after the loop, when the bands concerned have their new frequency.
  Chain.OrderPoints(true);
  BandChanged();
  FitView();
}

void EQGUI::OnGainEntered(const std::string& text)
{
  if (TextEntryCompletion)
    TextEntryCompletion(text);
}

// Runs the same stored completion as OnGainEntered: which value is set was fixed when the entry
// opened, not by which of the two is called.
void EQGUI::OnQEntered(const std::string& text)
{
  if (TextEntryCompletion)
    TextEntryCompletion(text);
}

void EQGUI::OnKeyboardDown(float x, float y, const IMouseMod& mod)
{
  // A right click belongs to the plane behind the keyboard and presses no key.
  if (mod.R) {
    FreqBridge.HandleMouseDown(x, y, mod);
    return;
  }
  const int index = KeyBoard.KeyIndexAtPixel(x, y);
  if (index < 0 || static_cast<size_t>(index) >= KeyBoard.Keys.size())
    return;
  SyncModel();
  const double note = KeyBoard.Keys[static_cast<size_t>(index)].Note;
  const double keys = Model.Axis.Keys();
  // The middle of the key as a fraction of the axis. With 100 keys starting at note 0, note 10
  // gives 0.10 + 0.005 = 0.105.
  const double centre = (note - Model.Axis.first) / keys + 0.5 / keys;
  KeyBoard.PressNote(note);
  if (SplinePoint* p = FocusedBand()) {
    p->xperc = centre;
    Chain.OnPointMoved(p);
    Model.UpdateFilterMod(p, false, false, false);
    BandChanged();
  } else if (Chain.Selection.size() >= 2) {
    // The shift is measured from the first selected point, so that point is aimed at the key: from
    // 0.20 to a key at 0.50, the selection is moved by 0.30. The vertical shift is 0, so gains are
    // not asked to change.
    Chain.MoveSelectedPoints(centre - Chain.Selection.front()->xperc, 0.0);
    BandChanged();
  }
  FreqBridge.Plane.Redraw();
}

void EQGUI::SetSpectrumVisible(bool visible)
{
  // State 1 is what DrawSpectrumPlane tests before it paints the analyser, and it also gives the
  // button its lit colour.
  SpectrumButton.SetState(visible ? 1 : 0);
  SpectrumPlane.Redraw();
}

}  // namespace VELMOR
