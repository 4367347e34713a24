// The text-entry helper: opening an entry, the facilitator control, the
// completion and the idle removal.
// Thread: ui. Owns the pending callback; the facilitator belongs to the
// graphics context.
#include "planes/TextEntryHelper.h"

#include <algorithm>
#include <utility>

#include "foundation/Logger.h"
#include "graphics/IGfx.h"
#include "planes/Hub.h"

namespace VELMOR {

using ikit::igfx::IGfx;

TextEntryHelper::TextEntryHelper(VELMOR::Hub* hub) : Hub(hub), mAlive(std::make_shared<TextEntryHelper*>(this)) {
  if (hub != nullptr) hub->IdleCallbacks.push_back([this] { OnIdle(); });
}

TextEntryHelper::~TextEntryHelper() {
  *mAlive = nullptr;
  // A facilitator still in an editor must not call back into a helper that is gone.
  if (FacilitatorControl != nullptr) FacilitatorControl->Helper = nullptr;
}

void TextEntryHelper::OpenTextEntry(ikit::igfx::IControl* requester, const IRECT& box, const std::string& text,
                                    const ikit::igfx::IText& style, std::function<void(const char*)> completion,
                                    float cornerFactor, float borderFactor, const ikit::igfx::IPattern& borderPattern) {
  IGfx* g = Hub != nullptr ? Hub->Graphics() : nullptr;
  if (g == nullptr) return;
  // A facilitator left from a closed editor is forgotten first.
  if (FacilitatorControl != nullptr && mGraphics != g) Reset();
  // An entry that ended counts as open until the idle tick has removed its
  // facilitator (a completion that asks for the next entry is ignored).
  if (Owner != nullptr || Done) return;
  Owner = requester;
  auto* facilitator = new TextEntryControlFacilitator(this);
  g->AddControl(facilitator, "TextEntry facilitator", -1);
  FacilitatorControl = facilitator;
  mGraphics = g;
  const float s = std::min(box.W(), box.H());
  Completion = std::move(completion);
  facilitator->Style = style;
  facilitator->Style.mAlign = ikit::igfx::kAlignCenter;
  facilitator->Style.mVAlign = ikit::igfx::kVAlignMiddle;
  facilitator->CornerRadius = s * cornerFactor;
  facilitator->BorderWidth = s * borderFactor;
  facilitator->BorderPattern = borderPattern;
  facilitator->Box = box;
  facilitator->SetBoundsAndTarget(IRECT(0.f, 0.f, static_cast<float>(g->Width()), static_cast<float>(g->Height())));
  facilitator->SetTextEntryLength(200);
  LayoutPending = true;
  Text = text;
}

void TextEntryHelper::Reset() {
  Logger::Log("[TextEntryHelper] Reset");
  Completion = nullptr;
  Owner = nullptr;
  Done = false;
  LayoutPending = false;
  if (FacilitatorControl != nullptr) FacilitatorControl->Helper = nullptr;
  FacilitatorControl = nullptr;
  mGraphics = nullptr;
}

void TextEntryHelper::FacilitatorGone(TextEntryControlFacilitator* facilitator) {
  if (facilitator == FacilitatorControl) Reset();
}

void TextEntryHelper::OnIdle() {
  IGfx* g = Hub != nullptr ? Hub->Graphics() : nullptr;
  // The editor closed or was replaced while an entry was open.
  if (FacilitatorControl != nullptr && g != mGraphics) Reset();
  if (!Done) return;
  Done = false;
  if (g == nullptr || FacilitatorControl == nullptr) return;
  TextEntryControlFacilitator* facilitator = FacilitatorControl;
  FacilitatorControl = nullptr;
  Owner = nullptr;
  mGraphics = nullptr;
  facilitator->Helper = nullptr;
  g->ForgetControl(facilitator);  // deletes it
}

// ---- the facilitator ----

TextEntryHelper::TextEntryControlFacilitator::TextEntryControlFacilitator(TextEntryHelper* helper)
    : IControl(IRECT(), -1), Helper(helper), mHelperAlive(helper != nullptr ? helper->mAlive : nullptr) {}

TextEntryHelper::TextEntryControlFacilitator::~TextEntryControlFacilitator() {
  std::shared_ptr<TextEntryHelper*> alive = mHelperAlive.lock();
  if (Helper != nullptr && alive && *alive == Helper) Helper->FacilitatorGone(this);
}

void TextEntryHelper::TextEntryControlFacilitator::OnMouseDown(float x, float y, const ikit::igfx::IMouseMod&) {
  if (Helper == nullptr) return;
  if (!Box.Empty() && Box.Contains(x, y)) return;
  OnTextEntryCompletion(Helper->Text.c_str(), -1);
}

void TextEntryHelper::TextEntryControlFacilitator::OnMouseWheel(float, float, const ikit::igfx::IMouseMod&, float) {
  if (Helper != nullptr) OnTextEntryCompletion(Helper->Text.c_str(), -1);
}

void TextEntryHelper::TextEntryControlFacilitator::OnRescale() {
  if (IGfx* g = GetUI())
    SetBoundsAndTarget(IRECT(0.f, 0.f, static_cast<float>(g->Width()), static_cast<float>(g->Height())));
}

void TextEntryHelper::TextEntryControlFacilitator::OnTextEntryCompletion(const char* text, int) {
  if (Helper != nullptr && Helper->Completion) {
    if (IGfx* g = GetUI()) {
      g->ForEachControlFunc([](IControl* c) { c->OnResize(); });
      g->SetAllControlsDirty();
    }
    Helper->Owner = nullptr;
    // Ended before the call: a callback that asks for the next entry is
    // ignored until the idle tick has removed this facilitator.
    Helper->Done = true;
    const std::string typed = text != nullptr ? text : "";
    std::function<void(const char*)> completion = std::move(Helper->Completion);
    Helper->Completion = nullptr;
    completion(typed.c_str());
  }
  SetDirty(false);
}

void TextEntryHelper::TextEntryControlFacilitator::Draw(IGfx& g) {
  if (Style.mTextEntryBGColor.A > 0) g.FillRoundRect(Style.mTextEntryBGColor, Box, CornerRadius);
  if (BorderWidth > 0.f) {
    g.PathClear();
    g.AddRoundRectToPath(Box, CornerRadius, CornerRadius, CornerRadius, CornerRadius);
    ikit::igfx::IStrokeStyle stroke;
    stroke.mMiterLimit = 10.f;
    g.PathStroke(BorderPattern, BorderWidth, stroke);
  }
  if (Helper == nullptr) return;
  if (Helper->LayoutPending) {
    Helper->LayoutPending = false;
    const double d = 2.0 * CornerRadius / 3.14159265359;
    Helper->EntryRect = IRECT(static_cast<float>(Box.L + d), static_cast<float>(Box.T + d),
                              static_cast<float>(Box.R - d), static_cast<float>(Box.B - d));
    Style.mSize = Helper->EntryRect.H() * 1.08f;
    g.OpenTextEntry(this, Style, Helper->EntryRect, Helper->Text.c_str(), 0);
  } else if (Helper->Owner == nullptr) {
    Helper->Done = true;
  }
}

}  // namespace VELMOR
