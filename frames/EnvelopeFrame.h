// The envelope's frame: the common frame and the level curve's editor
// "ENV:BezierChain", laid over the upper half of the work area's waveform
// (gain 0 on the view's centre line, 1 on its top edge, so the curve reads
// as the gain applied to the drawn waveform), over the work area's time
// axis. Its ends may be dragged inwards; the menu entry and the L key show
// and edit the curve over a logarithmic time axis (saved with the curve as
// "LogScale"; the render reads the curve over linear time either way).
//
//   left button   edits the curve (points, segments, selection)
//   right button  pans and zooms the work area (press, drag, release,
//                 double click go to the view port)
//   wheel         zooms and scrolls the work area's time axis
// With "ShowFreqLabels" on, the points carry their level in dB and time in
// ms and, under an oscillator, the oscillator's pitch at that time. The
// header bar's preview shows the curve.
// Thread: ui. Owns the curve editor; the model's curve shares its points
// with it (CurveEditorLink); a parent oscillator is observed.
#pragma once

#include "curves/BezierChain.h"
#include "devices/models/EnvelopeDevice.h"
#include "engine/DeviceFrame.h"
#include "frames/CurveEditorLink.h"

namespace VELMOR {

class EnvelopeFrame : public DeviceFrameFor<EnvelopeDevice> {
 public:
  EnvelopeFrame(EnvelopeDevice& model, DeviceManager& manager);

  void AttachPlanes(ikit::igfx::IGfx* graphics, int z) override;
  void DetachPlanes(ikit::igfx::IGfx* graphics) override;
  // The curve over the view port's data area (its time span and its scale's
  // height), masked to the device's drawing rectangle.
  void UpdateBounds() override;
  void OnIdleGui() override;
  void SetHidden(bool hide) override { SetOpacity(hide ? 0.f : 1.f); }
  // Active and opaque at exactly 1, otherwise inactive at that opacity.
  void SetOpacity(float opacity) override { chain.SetActive(opacity == 1.f, opacity); }
  bool QueryState() override { return chain.Plane.Hidden; }

  // The label of a pixel (x, y) of the curve's plane: the level row
  // (" -6.02 dB", " / 12.50 ms ") and above it, under an oscillator, the
  // pitch row (" A4", " / 440.00 Hz ") at that time (at the hovered point's
  // time while a point is hovered).
  BezierChain::TagSystem::Tag MakePointTag(const Point& p) const;
  // The device list's preview: the curve in the rectangle's inner 80 %.
  void DrawPreview(ikit::igfx::IGfx& g, const ikit::igfx::IRECT& r);

  BezierChain chain;  // "ENV:BezierChain"

 private:
  void InstallHandlers();
  float PixelToDecibel(float y) const;

  CurveEditorLink curveLink{model.curve, chain, model};
};

}  // namespace VELMOR
