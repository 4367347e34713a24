// The tool's frame: its controls and the region over the work view.
// In the lane table, after the common lanes: an empty row, the readout rows
// Start, End, Speed and Pitch, and a row with the Inv and Reset buttons.
//   readout row  press takes the value; a vertical drag changes it (1 ms,
//                1 % or 0.02 semitone per pixel, upwards; pitch snaps to whole
//                semitones with the left button); release after a drag is a
//                user edit, a click opens a text entry for the value
//   Inv / Reset  toggle the inversion / the whole signal again, speed 100 %
// Over the work view, the region overlay shows the placed piece with a body
// and four handles: a trim and a stretch handle at either end.
//   body       drag moves the piece; double click resets it
//   trim       drag cuts the piece's start or end (the sound keeps its place)
//   stretch    drag re-speeds the piece from that end
//   right      gestures go to the work area (pan, zoom)
// A handle of a piece that runs off the plot is drawn at the plot's edge; the
// first drag of a handle first trims the piece to the visible part. The gain
// curve is drawn over the piece, above the zero line.
// Thread: ui. Owns its rows' planes, buttons, overlay and the curve editor
// (whose curve the model reads and writes while the frame lives).
#pragma once

#include <array>
#include <functional>
#include <memory>

#include "curves/BezierChain.h"
#include "devices/models/ToolDevice.h"
#include "engine/DeviceFrame.h"
#include "foundation/IText.h"
#include "foundation/VelmorColor.h"
#include "planes/Plane.h"
#include "planes/VarTable.h"
#include "widgets/Button.h"

namespace VELMOR {

// Where the region's parts lie on screen for one placed piece.
struct ToolRegionLayout {
  enum Grip : int { None = 0, Body = 1, TrimStart = 2, TrimEnd = 3, StretchStart = 4, StretchEnd = 5 };

  float top = 0.f, bottom = 100.f;  // the work area
  float zeroLine = 50.f;            // y of amplitude 0
  float unit = 1.f;                 // the hub's size unit
  float plotLeft = 0.f, plotRight = 100.f;
  double length = 0.0;              // samples of the kick (the time axis's data)
  std::function<double(double)> toPixel = [](double u) { return u * 100.0; };  // data 0..1 -> x

  // Filled by Place.
  float xs = 0.f, xe = 0.f;         // the drawn ends
  double startOverflow = 0.0;       // pixels the start lies left of the plot (<= 0)
  double endOverflow = 0.0;         // pixels the end lies right of it (>= 0)

  void Place(double placeStart, double placeEnd);
  float Mid() const { return 0.5f * (zeroLine + bottom); }
  ikit::igfx::IRECT BodyRect() const;
  ikit::igfx::IRECT HandleRect(Grip grip) const;
  // The first part under the pointer in the order body, trim start, trim
  // end, stretch start, stretch end (edges count); None when none is.
  Grip Hit(float x, float y) const;
};

class ToolFrame : public DeviceFrameFor<ToolDevice> {
 public:
  ToolFrame(ToolDevice& model, DeviceManager& manager);
  ~ToolFrame() override;

  void AttachPlanes(ikit::igfx::IGfx* graphics, int z) override;
  void DetachPlanes(ikit::igfx::IGfx* graphics) override;
  void UpdateBounds() override;
  void OnIdleGui() override;
  void SetHidden(bool hide) override;
  void SetOpacity(float opacity) override;
  bool QueryState() override { return chain.Plane.Hidden; }

  // The region's geometry now (work area, zero line, time axis).
  ToolRegionLayout CurrentLayout() const;
  // One drag step of a grip by dx pixels (edge correction first when pending).
  void DragGrip(int grip, float dx);
  // Shows the readout rows and buttons when the device is selected.
  void ShowControlRows();

  BezierChain chain;     // "Tool:BezierChain", the gain over the piece
  Plane overlay;         // "Tool:P_SampleControl"
  Button resetButton;    // "Tool:B_ResetSample"
  Button invertButton;   // "Tool:B_InvertPhase"
  std::array<std::shared_ptr<Plane>, 4> valueRows;  // start, end, speed, pitch
  std::array<VarTable::RowPtr, 6> rows;             // spacer, the four readouts, the button row
  int regionGrip = ToolRegionLayout::None;
  bool regionDragging = false;
  bool correctionPending = false;

 private:
  ToolDevice& Tool() const { return model; }
  void BuildRows();
  void BuildButtons();
  void BuildOverlay();
  void DrawRegion(ikit::igfx::IGfx& g);
  void PlaceCurve();
  void RowPressed(size_t row);
  void RowDragged(size_t row, float dy, const ikit::igfx::IMouseMod& mod);
  void RowReleased(size_t row, const ikit::igfx::IMouseMod& mod);
  void RedrawAll();

  std::array<double, 4> scratch{};
  std::array<bool, 4> dragged{};
  ikit::igfx::IText textStyle;
  // The readout rows' fill and their text entry's.
  VelmorColor infoFill{ikit::igfx::IColor(255, 0x11, 0x0d, 0x2d)};
  VelmorColor entryFill{ikit::igfx::IColor(255, 0x22, 0x18, 0x4a)};
  std::shared_ptr<Plane> buttonRow;
};

}  // namespace VELMOR
