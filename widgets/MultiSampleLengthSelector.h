// VELMOR::MultiSampleLengthSelector: two sample length selectors that show
// the same length in different units (the main window's "ViewLoop": one in
// milliseconds, one in bars). The one the user touched last is the selected
// one, drawn with a border; a committed change is copied into the other
// selector and reported to the owner with the selected selector, whose unit
// thereby becomes the owner's chosen unit.
// Thread: ui. Owns its plane and (shared with nobody else) the selectors;
// the hub is observed and Selected observes one of the selectors.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "planes/Plane.h"
#include "widgets/SampleLengthSelector.h"

namespace VELMOR {

class Hub;

class MultiSampleLengthSelector {
 public:
  MultiSampleLengthSelector() = default;
  MultiSampleLengthSelector(const MultiSampleLengthSelector&) = delete;
  MultiSampleLengthSelector& operator=(const MultiSampleLengthSelector&) = delete;

  // Builds the group plane (placed by the layout manager by its name) and
  // exactly two selectors under it, ":SLS0" and ":SLS1"; the first is
  // selected. The count, parameter, rectangle and flags are not used.
  void Construct(int count, VELMOR::Hub* hub, const std::string& name, int paramIdx = -1,
                 const IRECT* rect = nullptr, const PlaneStyle* style = nullptr,
                 LayoutManager::LayoutRect* parent = nullptr, bool unused = false, bool unused2 = false);
  void RemoteFunctions();
  // Every selector takes the length and renders it in its own unit; the one
  // of that unit becomes selected and is marked committed. With notify the
  // length is passed on at once, otherwise the owner's idle step does it.
  void SetLength(double samples, int unit, bool notify);

  VELMOR::Hub* Hub = nullptr;
  VELMOR::Plane Plane;
  std::function<void(SampleLengthSelector&)> OnLengthCommit = [](SampleLengthSelector&) {};
  std::vector<std::shared_ptr<SampleLengthSelector>> Selectors;
  SampleLengthSelector* Selected = nullptr;

 private:
  void Select(VELMOR::Plane* plane);
  void Propagate();
  double A4() const;
};

}  // namespace VELMOR
