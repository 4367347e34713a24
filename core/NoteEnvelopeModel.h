// VELMOR::NoteEnvelopeModel: the note envelope without its panel: the
// envelope curve (start point and four tagged points: 0 attack peak, 1 decay
// end, 2 sustain end, 3 release end), the four stage knobs in percent, and
// the sync that keeps knobs, curve, host parameters 2..5 and the audio part
// in step. Its state text is the "NoteEnvelope" element of the plug-in state
// ("BezierChain", "IsOn"). A curve read without its tagged points is rebuilt
// from the construction points and placed from the knobs, so a state can
// never leave the envelope without a shape.
// Thread: ui. Owns its curve; the audio part and the host hook are the owner's.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "foundation/Storage.h"
#include "render/BezierChainModel.h"

namespace VELMOR {

class NoteEnvelopeDsp;

class NoteEnvelopeModel {
 public:
  enum Stage { kAttack = 0, kDecay, kSustain, kRelease };
  static constexpr double kSpan = 1.0 / 3.0;
  static constexpr double kGap = 1e-6;
  static constexpr std::array<double, 4> kKnobDefaults = {10.0, 50.0, 80.0, 20.0};

  explicit NoteEnvelopeModel(NoteEnvelopeDsp* dsp = nullptr);

  // The first point whose first number, truncated, is the tag; null if none.
  BezierSplinePoint* PointOfTag(int tag);

  // A knob turned by the user: the curve follows, the host hears the stage.
  void SetKnob(int stage, double percent);
  // A point the user moved: the knobs follow, the host hears the stage.
  void PointMoved(BezierSplinePoint* point);
  // A line the user bent: the audio part takes the handles.
  void HandlesChanged();
  // A host parameter 2 + stage changed to a normalised value (0..1).
  void HostChanged(int stage, double normalized);
  // Knobs and curve in step for every point (after construction, on opening).
  void SyncAll(bool tellHost);

  void SetOn(bool on);
  bool IsOn() const { return mOn; }

  // "BezierChain" with the curve text, then "IsOn".
  std::string StateToString() const;
  // The content of "NoteEnvelope"; null switches the envelope off.
  void StringToState(const StorageItem* item, std::string_view text);

  BezierChainModel Curve;
  std::array<double, 4> Knobs = kKnobDefaults;  // percent, 0..100
  // Parameter index (2..5) and normalised value sent to the host.
  std::function<void(int, double)> TellHost = [](int, double) {};

 private:
  // The construction points (straight handles), then placed from the knobs.
  void BuildPoints();
  void KnobsToCurve();
  // moveFollowers: an attack peak moved by the user drags the rest of the
  // curve along; a loaded curve keeps its positions.
  void PointToKnobs(BezierSplinePoint* point, bool moveFollowers);
  // knobs-to-curve, point-to-knobs, tell-the-host for one point; then the
  // handles are published and the audio part takes the knobs.
  void Sync(bool knobsToCurve, bool pointToKnobs, bool tellHost, BezierSplinePoint* point, bool moveFollowers = true);

  NoteEnvelopeDsp* mDsp = nullptr;
  bool mOn = false;
  bool mSyncing = false;
};

}  // namespace VELMOR
