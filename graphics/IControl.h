// IControl: base class of everything the graphics context draws and sends
// input to: rectangles, value slots bound to parameters, flags that steer
// input dispatch, the dirty state the paint loop collects, and the hooks
// subclasses override. Also the host's context-menu target of the control.
// Thread: ui only (the reference count is atomic). Owns its functions and texts;
// the parent, delegate and graphics pointers only observe.
#pragma once

#include <functional>
#include <unordered_map>
#include <vector>

#include "foundation/HeapBuffer.h"
#include "graphics/IGestureInfo.h"
#include "graphics/IGraphicsTypes.h"
#include "foundation/IMidiMsg.h"
#include "platform/vst3/FObject.h"
#include "platform/vst3/VstController.h"

namespace ikit::igfx {

// Defines what a control keeps and which hooks a subclass may override. A subclass must supply
// Draw; the other hooks have defaults, many of them empty. IGfx sets the delegate and context
// pointers when it adds a control, and both are null until then, so code here checks them before
// use. Input hooks change value slots, SetDirty records the area and passes values on, and IGfx
// gathers the areas for the next paint. The inline flag setters just store the flag, so a caller
// that changes the look that way also calls SetDirty(false).
class IGfx;
class IGfxEditorDelegate;
class IPopupMenu;
class IControl;

using IActionFunction = std::function<void(IControl*)>;
using IAnimationFunction = std::function<void(IControl*)>;
using IGestureFunc = std::function<void(IControl*, const IGestureInfo&)>;

// Both bases carry their own FUnknown, so addRef and release are overridden here to lead both to
// the one count in FObject.
class IControl : public Steinberg::Vst::IContextMenuTarget, public Steinberg::FObject
{
public:
  struct ValueSlot
  {
    // Below 0 means bound to no parameter; SetDirty skips such a slot when it sends values.
    int paramIdx = -1;
    // Normalised; SetDirty brings it into 0 ... 1, but a bare SetValue can leave it outside until
    // then.
    double value = 0.0;
  };

  explicit IControl(const IRECT& bounds, int paramIdx = -1, IActionFunction actionFunc = nullptr);
  virtual ~IControl();

  // Context-menu target (primary base) and reference counting (second base).
  Steinberg::tresult queryInterface(const Steinberg::TUID iid, void** obj) override;
  Steinberg::uint32 addRef() override;
  Steinberg::uint32 release() override;
  Steinberg::tresult executeMenuItem(Steinberg::int32 tag) override;

  virtual void OnMouseDown(float x, float y, const IMouseMod& mod);
  virtual void OnMouseUp(float x, float y, const IMouseMod& mod) {}
  virtual void OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod) {}
  virtual void OnMouseDoubleClick(float x, float y, const IMouseMod& mod);
  virtual void OnMouseWheel(float x, float y, const IMouseMod& mod, float d) {}
  virtual bool OnKeyDown(float x, float y, const IKeyPress& key) { return false; }
  virtual bool OnKeyUp(float x, float y, const IKeyPress& key) { return false; }
  virtual void OnMouseOver(float x, float y, const IMouseMod& mod);
  virtual void OnMouseOut();
  virtual void OnHookAfterMouseOut() {}
  virtual void OnDrop(const char* path) {}
  virtual void OnDropList(const std::vector<const char*>& paths);
  virtual void OnRescale() {}
  // Called after mRECT has its new value and before the dirty areas are added. An override that
  // calls SetPosition, SetSize or SetBoundsAndTarget on itself comes straight back here.
  virtual void OnResize() {}
  virtual void OnInit() {}
  virtual void OnAttached() {}
  virtual void OnHookAfterAttached1() {}
  virtual void OnHookAfterAttached2() {}
  virtual bool OnGesture(const IGestureInfo& info);
  virtual void CreateContextMenu(IPopupMenu& menu) {}
  virtual void OnPopupMenuSelection(IPopupMenu* menu, int valIdx);
  virtual void OnHookAfterPopupMenuSelection() {}
  virtual void OnTextEntryCompletion(const char* str, int valIdx) {}
  virtual void OnContextMenuSelection(int idx) {}
  // IGfx calls this with the clip set, the transform reset and the path empty. It may run several
  // times in a frame, once per dirty rectangle the control touches, so it should not advance any
  // state.
  virtual void Draw(IGfx& g) = 0;
  virtual void DrawHighlightMark(IGfx& g);
  virtual void SetParamIdx(int paramIdx, int valIdx = 0);
  // A control with several slots overrides this to map a point to a slot; the base gives -1 there,
  // which also blocks the right-click prompt.
  virtual int GetValIdxForPos(float x, float y) const;
  virtual void SetValueFromHost(double value, int valIdx = 0);
  virtual void SetValueFromUser(double value, int valIdx = 0);
  virtual void SetValueToDefault(int valIdx = -1);
  // Stores without limiting, repainting or sending; follow it with SetDirty.
  virtual void SetValue(double value, int valIdx = 0);
  virtual void SetText(const IText& txt) { mText = txt; }
  virtual void SetPosition(float x, float y);
  virtual void SetSize(float w, float h);
  virtual void Hide(bool hide);
  virtual void SetDisabled(bool disable);
  virtual void SetIgnoreMouse(bool ignore) { mIgnoreMouse = ignore; }
  virtual void SetSilentHover(bool silent) { mSilentHover = silent; }
  virtual void SetSpareFlag1(bool v) { mSpareFlag1 = v; }
  virtual void SetSpareFlag2(bool v) { mSpareFlag2 = v; }
  virtual void SetSpareFlag3(bool v) { mSpareFlag3 = v; }
  virtual void SetMouseTransparent(bool v) { mMouseTransparent = v; }
  virtual void SetExcludedFromHoverSearch(bool v) { mExcludedFromHoverSearch = v; }
  virtual void SetIgnoreLeftButton(bool v) { mIgnoreLeftButton = v; }
  virtual void SetIgnoreRightButton(bool v) { mIgnoreRightButton = v; }
  virtual void SetIgnoreWheel(bool v) { mIgnoreWheel = v; }
  virtual bool IsHit(float x, float y) const;
  // Index -1 means all slots. With triggerAction false nothing is sent and the action function is
  // not run, the form for changes of look.
  virtual void SetDirty(bool triggerAction = true, int valIdx = -1);
  virtual void SetClean();
  // True for as long as an animation function is set, so the control is repainted each frame.
  virtual bool IsDirty();
  virtual void OnHookAfterIsDirty() {}
  virtual bool WantsGestures() const;
  // Sets a value from a pointer position inside bounds: direction 0 is
  // vertical (top = 1), any other horizontal; rounded to 0.001, then limited.
  virtual void SetValueFromPosition(float x, float y, int direction, const IRECT& bounds, int valIdx = -1,
                                    double minimum = 0.0, double maximum = 1.0);
  // An animation does not end by itself: this clears it and runs the end function, whereas
  // SetAnimation(nullptr) clears it without one.
  virtual void FinishAnimation();
  // Values and messages pushed by the editor delegate.
  virtual void SetValueFromDelegate(double value, int valIdx = 0);
  virtual void OnMsgFromDelegate(int msgTag, int dataSize, const void* data) {}
  virtual void OnMidi(const IMidiMsg& msg) {}

  // Class-name queries of the second base.
  const char* isA() const override { return "IControl"; }
  bool isTypeOf(const char* name, bool askBaseClass = true) const override;

  void SetTargetAndDrawRECTs(const IRECT& r) { SetBoundsAndTarget(r); }
  void SetBoundsAndTarget(const IRECT& r);
  void AddDirtyArea(const IRECT& r);

  const IRECT& GetRECT() const { return mRECT; }
  const IRECT& GetTargetRECT() const { return mTargetRECT; }
  // Changes the hit area only; SetSize and SetBoundsAndTarget overwrite it with the drawn
  // rectangle.
  void SetTargetRECT(const IRECT& r) { mTargetRECT = r; }
  const IRECT& GetDirtyArea() const { return mDirtyArea; }
  const char* GetGroup() const { return mGroup.Get(); }
  void SetGroup(const char* group) { mGroup.Set(group ? group : ""); }
  const IText& GetText() const { return mText; }
  const IBlend& GetBlend() const { return mBlend; }
  // Points at the member, so a later SetDisabled shows through it; valid while the control lives.
  const IBlend* GetBlendPtr() const { return &mBlend; }
  int GetTextEntryLength() const { return mTextEntryLength; }
  void SetTextEntryLength(int n) { mTextEntryLength = n; }

  int NVals() const { return int(mVals.size()); }
  // The slot's value; 0 for an index outside the slots.
  double GetValue(int valIdx = 0) const;
  // The slot's parameter index; -1 for an index outside the slots.
  int GetParamIdx(int valIdx = 0) const;
  // Index of the first slot bound to the parameter, or -1.
  int LinkedToParam(int paramIdx) const;
  // Adds slots until there are n (only grows).
  void SetNVals(int n);

  bool IsHidden() const { return mHide; }
  bool IsDisabled() const { return mDisabled; }
  bool GetPromptDisabled() const { return mPromptDisabled; }
  void DisablePrompt(bool disable) { mPromptDisabled = disable; }
  bool GetDblAsSingleClick() const { return mDblAsSingleClick; }
  void SetDblAsSingleClick(bool v) { mDblAsSingleClick = v; }
  bool GetMOWhenGrayed() const { return mMOWhenGrayed; }
  void SetMOWhenGrayed(bool v) { mMOWhenGrayed = v; }
  bool GetMEWhenGrayed() const { return mMEWhenGrayed; }
  void SetMEWhenGrayed(bool v) { mMEWhenGrayed = v; }
  bool GetIgnoreMouse() const { return mIgnoreMouse; }
  bool GetSilentHover() const { return mSilentHover; }
  bool GetMouseTransparent() const { return mMouseTransparent; }
  bool GetExcludedFromHoverSearch() const { return mExcludedFromHoverSearch; }
  bool GetIgnoreLeftButton() const { return mIgnoreLeftButton; }
  bool GetIgnoreRightButton() const { return mIgnoreRightButton; }
  bool GetIgnoreWheel() const { return mIgnoreWheel; }
  bool GetWantsMultiTouch() const { return mWantsMultiTouch; }
  void SetWantsMultiTouch(bool v) { mWantsMultiTouch = v; }
  bool GetPromptShowsParamLabel() const { return mPromptShowsParamLabel; }
  void SetPromptShowsParamLabel(bool v) { mPromptShowsParamLabel = v; }
  bool GetMouseIsOver() const { return mMouseIsOver; }
  const char* GetTooltip() const { return mTooltip.Get(); }
  void SetTooltip(const char* t) { mTooltip.Set(t ? t : ""); }
  void SetHighlightColor(const IColor& c) { mHighlightColor = c; }
  void SetHighlighted(bool v) { mHighlighted = v; }
  int GetLastGesture() const { return mLastGesture; }
  bool GetWantsMidi() const { return mWantsMidi; }
  void SetWantsMidi(bool v) { mWantsMidi = v; }

  IGfxEditorDelegate* GetDelegate() const { return mDelegate; }
  void SetDelegate(IGfxEditorDelegate* d) { mDelegate = d; }
  IGfx* GetUI() const { return mGraphics; }
  // AddControl passes the delegate's context when there is one, which need not be the context that
  // holds the control.
  void SetGraphics(IGfx* g) { mGraphics = g; }
  // The enclosing control whose rectangle clips this one (observed, may be null).
  IControl* GetParent() const { return mParent; }
  // Only sets the clipping link; it does not add the control to the parent's children. The parent
  // must outlive the link, as IGfx reads its rectangle when collecting areas and drawing.
  void SetParent(IControl* parent) { mParent = parent; }

  // Runs at the end of each SetDirty with triggerAction true, so it must not call that on the same
  // control without a stop condition.
  void SetActionFunction(IActionFunction f) { mActionFunc = std::move(f); }
  const IActionFunction& GetActionFunction() const { return mActionFunc; }
  void SetAnimation(IAnimationFunction f) { mAnimationFunc = std::move(f); }
  void SetAnimationEndActionFunction(IActionFunction f) { mAnimationEndFunc = std::move(f); }
  const IAnimationFunction& GetAnimationFunction() const { return mAnimationFunc; }
  void AttachGestureFunction(int type, IGestureFunc f) { mGestureFuncs[type] = std::move(f); }

protected:
  IRECT mRECT;
  IRECT mTargetRECT;
  HeapString mGroup;
  IText mText;
  // SetDisabled overwrites the weight with 0.25 or 1, so a custom weight does not survive it.
  IBlend mBlend{0, 1.f};
  int mTextEntryLength = 7;
  // Starts true so a new control is painted in the first frame.
  bool mDirty = true;
  bool mHide = false;
  bool mDisabled = false;
  // Starts true: the right-click prompt and the popup selection do nothing until
  // DisablePrompt(false).
  bool mPromptDisabled = true;
  bool mDblAsSingleClick = false;
  bool mMOWhenGrayed = false;
  bool mMEWhenGrayed = false;
  bool mIgnoreMouse = false;
  bool mSilentHover = false;
  bool mSpareFlag1 = false;
  bool mSpareFlag2 = false;
  bool mSpareFlag3 = false;
  bool mMouseTransparent = false;
  bool mExcludedFromHoverSearch = false;
  bool mIgnoreLeftButton = false;
  bool mIgnoreRightButton = false;
  bool mIgnoreWheel = false;
  bool mWantsMultiTouch = false;
  bool mPromptShowsParamLabel = false;
  // Cleared on moves and resizes too, so the next OnMouseOver counts as an entry.
  bool mMouseIsOver = false;
  HeapString mTooltip;
  IColor mHighlightColor{255, 255, 0, 0};
  bool mHighlighted = false;
  IGfxEditorDelegate* mDelegate = nullptr;
  IGfx* mGraphics = nullptr;
  IActionFunction mActionFunc;
  IActionFunction mAnimationEndFunc;
  IAnimationFunction mAnimationFunc;
  // The constructor makes slot 0 and SetNVals only adds, so code here can rely on index 0.
  std::vector<ValueSlot> mVals;
  std::unordered_map<int, IGestureFunc> mGestureFuncs;
  int mLastGesture = 0;
  // Union of the areas marked since SetClean; after a move it holds the old place as well.
  IRECT mDirtyArea;
  IControl* mParent = nullptr;
  bool mWantsMidi = false;

private:
  // True when a pointer holds this control (its host value must wait).
  bool IsCaptured() const;
};

} // namespace ikit::igfx
