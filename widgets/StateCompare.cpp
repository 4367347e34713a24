// The compare slots: construction of the panel and its three slots, the
// slot look, selecting and copying (see the header).
// Thread: ui. Owns nothing beyond the panel's members.
#include "widgets/StateCompare.h"

#include <cctype>

#include "foundation/StringUtils.h"
#include "graphics/IGfx.h"
#include "planes/RectHelpers.h"
#include "widgets/PlaneNoOps.h"

namespace VELMOR {

using ikit::igfx::IControl;
using ikit::igfx::IGfx;
using ikit::igfx::IMouseMod;

namespace {

// The slot count divides the panel's width and indexes the letters, so a change here moves the
// cells and adds or drops a letter together.
constexpr int kSlotCount = 3;
const std::string kSlotInfix = ":State_";

// The cast to unsigned char is needed because toupper is undefined for negative char values.
std::string UpperCase(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

// Call it once: slots are appended to Slots, so a second call would add three more. Slots are held
// by pointer because their button callbacks capture their address, which must survive the vector's
// growth.
void StateCompare::Construct(VELMOR::Hub* hub, const std::string& name, int, const IRECT* rect,
                             const PlaneStyle* style, LayoutManager::LayoutRect* parent) {
  Hub = hub;
  Panel.Construct(hub, name, -1, rect, style, parent, true);
  RemoteFunctions();
  SlotCount = kSlotCount;
  const IRECT& r = Panel.Rect();
  // The panel's rectangle is read only after Panel.Construct. A panel from 0 to 300 gives cells of
  // 100, starting at 0, 100 and 200.
  const double cell = (static_cast<double>(r.R) - r.L) / kSlotCount;
  for (int i = 0; i < kSlotCount; ++i) {
    auto slot = std::make_shared<State>();
    Slots.push_back(slot);
    const IRECT cellRect(static_cast<float>(r.L + i * cell), r.T, static_cast<float>(r.L + (i + 1) * cell), r.B);
    const IRECT slotRect = SubRectByFraction(cellRect, 0.9, 1.0, 0.5, 0.5);
    // State::Construct cuts the button's letter back out of this name, so the infix must stay the
    // same in both places.
    const std::string slotName = name + kSlotInfix + UpperCase(LowerCaseLetters()[static_cast<size_t>(i)]);
    slot->Construct(this, false, hub, slotName, -1, slotRect, style, Panel.Layout.get());
    slot->Update();
    // Slot A becomes active in the first pass; later passes set the same pointer. This matches
    // ActiveIndex, which starts at 0.
    Active = Slots.front().get();
  }
}

void StateCompare::RemoteFunctions() {
  AppendNoOps(Panel, {PlaneEvent::Draw, PlaneEvent::MouseDown, PlaneEvent::MouseDrag, PlaneEvent::MouseUp,
                     PlaneEvent::MouseDouble, PlaneEvent::MouseOver, PlaneEvent::MouseOverOnce, PlaneEvent::OnResize,
                     PlaneEvent::MouseOut});
}

int StateCompare::IndexOf(const State* slot) const {
  for (size_t i = 0; i < Slots.size(); ++i)
    if (Slots[i].get() == slot) return static_cast<int>(i);
  return -1;
}

void StateCompare::State::Construct(StateCompare* owner, bool, VELMOR::Hub* hub, const std::string& name, int,
                                    const IRECT& rect, const PlaneStyle* style, LayoutManager::LayoutRect* parent,
                                    bool, bool) {
  Owner = owner;
  Hub = hub;
  SlotPlane.Construct(hub, name + ":P_State", -1, &rect, style, parent, false);
  // The single-precision 0.3 widened, as the layout has always used it.
  const double split = rect.T + static_cast<double>(0.3f) * (static_cast<double>(rect.B) - rect.T);
  // Both rectangles use the same rounded split, so they meet without a gap: a slot from 0 to 100
  // splits at 30.
  const IRECT copyRect(rect.L, rect.T, rect.R, static_cast<float>(split));
  const IRECT selectRect(rect.L, static_cast<float>(split), rect.R, rect.B);
  // The last infix counts, so a panel name that contains it does no harm. "Cmp:State_B" has it at
  // 3, and the 7 characters after that are skipped, leaving "B".
  const size_t at = name.rfind(kSlotInfix);
  const std::string letter = at == std::string::npos ? std::string() : name.substr(at + kSlotInfix.size());

  SelectButton.Construct(hub, name + ":B_State", -1, &selectRect, style, SlotPlane.Layout.get());
  SelectButton.SetStateStyles(1, style);
  SelectButton.States[0].Text = letter;
  SelectButton.States[0].ContentScale = 0.7f;
  // Inserted at the front, so the look is set before any other pre-draw function of this button
  // runs.
  SelectButton.RemotePreDrawFuncs.insert(
      SelectButton.RemotePreDrawFuncs.begin(),
      std::make_shared<PlaneGfxFunc>([this](IGfx*, IControl*, Plane*, const IRECT&) { UpdateLook(); }));
  Plane::Append(SelectButton.RemoteMouseUpFuncs,
                [this](IControl*, Plane*, const IRECT&, float, float, const IMouseMod&) { OnSelect(); });

  CopyButton.Construct(hub, name + ":B_Paste", -1, &copyRect, style, SlotPlane.Layout.get());
  CopyButton.SetStateStyles(1, style);
  CopyButton.States[0].Text = "COPY";
  CopyButton.States[0].ContentScale = 0.7f;
  CopyButton.States[0].BorderOn = false;
  Plane::Append(CopyButton.RemoteMouseUpFuncs,
                [this](IControl*, Plane*, const IRECT&, float, float, const IMouseMod&) { OnCopy(); });

  SlotPlane.Hide(true);
  StateText.clear();
  SelectButton.SetToolTip("Compare Slots:<br> - Selects this Slot as the<br>   active Slot");
  CopyButton.SetToolTip("Compare Slots:<br> - Copies the active Slot<br>   into this Slot");
}

// Changes no look itself: UpdateLook derives it from Owner->Active when the select button is next
// drawn.
void StateCompare::State::Update() {
  SelectButton.Redraw();
  CopyButton.Redraw();
}

void StateCompare::State::UpdateLook() {
  const bool active = IsActive();
  if (!SelectButton.States.empty())
    SelectButton.States[static_cast<size_t>(SelectButton.GetState())].BorderOn = active;
  // Hide is called only on a change, since this runs before every drawing.
  if (CopyButton.Hidden != active) CopyButton.Hide(active);
  const IRECT s = SelectButton.Rect();
  const IRECT c = CopyButton.Rect();
  IRECT next = s;
  if (!SelectButton.States.empty()) SelectButton.States[0].Blend.mWeight = active ? 1.f : 0.2f;
  if (active) {
    next = IRECT(std::min(s.L, c.L), std::min(s.T, c.T), std::max(s.R, c.R), std::max(s.B, c.B));
  } else if (RectsOverlap(s, c)) {
    // A slot that was just active still covers COPY. With the button at 0 to 100 and COPY at 0 to
    // 30, r is 50 / 30, about 1.67, so the button shrinks to 30 to 100. Repeating the step on that
    // result changes nothing.
    const double r = ((s.T + s.H() / 2.0) - c.T) / c.H();
    next = r > 0.5 ? IRECT(s.L, c.B, s.R, s.B) : IRECT(s.L, s.T, s.R, c.T);
  }
  SelectButton.Layout->SetRect(next, true);
}

// Active is set before the loop, which finds its index and redraws all slots, as the old one
// changes its look too. The owner's callback comes last and sees both values updated; it also runs
// when the slot was already active.
void StateCompare::State::OnSelect() {
  if (Owner == nullptr) return;
  Owner->Active = this;
  for (size_t i = 0; i < Owner->Slots.size(); ++i) {
    if (Owner->Slots[i].get() == Owner->Active) Owner->ActiveIndex = static_cast<int32_t>(i);
    Owner->Slots[i]->Update();
  }
  if (Owner->OnSelect) Owner->OnSelect();
}

void StateCompare::State::OnCopy() {
  if (Owner == nullptr) return;
  // Only the text is copied and the active slot stays active. The callback below runs even when
  // nothing was copied.
  if (Owner->Active != nullptr && Owner->Active != this) StateText = Owner->Active->StateText;
  if (Owner->OnCopy) Owner->OnCopy(this);
}

}  // namespace VELMOR
