// VELMOR::DeviceAutomation: one automatable parameter of a device on
// screen, a row of its frame's lane table: its own plane, a value editor
// bound to the lane's `Value`, a controls plane, the automation adjuster and
// the curve editor. It shows and edits its lane (a LaneModel of the device),
// which lends it its curve and adjuster settings while the row lives.
// Thread: ui.
// Owns its planes, its value editor, its adjuster and its curve editor (with
// the lane's curve moved into it until the row goes); the lane, the frame,
// the device and the hub are observed (the frame owns the row
// through its lane table).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "curves/BezierChain.h"
#include "render/LaneModel.h"
#include "planes/Plane.h"
#include "planes/Point.h"
#include "planes/VarTable.h"
#include "planes/Variable.h"
#include "foundation/VelmorColor.h"
#include "widgets/DrawAdjuster.h"

namespace VELMOR {

class DeviceFrame;
class Hub;
class ThumpkinDevice;

class DeviceAutomation : public Plane {
 public:
  using Converter = LaneModel::Converter;

  // Takes the lane's curve into the editor and its adjuster settings into
  // the adjuster; Construct builds the row.
  DeviceAutomation(DeviceFrame& frame, LaneModel& lane);
  // Gives the curve and the adjuster settings back to the lane.
  ~DeviceAutomation();
  DeviceAutomation(const DeviceAutomation&) = delete;
  DeviceAutomation& operator=(const DeviceAutomation&) = delete;

  // Builds the row under the lane's key in `row` of the frame's lane table,
  // its value editor over the lane's value as the lane's options say.
  void Construct(const std::shared_ptr<VarTable::Var>& row);
  // Binds the value editor to the lane's `Value` with the range low..high
  // in shown units (precision 2, resolution 300) and sets the lane's range,
  // converters and `Value` (the stored default, clamped). `onChange` (kept
  // when null) runs after every edit made through the editor. Returns the
  // editor for further options.
  VarChanger* SetRange(double low, double high, double def, std::function<void()>* onChange, Converter fromDisplay,
                       Converter toDisplay);
  // The lane's row in the lane table; empty when it is gone.
  std::shared_ptr<VarTable::Var> GetVar() const;
  // Reads and clears the flags through which an edit of this lane reaches
  // the manager's user-interaction scan: a finished curve edit, an edit of
  // the value, a click on the mode switch.
  bool TakeCurveEdit();
  bool TakeValueEdited();

  // ---- The row on screen (LaneRow.cpp, LaneRowDraw.cpp) -----------------------
  // Opens (on) or closes the curve editor as far as the lane's mode, the
  // device's selection and pin allow (the activation rule).
  void SetActive(bool on);
  // Closes the editor and redraws the row's planes and the lane table.
  void Deactivate();
  // The editor closed: shown faintly (by the adjuster's off weight) while the
  // device is selected, at most at its inactive weight while it is pinned.
  void CloseEditor();
  // Lays the row's planes out in `rect` (value editor in the right part).
  void UpdateBounds(const ikit::igfx::IRECT& rect);
  // The curve over the work area, the row planes over the lane's row.
  void UpdateLayout();
  // The value editor shows in static mode while the device is selected.
  void ApplyValueEditorVisibility();
  void Attach(ikit::igfx::IGfx* graphics, int z);
  void Detach(ikit::igfx::IGfx* graphics);
  // Whether (x, y) lies on the mode switch (the row's left part); points the
  // tooltip at the switch when it does.
  bool HitTestSwitch(float x, float y);
  void OnControlsMouseUp(float x, float y);
  void OnVariableMouseOver(const ikit::igfx::IRECT& rect, float x, float y);
  void OnControlsMouseOver(const ikit::igfx::IRECT& rect, float x, float y);
  void DrawLabel(ikit::igfx::IGfx& g, const ikit::igfx::IRECT& rect);
  void DrawControls(ikit::igfx::IGfx& g, const ikit::igfx::IRECT& rect);
  // The automation icon: three linked nodes.
  static void DrawAutomationIcon(ikit::igfx::IGfx& g, const ikit::igfx::IRECT& rect, const ikit::igfx::IBlend& blend);

  // The curve editor's label at the pointer: the value there in shown units
  // and its time in milliseconds.
  BezierChain::TagSystem::Tag MakeHoverTag(const Point& p);
  DrawAdjuster::ContentFunc DrawIcon;

  LaneModel& lane;
  DeviceFrame* frame = nullptr;
  ThumpkinDevice* device = nullptr;
  VELMOR::Hub* hub = nullptr;
  std::weak_ptr<VarTable::Var> row;
  Variable variable;  // the value editor, bound to Value by SetRange
  Plane controls;     // mode switch and automation adjuster
  BezierChain curve;
  VelmorColor LaneColor;
  std::string ToolTipTitle = "Device Automation";
  std::string StaticToolTip =
      "Static Value:<br>  - Click: Enter a value.<br>  - Left-drag: Adjusts the value.<br>  - Right-drag: "
      "Fine-adjusts the value.<br>  - CTRL/CMD + Click: Resets to the default value.";
  std::string AutomationToolTip =
      "Automation Mode:<br>  Lamp:<br>    - Click: Turns automation editing on or off.<br>  Automation "
      "Icon:<br>    - Drag: Adjusts the automation curve transparency (only works when editing is off).";
  std::string ToAutomationHint = "  - Switches to Automation Mode";
  std::string ToStaticHint = "  - Switches to Static Value Mode";
  double LabelFraction = 0.5;
  bool ToolTipsOff = false;  // the row's hover help stays quiet (a device's own choice)
  bool Switched = false;  // the user clicked the mode switch; the manager reads and clears it
  // The automation adjuster; its settings are the lane's while the row
  // lives (IsOn = the curve editor is open).
  DrawAdjuster adjuster;

 private:
  // The row's callbacks and the adjuster's options (the end of Construct).
  void ConstructRow();
  // The curve editor over the work area: time axis, colours, labels, and the
  // right-button gestures that go to the work area.
  void ConstructCurve();
  bool DeviceSelected() const;
  bool DevicePinned() const;
  void SetDeviceControlsOpacity(float opacity);

  bool mValueEdited = false;
  std::function<void()> mOnValueChange = [] {};
};

}  // namespace VELMOR
