// VELMOR::ViewPort: the waveform work area of the main window for one device
// chain: the time axis (data bridge "DataPixelBridge", whose plane is the
// work area itself), the amplitude axis (scale bridge "ScalePixelBridge",
// the strip at the work area's right edge), the grid lines over the time
// axis and the decibel lines plane. The view of the time axis is held so
// that the data always covers the plane from its start limit to its end
// limit; the owner's callbacks follow every change of the view.
// Thread: ui. Owns its bridges, grid and planes; the hub is observed.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "core/ViewPortState.h"
#include "foundation/Storage.h"
#include "planes/DataPixelBridge.h"
#include "planes/Plane.h"
#include "widgets/DataDrawer.h"
#include "widgets/DecibelScale.h"
#include "widgets/GridLines.h"

namespace ikit::igfx {
class IGfx;
}

namespace VELMOR {

class Hub;

class ViewPort {
 public:
  // What the view port asks of the main window.
  struct Links {
    std::function<void()> UpdateWorkAreaBounds = [] {};
    std::function<void()> CommitState = [] {};
    std::function<void()> RelayoutMainPanels = [] {};
    std::function<void()> PanelLayout = [] {};        // the pointer entered the work area
    std::function<void()> ScaleChanged = [] {};       // gain scaling and decibel scale follow
    std::function<bool()> DesignerShown = [] { return false; };  // the grid is not drawn then
    std::function<bool()> ScaleShown = [] { return true; };       // the decibel scale setting
    // Whether the decibel lines and the scale's labels are drawn (the selected device decides).
    std::function<bool()> DecibelLinesWanted = [] { return true; };
    std::function<bool()> DecibelLabelsWanted = [] { return true; };
  };

  ViewPort() = default;
  ViewPort(const ViewPort&) = delete;
  ViewPort& operator=(const ViewPort&) = delete;

  // Builds the bridges, the grid and the decibel lines plane and wires the
  // callbacks. `resolution` is the chain's signal length (the data's steps).
  void Construct(VELMOR::Hub* hub, const std::string& prefix, int32_t* resolution, const double* timelineOffset,
                 Links links);
  // Into the layer below the work area (its marker's index, asked before
  // each plane): the work-area plane, the grid plane and the decibel lines
  // plane; the scale strip into the scale's layer.
  void Attach(ikit::igfx::IGfx* g, const std::function<int()>& underWorkArea, const std::function<int()>& scaleLayer);
  void Detach(ikit::igfx::IGfx* g);
  // Hidden or shown (planes stay attached).
  void Show(bool hide);
  // The scale strip: the right end margin of the work area.
  void SyncScalePlanes();
  // The chain's rendered sound (both channels summed and normalised) for
  // the waveform drawn in the work area.
  void SetWaveform(const std::vector<double>& samples);
  // The zero line's height in the scale strip (0 top, 1 bottom).
  float ZeroLine() const;

  // The view as the state text keeps it (ViewPortState): "DPB" with the
  // time axis's view and "SPB" with the amplitude axis's.
  std::string StateText() const;
  // Applies the views of such an element (its text is `text`): each axis
  // whose element is there and reads takes it, and the work area follows.
  // An element without either (an older state) leaves the view as it is.
  void ReadState(const StorageItem& item, std::string_view text);
  // Takes the views a state record holds (a core that ran before this view
  // port was built keeps them): each axis whose view is known takes it as
  // it stands, in place of its reset view, and the work area follows.
  void TakeViews(const ViewPortState& state);

  // The view clamp: a data start later than `startLimit` moves back to it;
  // then a data end earlier than 1 - `endLimit` moves up to it; the width
  // (end - start, single precision) is kept.
  static void ClampView(double& start, double& end, float startLimit, float endLimit);

  VELMOR::Hub* Hub = nullptr;
  DataPixelBridge Data;   // the time axis; its plane is the work area
  DataPixelBridge Scale;  // the amplitude axis
  GridLines Grid;
  DecibelScale Decibels;
  DataDrawer Waveform;
  std::vector<double> WaveformData;
  float WaveformScale = 1.f;  // the drawn height of a full-scale value
  Plane DecibelLines;
  Links Owner;
  uint8_t Interaction = 0;  // 1 while the user drags a bridge's view
  float StartLimit = ViewPortState::kTimeStartLimit;
  float EndLimit = ViewPortState::kTimeEndLimit;
  double Amplitude = 200.0;  // the waveform view's amplitude
  bool GridOff = false;      // the designer's view port never shows a grid
  bool Resizing = false;     // the editor is being resized (its drawing follows the drag)
  bool Hidden = false;
  int PendingShow = -1;      // -1 none, 0 show, else hide (applied on the idle step)

 private:
  // Steps of Construct: the time axis with the waveform on its plane; the
  // amplitude axis and its strip; the decibel lines and labels.
  void ConstructWorkArea(VELMOR::Hub* hub, const std::string& prefix, int32_t* resolution);
  void ConstructScale(VELMOR::Hub* hub, const std::string& prefix);
  void ConstructDecibels(VELMOR::Hub* hub);
};

}  // namespace VELMOR
