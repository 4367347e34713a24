// The group of two sample length selectors: construction, selection and the
// propagation of committed lengths (see the header).
// Thread: ui. Owns nothing beyond the group's members.
#include "widgets/MultiSampleLengthSelector.h"

#include "graphics/IGfx.h"
#include "planes/Hub.h"
#include "widgets/PlaneNoOps.h"

namespace VELMOR {

using ikit::igfx::IControl;
using ikit::igfx::IGfx;
using ikit::igfx::IMouseMod;

namespace {
constexpr int kSelectorCount = 2;
constexpr int kBlendAdditive = 8;
}  // namespace

// Without a hub or its tuning the usual 440 Hz is taken, so the length texts can still be built.
double MultiSampleLengthSelector::A4() const {
  return Hub != nullptr && Hub->Tune != nullptr ? Hub->Tune->A4 : 440.0;
}

// The group's plane is built first because its layout is the parent of both selectors and its
// style is copied to them. Each call appends two selectors, so it is meant to run once.
void MultiSampleLengthSelector::Construct(int, VELMOR::Hub* hub, const std::string& name, int, const IRECT*,
                                          const PlaneStyle* style, LayoutManager::LayoutRect* parent, bool, bool) {
  Hub = hub;
  Plane.Construct(hub, name, -1, nullptr, style, parent, true);
  RemoteFunctions();
  auto select = [this](IControl*, VELMOR::Plane* plane, const IRECT&, float, float, const IMouseMod&) {
    Select(plane);
  };
  for (int i = 0; i < kSelectorCount; ++i) {
    auto selector = std::make_shared<SampleLengthSelector>();
    selector->Hub = hub;
    selector->Plane.Construct(hub, name + ":SLS" + std::to_string(i), -1, nullptr, style, Plane.Layout.get(), true);
    selector->RemoteFunctions();
    // With a cached picture that is not redrawn by itself, a change has to ask for it: Select,
    // Propagate and SetLength each call Redraw on the selectors they touch.
    selector->Plane.Cached = true;
    selector->Plane.AlwaysRedraw = false;
    selector->UpArrow = std::make_unique<ValueTween>();
    selector->DownArrow = std::make_unique<ValueTween>();
    selector->ArrowBlend = ikit::igfx::IBlend(kBlendAdditive, 0.1f);
    selector->UpdateArrows();
    // Select casts this pointer back to a SampleLengthSelector without a check.
    selector->Plane.UserData = selector.get();
    selector->Plane.Style = Plane.Style;
    selector->Plane.DrawStyle = false;
    // Placed in front of the press and release lists, so the touched selector is already Selected
    // when its own handling commits a length. Propagate copies from Selected and would otherwise
    // spread the other selector's old length.
    for (auto* list : {&selector->Plane.RemotePreMouseDownFuncs, &selector->Plane.RemotePreMouseUpFuncs})
      list->insert(list->begin(), std::make_shared<PlaneMouseFunc>(select));
    selector->OnCommit = [this](SampleLengthSelector&) { Propagate(); };
    Selectors.push_back(std::move(selector));
  }
  // The plain pointer stays valid when the vector grows, since only the shared pointers move.
  Selected = Selectors.front().get();
  Selected->IsSelected = true;
}

void MultiSampleLengthSelector::RemoteFunctions() {
  AppendNoOps(Plane, {PlaneEvent::Draw, PlaneEvent::MouseDown, PlaneEvent::MouseDrag, PlaneEvent::MouseUp,
                     PlaneEvent::MouseDouble, PlaneEvent::MouseOver, PlaneEvent::MouseOverOnce, PlaneEvent::OnResize,
                     PlaneEvent::MouseOut});
}

void MultiSampleLengthSelector::Select(VELMOR::Plane* plane) {
  auto* chosen = plane != nullptr ? static_cast<SampleLengthSelector*>(plane->UserData) : nullptr;
  if (chosen == nullptr) return;
  Selected = chosen;
  for (auto& selector : Selectors) {
    selector->IsSelected = selector.get() == Selected;
    selector->Plane.Redraw();
  }
}

// Copies the length but keeps each selector's own unit, so both show the same length in their own
// terms. OnLengthCommit comes last, when the selectors agree.
void MultiSampleLengthSelector::Propagate() {
  if (Selected == nullptr) return;
  for (auto& selector : Selectors) {
    if (selector.get() == Selected) continue;
    selector->Length.mLength = Selected->Length.mLength;
    selector->Length.UpdateText(selector->Length.mUnit, A4());
    selector->Plane.Redraw();
  }
  if (OnLengthCommit) OnLengthCommit(*Selected);
}

// Picks the selector whose unit matches and gives the length to both, each text in its own unit.
void MultiSampleLengthSelector::SetLength(double samples, int unit, bool notify) {
  for (auto& selector : Selectors) {
    if (selector->Length.mUnit == unit) {
      Selected = selector.get();
      selector->IsSelected = true;
    } else {
      selector->IsSelected = false;
    }
    selector->Length.mLength = samples;
    selector->Length.UpdateText(selector->Length.mUnit, A4());
    selector->Plane.Redraw();
  }
  if (Selected == nullptr) return;
  Selected->Committed = true;
  if (notify) {
    // All lengths are already equal here, so the Propagate behind OnCommit changes none of them
    // and serves to reach OnLengthCommit. Committed is true during that call and cleared after it;
    // without notify it stays set.
    Selected->OnCommit(*Selected);
    Selected->Committed = false;
  }
}

}  // namespace VELMOR
