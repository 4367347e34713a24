// VELMOR::Variable: a plane that shows one value and lets the user edit it
// through its value editor: a value bar with the value text and a unit, a
// toggle switch for a bool, a button face for an action, or a text field.
// It is the content of the variable tables' value rows and stands alone in
// settings panels.
//
// Gestures (the value editor does the editing):
//   press        Ctrl resets to the default; a bool toggles.
//   drag         moves the value (see VarChanger).
//   release      after a reset or a drag the owner is told (ClickTarget,
//                then OnChange) once; an action runs; a bool notifies; a
//                plain click on a number or text opens text entry over the
//                plane, whose completion notifies.
//   double click resets to the default and tells the owner.
//   pointer in   plays the cursor animation over numbers.
// Every edit that changes the value thus reaches the owner, also resets and
// drags: device lanes render and settings apply on every change.
// Thread: ui. Owns its value editor and unit text; the bound member belongs to
// the owner and must outlive the Variable.
#pragma once

#include <string>

#include "planes/Plane.h"
#include "planes/VarChanger.h"

namespace VELMOR {

class Variable : public Plane {
 public:
  Variable();
  // Range in display units with identity converters.
  Variable(double min, double max, double def, int precision, int resolution);
  Variable(const Variable&) = delete;
  Variable& operator=(const Variable&) = delete;

  void Construct(VELMOR::Hub* hub, const std::string& name, int paramIdx, const ikit::igfx::IRECT* rect,
                 const PlaneStyle* style, LayoutManager::LayoutRect* parent, bool useLayoutManager);
  void RemoteFunctions();
  void AttachTextEntry();

  // The steps behind the plane's callbacks.
  void DrawValue(ikit::igfx::IGfx& g, const ikit::igfx::IRECT& rect);
  void Release();
  void ResetToDefault();

  // "value unit", or "unit value" when the unit comes first.
  std::string LabelText() const;
  // The value is being edited: a press on the field has not ended yet, or
  // the text entry it opened is still open.
  bool Busy() const { return MouseIsDown || EntryOpen(); }

  VarChanger Changer;
  // The control that owns text entries of a Variable drawn by another plane
  // (a table row's Variable is never attached; the table sets its own).
  ikit::igfx::IControl* EntryOwner = nullptr;
  std::string UnitText;
  bool UnitAfterValue = true;
  bool ShowText = true;

 private:
  void PlayCursorAnimation();
  ikit::igfx::IControl* EntryRequester() const;
  // A text entry that this Variable opened is still open.
  bool EntryOpen() const;

  VarChanger::OpenTextFunc mOpenText;
  bool mEntryOpen = false;
};

}  // namespace VELMOR
