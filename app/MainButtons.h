// VELMOR::MainButtons: the side menu's buttons and the options panel's tabs
// and configuration buttons as a part of the editor: the logo that opens the
// options, the page tabs, the compare slots, preview, the tags adjuster, key
// snap, the WAV export with its drag-out, the grid button with its "A"
// corner button, the decibel scale, undo and redo, the default
// configuration's buttons, the colour editor's button, the kick length and
// the length mode. The part owns these planes (the main window's layout
// places them), builds them as rows, owns their callbacks and draws their
// faces.
// Thread: ui. Observes the window, the context and the editor's steps it is
// linked to.
#pragma once

#include <filesystem>
#include <functional>

#include "app/EditorContext.h"
#include "app/MainWindow.h"
#include "planes/Plane.h"
#include "planes/Variable.h"
#include "widgets/Button.h"
#include "widgets/MultiSampleLengthSelector.h"
#include "widgets/StateCompare.h"

namespace VELMOR {

class MainButtons {
 public:
  // The editor's steps behind the buttons.
  struct Links {
    std::function<void(bool)> SetOptionsOpen = [](bool) {};
    std::function<void(bool)> ShowPresetsPage = [](bool) {};  // else the configuration page
    std::function<void()> SlotSelectedByUser = [] {};
    std::function<void(bool)> SetKeySnap = [](bool) {};
    std::function<void(double)> KickLengthChanged = [](double) {};  // samples
    // The grid: the active view's spacing, its lines (recomputed or not),
    // its adaptive scaling and the work area laid out again.
    std::function<void(double)> SetGridSpacing = [](double) {};
    std::function<void(bool)> UpdateGridLines = [](bool) {};
    std::function<void(bool)> SetAutomaticScaling = [](bool) {};
    std::function<void()> UpdateWorkAreaBounds = [] {};
    // The decibel scale and the waveform's scale with it.
    std::function<void()> UpdateGainScaling = [] {};
    std::function<void()> UpdateDecibelScale = [] {};
  };

  MainButtons(const EditorContext& context, MainWindow& window) : mContext(context), mWindow(window) {}
  MainButtons(const MainButtons&) = delete;
  MainButtons& operator=(const MainButtons&) = delete;

  void Construct(Links links);
  // Undo and redo faint and deaf while there is nothing to step to.
  void UpdateUndoRedo();
  // The main chain's oscillators redraw (their tags follow the adjuster).
  void RefreshOscillatorDisplays();

  // The side menu's planes, the page tabs and the configuration buttons.
  Button ShowOptions;  // "B:Show_VelmorOptions"
  Button PresetsTab;   // "B:S:Presets"
  Button ConfigTab;    // "B:S:Config"
  StateCompare Compare;
  Button Speaker;
  Plane DevicePanel;
  Plane LabelPanel;                               // "P_LabelAdjuster"
  Variable LabelAdjuster{0.5, 1.5, 1.0, 3, 200};  // "V_LabelAdjuster"
  Button KeySnap;
  Button Export;
  Button ShowGrid;
  Variable GridSpacingEditor{5.0, 1000.0, 10.0, 3, 300};  // the grid button's value editor
  Button GridAutomaticScaling;
  Button DecibelScale;
  Button Undo;
  Button Redo;
  Button SaveGlobal;
  Button LoadGlobal;
  Button ColorEditor;  // "B:ColorEditor": opens and closes the colour editor
  MultiSampleLengthSelector ViewLoop;
  Button KeepLength;

  bool TagsBeforeClick = false;
  bool ExportDraggedOut = false;
  double GridSpacing = 10.0;
  double LabelSize = 1.0;

  int ExportDragsStarted = 0;  // file drags the export button started
  // The file the last press of the export button wrote (empty when it wrote
  // none): the only file its drag hands out.
  std::filesystem::path ExportFile;
  std::filesystem::path LastExportDrag;  // the file the last drag handed out

 private:
  void BuildMenuButtons();
  void BuildCompareSlots();
  void BuildMenuRows();
  void GridPressed(float x, float y, const ikit::igfx::IMouseMod& mod);
  void GridClicked(const Plane& p);
  void ScaleClicked(const Plane& p);
  void BuildConfigButtons();
  void BuildKickLength();
  void WireTags();
  void WireExport();
  void WireGrid();
  void WireScale();
  void MakeActiveFill(Button& b);
  void UndoStep(bool redo);
  // Writes the kick as a WAV file, puts it on the clipboard and returns it
  // (empty when nothing was written).
  std::filesystem::path CopyKickToClipboard();
  void DrawTags(ikit::igfx::IGfx& g, Plane& p, const IRECT& r);
  void DrawGridButton(ikit::igfx::IGfx& g, const IRECT& r);
  void DrawScaleButton(ikit::igfx::IGfx& g, const IRECT& r);

  const EditorContext& mContext;
  MainWindow& mWindow;
  Links mLinks;
};

}  // namespace VELMOR
