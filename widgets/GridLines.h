// VELMOR::GridLines: the musical grid over a DataPixelBridge view: vertical
// lines at multiples of a note value (a whole-note fraction such as 1/16),
// heavier at beats and bars, labelled with a bar.beat.sixteenth position and
// the time; a small fly label shows the time under the pointer. Positions are
// absolute on the timeline; the owner's timeline offset is the timeline
// position of the view's first sample.
//
// Two planes: the grid plane draws lines and labels (cached; redrawn when the
// owner calls UpdateGrid and redraws it), the fly-label plane follows the
// pointer every frame and hides with the grid plane. Neither takes the mouse.
// Without a tempo (unit length not finite and positive) no lines are made.
//
// Thread: ui. Owns its two planes and its lines; the hub, bridge and
// timeline offset belong to the owner and must outlive the grid.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/BarFraction.h"
#include "foundation/IColor.h"
#include "foundation/IRECT.h"
#include "graphics/IBlend.h"
#include "planes/Plane.h"

namespace ikit::igfx {
class IGfx;
}

namespace VELMOR {

class Hub;
class DataPixelBridge;

class GridLines {
 public:
  struct Line {
    double X = 0.0;         // pixel
    double Relative = 0.0;  // samples from the timeline offset
    double Absolute = 0.0;  // samples on the timeline
    int32_t Index = 0;      // round(absolute / unit length)
    double Sixteenths = 0.0;
    bool OnSixteenth = false;
    bool Labelled = false;
    ikit::igfx::IRECT LabelRect;
  };
  enum class Weight { Minor, Beat, Bar };

  GridLines();
  GridLines(const GridLines&) = delete;
  GridLines& operator=(const GridLines&) = delete;

  // Builds the grid plane (through the layout manager) and the fly-label
  // plane "P:GL-FlyLabel", and stores the bridge and the timeline offset.
  void Construct(DataPixelBridge* bridge, const double* timelineOffset, VELMOR::Hub* hub, const std::string& name);
  void RemoteFunctions();
  // The grid's note value; unit length and width follow.
  void SetTimeSignature(const Break& unit);
  // Recomputes the lines for the current view (nothing while not enabled).
  // With AutoUnit (or force) the unit becomes the power-of-two fraction of a
  // whole note whose width is nearest UnitWidth.
  void UpdateGrid(bool force);
  void Draw(ikit::igfx::IGfx& g);
  void DrawFlyLabel(ikit::igfx::IGfx& g);
  // "bar", "bar.beat" or "bar.beat.sixteenth" of a position counted in
  // sixteenths from 0 (16 to the bar, 4 to the beat); bar numbers start at 1,
  // positions before 0 count back into bar 0 and below.
  static std::string BarBeatText(double sixteenths);
  Weight LineWeight(const Line& line) const;
  // The text of a line's lower label half and of the fly label, from a time
  // in milliseconds.
  std::string LineTimeText(double ms) const;
  std::string FlyTimeText(double ms) const;

  VELMOR::Hub* Hub = nullptr;
  VELMOR::Plane GridPlane;
  VELMOR::Plane FlyLabel;
  DataPixelBridge* Bridge = nullptr;
  const double* TimelineOffset = nullptr;
  double UnitWidth = 20.0;  // pixels of one unit; in auto mode the least width
  double UnitLength = 0.0;  // samples of one unit
  Break GridUnit{1.0, 1.0};
  bool AutoUnit = true;
  bool Enabled = true;
  ikit::igfx::IColor LabelColor{255, 255, 255, 255};
  ikit::igfx::IColor LineColor{255, 255, 255, 255};
  ikit::igfx::IBlend LineBlend{ikit::igfx::kBlendDefault, 1.f};
  ikit::igfx::IBlend LabelBlend{ikit::igfx::kBlendDefault, 1.f};
  float MinorThickness = 0.2f;  // drawn truncated to whole pixels
  float BeatThickness = 0.4f;
  float BarThickness = 1.f;
  float LabelBand = 50.f;  // W: the height of the label band at the top
  bool EndAtVisibleRight = true;
  bool StartAtVisibleLeft = true;
  int32_t LargestTimeUnit = 3;  // unit codes of MsToTimeText
  int32_t SmallestTimeUnit = 2;
  bool UseTimeText = true;  // false: "<ms> ms"
  bool FlyLabelEnabled = true;
  ikit::igfx::IColor FlyTextColor{255, 0x6B, 0x67, 0x95};
  ikit::igfx::IColor FlyBoxColor{255, 0x14, 0x11, 0x3A};
  std::vector<Line> Lines;
  double RangeStart = 0.0;
  double RangeEnd = 0.0;
  double RangeSpan = 0.0;
  Break LabelUnit{1.0, 16.0};

 private:
  // Unit length from the tempo and the grid unit, unit width from the view.
  void UpdateUnitSize();
  void UpdateLine(Line& line, double position) const;
  void UpdateLabelSpacing();
  double SampleCount() const;
  double SampleAtPixel(double x) const;
  double PixelAtSample(double samples) const;
};

}  // namespace VELMOR
