// VELMOR::ToolTips: the one tooltip overlay of a plug-in instance, topmost
// of all planes. Screens say what to show by writing a rectangle (Region)
// and a text (Text); the main object's tooltip callback does so for every
// plane with a tooltip the pointer moves over. This is its least form: the
// plane, the settings the main object writes, and the resting state, which
// keeps the plane on the tiny idle rectangle (-1, -1, 1, 1); the resting
// rule and the drawing of the tip come with the widget itself.
// Thread: ui. Owns its plane, style, trail and text.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "planes/Plane.h"
#include "planes/PlaneStyle.h"
#include "planes/RectHelpers.h"
#include "planes/Timeout.h"

namespace VELMOR {

class Hub;

class ToolTips {
 public:
  // The plane starts as a child of the master plane's rectangle, draws no
  // style, is never cached, redraws every frame and ignores the mouse.
  ToolTips(VELMOR::Hub* hub, const std::string& name);
  ToolTips(const ToolTips&) = delete;
  ToolTips& operator=(const ToolTips&) = delete;

  VELMOR::Hub* Hub = nullptr;
  VELMOR::Plane Plane;
  bool Enabled = true;   // the state's "ShowToolTips"
  float Delay = 750.f;   // milliseconds of rest before a tip shows
  Timeout Timer;
  bool Armed = false;
  float MouseX = 0.f;
  float MouseY = 0.f;
  PlaneStyle Style;
  std::vector<std::pair<double, double>> Trail;
  IRECT Region = NoRect();  // where the tip may show; no pointer lies in NoRect()
  std::string Text = "init";  // lines separated by "<br>"
  float TextScale = 1.f;
};

}  // namespace VELMOR
