// VELMOR::OptionsTables: the options panel's configuration page as a part
// of the editor: the table of the user's global options ("VT:Options":
// interface scaling, tooltips, window-size memory, zoom behaviour, concert
// pitch, oscillogram handling, the sample browser's default folder and
// length adaption), described as rows, and the developer switches
// ("VT:DebugMenu": debug drawing, colour editor, layout rectangles) with the
// debug table ("VT:DebugTable"). The rows edit the state's settings record
// directly; their click targets run the follow-up steps the editor links.
// Thread: ui. Owns its tables, its folder plane and the click targets the
// rows point at (they must stay where they are: the rows keep pointers); the
// context is the main object's.
#pragma once

#include <functional>
#include <memory>

#include "app/EditorContext.h"
#include "planes/Plane.h"
#include "planes/VarTable.h"

namespace VELMOR {

struct OptionsTables {
  // The editor's follow-up steps of the options.
  struct Links {
    std::function<void()> ScalingChanged = [] {};     // the window laid out at the new scaling
    std::function<void()> InvertZoomChanged = [] {};  // the view ports and devices take it
    std::function<void()> WheelZoomChanged = [] {};
    std::function<void()> LayoutControlToggled = [] {};  // its plane redraws
  };

  explicit OptionsTables(const EditorContext& context) : mContext(context) {}
  OptionsTables(const OptionsTables&) = delete;
  OptionsTables& operator=(const OptionsTables&) = delete;

  // The options table (hidden) on the configuration page, and the state's
  // hook for loaded zoom options.
  void Construct(LayoutManager::LayoutRect* page, Links links);
  // The developer switches at r under the master plane's content, and the
  // debug table.
  void ConstructDebugMenu(const ikit::igfx::IRECT& r);
  // The options table shown (attached at the z-index while an editor is
  // open) or hidden.
  void Show(ikit::igfx::IGfx* g, bool shown, int zIndex);
  // The wheel-zoom speed row shows only while wheel zoom is on.
  void FollowWheelZoom();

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

 private:
  // The default folder's plane, which draws its path and asks for another.
  void BuildFolder();
  // The table's rows, one per setting, in their order on the page.
  void AddOptionRows();

  const EditorContext& mContext;
  Links mLinks;
};

}  // namespace VELMOR
