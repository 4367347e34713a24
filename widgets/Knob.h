// VELMOR::Knob: the rotary control. A plane that shows one double value as
// a 300 degree arc around a round body with a pointer, optionally with the
// value text above or below the dial, and edits it with the value editor's
// gestures (the knob adds snapping to a step, a change callback that gets
// the knob, the text entry on the value text and a setter that does not
// notify).
//
// One gesture, as the plane's callbacks forward it to the value editor:
//   press    Ctrl resets to the default; otherwise the drag starts. Ignored
//            while a text entry this knob opened is still open.
//   drag     moves the value; every step runs ChangeTarget (snapping,
//            ChangeCallback, redraw).
//   release  after a drag or a reset the owner hears of it (ChangeTarget,
//            then the editor's OnChange); a click without movement on the
//            value text opens a text entry there instead.
//   double   resets to the default (not for a text value) and notifies.
// The wheel does nothing.
// Thread: ui. Owns its plane, settings, value editor and bitmap; the hub is
// observed. Its callbacks point at it: a knob stays where it was built.
#pragma once

#include <functional>
#include <string>

#include "foundation/VelmorColor.h"
#include "graphics/IBitmap.h"
#include "graphics/IGraphicsTypes.h"
#include "graphics/IStaticLayer.h"
#include "planes/Plane.h"
#include "planes/VarChanger.h"

namespace VELMOR {

class Hub;

class Knob {
 public:
  struct Settings {
    std::string Suffix;  // appended to the value text without a separator
    ikit::igfx::IText Text{12.f, ikit::igfx::IColor(255, 240, 240, 240)};
    int32_t TextPosition = 1;  // 0 none, 1 band above the dial, 2 band below
    float TextFill = 0.7f;     // share of the band's height the text takes
    bool Stepped = false;
    double Step = 1.0;
    int32_t Precision = 2;
    double BodyInset = 0.2;  // the body is (1 - BodyInset) of the dial's side
    double ArcInset = 0.5;   // share of the margin around the body the arc leaves free
    std::function<void(Knob*)> ChangeCallback;  // after every user change
    std::string Image = "none";  // a bitmap resource drawn as the body, or the vector body
    VelmorColor RingColor{ikit::igfx::IColor(255, 200, 200, 200)};
    float RingWidth = 0.1f;
    bool Shadow = true;
    float ShadowBlur = 0.2f;  // fractions of the body's diameter
    float ShadowOffsetX = 0.f;
    float ShadowOffsetY = 0.04f;
    float ShadowOpacity = 0.5f;
    VelmorColor PointerColor{ikit::igfx::IColor(255, 255, 255, 255)};
    VelmorColor BodyColor{ikit::igfx::IColor(255, 127, 127, 127)};
    VelmorColor ArcColor{ikit::igfx::IColor(255, 255, 127, 0)};
    VelmorColor TextColor{ikit::igfx::IColor(255, 255, 255, 255)};
    VelmorColor EntryBackColor{ikit::igfx::IColor(255, 25, 27, 33)};
    VelmorColor EntryTextColor{ikit::igfx::IColor(255, 255, 255, 255)};
  };

  Knob();
  Knob(const Knob&) = delete;
  Knob& operator=(const Knob&) = delete;

  // Uses the hub and the name only: the plane joins the layout tree under
  // the root and takes its rectangle from the default layout table by name.
  void Construct(VELMOR::Hub* hub, const std::string& name, int paramIdx = -1, const Knob::Settings* settings = nullptr,
                 const PlaneStyle* style = nullptr, LayoutManager::LayoutRect* parent = nullptr, bool flag = true);
  void RemoteFunctions();
  // Range and default in display units, keeping the converters; the value
  // becomes the default. Runs no callback.
  void SetRange(double minimum, double maximum, double defaultValue);
  // Sets the value from a 0..1 position (stepped, clamped) and redraws when
  // it changed. Runs no callback: for model-to-view updates.
  void SetNormalized(double x);
  // The 0..1 position the dial shows.
  double GetNormalized() const;
  // Whether a text entry this knob opened is still open. The mark is
  // dropped as soon as the text-entry helper no longer holds that entry
  // (typed, cancelled, or reset because the editor closed).
  bool IsTextEntryOpen();

  VELMOR::Hub* Hub = nullptr;
  VELMOR::Plane Plane;
  std::string Name;
  Knob::Settings Settings;  // look and options
  VarChanger Changer;
  double Value = 0.0;
  IRECT TextRect;  // where the value text was last drawn; NoRect() without one
  std::function<void()> ChangeTarget;
  ikit::igfx::IBitmap ImageCache;

 private:
  void OnChange();
  void OnPress(float x, float y, const ikit::igfx::IMouseMod& mod);
  void OnRelease(float x, float y);
  void OnDouble();
  void Draw(ikit::igfx::IGfx& g, ikit::igfx::IControl* control, const IRECT& rect);
  void DrawDial(ikit::igfx::IGfx& g, const IRECT& r);
  void DrawBody(ikit::igfx::IGfx& g, const IRECT& body, float cx, float cy, float diameter);
  void DrawBodyParts(ikit::igfx::IGfx& g, const IRECT& body, float cx, float cy, float diameter,
                     const ikit::igfx::IPattern& bodyInk, const ikit::igfx::IPattern& ringInk, float unit);
  void DrawPointer(ikit::igfx::IGfx& g, const IRECT& body, float diameter, float angle);
  double SnapToStep(double v) const;
  void RedrawIfAttached();

  ikit::igfx::StaticLayer BodyLayer;  // body, shadow and ring
  // The control the open text entry was requested for; null when none.
  ikit::igfx::IControl* mEntryControl = nullptr;
};

}  // namespace VELMOR
