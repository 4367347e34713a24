// VELMOR::KeyBoard: a piano keyboard drawn along one edge of a screen, as a
// note selector (the oscillator's root note) and as a pitch and frequency
// axis beside a curve or response display (the EQ editor, the filter). It
// maps positions 0..1 along its length to notes and frequencies, draws white
// and black keys in four orientations, shows pressed keys and can overlay a
// frequency grid labelled from 16 Hz to 16 kHz.
//
// Orientation classes of Settings.Angle (degrees): below 45 or above 315
// (0) notes rise right to left; 136..224 (180) left to right; 46..134 (90)
// bottom to top; the rest (270) top to bottom. Black keys keep 61.8 % of the
// depth, at the edge the keys hang from.
//
// Pointer: a press or drag presses the one key under the pointer (through
// the View when there is one, else along the plane's own rectangle), a
// release or the pointer leaving releases it. Owners add their own
// callbacks behind the keyboard's and read PressedIndex.
// Thread: ui. Owns its plane, settings and keys; the hub and the view are
// observed.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "foundation/VelmorColor.h"
#include "graphics/IGraphicsTypes.h"
#include "planes/Plane.h"
#include "planes/PlaneStyle.h"

namespace VELMOR {

class DataPixelBridge;
class Hub;

class KeyBoard {
 public:
  static constexpr int kUnset = std::numeric_limits<int>::min();
  // A key colour whose four components are kUnset falls back to the style's.
  static constexpr ikit::igfx::IColor kUnsetColor{kUnset, kUnset, kUnset, kUnset};

  struct Key {
    double Note = 0.0;  // MIDI note (60 = C4)
    ikit::igfx::IColor Color = kUnsetColor;
    ikit::igfx::IColor PressedColor = kUnsetColor;
    bool Pressed = false;
  };

  struct Settings {
    Settings();
    bool Active = true;  // the active colour set; pressed keys shown
    int32_t Angle = 90;
    bool ShowPressed = true;
    bool Uniform = false;  // equal slots and full depth for every key
    bool Shading = true;   // dark ends over the plane
    bool FrequencyGrid = true;
    VelmorColor GridLineColor;
    VelmorColor GridBackColor;
    // Shade50 white keys, Shade75 black keys, Shade150 pressed keys,
    // Shade200 background; the Blend is the grid's.
    PlaneStyle ActiveStyle{0.1f};
    PlaneStyle InactiveStyle{0.1f};
  };

  KeyBoard() = default;
  // Its callbacks point at it: a keyboard stays where it was built.
  KeyBoard(const KeyBoard&) = delete;
  KeyBoard& operator=(const KeyBoard&) = delete;

  // Builds the plane under the parent through the layout manager (so the
  // default layout table may place it), 48 keys from note 0, the colours.
  void Construct(VELMOR::Hub* hub, const std::string& name, const IRECT* rect = nullptr,
                 LayoutManager::LayoutRect* parent = nullptr);
  void RemoteFunctions();
  // `count` keys from `firstNote`, colours unset, none pressed.
  void SetKeys(int count, double firstNote);
  void SetActive(bool active);
  void ReleaseAll();
  // Presses every key of the nearest note (halves away from zero) and
  // releases all others; redraws when a key was not pressed before.
  void PressNote(double x);

  // The key index under a pointer position, limited to the keys; -1 when
  // there are none (or the mapping gives no number).
  int KeyIndexAtPixel(float x, float y) const;
  // The first key whose uniform rectangle contains the point, edges
  // inclusive; -1 when none.
  int KeyAtPoint(float x, float y, const IRECT& r, int angle) const;
  // Positions 0..1 along the keyboard: the centre of note n's slot.
  double NoteToPosition(double n) const;
  double FrequencyToPosition(double hz) const;
  // The centre of the key nearest to the position.
  double SnapPosition(double p) const;
  // The frequency at a position, with two decimals and " Hz".
  std::string GetFrequencyText(double p) const;
  double GetTopFrequency() const;
  IRECT KeyRect(double note, const IRECT& r, int angle, bool uniform) const;

  void DrawKeys(ikit::igfx::IGfx& g, const IRECT& r, int angle, bool uniform);
  void DrawPressed(ikit::igfx::IGfx& g, const IRECT& r, int angle, bool uniform);
  // The keyboard plane's draw: keys, grid and pressed keys, shading.
  void Draw(ikit::igfx::IGfx& g, const IRECT& planeRect);

  VELMOR::Hub* Hub = nullptr;
  VELMOR::Plane Plane;
  KeyBoard::Settings Settings;
  std::vector<Key> Keys;
  double FirstNote = 0.0;
  int32_t PressedIndex = -1;
  DataPixelBridge* View = nullptr;

 private:
  double A4() const;
  double First() const;
  double Last() const;
  double Span() const;
  int WhiteKeyCount() const;
  void OnPointer(float x, float y);
  void DrawGrid(ikit::igfx::IGfx& g, const IRECT& r);
};

}  // namespace VELMOR
