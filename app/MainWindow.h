// VELMOR::MainWindow: the main window's own planes, held by the main object:
// the background, the work-area draw surface, the side menu's backdrop and
// frame, the options panel with its pages, click catcher and about plane,
// the side menu's buttons (compare slots, options, undo and redo, export,
// preview, tags, key snap, decibel scale, grid, kick length and length
// mode) and the page tabs and the default-configuration buttons; the styles
// they and the output panel are built from and the rectangles the layout
// keeps. The main object builds, lays out and wires them (MainLayout.cpp,
// MainPlanes.cpp, MainButtons.cpp).
// Thread: ui. Owns its planes and styles.
#pragma once

#include <atomic>
#include <string>

#include "planes/Plane.h"
#include "planes/PlaneStyle.h"
#include "planes/Variable.h"
#include "widgets/Button.h"
#include "widgets/LibCredits.h"
#include "widgets/MultiSampleLengthSelector.h"
#include "widgets/StateCompare.h"

namespace VELMOR {

struct MainWindow {
  // ---- Styles (built by the main object's Construct) ----
  PlaneStyle MainButtonStyle;
  PlaneStyle PanelStyle;
  PlaneStyle TextButtonStyle;
  PlaneStyle CornerButtonStyle;
  PlaneStyle LengthSelectorStyle;
  PlaneStyle MenuPanelStyle;
  PlaneStyle BackgroundStyle;  // the window's background pattern
  PlaneStyle WorkAreaStyle;    // the panel behind the waveform view

  // ---- Frame planes ----
  Plane BackGround;
  Plane WorkArea;        // "VuvAdudoDodu"
  Plane MenuAndOptionsBG;
  Plane MenuBorder;
  Plane Options;         // the options panel
  Plane OptionsCatcher;  // the click catcher right of it (also "Plane:Options")
  Plane OptionsPresets;
  Plane OptionsConfig;
  Plane About;
  Plane LayoutControl;  // over the whole window: the layout manager's control while "LM" shows it
  LibCredits Credits;  // "LibCredits": the strip in the about drawing's credits band

  // ---- Side menu ----
  Button ShowOptions;  // "B:Show_VelmorOptions"
  Button PresetsTab;   // "B:S:Presets"
  Button ConfigTab;    // "B:S:Config"
  StateCompare Compare;
  Button Speaker;
  Plane DevicePanel;
  Plane LabelPanel;        // "P_LabelAdjuster"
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

  // ---- Values the buttons keep ----
  bool OptionsOpen = false;
  bool TagsBeforeClick = false;
  bool ExportDraggedOut = false;
  double GridSpacing = 10.0;
  double LabelSize = 1.0;
  std::atomic<bool> RestartPlayback{false};

  // ---- Rectangles kept by the layout ----
  ikit::igfx::IRECT SidePanel;    // the side menu's column
  ikit::igfx::IRECT WorkRect;     // the work area (the view port's plane)
  ikit::igfx::IRECT CreditsRect;  // the about plane's credits band
  // The split layout: while a device's side panel (or the conversion panel)
  // is open, the device area right of the side menu shows its side content
  // and the work area starts after it. SplitFactor is the area's width in
  // side-menu widths, as the device (1.0 for the conversion) hands it over.
  // Two owners ask for it: the selected device's side panel and the
  // conversion panel (which takes one side-menu width and wins).
  bool DeviceSplit = false;
  float DeviceSplitFactor = 1.f;
  bool ConversionSplit = false;
  bool SplitWanted() const { return DeviceSplit || ConversionSplit; }
  float WantedSplitFactor() const { return ConversionSplit ? 1.f : DeviceSplitFactor; }
  bool SplitMode = false;          // the layout in force
  float SplitFactor = 1.f;
  float SplitFactorShown = 0.f;
  ikit::igfx::IRECT DeviceArea;    // no width while the split is off
  float KeyboardGap = 0.f;         // the keyboard strip's left edge from the work area's, unsplit
  bool KeyboardMoved = false;      // the strip stands where the split layout put it
  // The window's accent: a teal gradient down the content's centre line,
  // rebuilt at every resize.
  VelmorColor Accent;
};

}  // namespace VELMOR
