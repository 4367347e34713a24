// The wave designer's curve editor. Thread: ui (see WaveDesignerFrame.h).
#include "frames/WaveDesignerFrame.h"

#include <algorithm>

#include "engine/DeviceManager.h"
#include "frames/EffectFrameParts.h"
#include "planes/DataPixelBridge.h"

namespace VELMOR {

WaveDesignerFrame::WaveDesignerFrame(WaveDesignerDevice& modelIn, DeviceManager& managerIn)
    : DeviceFrameFor(modelIn, managerIn) {
  chain.Construct(manager.Hub, "DESIGN:BezierChain");
  chain.Plane.DrawStyle = false;  // the waveform below stays visible
  DataPixelBridge* axis = manager.TimeBridge();
  chain.SetDataPixelBridge(axis, static_cast<float>(WaveDesignerDevice::kWindowStart),
                           static_cast<float>(WaveDesignerDevice::kWindowEnd));
  chain.CurveColor = VelmorColor(ikit::igfx::IColor(255, 255, 255, 255));
  chain.HandleColor = VelmorColor(ikit::igfx::IColor(255, 0xff, 0xb3, 0x00));
  chain.NodeColor = VelmorColor(ikit::igfx::IColor(255, 178, 178, 178));  // the line colour x 0.7
  chain.NodeSize = 0.5f;
  // Only what lies inside the device's drawing rectangle shows: zoomed in,
  // the curve's plane reaches beyond the work area.
  chain.Plane.SetLayerFunction([this](ikit::igfx::IGfx& g, const IRECT&) {
    g.FillRect(ikit::igfx::IColor(255, 0, 0, 0), GetDrawRect(true, true, false, false));
  });
  model.UseCurve(&chain);
  chain.SetOnChange([&model = model] { model.needsUpdate = true; });
  // Right-button drags and the wheel pan and zoom the designer chain's view;
  // a right click opens the curve's menu.
  ForwardRightButtonToViewPort(chain.Plane, manager, OwnRightButton::Kept);
  ForwardWheelToViewPort(chain.Plane, manager);
}

WaveDesignerFrame::~WaveDesignerFrame() { model.UseCurve(nullptr); }

void WaveDesignerFrame::AttachPlanes(ikit::igfx::IGfx* graphics, int z) {
  manager.Screen.LinkSkin(chain.HandleColor, "Devices.WaveDesigner.LineHighlight");
  chain.Plane.Attach(graphics, z);
}

void WaveDesignerFrame::DetachPlanes(ikit::igfx::IGfx* graphics) { chain.Plane.Remove(graphics); }

void WaveDesignerFrame::UpdateBounds() {
  IRECT rect = manager.Screen.View.Rect;
  if (DataPixelBridge* axis = manager.TimeBridge()) {
    const IRECT data = axis->GetDataRect(true);
    rect.L = data.L;
    rect.R = data.R;
  }
  if (DataPixelBridge* pitch = manager.Screen.View.Pitch) {
    const IRECT span = pitch->GetDataRect(true);
    const float top = std::max(rect.T, span.T), bottom = std::min(rect.B, span.B);
    if (bottom > top) {
      rect.T = top;
      rect.B = bottom;
    }
  }
  chain.Plane.Layout->SetRect(rect, true);
  chain.Redraw();
}

void WaveDesignerFrame::OnIdleGui() { chain.OnIdle(); }

void WaveDesignerFrame::SetHidden(bool hide) {
  SetOpacity(hide ? 0.f : 1.f);
  chain.Plane.Hide(hide);
}

void WaveDesignerFrame::SetOpacity(float opacity) { chain.SetActive(opacity == 1.f, opacity); }

}  // namespace VELMOR
