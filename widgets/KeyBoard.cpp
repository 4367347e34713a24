// The on-screen keyboard: keys, presses, the position, note and frequency
// maps and the key rectangles (see the header). Drawing is in
// KeyBoardDraw.cpp.
// Thread: ui. Owns nothing beyond the keyboard's members.
#include "widgets/KeyBoard.h"

#include <algorithm>
#include <cmath>

#include "foundation/ColorFunctions.h"
#include "foundation/PitchText.h"
#include "foundation/StringUtils.h"
#include "graphics/IGfx.h"
#include "planes/DataPixelBridge.h"
#include "planes/Hub.h"
#include "widgets/KeyBoardLayout.h"
#include "widgets/PlaneNoOps.h"

namespace VELMOR {

using ikit::igfx::IColor;
using ikit::igfx::IControl;
using ikit::igfx::IGfx;
using ikit::igfx::IMouseMod;

KeyBoard::Settings::Settings() : GridLineColor(WebColor("#00BABA")), GridBackColor(WebColor("#0F0E2C")) {}

// The plane is constructed before handlers are added to it. The keyboard starts with 48 keys from
// note 0, which a later SetKeys replaces.
void KeyBoard::Construct(VELMOR::Hub* hub, const std::string& name, const IRECT* rect,
                         LayoutManager::LayoutRect* parent) {
  Hub = hub;
  Plane.Construct(hub, name, -1, rect, nullptr, parent, true);
  RemoteFunctions();
  Plane.SetDblAsSingleClick(true);
  SetKeys(48, 0.0);
  const IColor active[4] = {IColor(255, 255, 255, 255), IColor(255, 0, 0, 0), IColor(255, 255, 127, 0),
                            IColor(255, 148, 0, 211)};
  VelmorColor* activeShades[4] = {&Settings.ActiveStyle.Shade50, &Settings.ActiveStyle.Shade75,
                                  &Settings.ActiveStyle.Shade150, &Settings.ActiveStyle.Shade200};
  VelmorColor* dimmedShades[4] = {&Settings.InactiveStyle.Shade50, &Settings.InactiveStyle.Shade75,
                                  &Settings.InactiveStyle.Shade150, &Settings.InactiveStyle.Shade200};
  // The three arrays run in parallel: entry i gives one colour to the same shade of both styles,
  // with the inactive one scaled to 0.2 of the brightness.
  for (int i = 0; i < 4; ++i) {
    activeShades[i]->SetPattern(ikit::igfx::IPattern(active[i]));
    dimmedShades[i]->SetPattern(ikit::igfx::IPattern(ScaleColorBrightness(active[i], 0.2f)));
  }
}

void KeyBoard::RemoteFunctions() {
  Plane::Append(Plane.RemoteDrawFuncs, [this](IGfx* g, IControl*, VELMOR::Plane*, const IRECT&) {
    if (g != nullptr) Draw(*g, Plane.Rect());
  });
  Plane::Append(Plane.RemoteMouseDownFuncs, [this](IControl*, VELMOR::Plane*, const IRECT&, float x, float y,
                                                   const IMouseMod&) { OnPointer(x, y); });
  // A drag takes the same path as a press, so sliding the pointer moves the press from key to key.
  Plane::Append(Plane.RemoteMouseDragFuncs, [this](IControl*, VELMOR::Plane*, const IRECT&, float x, float y, float,
                                                   float, const IMouseMod&) { OnPointer(x, y); });
  Plane::Append(Plane.RemoteMouseUpFuncs, [this](IControl*, VELMOR::Plane*, const IRECT&, float, float,
                                                 const IMouseMod&) {
    ReleaseAll();
    PressedIndex = -1;
    Plane.Redraw();
  });
  AppendNoOps(Plane, {PlaneEvent::MouseDouble, PlaneEvent::MouseOver, PlaneEvent::MouseOverOnce, PlaneEvent::OnResize,
                      PlaneEvent::OnRescale});
  Plane::Append(Plane.RemoteMouseOutFuncs, [this](IGfx*, IControl*, VELMOR::Plane*, const IRECT&) { ReleaseAll(); });
}

// Replaces all keys, which also drops their pressed states; a negative count gives none. Notes
// rise by exactly 1 from firstNote, and KeyIndexAtPixel relies on this when it subtracts FirstNote
// to get an index.
void KeyBoard::SetKeys(int count, double firstNote) {
  Keys.assign(static_cast<size_t>(std::max(0, count)), Key());
  Keys.shrink_to_fit();
  for (size_t i = 0; i < Keys.size(); ++i) Keys[i].Note = firstNote + static_cast<double>(i);
  FirstNote = firstNote;
}

void KeyBoard::SetActive(bool active) {
  Settings.Active = active;
  ReleaseAll();
  Plane.Redraw();
}

void KeyBoard::ReleaseAll() {
  for (Key& key : Keys) key.Pressed = false;
}

// Holds at most one key down: every key with another note is released in the same pass. The match
// is exact against the rounded note, so the keys need whole-numbered notes.
void KeyBoard::PressNote(double x) {
  const double n = std::round(x);
  bool newlyPressed = false;
  for (Key& key : Keys) {
    if (key.Note != n) {
      key.Pressed = false;
    } else {
      // Must read Pressed before the next line sets it. A key that is held already then causes no
      // redraw from here.
      newlyPressed |= !key.Pressed;
      key.Pressed = true;
    }
  }
  if (newlyPressed) Plane.Redraw();
}

void KeyBoard::OnPointer(float x, float y) {
  const int index = KeyIndexAtPixel(x, y);
  // An index of -1, from an empty keyboard or a position that is not finite, leaves the current
  // press as it is.
  if (index < 0 || index >= static_cast<int>(Keys.size())) return;
  PressNote(Keys[static_cast<size_t>(index)].Note);
  PressedIndex = index;
  Plane.Redraw();
}

double KeyBoard::A4() const { return Hub != nullptr && Hub->Tune != nullptr ? Hub->Tune->A4 : 440.0; }
double KeyBoard::First() const { return Keys.empty() ? FirstNote : Keys.front().Note; }
double KeyBoard::Last() const { return Keys.empty() ? FirstNote : Keys.back().Note; }
// Counts one slot per key, so notes 0 to 47 span 48. An empty keyboard still spans 1, which keeps
// the divisions by the span defined.
double KeyBoard::Span() const { return Last() + 1.0 - First(); }

int KeyBoard::WhiteKeyCount() const {
  return static_cast<int>(std::count_if(Keys.begin(), Keys.end(), [](const Key& k) { return !IsBlackKey(k.Note); }));
}

// Turns the pixel into a position along the keyboard, then into a note with equal slots for black
// and white keys. With 48 keys from 0, position 0.51 gives 24.48 - 0.5 = 23.98, which rounds to
// note 24.
int KeyBoard::KeyIndexAtPixel(float x, float y) const {
  if (Keys.empty()) return -1;
  double p = 0.0;
  if (View != nullptr) {
    p = View->PixelToData(Settings.Angle == 0 || Settings.Angle == 180 ? x : y);
  } else {
    // Without a view the keys span the plane's own rectangle.
    const IRECT& r = Plane.Rect();
    switch (KeyOrientation(Settings.Angle)) {
      case 180: p = (static_cast<double>(x) - r.L) / r.W(); break;
      case 0: p = (static_cast<double>(r.R) - x) / r.W(); break;
      case 270: p = (static_cast<double>(y) - r.T) / r.H(); break;
      default: p = (static_cast<double>(r.B) - y) / r.H(); break;
    }
  }
  const double note = std::round(Span() * p + First() - 0.5);
  // A plane rectangle of zero width or height divides by zero above; the result is caught here,
  // before the cast to int.
  if (!std::isfinite(note)) return -1;
  // Positions beyond either end are held at the first or last key, so a drag past the edge keeps
  // sounding out the end key's index.
  const double index = std::clamp(note - FirstNote, 0.0, static_cast<double>(Keys.size() - 1));
  return static_cast<int>(index);
}

// Tests the uniform rectangles, with both edges included. On a shared border the key with the
// lower index wins, since the scan stops at the first match.
int KeyBoard::KeyAtPoint(float x, float y, const IRECT& r, int angle) const {
  for (size_t i = 0; i < Keys.size(); ++i) {
    const IRECT k = KeyRect(Keys[i].Note, r, angle, true);
    if (x >= k.L && x <= k.R && y >= k.T && y <= k.B) return static_cast<int>(i);
  }
  return -1;
}

// Gives the centre of the note's slot: note 0 of 48 keys is at 0.5 / 48, about 0.0104.
double KeyBoard::NoteToPosition(double n) const {
  const double span = Span();
  return (n - First()) / span + 0.5 / span;
}

double KeyBoard::FrequencyToPosition(double hz) const {
  const double span = Span();
  // Note 9 is A4 / 32, five octaves below A4, so A4 itself is 12 * 5 + 9 = note 69. The frequency
  // must be positive for the logarithm to give a finite position.
  return (12.0 * std::log2(hz / (A4() / 32.0)) + 9.0 - First()) / span + 0.5 / span;
}

double KeyBoard::SnapPosition(double p) const {
  // Rounds to the nearest key and returns its centre: with 48 keys from 0, position 0.51 becomes
  // note 24 and then 24.5 / 48 = 0.5104. Positions outside the keyboard go to the first or last
  // key.
  const double note = std::clamp(std::round(Span() * p + First() - 0.5), First(), Last());
  return NoteToPosition(note);
}

std::string KeyBoard::GetFrequencyText(double p) const {
  // Inverse of FrequencyToPosition without rounding to a key, so positions between key centres
  // give pitches between the notes.
  const double hz = A4() / 32.0 * std::pow(2.0, (Span() * p + First() - 0.5 - 9.0) / 12.0);
  return FixedText(hz, 2, false) + " Hz";
}

// The upper edge of the last slot, half a semitone above its note; this is what GetFrequencyText
// computes for position 1.
double KeyBoard::GetTopFrequency() const { return A4() / 32.0 * std::pow(2.0, (Last() + 0.5 - 9.0) / 12.0); }

// With uniform set, each key gets one equal slot at full depth. Otherwise white keys divide the
// length among themselves, while black keys keep the narrower chromatic slots and are shortened at
// the end.
IRECT KeyBoard::KeyRect(double note, const IRECT& r, int angle, bool uniform) const {
  const double c = std::round(note);
  const bool black = IsBlackKey(c);
  const int keyCount = std::max(1, static_cast<int>(Keys.size()));
  double index = c;
  int slots = keyCount;
  if (!uniform && !black) {
    const double octave = std::floor(c / 12.0);
    const double pitchClass = c - octave * 12.0;
    // Numbers the white keys: pitch classes 0, 2, 4, 5, 7, 9, 11 round to 0 to 6. Note 64 is
    // octave 5, class 4, so 2 + 35 = 37.
    index = std::round(pitchClass * 7.0 / 12.0) + octave * 7.0;
    // The white keys in range share the length (a whole number of octaves
    // from a C gives 7 per octave; 128 keys give 75, not 70).
    slots = std::max(1, WhiteKeyCount());
  }
  const int orientation = KeyOrientation(angle);
  const bool alongX = orientation == 0 || orientation == 180;
  const double axis = alongX ? r.W() : r.H();
  const double length = axis / slots;
  // The index counts from note 0, so the keys are moved back by FirstNote chromatic slots: 48 keys
  // from note 12 on 480 pixels shift by 120, which puts the first key at the start.
  const double shift = axis / keyCount * FirstNote;
  const double start = alongX ? r.L : r.T;
  double from = 0.0;
  switch (orientation) {
    case 180:
    case 270: from = start + index * length - shift; break;
    // The mirrored directions count slots from the far end, so the shift changes sign: with 48
    // keys from 0 on 480 pixels, note 0 covers 470 to 480.
    default: from = start + (slots - index - 1.0) * length + shift; break;
  }
  const float a = static_cast<float>(from);
  const float b = static_cast<float>(from + length);
  IRECT k = alongX ? IRECT(a, r.T, b, r.B) : IRECT(r.L, a, r.R, b);
  if (black && !uniform) {
    constexpr float kBlackDepth = 0.618034f;
    // The orientation decides which edge a black key stays attached to: bottom for 0, top for 180,
    // left for 90 and right otherwise.
    switch (orientation) {
      case 0: k.T = k.B - kBlackDepth * k.H(); break;
      case 180: k.B = k.T + kBlackDepth * k.H(); break;
      case 90: k.R = k.L + kBlackDepth * k.W(); break;
      default: k.L = k.R - kBlackDepth * k.W(); break;
    }
  }
  return k;
}

}  // namespace VELMOR
