// VELMOR::StateCompare: the A/B/C comparison panel. Three slots, each
// holding one complete plug-in state text; exactly one is active. Every
// edit the main object commits goes to the active slot's text; selecting
// another slot loads that slot's text, and a slot's COPY button copies the
// active slot's text into it. Each slot has a hidden plane, a select button
// with its letter and a COPY button.
//
// The active slot's letter button covers the whole slot at full weight with
// a border and no COPY button; an inactive slot shows "COPY" over the top
// 30 % and its letter faintly below. The look is set before every drawing
// of a select button.
// Thread: ui. Owns its panel plane and (shared with nobody else) the slots;
// the hub is observed, and the slots' back pointers observe the panel.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "planes/Plane.h"
#include "planes/PlaneStyle.h"
#include "widgets/Button.h"

namespace VELMOR {

class Hub;

class StateCompare {
 public:
  class State {
   public:
    State() = default;
    // Its buttons' callbacks point at it: a slot stays where it was built.
    State(const State&) = delete;
    State& operator=(const State&) = delete;

    // Builds the slot's hidden plane in the slot rectangle, the COPY button
    // over its top 30 % and the select button below, their callbacks and
    // tooltips. The unused arguments keep the builder's signature.
    void Construct(StateCompare* owner, bool unused, VELMOR::Hub* hub, const std::string& name, int paramIdx,
                   const IRECT& rect, const PlaneStyle* style, LayoutManager::LayoutRect* parent, bool unused2 = false,
                   bool unused3 = false);
    // A redraw request for both buttons.
    void Update();
    bool IsActive() const { return Owner != nullptr && Owner->Active == this; }

    VELMOR::Hub* Hub = nullptr;
    Plane SlotPlane;
    Button SelectButton;
    Button CopyButton;
    StateCompare* Owner = nullptr;
    std::string StateText;

   private:
    void UpdateLook();
    void OnSelect();
    void OnCopy();
  };

  StateCompare() = default;
  StateCompare(const StateCompare&) = delete;
  StateCompare& operator=(const StateCompare&) = delete;

  // Builds the panel plane (placed by the layout manager by its name) and
  // the three slots A, B, C side by side in it; slot A is active.
  void Construct(VELMOR::Hub* hub, const std::string& name, int paramIdx = -1, const IRECT* rect = nullptr,
                 const PlaneStyle* style = nullptr, LayoutManager::LayoutRect* parent = nullptr);
  void RemoteFunctions();
  // The slot's position in Slots, -1 when it is none of them.
  int IndexOf(const State* slot) const;

  VELMOR::Hub* Hub = nullptr;
  Plane Panel;
  std::function<void()> OnSelect = [] {};
  std::function<void(State*)> OnCopy = [](State*) {};
  int32_t SlotCount = 0;
  std::vector<std::shared_ptr<State>> Slots;
  State* Active = nullptr;
  int32_t ActiveIndex = 0;
};

}  // namespace VELMOR
