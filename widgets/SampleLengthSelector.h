// VELMOR::SampleLengthSelector: shows one SampleLength (a length in samples
// with a unit: bars, milliseconds, hertz or note) and lets the user change
// it by dragging up and down or by typing. Two of them make a
// MultiSampleLengthSelector, which passes committed lengths between them.
//
//   press    remembers the length; one size unit of travel is one step.
//   drag     once beyond the click radius: the length is the one at the
//            press stepped by the travel (bar fractions double per step,
//            milliseconds and hertz move by 1 or 10, notes by a semitone),
//            upwards raising it; so only the total travel counts.
//   release  after a drag: Committed (Changed when it moved a step);
//            after a click: a text entry over the text.
//   typed    a text in the selector's own unit sets the length (clamped)
//            and commits when it changed; any other text changes nothing.
//   hover    plays the cursor animation over the selector.
// The owner passes a committed length on (OnCommit) from its idle step and
// reads and clears Changed.
// Thread: ui. Owns its plane, lengths and the two arrow tweens; the hub is
// observed.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "foundation/SampleLength.h"
#include "foundation/VelmorColor.h"
#include "graphics/IGraphicsTypes.h"
#include "planes/Plane.h"
#include "planes/ValueTween.h"

namespace VELMOR {

class Hub;

class SampleLengthSelector {
 public:
  SampleLengthSelector();
  // Its callbacks point at it: a selector stays where it was built.
  SampleLengthSelector(const SampleLengthSelector&) = delete;
  SampleLengthSelector& operator=(const SampleLengthSelector&) = delete;

  void RemoteFunctions();
  // The two hover arrows from the plane's layout rectangle (also the
  // OnResize callback). The tweens are never started, so they rest at their
  // end values, the arrow weight 0.
  void UpdateArrows();
  // The completion of the text entry the click opens.
  void OnTextEntered(const std::string& typed);

  VELMOR::Hub* Hub = nullptr;
  VELMOR::Plane Plane;
  std::function<void(SampleLengthSelector&)> OnCommit = [](SampleLengthSelector&) {};
  ikit::igfx::IBlend ArrowBlend{0, 1.f};
  VelmorColor TextColor{ikit::igfx::IColor(255, 255, 255, 255)};
  bool Committed = false;
  bool IsSelected = false;
  SampleLength Length;
  std::unique_ptr<ValueTween> UpArrow;
  std::unique_ptr<ValueTween> DownArrow;
  int32_t Steps = 0;
  IRECT TextRect{0.f, 0.f, 100.f, 100.f};
  bool HoverPending = false;
  SampleLength StartLength;
  int32_t StepPixels = 1;
  bool Changed = false;

 private:
  double A4() const;
  void OnPress();
  void OnDrag(float y, const ikit::igfx::IMouseMod& mod);
  void OnRelease();
  void OnHover();
  void Draw(ikit::igfx::IGfx& g, const IRECT& r);
  bool EntryIsOurs() const;
};

}  // namespace VELMOR
