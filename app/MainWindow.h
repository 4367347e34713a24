// VELMOR::MainWindow: the main window's own planes, held by the main object:
// the background, the work-area draw surface, the side menu's backdrop and
// frame, the options panel with its pages, click catcher and about plane;
// the styles they and the parts (the side menu's buttons, the output panel)
// are built from and the rectangles the layout keeps. The main object
// builds, lays out and wires them (MainPlanes.cpp, MainWindowLayout.cpp).
// Thread: ui. Owns its planes and styles.
#pragma once

#include <atomic>
#include <string>

#include "planes/Plane.h"
#include "planes/PlaneStyle.h"
#include "widgets/LibCredits.h"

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

  // ---- Values the window keeps ----
  bool OptionsOpen = false;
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
