// The option panel of one harmonic, shown by the expanded harmonics view in
// the band above the bars beside the harmonic's column: three value fields
// (cents offset 0..12000, frequency factor 1..1024, amplitude 0..1; cents
// and factor are one setting, c = 1200 log2 f) and a strip with "+"
// (duplicates the harmonic) and "-" (removes it; never the last one).
// A field drag renders at every step and marks the edit once at its end.
// The panel follows the harmonic under the pointer until the pointer is on
// it or a field is dragged, and closes (at the next idle step) when the
// pointer leaves it or the expanded view.
// Thread: ui. Owns its plane and fields; the editor is observed.
#pragma once

#include "graphics/IGraphicsTypes.h"
#include "planes/Plane.h"
#include "planes/Variable.h"

namespace VELMOR {

class HarmonicsEditor;

class HarmonicOptionPanel {
 public:
  explicit HarmonicOptionPanel(HarmonicsEditor& editor);

  // Shows the panel for harmonic i (nothing without a graphics context,
  // while the expanded view is not attached, or for an index the list does
  // not hold).
  void SetHarmonic(int index);
  // A harmonic is selected and the pointer is on the panel, or a field is
  // being dragged.
  bool IsInUse() const;
  // Removes the panel and its fields; nothing selected.
  void Close(ikit::igfx::IGfx* graphics);

  IRECT PanelRect(bool strip) const;
  // Row 1 cents, 2 factor, 3 amplitude.
  IRECT FieldRect(int row) const;
  IRECT PlusRect() const;
  IRECT MinusRect() const;
  void Draw(ikit::igfx::IGfx& g);

  Plane plane;  // "OSC:OptionsPanel"
  Variable centsField, factorField, ampField;
  double centsValue = 0.0, factorValue = 1.0, ampValue = 0.0;
  int selected = -1;
  bool closeRequest = false;

 private:
  void BindFields();
  void ApplyCents();
  void ApplyFactor();
  void ApplyAmplitude();
  void Commit();

  HarmonicsEditor& editor;
  std::function<void()> centsTarget, factorTarget, ampTarget;
};

}  // namespace VELMOR
