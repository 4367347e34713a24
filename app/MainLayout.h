// The main window's layout arithmetic: the layout unit, the side panel, the
// master (work) area, the output panel and its parts, the page tabs of the
// options panel, the about drawing's square and credits band. Pure
// functions of rectangles and factors, so that the main object's layout
// steps and their tests share them.
// Thread: any (pure). Owns nothing.
#pragma once

#include <string>
#include <vector>

#include "foundation/IPattern.h"
#include "foundation/IRECT.h"

namespace VELMOR::MainLayout {

using ikit::igfx::IRECT;

inline constexpr double kPhi = 1.618033988749895;
// The master-area factor pair: the work area starts kMasterShare of the
// content height down, times clamp(kMasterScale x UI scaling, 1, 2).
inline constexpr float kMasterShare = 0.12f;
inline constexpr float kMasterScale = 0.8f;

// One layout unit: the width of a 1.618034 : phi^4 rectangle fitted into the
// content rectangle, over 16.18033988749895.
double Unit(const IRECT& content);
// The side panel's column: the width of a 1.618034 : 6.472136 rectangle
// fitted into the content, from its left edge, full height.
IRECT SidePanel(const IRECT& content);
// The content rectangle with its top moved down by the master share.
IRECT MasterArea(const IRECT& content, float uiScaling);
// The device area of the split layout: from the work area's left edge,
// `factor` side-menu widths wide (less one layout unit u of gap), over the
// work area's height; no width for a factor of 0 or less.
IRECT SplitDeviceArea(const IRECT& work, float sideWidth, float factor, float u);
// The PlugMaster's bounds inside a window of w x h: a bottom strip of 7.5 %
// of the smaller side is left out.
IRECT MasterBounds(float w, float h);

struct OutputPanel {
  IRECT Panel, Velocity, EnvelopeSwitch, Gain, Readout, StrokeFill, ViewControl;
};
// The output panel in the window's root rectangle with one layout unit u,
// the PlugMaster's size unit s and the UI scaling.
OutputPanel LayOutOutputPanel(const IRECT& root, double u, double s, float uiScaling);

// The side menu backdrop's rounded shape: with the options panel open it
// is one layout unit smaller on the left, top and bottom.
IRECT BackdropShape(const IRECT& r, bool optionsOpen, double u);

struct Tabs {
  IRECT Presets, Config;
};
// The options panel's two page tabs beside the logo button, starting at x.
Tabs PageTabs(const IRECT& logo, float x);

// The window's accent: a linear gradient down the content's horizontal
// centre, teal at the top and bottom and bright in the middle.
ikit::igfx::IPattern AccentGradient(const IRECT& content);

// The about drawing's square: 0.7 of the about area's smaller side,
// centred in it; and, in fractions of that square, the credits band (0.2 to
// 0.8 of its width, 0.8 to 0.98 of its height).
IRECT AboutSquare(const IRECT& area);
IRECT CreditsBand(const IRECT& square);

struct SamplerRange {
  double First = 0.0, Last = 0.0, Speed = 1.0;
};
// The shortest rendered length of the given samplers' ranges, in samples
// ((last - first + 1) x speed + first - 0.5), with 2 decimals; "-" for none.
std::string ShortestRenderLengthText(const std::vector<SamplerRange>& ranges);

}  // namespace VELMOR::MainLayout
