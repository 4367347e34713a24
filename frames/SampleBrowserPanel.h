// The sampler's sample browser side: the rows of its file browser (name and
// length of each audio file, sorted by name or by duration) and the small
// options panel below it that says what loading a sample does to the
// kick's length (Keep, Extend, Fit).
//
// Length texts are minutes (at least two digits), seconds (two digits) and
// milliseconds (always three digits): 65007 ms reads "01:05.007", an hour
// keeps counting minutes ("75:00.000"). The "Length" column sorts by the
// time the text shows, not by the text.
// Thread: ui, except FillSampleBrowserRow, which the browser's scan thread
// runs (it reads only the row's file header).
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "foundation/IRECT.h"
#include "foundation/VelmorColor.h"
#include "planes/Plane.h"
#include "presets/FileBrowser.h"

namespace VELMOR {

class SamplerDevice;

// "mm:ss.mmm" of a length in milliseconds (negative and non-finite as 0).
std::string SampleBrowserLengthText(double ms);
// The milliseconds a length text shows; -1 for a text that is not one.
double SampleBrowserLengthMs(std::string_view text);
// The row's "Name" (file name, UTF-8) and "Length" cells from the file's
// header; an unreadable header leaves the length 0 and the name empty.
void FillSampleBrowserRow(FileBrowser::FileItem& row);
// The columns' comparators: true when a comes before b in ascending order.
bool SampleBrowserNameBefore(const FileBrowser::FileItem& a, const FileBrowser::FileItem& b);
bool SampleBrowserLengthBefore(const FileBrowser::FileItem& a, const FileBrowser::FileItem& b);

// The options panel ("<name>:PL_BG"). With an owner the mode is the
// owner's BrowserMode (a press marks the owner's edit), without one its own.
class SampleBrowserOptions : public Plane {
 public:
  static constexpr std::array<const char*, 3> kNames = {"Keep", "Extend", "Fit"};

  void Construct(VELMOR::Hub* hub, const std::string& name, SamplerDevice* owner);
  // The option rectangles for the panel's rectangle r.
  std::array<IRECT, 3> LayoutOptions(const IRECT& r) const;
  // r with an owner reduced to 90 % of its width and 80 % of its height about its centre.
  IRECT Content(const IRECT& r) const;
  int Mode() const;
  void SetMode(int mode);
  // The first option that holds the point (edges included) becomes the mode.
  void PressAt(float x, float y);

  SamplerDevice* Owner = nullptr;
  int OwnMode = 0;
  // Fill and border of the content, the chosen option's fill and text, the
  // other texts (linked to the skin by the owner's frame).
  VelmorColor Fill, Border, ChosenFill, ChosenText, Text;

 private:
  void DrawOptions(ikit::igfx::IGfx& g);
};

}  // namespace VELMOR
