// VELMOR::PresetRemoteControl: the preset bar of the main window: the work
// preset's name ("*" before it while the sound is altered, "-" without a
// preset) between a previous and a next arrow (drawn only while hovered),
// and a "Save" button that shows while the pointer rests on the bar and the
// work preset has a name. Its buttons only leave requests in the manager
// (PendingStep, PendingSaveRow); the manager's idle step carries them out.
// Thread: ui. Owns its planes; the hub and the manager are observed.
#pragma once

#include <string>

#include "graphics/IGraphicsTypes.h"
#include "planes/LayoutManager.h"
#include "planes/Plane.h"
#include "widgets/Button.h"

namespace VELMOR {

class Hub;
class PresetManager;

class PresetRemoteControl {
 public:
  PresetRemoteControl() = default;
  PresetRemoteControl(const PresetRemoteControl&) = delete;
  PresetRemoteControl& operator=(const PresetRemoteControl&) = delete;

  // Builds the five planes: name N, N + ":B_Prev", N + ":B_Next",
  // N + ":V_PresetName", N + ":B_SaveCopy" under `parent`.
  void Construct(PresetManager* manager, VELMOR::Hub* hub, const std::string& name, int paramIdx,
                 const ikit::igfx::IRECT* rect, const PlaneStyle* style, LayoutManager::LayoutRect* parent, bool,
                 bool);
  // Attaches Bar, NamePlane, PrevButton, NextButton, SaveButton from z-index
  // n (negative: each appended); returns the next free index.
  int Attach(ikit::igfx::IGfx* g, int n);
  // The inner planes for the bar's rectangle; a hovered arrow pushes the name
  // out of its way.
  void UpdateBounds(bool previousHovered, bool nextHovered);
  void DrawPrevButton(ikit::igfx::IGfx& g, const ikit::igfx::IRECT& r);
  void DrawNextButton(ikit::igfx::IGfx& g, const ikit::igfx::IRECT& r);
  void DrawPresetName(ikit::igfx::IGfx& g, const ikit::igfx::IRECT& r);
  // The text the name plane shows.
  std::string NameText() const;

  VELMOR::Hub* Hub = nullptr;
  bool NameClipped = false;
  bool SaveAvailable = false;
  PresetManager* Manager = nullptr;
  VELMOR::Plane Bar;
  Button PrevButton;
  Button NextButton;
  VELMOR::Plane NamePlane;
  Button SaveButton;

 private:
  // Steps of Construct: the Save button (shown only while the pointer is on
  // it and there is a preset to save) and the two arrows' callbacks.
  void ConstructSaveButton(PresetManager* manager, VELMOR::Hub* hub, const std::string& name);
  void WireArrowButtons();
  void DrawArrow(Button& button, ikit::igfx::IGfx& g, const ikit::igfx::IRECT& r, float angle);
  void PointTip(const ikit::igfx::IRECT& region);
};

}  // namespace VELMOR
