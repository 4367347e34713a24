// The curve editor's life cycle: construction, the idle step, activation,
// the data bridge and keyboard bindings, tags and the settings copy.
// Thread: ui.
#include "curves/BezierChain.h"

#include <algorithm>

#include "foundation/ColorFunctions.h"
#include "graphics/IGfx.h"
#include "planes/DataPixelBridge.h"
#include "planes/Hub.h"
#include "widgets/ContextMenu.h"
#include "widgets/KeyBoard.h"
#include "widgets/WidgetGeometry.h"

namespace VELMOR {

using ikit::igfx::IColor;

namespace {

// Resource names in the embedded image folder; the image manager tells
// images apart by these pointers.
constexpr const char* kFeatherIcon = "../../../../VelmorClasses/img/b_feather.svg";
constexpr const char* kKeySnapIcon = "../../../../VelmorClasses/img/b_keysnapvert_orange.svg";

} // namespace

// The work area's bridge seen through what the curve's pixel mapping needs.
class BezierChain::BridgeAdapter : public CurveDataBridge
{
public:
  // The bridge is borrowed and must outlive the adapter. It is used without a null test, so
  // SetDataPixelBridge makes an adapter only for a bridge that exists.
  explicit BridgeAdapter(const DataPixelBridge* bridge) : mBridge(bridge) {}
  double DataToPixel(double position) const override { return mBridge->DataToPixel(position); }
  double PixelToData(float pixelX) const override { return mBridge->PixelToData(pixelX); }
  // Read through the pointer on each call, so a changed resolution is seen at once; without one
  // the size is 0.
  int DataSizeSamples() const override { return mBridge->Resolution != nullptr ? *mBridge->Resolution : 0; }

private:
  const DataPixelBridge* mBridge;
};

// The slider's edit callback only raises Simplify.ValueChanged. The work happens in OnIdle, so
// several edits between two ticks cost one simplification.
BezierChain::BezierChain()
  : DrawSmoothIcon([this](IGfx& g, const IRECT& r, const ikit::igfx::IBlend& blend) {
    DrawDefaultSmoothIcon(g, r, blend);
  })
  , TempPoint(0.0, 0.0, 0.5, 0.5, false, false, true)
  , mSliderEdited([this] { Simplify.ValueChanged = true; })
{
  TempPoint.temp = true;
  Labels.Chain = this;
}

BezierChain::~BezierChain()
{
  // The open menu's rows call back into this curve: they must not outlive it.
  if (MenuOpen && Hub != nullptr && Hub->Menu != nullptr && Hub->Menu->IsOpen()) Hub->Menu->Close(-100.f, -100.f);
}

// The unnamed arguments are ignored: the plane gets -1 and a null style whatever the caller
// passes.
void BezierChain::Construct(VELMOR::Hub* hub, const std::string& name, int, const IRECT* rect, const PlaneStyle*,
                            LayoutManager::LayoutRect* parent, bool useLayoutManager, bool)
{
  Hub = hub;
  Name = name;
  Plane.Construct(hub, name, -1, rect, nullptr, parent, useLayoutManager);
  RemoteFunctions();
  Plane.SetDblAsSingleClick(false);
  NodeBlend.mWeight = 0.35f;
  // Without a hub or an image manager the icons stay as they are, and construction goes on.
  if (hub != nullptr && hub->Images != nullptr) {
    FeatherIcon = hub->Images->GetImage(kFeatherIcon, false);
    KeySnapIcon = hub->Images->GetImage(kKeySnapIcon, false);
  }

  MenuStyle = RightClickMenu::Style(AccentColor);

  Labels.Hub = hub;
  Labels.Chain = this;
  BuildSlider();
}

void BezierChain::SetOnChange(std::function<void()> onChange)
{
  // An empty function is replaced by one that does nothing, because OnIdle calls OnChange without
  // a test.
  OnChange = onChange ? std::move(onChange) : [] {};
}

void BezierChain::OnIdle()
{
  SyncKeyBoard();
  if (Changed) {
    // The points are put in order before OnChange runs, so the listener sees the ordered curve.
    OrderPoints(false);
    OnChange();
    Redraw();
    // Lowered last: a Changed raised by the listener itself during this pass does not trigger
    // another notification on the next tick.
    Changed = false;
  }

  bool redraw = false;
  // Compares a predicate with its value at the last tick, so a redraw is asked for only when a
  // tag's visibility flips. Both predicates are polled before the single redraw.
  const auto watch = [&redraw](const std::function<bool()>& predicate, bool& last) {
    if (!predicate) return;
    const bool now = predicate();
    if (now != last) {
      last = now;
      redraw = true;
    }
  };
  watch(Labels.PointTagsVisible, LastPointTagsVisible);
  watch(Labels.HoverTagVisible, LastHoverTagVisible);
  if (redraw) Redraw();

  if (Simplify.ValueChanged && Simplify.Active) {
    // Lowered before the work, so a request raised while simplifying is kept for the next tick. An
    // edit made while Simplify is inactive stays pending.
    Simplify.ValueChanged = false;
    ApplySimplify();
  }
  if (Simplify.RemoveSlider) {
    // Without graphics the request stays raised and is tried again at the next tick.
    if (IGfx* g = Graphics()) {
      if (Slider.Control != nullptr) Slider.Remove(g);
      Simplify.RemoveSlider = false;
    }
  }
}

void BezierChain::Redraw()
{
  Plane.Redraw();
}

void BezierChain::SetActive(bool active, float inactiveOpacity)
{
  if (Simplify.Active && !active) DeselectAll(false);
  RemoveTempPoint();
  Plane.SetActive(active, inactiveOpacity, true);
  if ((Plane.Opacity == 1.f && !active) || (Plane.Opacity != 1.f && active)) {
    Hovered = nullptr;
    HandlePoint = nullptr;
    Mode = kCurveModeIdle;
  }
  NodesVisible = active;
  Redraw();
}

void BezierChain::SetDataPixelBridge(DataPixelBridge* bridge, float start, float end)
{
  PixelBridge = bridge;
  // Assigning mBridge destroys the previous adapter, so the new pointer must be handed on right
  // after, before anything maps a position through the old one. A null bridge passes null on.
  mBridge = bridge != nullptr ? std::make_unique<BridgeAdapter>(bridge) : nullptr;
  SetDataBridge(mBridge.get(), start, end);
}

void BezierChain::SetKeyBoard(VELMOR::KeyBoard* keyboard)
{
  KeyBoard = keyboard;
  SyncKeyBoard();
}

void BezierChain::SyncKeyBoard()
{
  // Run at every tick, so a KeyBoard assigned directly is noticed too. The second test catches a
  // snap function that was set or cleared apart from the keyboard.
  if (KeyBoard == mSnapKeyBoard && static_cast<bool>(KeyBoardSnap) == (KeyBoard != nullptr)) return;
  mSnapKeyBoard = KeyBoard;
  // The lambda holds a copy of the raw pointer, so the keyboard must live until another one, or
  // null, has been synced.
  if (KeyBoard != nullptr) KeyBoardSnap = [kb = KeyBoard](double y) { return kb->SnapPosition(y); };
  else KeyBoardSnap = nullptr;
}

void BezierChain::SetTag(const std::string& name, SplinePoint* point, const IColor& color)
{
  // Names are unique keys: setting a known name moves and recolors its tag in place. The point is
  // only borrowed.
  const auto found = std::find_if(Tags.begin(), Tags.end(), [&](const Tag& t) { return t.Name == name; });
  if (found != Tags.end()) {
    found->Point = point;
    found->Color = color;
  } else {
    Tags.push_back({color, point, name});
  }
  Redraw();
}

void BezierChain::RemoveTag(const std::string& name)
{
  std::erase_if(Tags, [&](const Tag& t) { return t.Name == name; });
  Redraw();
}

void BezierChain::ResetSelection()
{
  Hovered = nullptr;
  Selection.clear();
  Redraw();
}

void BezierChain::CopyStateFrom(const BezierChain& source)
{
  if (&source == this) return;
  BezierChainModel::CopyStateFrom(source);
  // Copies just the settings part of the source; this editor keeps its own hub, plane and
  // callbacks.
  static_cast<CurveEditorSettings&>(*this) = source;
  RemoveTempPoint();
}

ikit::igfx::IRECT BezierChain::ViewRect() const
{
  // Until Construct has set up the plane, the axes' own rectangle is used.
  return Plane.Constructed ? Plane.Rect() : CurveAxes::ViewRect();
}

float BezierChain::SizeUnit(float factor) const
{
  return SizeUnitOf(Hub, factor);
}

float BezierChain::NodeRadius() const
{
  return 0.7f * SizeUnit(NodeSize);
}

ikit::igfx::IGfx* BezierChain::Graphics() const
{
  return Hub != nullptr ? Hub->Graphics() : nullptr;
}

bool BezierChain::IsEndPoint(const SplinePoint* p) const
{
  // Compares addresses, not positions. In a chain of one point, that point is both ends.
  return !Points.empty() && (Points.front().get() == p || Points.back().get() == p);
}

} // namespace VELMOR
