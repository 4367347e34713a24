// VELMOR::CursorAnimation: acknowledges a click with two small white
// triangles above and below the centre of the clicked control, pointing away
// from each other, that move apart and fade out within 444 ms. One per
// plug-in instance, held by the hub; the main object attaches its plane above
// the other planes and detaches it once Finished is set.
//
// Frame by frame (the plane redraws every frame while an animation is
// pending or running, and draws nothing otherwise):
//   Play        pending; the plane goes on top with a square of 2 size units
//               around the centre, kept inside the editor.
//   next frame  starts, unless the centre equals the one last started (a
//               second click on the same control shows nothing); a request
//               during a running animation waits until it has finished.
//   444 ms      the triangles travel from 0.21 to 0.42 size units away while
//               the additive weight falls from 0.5 to 0.
//   expiry      Finished; the main object's idle step removes the plane.
// Building it installs the hub's PlayCursorAnimation, through which planes
// (a layer below) play it.
// Thread: ui. Owns its plane; the hub is not owned.
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <string>

#include "planes/Plane.h"
#include "planes/Timeout.h"

namespace VELMOR {

class CursorAnimation {
 public:
  static constexpr int64_t kDurationMs = 444;

  CursorAnimation(VELMOR::Hub* hub, const std::string& name);
  CursorAnimation(const CursorAnimation&) = delete;
  CursorAnimation& operator=(const CursorAnimation&) = delete;

  void Construct(VELMOR::Hub* hub, const std::string& name);
  // Nothing while no editor is open.
  void Play(const ikit::igfx::IRECT& rect);
  // One frame (the plane's draw callback): starts a pending animation, draws
  // the running one and ends it when its time is up.
  void DrawFrame(ikit::igfx::IGfx& g);
  // The master plane's size unit (from the editor size while there is none).
  float SizeUnit() const;

  VELMOR::Hub* Hub = nullptr;
  VELMOR::Plane Plane;
  bool Pending = false;
  bool Running = false;
  Timeout Timer;
  double CenterX = std::numeric_limits<double>::max();
  double CenterY = std::numeric_limits<double>::max();
  double LastX = std::numeric_limits<double>::lowest();
  double LastY = std::numeric_limits<double>::lowest();
  bool Finished = false;

 private:
  std::shared_ptr<CursorAnimation*> mSelf;  // the hub's callback holds it weakly
};

}  // namespace VELMOR
