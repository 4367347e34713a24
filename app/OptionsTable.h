// VELMOR::OptionsTables: the configuration page's table of the user's global
// options ("VT:Options": interface scaling, tooltips, window-size memory,
// zoom behaviour, concert pitch, oscillogram handling, the sample browser's
// default folder and length adaption) and the developer switches
// ("VT:DebugMenu": debug drawing, colour editor, layout rectangles), which
// are built with the main object and never attached to an editor. The rows
// edit the main object's settings record directly; the click targets here
// run the main object's follow-up steps.
// Thread: ui. Owns its tables, its folder plane and the click targets the
// rows point at (they must stay where they are: the rows keep pointers).
#pragma once

#include <functional>
#include <memory>

#include "planes/Plane.h"
#include "planes/VarTable.h"

namespace VELMOR {

struct OptionsTables {
  OptionsTables() = default;
  OptionsTables(const OptionsTables&) = delete;
  OptionsTables& operator=(const OptionsTables&) = delete;

  // The options table's row height for a table of that height: every row
  // and one more share it.
  static float RowHeight(float tableHeight, size_t rows) { return tableHeight / static_cast<float>(rows + 1); }

  VarTable Options;     // "VT:Options"
  VarTable DebugMenu;   // "VT:DebugMenu"
  VarTable DebugTable;  // "VT:DebugTable": no rows
  std::shared_ptr<Plane> DefaultFolder = std::make_shared<Plane>();  // "PL:DefaultSampleBrowserPath"
  std::weak_ptr<VarTable::Var> ZoomSpeedRow;
  PlaneStyle TableStyle;
  PlaneStyle RowStyle;

  std::function<void()> ScalingChanged = [] {};
  std::function<void()> InvertZoomChanged = [] {};
  std::function<void()> WheelZoomChanged = [] {};
  std::function<void()> PitchChanged = [] {};
  std::function<void()> TooltipsChanged = [] {};
  std::function<void()> OpenColorEditor = [] {};
  std::function<void()> ToggleLayoutControl = [] {};
};

}  // namespace VELMOR
