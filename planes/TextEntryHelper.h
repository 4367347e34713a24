// VELMOR::TextEntryHelper: lets any widget ask the user to type a value in
// place, one entry at a time. A full-editor control, the facilitator, is laid
// over everything: it paints a rounded box where the value was, opens the
// graphics context's text entry inside it and hands the typed text to the
// requester's completion callback exactly once. A click outside the box or a
// wheel turn ends the entry with the text it started with. The facilitator
// is removed on the next idle tick (a control must not delete itself while
// handling an event).
//
//   free --OpenTextEntry--> open (facilitator attached, layout pending)
//        --first draw-----> editing (the context's entry is open)
//        --completion-----> ended (callback called, Owner cleared, Done)
//        --idle tick------> free (facilitator removed)
//
// When the editor closes (the graphics context, and the facilitator with it,
// goes) the helper is reset to free and the pending completion is dropped
// uncalled, so that the next editor can open entries again.
// Thread: ui (requests from mouse handlers, completion from the context's
// entry handling, removal in the idle step). Owns its texts and the pending
// callback; the facilitator belongs to the graphics context.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "graphics/IControl.h"
#include "graphics/IGraphicsTypes.h"

namespace VELMOR {

using ikit::igfx::IRECT;
class Hub;

class TextEntryHelper {
 public:
  class TextEntryControlFacilitator : public ikit::igfx::IControl {
   public:
    explicit TextEntryControlFacilitator(TextEntryHelper* helper);
    // Tells a living helper that its facilitator is gone.
    ~TextEntryControlFacilitator() override;

    // Inside the box: nothing; elsewhere the entry ends with its initial text.
    void OnMouseDown(float x, float y, const ikit::igfx::IMouseMod& mod) override;
    void OnMouseWheel(float x, float y, const ikit::igfx::IMouseMod& mod, float d) override;
    void OnRescale() override;
    void OnTextEntryCompletion(const char* text, int valIdx) override;
    void Draw(ikit::igfx::IGfx& g) override;

    TextEntryHelper* Helper;
    ikit::igfx::IText Style{14.f, ikit::igfx::kDefaultTextColor, "Roboto-Regular", ikit::igfx::kAlignCenter,
                            ikit::igfx::kVAlignMiddle};
    IRECT Box;
    float CornerRadius = 5.f;
    float BorderWidth = 0.f;
    ikit::igfx::IPattern BorderPattern{ikit::igfx::IColor(255, 0, 0, 0)};

   private:
    std::weak_ptr<TextEntryHelper*> mHelperAlive;
  };
  using Facilitator = TextEntryControlFacilitator;

  // Registers the idle step that removes a finished entry.
  explicit TextEntryHelper(VELMOR::Hub* hub);
  ~TextEntryHelper();
  TextEntryHelper(const TextEntryHelper&) = delete;
  TextEntryHelper& operator=(const TextEntryHelper&) = delete;

  // Opens an entry over `box` with the initial text. Ignored while an entry
  // is open (or ended but not yet removed by the idle tick) or no editor is
  // open. The completion must not be empty. The
  // facilitator's corner radius and border width are the box's smaller side
  // times the two factors (the value editors pass 0.2 and 0.05).
  void OpenTextEntry(ikit::igfx::IControl* requester, const IRECT& box, const std::string& text,
                     const ikit::igfx::IText& style, std::function<void(const char*)> completion, float cornerFactor,
                     float borderFactor, const ikit::igfx::IPattern& borderPattern);
  // Forgets an open entry without calling its completion (the editor closed
  // or its graphics context changed).
  void Reset();
  bool IsOpen() const { return Owner != nullptr; }

  bool Done = false;           // the entry ended: remove the facilitator on the next idle tick
  bool LayoutPending = false;  // the facilitator opens the context's entry on its next draw
  IRECT EntryRect;
  std::string Text;            // the text the entry was opened with
  std::function<void(const char*)> Completion;
  VELMOR::Hub* Hub = nullptr;
  TextEntryControlFacilitator* FacilitatorControl = nullptr;  // owned by the graphics context
  ikit::igfx::IControl* Owner = nullptr;                      // the requester of the open entry

 private:
  friend class TextEntryControlFacilitator;
  void OnIdle();
  void FacilitatorGone(TextEntryControlFacilitator* facilitator);

  ikit::igfx::IGfx* mGraphics = nullptr;  // the context the facilitator lives in
  std::shared_ptr<TextEntryHelper*> mAlive;
};

}  // namespace VELMOR
