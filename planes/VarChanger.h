// VELMOR::VarChanger: the value editor behind every on-screen number, switch,
// action and text field. It binds one member of its owner (bool, int32, float,
// double, string) or an action, keeps the member's range and the two unit
// converters (stored <-> display units), turns the value into text and typed
// text back into a value, and turns pointer drags into value changes. It does
// not draw and is not a plane: the owner forwards its plane's events.
//
// One gesture, as the owner forwards it:
//   press    OnMouseDown: Ctrl resets to Default (not for text) and the rest of
//            the gesture is ignored; otherwise the start value and point are
//            taken, and a bool toggles.
//   drag     OnMouseDrag: the smoothed pointer box decides the axis once it is
//            wider than 5 units; the travel along it moves the value over the
//            range length (150 units at 1200 x 500, ten times that with the
//            right button), with option lists, kept fraction and snapping.
//   release  OnMouseUp: after a drag, a switch or a locked value the owner is
//            notified (ClickTarget, then OnChange); an action runs; a plain
//            click on an editable value asks the owner to open text entry.
//   typed    SetValueFromText: "," reads as ".", the first number counts, it is
//            clamped into the display range; no number restores StartValue.
//
// The bound member never receives NaN: a value that is not a number is not
// written, and a range whose span is not finite (the default +-DBL_MAX) gives
// no drag movement.
// Thread: ui. Owns its converters and option lists; the bound member and
// ClickTarget belong to the owner and must outlive the editor's use.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "foundation/IMouseMod.h"
#include "foundation/IRECT.h"
#include "foundation/IText.h"

namespace ikit::igfx {
class IGfx;
class IControl;
}  // namespace ikit::igfx

namespace VELMOR {

class Hub;

class VarChanger {
 public:
  enum VarKind : int32_t { None = 0, Bool = 1, Int = 2, Float = 3, Double = 4, Function = 5, Text = 6 };
  enum ListKinds : int32_t { NoList = 0, IntListKind = 2, FloatListKind = 3, DoubleListKind = 4, TextListKind = 6 };

  struct Box {
    float MinX = 0.f, MaxX = 0.f, MinY = 0.f, MaxY = 0.f;
  };

  using Converter = std::function<double(double)>;
  // The owner's way of opening text entry over its plane: (rectangle, initial
  // text, text style, completion callable or null).
  using OpenTextFunc =
      std::function<void(const ikit::igfx::IRECT&, std::string, ikit::igfx::IText*, std::function<void()>*)>;

  VarChanger();
  VarChanger(const VarChanger&) = default;
  VarChanger& operator=(const VarChanger&) = default;
  VarChanger(VarChanger&&) = default;
  VarChanger& operator=(VarChanger&&) = default;
  ~VarChanger() = default;

  // Range and converters in display units; min need not be below max (nothing
  // is reordered). Default is def clamped between the two, then converted.
  void SetRange(double min, double max, double def, int precision, int resolution, Converter toValue,
                Converter toDisplay);
  // Stores the callable (not owned); without keepKind the editor becomes an action.
  void SetClickTarget(std::function<void()>* target, bool keepKind);

  // Writes v (display units when fromDisplay) clamped into [Min, Max]; runs no callback.
  void SetValue(double v, bool fromDisplay);
  // The bound member read as a double (0 for kinds without a number).
  double GetValue() const;
  std::string GetValueText() const;
  // Position in the range, not clamped; 0 for an empty or non-finite span.
  double GetNormalized() const;
  // The display value at position x (clamped to 0..1); option lists step.
  double FromNormalized(double x) const;
  bool CanEnterText() const;

  void OnMouseDown(ikit::igfx::IGfx* graphics, float x, float y, const ikit::igfx::IMouseMod& mod);
  void OnMouseDrag(float x, float y, const ikit::igfx::IMouseMod& mod);
  void OnMouseUp(OpenTextFunc* openText, const ikit::igfx::IRECT* rect, ikit::igfx::IText* style,
                 const std::string& initialText);
  void SetValueFromText(const std::string& typed);
  // Opens the hub's text entry over rect; the typed text ends in SetValueFromText.
  void AttachTextEntry(Hub* hub, ikit::igfx::IControl* control, const ikit::igfx::IRECT& rect,
                       const std::string& text, const ikit::igfx::IText* style);

  // Runs ClickTarget (unless this is an action) and then OnChange: what owners
  // do after an edit that the release step does not report (resets, drags).
  void NotifyEdited();

  // Pointer travel for the whole range in the context's units: the smaller of
  // 3 x width and 0.3 x height of ScreenRect (150 at 1200 x 500).
  double ScreenRangeLength() const;

  float BoxSpanX = 0.f;
  float BoxSpanY = 0.f;
  Box DragBox;
  int32_t DragEventCount = 0;
  bool* BoundBool = nullptr;
  int32_t* BoundInt = nullptr;
  float* BoundFloat = nullptr;
  double* BoundDouble = nullptr;
  std::string* BoundText = nullptr;
  double StartValue = 0.0;
  int32_t Kind = None;
  float DragDelta = 0.f;
  float StartX = 0.f;
  float StartY = 0.f;
  int32_t DragAxis = 0;  // 0 undecided, 1 horizontal, 2 vertical
  std::function<void()>* ClickTarget = nullptr;
  Converter ToValue;
  Converter ToDisplay;
  std::function<std::string(double)> CustomText;
  std::function<std::string(std::string)> TextFilter;
  std::function<void()> OnChange;
  int32_t ListKind = NoList;
  std::vector<int32_t> IntList;
  std::vector<float> FloatList;
  std::vector<double> DoubleList;
  std::vector<std::string> TextList;
  double Default = 0.0;
  double Min = std::numeric_limits<double>::lowest();
  double Max = std::numeric_limits<double>::max();
  int32_t Resolution = 100;
  bool FixedResolution = false;
  bool InvertDrag = false;
  bool Editable = true;
  int32_t Precision = 3;
  int32_t SnapDecimals = 1;
  bool SnapOnDrag = true;
  bool FineDrag = true;
  bool KeepFraction = false;
  bool NotifyWhileDragging = false;
  bool NormalizeInStoredUnits = false;
  bool TextEntryEnabled = true;
  bool ReevaluateAxis = false;
  ikit::igfx::IRECT ScreenRect;
  bool ResetDone = false;

 private:
  // The drag's pointer box, axis and DragDelta follow the pointer at (x, y).
  void FollowPointer(float x, float y);
  // The value DragDelta gives from StartValue (range, option list, kept
  // fraction, snapping); false when the range has no finite span.
  bool DraggedValue(const ikit::igfx::IMouseMod& mod, double& v) const;
  bool ListApplies() const;
  double ListValue(size_t index) const;
  size_t ListSize() const;
  void RunClickTarget() const;
};

}  // namespace VELMOR
