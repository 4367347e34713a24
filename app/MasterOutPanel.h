// VELMOR::MasterOutPanel: the output panel in the top right corner of the
// main window: the panel plane (the outer "P:Limiter"), the gain value, the
// peak read-out that switches the limiter (the inner "P:Limiter"), the
// velocity sensitivity, the master oscillogram switch ("B:StrokeFill"),
// "Reset Views" and the note envelope's switch ("NENVSwitch"), which opens
// the note envelope panel and turns the envelope on or off. Its planes are
// rows built by one loop; the gain and velocity edits reach the playback and
// the host, "Reset Views" the shown chain's devices.
// Thread: ui. Owns its planes and the master oscillogram switch's faces; the
// context, the note envelope panel and the styles it copies are the main
// object's.
#pragma once

#include <array>
#include <functional>

#include "app/EditorContext.h"
#include "app/MainLayout.h"
#include "app/NoteEnvelopePanel.h"
#include "planes/Plane.h"
#include "planes/Variable.h"
#include "widgets/DrawAdjuster.h"

namespace VELMOR {

class MasterOutPanel {
 public:
  struct Links {
    std::function<bool()> DesignerShown = [] { return false; };  // the wave-table switch is on
    std::function<void()> UpdateGainScaling = [] {};             // the waveform view's scale follows the gain
  };

  MasterOutPanel(const EditorContext& context, NoteEnvelopePanel& envelopePanel)
      : mContext(context), mEnvelopePanel(envelopePanel) {}
  MasterOutPanel(const MasterOutPanel&) = delete;
  MasterOutPanel& operator=(const MasterOutPanel&) = delete;

  // Builds the planes under the layout root from the main button and text
  // button styles, and links the master oscillogram switch to the skin.
  void Construct(const PlaneStyle& buttonStyle, const PlaneStyle& textButtonStyle, Links links);
  void Layout(const MainLayout::OutputPanel& rects);
  // Each plane just below the layer's marker as it stands then (the marker
  // moves up with every plane put in below it).
  void Attach(ikit::igfx::IGfx* g, const std::function<int()>& zIndex);
  // Everything that shows the gain, and the waveform's scale with it.
  void RefreshGainDisplays();
  // The note envelope on or off (the switch and the panel's lamp); committed.
  void SetEnvelopeOn(bool on);

  Plane Panel;    // the outer "P:Limiter"
  Plane Readout;  // the inner "P:Limiter": peak read-out and limiter switch
  Variable GainAdjuster{-20.0, 10.0, 0.0, 2, 300};
  Variable Velocity{0.0, 100.0, 0.0, 0, 200};
  Plane StrokeFill;      // "B:StrokeFill"
  Plane ViewControl;     // "P_ViewControl:"
  Plane EnvelopeSwitch;  // "NENVSwitch"
  float PanelLayerOpacity = 0.95f;
  double GainValue = 0.0;      // what the gain editor edits (dB)
  double VelocityValue = 0.0;  // what the velocity editor edits (%)

 private:
  void WireValues();
  void WireHovers();
  void LinkMasterAdjuster();
  void GainEdited();
  void ToggleLimiter();
  void ResetViews();
  bool TextEntryOpenOn(const Plane& plane) const;
  void DrawGain(ikit::igfx::IGfx& g, Plane& p, const IRECT& r);
  void DrawReadout(ikit::igfx::IGfx& g, const IRECT& r);
  void DrawVelocity(ikit::igfx::IGfx& g, Plane& p, const IRECT& r);
  void DrawVelocityIcon(ikit::igfx::IGfx& g, const IRECT& r);
  void DrawEnvelopeSwitch(ikit::igfx::IGfx& g, const IRECT& r);
  void EnvelopeSwitchClicked(const IRECT& r, float x, float y);

  const EditorContext& mContext;
  NoteEnvelopePanel& mEnvelopePanel;
  Links mLinks;
  std::array<DrawAdjuster::ContentFunc, 3> mMasterIcons;  // the master draw adjuster's faces
  DrawAdjuster mMasterAdjuster;                           // shows and changes the state's master switch
};

}  // namespace VELMOR
