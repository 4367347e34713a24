// IGfx: the editor's graphics context. Owns every control of the editor in
// drawing order, finds what changed since the last frame, redraws it control
// by control, dispatches input, keeps the editor's size and scales, and offers
// the vector drawing, transform, clip and layer operations controls draw with.
// The renderer (IGfxSkia) supplies the drawing half, the window class the
// platform half. Thread: ui only. Owns its controls, special controls, layers.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <stack>
#include <unordered_map>
#include <vector>

#include "foundation/HeapBuffer.h"
#include "graphics/IBitmap.h"
#include "graphics/IControl.h"
#include "graphics/IGestureInfo.h"
#include "graphics/IGfxLayer.h"
#include "graphics/IGraphicsTypes.h"
#include "graphics/IPopupMenu.h"
#include "graphics/IRECTList.h"

namespace kit { class Canvas; }

namespace ikit::igfx {

class IGfxEditorDelegate;
class ICornerResizerControl;
// Stays incomplete in this header. The LoadSVG declarations may still return it by value, but code
// that calls them or reads an SVG needs graphics/ISVG.h.
struct ISVG;

enum EResizerMode { kResizeModeScale = 0, kResizeModeSize = 1 };

using IKeyHandlerFunc = std::function<bool(const IKeyPress& key, bool isUp)>;
using IDisplayTickFunc = std::function<void()>;
using IControlFunction = std::function<void(IControl*)>;

// DrawBitmap is the one pure virtual, so a subclass that forgets another override still compiles.
// The inline defaults then act silently: drawing calls do nothing, and queries return null, zero,
// false or a recorded value.
class IGfx
{
public:
  // One captured pointer, stored in mCapturedMap under its 64-bit id. The control is only
  // referenced, so the entry has to be gone before the control is destroyed.
  struct CaptureEntry
  {
    IControl* control = nullptr;
    bool gestureBegun = false;
    bool pressDelivered = false;
  };
  // A z-order change waiting in mPendingZMoves. Requests are appended without a search, so two for
  // the same control both stay queued, in the order they were made.
  struct ZOrderMove
  {
    IControl* control = nullptr;
    int index = -1;
  };

  // Has to set mWidth, mHeight, mFPS and mDelegate, which have no default initialisers below. The
  // delegate is passed by reference but held as a plain pointer, so it must outlive the context.
  IGfx(IGfxEditorDelegate& dlg, int w, int h, int fps = 60, float scale = 1.f);
  // Needs its body where ICornerResizerControl is a complete type, because the unique_ptr member
  // cannot delete a type that is only forward declared.
  virtual ~IGfx();
  // A copy would leave two contexts owning the same controls and layers, and both would delete
  // them.
  IGfx(const IGfx&) = delete;
  IGfx& operator=(const IGfx&) = delete;

  // ---- frame and renderer (bodies: renderer) ----
  virtual void BeginFrame() {}
  virtual void OnViewInitialized(void* platformContext) {}
  virtual void OnViewTornDown() {}
  virtual void EndFrame() {}

  // ---- drawing primitives: everything goes through the path interface ----
  virtual void DrawSVG(const ISVG& svg, const IRECT& bounds, const IBlend* blend = nullptr,
                       const IColor* strokeColor = nullptr, const IColor* fillColor = nullptr);
  virtual void DrawRotatedSVG(const ISVG& svg, float destCtrX, float destCtrY, float width, float height,
                              double angle, const IBlend* blend = nullptr);
  // The renderer has to supply this one. DrawFittedBitmap and DrawRotatedBitmap also end here,
  // having changed the transform first, so an override must draw under the transform last given to
  // PathSetTransform.
  virtual void DrawBitmap(const IBitmap& bitmap, const IRECT& bounds, int srcX, int srcY,
                          const IBlend* blend = nullptr) = 0;
  virtual void DrawFittedBitmap(const IBitmap& bitmap, const IRECT& bounds, const IBlend* blend = nullptr);
  virtual void DrawRotatedBitmap(const IBitmap& bitmap, float destCentreX, float destCentreY, double angle,
                                 const IBlend* blend = nullptr);
  virtual void DrawPoint(const IColor& color, float x, float y, const IBlend* blend = nullptr);
  virtual void DrawLine(const IColor& color, float x1, float y1, float x2, float y2, const IBlend* blend = nullptr,
                        float thickness = 1.f);
  virtual void DrawDottedLine(const IColor& color, float x1, float y1, float x2, float y2,
                              const IBlend* blend = nullptr, float thickness = 1.f, float dashLen = 2.f);
  virtual void DrawTriangle(const IColor& color, float x1, float y1, float x2, float y2, float x3, float y3,
                            const IBlend* blend = nullptr, float thickness = 1.f);
  virtual void DrawRect(const IColor& color, const IRECT& bounds, const IBlend* blend = nullptr,
                        float thickness = 1.f);
  // The radii come in the order top left, top right, bottom left, bottom right, which is not
  // clockwise. Swapping the last two is an easy mistake and shows only when the bottom corners
  // differ.
  virtual void DrawRoundRect(const IColor& color, const IRECT& bounds, float cRTL, float cRTR, float cRBL,
                             float cRBR, const IBlend* blend = nullptr, float thickness = 1.f);
  virtual void DrawRoundRect(const IColor& color, const IRECT& bounds, float cornerRadius = 5.f,
                             const IBlend* blend = nullptr, float thickness = 1.f);
  // Angles follow PathArc, so 0 to 90 is the upper right quarter. This strokes the open arc alone,
  // while FillArc adds the centre and fills a slice.
  virtual void DrawArc(const IColor& color, float cx, float cy, float r, float a1, float a2,
                       const IBlend* blend = nullptr, float thickness = 1.f);
  virtual void DrawCircle(const IColor& color, float cx, float cy, float r, const IBlend* blend = nullptr,
                          float thickness = 1.f);
  virtual void DrawEllipse(const IColor& color, float x, float y, float r1, float r2, float angle = 0.f,
                           const IBlend* blend = nullptr, float thickness = 1.f);
  virtual void DrawEllipse(const IColor& color, const IRECT& bounds, const IBlend* blend = nullptr,
                           float thickness = 1.f);
  // x and y are parallel arrays that must each hold at least nPoints values. A null array or a
  // count of zero or less leaves the path empty.
  virtual void DrawConvexPolygon(const IColor& color, const float* x, const float* y, int nPoints,
                                 const IBlend* blend = nullptr, float thickness = 1.f);
  virtual void DrawDottedRect(const IColor& color, const IRECT& bounds, const IBlend* blend = nullptr,
                              float thickness = 1.f, float dashLen = 2.f);
  virtual void FillTriangle(const IColor& color, float x1, float y1, float x2, float y2, float x3, float y3,
                            const IBlend* blend = nullptr);
  virtual void FillRect(const IColor& color, const IRECT& bounds, const IBlend* blend = nullptr);
  virtual void FillRoundRect(const IColor& color, const IRECT& bounds, float cRTL, float cRTR, float cRBL,
                             float cRBR, const IBlend* blend = nullptr);
  virtual void FillRoundRect(const IColor& color, const IRECT& bounds, float cornerRadius = 5.f,
                             const IBlend* blend = nullptr);
  virtual void FillCircle(const IColor& color, float cx, float cy, float r, const IBlend* blend = nullptr);
  virtual void FillEllipse(const IColor& color, float x, float y, float r1, float r2, float angle = 0.f,
                           const IBlend* blend = nullptr);
  virtual void FillEllipse(const IColor& color, const IRECT& bounds, const IBlend* blend = nullptr);
  virtual void FillArc(const IColor& color, float cx, float cy, float r, float a1, float a2,
                       const IBlend* blend = nullptr);
  virtual void FillConvexPolygon(const IColor& color, const float* x, const float* y, int nPoints,
                                 const IBlend* blend = nullptr);

  // ---- text ----
  virtual float MeasureText(const IText& text, const char* str, IRECT& bounds);
  virtual void DrawMultiLineText(const IText& text, const char* str, const IRECT& bounds,
                                 const IBlend* blend = nullptr);

  // ---- renderer queries ----
  virtual IColor GetPixelColor(int x, int y) { return IColor(0, 0, 0, 0); }
  // Callers must expect null, which is what a context without a canvas returns; DrawSVG then draws
  // nothing.
  virtual kit::Canvas* GetCanvas() const { return nullptr; }
  virtual const char* GetRendererName() const { return ""; }

  // ---- shared bitmaps, SVGs, fonts (bodies beside the resource caches) ----
  virtual IBitmap ScaleBitmap(const IBitmap& in, const char* name, int targetScale);
  virtual void RetainBitmap(const IBitmap& bitmap, const char* cacheName);
  virtual void ReleaseBitmap(const IBitmap& bitmap);
  virtual bool IsBitmapExtensionSupported(const char* ext) { return false; }
  virtual void DrawBoxShadow(const IRECT& innerBounds, const IRECT& outerBounds, float xyDrop = 5.f,
                             float roundness = 0.f, float blur = 10.f, const IBlend* blend = nullptr) {}
  virtual void DrawGrid(const IColor& color, const IRECT& bounds, float gridSizeH, float gridSizeV,
                        const IBlend* blend = nullptr, float thickness = 1.f);
  // Points are normalised to bounds: 0 is the bottom or left edge and 1 the top or right, and
  // values outside that range are not clamped. Without normXPoints the points are spread evenly
  // over the width. Both arrays are only read.
  virtual void DrawData(const IColor& color, const IRECT& bounds, float* normYPoints, int nPoints,
                        float* normXPoints = nullptr, const IBlend* blend = nullptr, float thickness = 1.f,
                        const IColor* fillColor = nullptr);
  virtual bool LoadFont(const char* fontID, void* data, int dataSize);
  virtual bool LoadFont(const char* fontID, const char* fileNameOrResID);

  // ---- layers (the last three: renderer) ----
  virtual void ApplyLayerShadow(ILayerPtr& layer, const IDropShadow& shadow);
  virtual void ReadLayerPixels(ILayerPtr& layer, HeapBuffer& data) {}
  virtual void CompositeShadow(ILayerPtr& layer, const uint8_t* mask, const IDropShadow& shadow) {}
  virtual kit::Canvas* SelectDrawTarget() { return nullptr; }

  // ---- path interface (renderer) ----
  virtual void PathClear() {}
  virtual void PathClose() {}
  // Degrees, 0 at 12 o'clock, clockwise; winding 0 clockwise, 1 counter-clockwise.
  virtual void PathArc(float cx, float cy, float r, float a1, float a2, int winding = 0) {}
  virtual void PathMoveTo(float x, float y) {}
  virtual void PathLineTo(float x, float y) {}
  virtual void PathSetWinding(bool clockwise) {}
  virtual void PathCubicBezierTo(float c1x, float c1y, float c2x, float c2y, float x2, float y2) {}
  virtual void PathQuadraticBezierTo(float cx, float cy, float x2, float y2) {}
  virtual void PathStroke(const IPattern& pattern, float thickness, const IStrokeStyle& options = IStrokeStyle(),
                          const IBlend* blend = nullptr) {}
  // A caller that wants to use the same path again after filling sets mPreserve in the options, as
  // DrawData does before it strokes. An override has to honour that flag.
  virtual void PathFill(const IPattern& pattern, const IFillStyle& options = IFillStyle(),
                        const IBlend* blend = nullptr) {}
  // Receives the whole current transform, not an increment: the transform functions update
  // mTransform first and then pass it here. An override must therefore replace its matrix;
  // multiplying would apply earlier steps twice.
  virtual void PathSetTransform(const ITransform& transform) {}
  virtual void FinishRegion(const IRECT& r) {}
  // SetClipRect calls this with the identity transform set, so r is in untransformed editor or
  // layer coordinates. It is already cut to the drawable area, and it is a default rectangle when
  // nothing overlaps.
  virtual void SetClipRegion(const IRECT& r) {}
  virtual void SpareHook1() {}
  virtual void SpareHook2() {}
  virtual void SpareHook3() {}

  // ---- platform interface (bodies: window class; these defaults serve a context without window) ----
  virtual void GetMouseLocation(float& x, float& y) const { x = mCursorX; y = mCursorY; }
  // Without a window this only records the two flags. An override that does not call it has to
  // keep mCursorHidden and mCursorLock up to date itself.
  virtual void HideMouseCursor(bool hide = true, bool lock = true) { mCursorHidden = hide; mCursorLock = lock; }
  virtual void MoveMouseCursor(float x, float y) {}
  // Returns the previous cursor type.
  virtual int SetMouseCursor(int cursorType = 0);
  virtual void CancelTextEntry() {}
  virtual void* OpenWindow(void* parent) { return nullptr; }
  virtual void CloseWindow() {}
  virtual void* GetWindow() { return nullptr; }
  // Derived from GetWindow, so a window class that overrides GetWindow gets a matching answer here
  // without a second override.
  virtual bool WindowIsOpen() { return GetWindow() != nullptr; }
  virtual bool GetTextFromClipboard(HeapString& str) { return false; }
  virtual bool SetTextInClipboard(const char* str) { return false; }
  virtual bool SetFilePathInClipboard(const char* path) { return false; }
  virtual bool StartFileDragOut(const char* path) { return false; }
  virtual void PlatformNoOp1() {}
  virtual int ShowMessageBox(const char* str, const char* caption, int type) { return 0; }
  virtual void PromptForFile(HeapString& fileName, HeapString& path, int action = 0, const char* ext = "") {}
  virtual void PromptForDirectory(HeapString& dir) {}
  virtual bool PromptForColor(IColor& color, const char* str = "") { return false; }
  virtual bool OpenURL(const char* url, const char* msgWindowTitle = nullptr, const char* confirmMsg = nullptr,
                       const char* errMsgOnFailure = nullptr) { return false; }
  virtual const char* GetPlatformName() const { return ""; }
  virtual bool RevealPathInShell(const char* path) { return false; }
  virtual void SetModuleInstance(void* instance) { mModuleInstance = instance; }
  virtual void* GetModuleInstance() const { return mModuleInstance; }
  virtual void PlatformNoOp2() {}
  virtual void* LoadPlatformFont(const char* fontID, const char* fontName, int style) { return nullptr; }
  virtual void* LoadPlatformFont(const char* fontID, void* data, int dataSize) { return nullptr; }
  virtual void* LoadPlatformFont(const char* fontID, const char* fileNameOrResID) { return nullptr; }
  virtual void CachePlatformFont(const char* fontID, void* font) {}
  virtual const char* GetResourceBundleName() const { return ""; }
  virtual const char* GetSharedResourceFolder() const { return ""; }
  virtual void ActivateGLContext() {}
  virtual void DeactivateGLContext() {}
  // Opens the platform text box for the parameter (or -1) with the initial text.
  virtual void CreatePlatformTextEntry(int paramIdx, const IText& text, const IRECT& bounds, int length,
                                       const char* str) {}
  // Shows a platform menu; a synchronous answer is returned (null when none or
  // when the answer comes later). isAsync tells which happened.
  virtual IPopupMenu* CreatePlatformPopupMenu(IPopupMenu& menu, const IRECT& bounds, bool& isAsync)
  {
    // Null alone is ambiguous. Clearing the flag tells the caller that no answer will follow, so
    // it does not wait for SetControlValueAfterPopupMenu.
    isAsync = false;
    return nullptr;
  }
  virtual void PlatformNoOp3() {}
  virtual void PlatformNoOp4() {}
  virtual bool SupportsMultiTouch() const { return false; }
  virtual float GetWindowScale() const { return 1.f; }
  virtual void ResizeWindow(bool parentHasResized) {}
  virtual void DrawResize() {}
  virtual void PlatformNoOp5() {}

  // ---- resources ----
  virtual IBitmap LoadBitmap(const char* name, const void* data, int dataSize, int nStates = 1,
                             bool framesAreHorizontal = false, int targetScale = 0);
  virtual IBitmap LoadBitmap(const char* name, int nStates = 1, bool framesAreHorizontal = false,
                             int targetScale = 0);
  virtual ISVG LoadSVG(const char* name, const void* data, int dataSize, const char* units = "px",
                       float dpi = 72.f);
  virtual ISVG LoadSVG(const char* fileNameOrResID, const char* units = "px", float dpi = 72.f);
  virtual bool LoadResource(const char* name, const char* type, HeapBuffer& out);
  virtual void RegisterGestureKind(int kind);
  // Both overloads return null by default, so a context without a decoder yields no bitmap and the
  // loading code has to cope with that.
  virtual APIBitmap* DecodeBitmap(const void* data, int dataSize, int scale) { return nullptr; }
  virtual APIBitmap* DecodeBitmap(const char* nameOrPath, int scale, int location, const char* ext)
  {
    return nullptr;
  }
  virtual void ReleasePlatformCapture() {}
  virtual void OnTouchCaptureReleased(uint64_t pointerID) {}
  virtual APIBitmap* CreateOffscreenBitmap(int width, int height, float scale, float drawScale,
                                           bool cacheable = false, int msaaSampleCount = 0)
  {
    return nullptr;
  }
  virtual bool RegisterFont(const char* fontID, void* platformFont) { return false; }
  virtual int AlphaByteIndex() const { return 3; }
  virtual bool BitmapsAreFlipped() const { return false; }
  virtual float BackendMeasureText(const IText& text, const char* str, IRECT& bounds) { return 0.f; }
  virtual void BackendDrawText(const IText& text, const char* str, const IRECT& bounds,
                               const IBlend* blend = nullptr) {}
  // Combines the editor's own scale with that of the screen: a draw scale of 1.5 on a screen scale
  // of 2 gives 3. Both start at 1, and a change to either shows at once because nothing is cached.
  virtual float GetTotalScale() const { return mDrawScale * mScreenScale; }
  virtual void SpareHook4() {}

  // ---- controls (list, tags, iteration) ----
  IControl* AddControl(IControl* control, const char* group = "", int zIndex = -1);
  void MoveControlToIndex(IControl* control, int index);
  // Asks for a z-order move at the next frame check.
  void RequestZOrderMove(IControl* control, int index) { mPendingZMoves.push_back({control, index}); }
  void ForgetControl(IControl* control);
  void RemoveAllControls();
  void RegisterControlTag(int tag, IControl* control);
  IControl* FindControlByTag(int tag) const;
  IControl* GetControl(int index) const { return mControls.Get(index); }
  int NControls() const { return mControls.GetSize(); }
  // The index is a place in mControls and so in the drawing order. It goes stale when the list is
  // reordered, and mOverlayControls and mCornerResizer are held apart from this numbering.
  int GetControlIdx(const IControl* control) const { return mControls.Find(control); }
  ICornerResizerControl* GetCornerResizer() const { return mCornerResizer.get(); }
  void AddOverlayControl(IControl* control);
  void ForListedControls(const IControlFunction& func);
  void ForEachControlFunc(const IControlFunction& func);
  // Calls one IControl method on the controls that ForEachControlFunc visits. Args and Params are
  // deduced separately, so an int may be passed where the method takes a float. The arguments are
  // held by value and passed on as lvalues, not forwarded, since a moved-from argument would reach
  // the second control empty. The method must return void and be non-const to match.
  template <class... Args, class... Params>
  void ForAllControls(void (IControl::*method)(Params...), Args... args)
  {
    ForEachControlFunc([&](IControl* c) { (c->*method)(args...); });
  }
  void SetAllControlsDirty();
  void SetAllControlsClean();
  void UpdatePeers(IControl* caller, int valIdx);

  // ---- drawing loop ----
  // The frame check: true when at least one rectangle was added to rects.
  bool IsDirty(IRECTList& rects);
  // Takes the same kind of list that IsDirty fills. It is a non-const reference, so a caller
  // should not rely on the list being unchanged afterwards.
  void Draw(IRECTList& rects);

  // ---- input dispatch ----
  IControl* FindControlAt(float x, float y, bool capture, bool mouseOver = false, uint64_t pointerID = 0,
                          const IMouseMod* mod = nullptr, bool wheel = false);
  // Down, up and drag take a list, so several touches can arrive in one call. Hover, double click
  // and wheel take a single position.
  void HandleMouseDown(const std::vector<IPointerEvent>& points);
  void HandleMouseUp(const std::vector<IPointerEvent>& points);
  bool HandleMouseOver(float x, float y, const IMouseMod& mod);
  void HandleMouseDrag(const std::vector<IPointerEvent>& points);
  bool HandleMouseDoubleClick(float x, float y, const IMouseMod* mod);
  void HandleMouseWheel(float x, float y, const IMouseMod& mod, float d);
  bool OnKeyDown(float x, float y, const IKeyPress& key);
  bool OnKeyUp(float x, float y, const IKeyPress& key);
  void ReleaseMouseCapture(uint64_t pointerID, const IPointerEvent* event = nullptr);
  void ReleaseAllCaptures();
  bool ControlIsCaptured(const IControl* control) const;
  // Asks whether some pointer holds a capture, whichever control it is on. It looks only at
  // whether the map is empty, so an entry left behind after a release would keep this true.
  bool ControlIsCaptured() const { return !mCapturedMap.empty(); }
  void PopupHostContextMenuForParam(IControl* control, int paramIdx, float x, float y);
  void PromptUserInput(IControl* control, const IRECT& bounds, int valIdx = 0);
  void OpenTextEntry(IControl* control, const IText& text, const IRECT& bounds, const char* str = "",
                     int valIdx = 0);
  void OpenPopupMenu(IControl* control, IPopupMenu& menu, const IRECT& bounds, int valIdx = 0);
  void ApplyTextEntryResult(const char* text);
  // Delivers an asynchronous popup-menu answer (null when nothing was chosen).
  void SetControlValueAfterPopupMenu(IPopupMenu* menu);
  // The function is taken by value and moved in, replacing the former handler. Passing an empty
  // function removes it.
  void SetKeyHandlerFunc(IKeyHandlerFunc f) { mKeyHandlerFunc = std::move(f); }
  void SetDisplayTickFunc(IDisplayTickFunc f) { mDisplayTickFunc = std::move(f); }
  void EnableMouseOver(bool enable) { mEnableMouseOver = enable; }
  void EnableMultiTouch(bool enable) { mEnableMultiTouch = enable; }
  void EnableTooltips(bool enable) { mEnableTooltips = enable; }
  bool TooltipsEnabled() const { return mEnableTooltips; }
  void SetStrictDrawing(bool strict) { mStrict = strict; }
  IControl* GetMouseOver() const { return mMouseOver; }
  int GetMouseOverIdx() const { return mMouseOverIdx; }
  IControl* GetControlInTextEntry() const { return mInTextEntry; }
  IControl* GetControlInPopupMenu() const { return mInPopupMenu; }
  IPopupMenu& GetPromptMenu() { return mPromptPopupMenu; }
  // Feeds the default GetMouseLocation, which reports exactly this position. Until the first call
  // it is -1, -1.
  void SetLastCursor(float x, float y) { mCursorX = x; mCursorY = y; }
  float GetMouseDownX() const { return mMouseDownX; }
  float GetMouseDownY() const { return mMouseDownY; }

  // ---- size and scale ----
  void ApplyScreenScale(float scale);
  void ResizeEditor(int w, int h, float scale, bool needsPlatformResize = true);
  void AttachCornerResizer(ICornerResizerControl* control, EResizerMode mode = kResizeModeScale,
                           bool layoutOnResize = false);
  bool IsResizing() const { return mResizingInProcess; }
  EResizerMode GetResizerMode() const { return mGUISizeMode; }
  void SetResizing(bool resizing) { mResizingInProcess = resizing; }
  int WindowWidth() const;
  int WindowHeight() const;
  int GetRoundedScreenScale() const;

  // ---- path building, transforms, clip, layers ----
  void AddRectToPath(const IRECT& r);
  void AddRoundRectToPath(const IRECT& r, float tl, float tr, float bl, float br);
  void AddCircleToPath(float cx, float cy, float r);
  // r1 and r2 are radii along the ellipse's own axes, before the angle in degrees turns it about
  // x, y. The overload below takes a bounding rectangle and halves its width and height.
  void AddEllipseToPath(float x, float y, float r1, float r2, float angle = 0.f);
  void AddEllipseToPath(const IRECT& r);
  void AddPolygonToPath(const float* x, const float* y, int n);
  // Pushes a copy of the current transform and leaves the current one in force. Each call needs
  // its own RestoreTransform, or later drawing runs under a transform that belongs to an earlier
  // control.
  void SaveTransform();
  void RestoreTransform();
  void ResetTransform(bool clearStack = true);
  void TranslateTransform(float x, float y);
  void ScaleTransform(float x, float y);
  void RotateTransform(float degrees);
  // Multiplies the current transform (the given one applies first).
  void Transform(const ITransform& t);
  const ITransform& GetTransform() const { return mTransform; }
  int TransformStackDepth() const { return int(mTransformStates.size()); }
  // An empty rectangle lifts the clip to the whole drawable area; it does not hide everything.
  // Calls do not narrow each other, as each is worked out from the area again.
  void SetClipRect(const IRECT& r);
  const IRECT& GetClipRECT() const { return mClipRECT; }
  // Layers nest: mLayers is a stack, and the top one also sets the area that SetClipRect cuts to.
  // Every BeginLayer therefore needs its EndLayer within the same paint.
  void BeginLayer(IControl* control, const IRECT& r, bool cacheable = false, int msaaSampleCount = 0);
  // Hands the finished layer to the caller as an ILayerPtr, so the caller can keep it and paint it
  // again later. CheckLayer tells whether a kept layer can still be used.
  ILayerPtr EndLayer();
  bool CheckLayer(const ILayerPtr& layer);
  bool IsLayerValid(ILayerPtr& layer) { return CheckLayer(layer); }
  void PaintLayer(ILayerPtr& layer, const IBlend* blend = nullptr);
  void PaintLayerFitted(ILayerPtr& layer, const IRECT& r, const IBlend* blend = nullptr);
  int LayerDepth() const { return int(mLayers.size()); }
  // Null outside BeginLayer and EndLayer. The pointer is borrowed from the stack and must not be
  // deleted or kept past the layer's end.
  const IDrawLayer* TopLayer() const { return mLayers.empty() ? nullptr : mLayers.top().get(); }
  void CalculateTextRotation(const IText& text, const IRECT& bounds, IRECT& rect, double& tx, double& ty) const;

  // ---- plain state ----
  IGfxEditorDelegate* GetDelegate() const { return mDelegate; }
  int Width() const { return mWidth; }
  int Height() const { return mHeight; }
  int FPS() const { return mFPS; }
  float GetDrawScale() const { return mDrawScale; }
  float GetScreenScale() const { return mScreenScale; }
  float GetMinScale() const { return mMinScale; }
  float GetMaxScale() const { return mMaxScale; }
  int GetCursorType() const { return mCursorType; }
  void* GetPlatformContext() const { return mPlatformContext; }
  void SetPlatformContext(void* ctx) { mPlatformContext = ctx; }
  const std::vector<int>& GetGestureKinds() const { return mRegisteredGestures; }

  // Rectangle helpers of the drawing loop (exposed for the window layer).
  static IRECT PixelAligned(const IRECT& r, float scale);
  // Grows the rectangle by pad on all four sides, so a width of 10 with a pad of 2 becomes 14. A
  // negative pad shrinks it and can turn a small rectangle inside out.
  static IRECT Padded(const IRECT& r, float pad) { return IRECT(r.L - pad, r.T - pad, r.R + pad, r.B + pad); }
  static void Clank(IRECT& r, const IRECT& p);

protected:
  void DrawControl(IControl* control, const IRECT& bounds, float scale);
  void DrawPass(const IRECT& bounds, float scale);
  void PushLayer(IDrawLayer* layer);
  IDrawLayer* PopLayer();
  void EndDragResize();
  // Shared bitmap and SVG caches: user counts taken by every context.
  void RetainSharedCaches();
  // Gives back the count this context took with RetainSharedCaches. The two must pair up one to
  // one, as an extra release would take away a count that another context relies on.
  void ReleaseSharedCaches();

  // Index 0 is drawn first, so later controls cover earlier ones. The raw pointers in mCtrlTags,
  // mPendingZMoves, mCapturedMap, mMouseOver, mInTextEntry and mInPopupMenu refer to controls too,
  // and whoever deletes a control must clear it from all of them.
  PtrList<IControl> mControls;
  std::unordered_map<int, IControl*> mCtrlTags;
  // Held until the next frame check. A control can thus ask for a move from inside its own handler
  // without the list changing under a loop that is walking it.
  std::vector<ZOrderMove> mPendingZMoves;
  std::unique_ptr<ICornerResizerControl> mCornerResizer;
  PtrList<IControl> mOverlayControls;
  // A single instance that GetPromptMenu hands out by reference, so filling it for a new prompt
  // must first deal with the entries left by the previous one.
  IPopupMenu mPromptPopupMenu;
  int mCursorType = 0;
  // Size, frame rate and mDelegate have no initialiser here and hold garbage until the constructor
  // sets them.
  int mWidth;
  int mHeight;
  int mFPS;
  float mScreenScale = 1.f;
  float mDrawScale = 1.f;
  std::vector<int> mRegisteredGestures;
  // Holds at most one entry per pointer id, but the same control may stand under several ids when
  // more than one finger is on it.
  std::unordered_map<uint64_t, CaptureEntry> mCapturedMap;
  // Belongs together with mMouseOverIdx: null goes with -1. Set both in one step, and refresh the
  // index when mControls is reordered.
  IControl* mMouseOver = nullptr;
  int mMouseOverIdx = -1;
  IControl* mInTextEntry = nullptr;
  // Says which value of mInTextEntry the text belongs to, since a control can have several.
  // mPopupMenuValIdx plays the same part for mInPopupMenu.
  int mTextEntryValIdx = -1;
  IControl* mInPopupMenu = nullptr;
  int mPopupMenuValIdx = -1;
  bool mIsContextMenu = false;
  void* mPlatformContext = nullptr;
  float mMouseDownX = -1.f;
  float mMouseDownY = -1.f;
  float mMinScale = 0.5f;
  float mMaxScale = 4.f;
  bool mEnableMouseOver = false;
  bool mStrict = false;
  bool mEnableTooltips = false;
  bool mResizingInProcess = false;
  bool mLayoutOnResize = false;
  bool mEnableMultiTouch = false;
  EResizerMode mGUISizeMode = kResizeModeScale;
  IKeyHandlerFunc mKeyHandlerFunc;
  IDisplayTickFunc mDisplayTickFunc;
  IGfxEditorDelegate* mDelegate;
  bool mCursorHidden = false;
  bool mCursorLock = false;
  bool mTabletInput = false;
  // Starts at -1, -1, a point outside the editor, so no control seems to be under the cursor
  // before the first report.
  float mCursorX = -1.f;
  float mCursorY = -1.f;
  std::stack<ILayerPtr> mLayers;
  // The drawable area when no layer is open. SetClipRect reads it but does not store its own
  // result here, so GetClipRECT does not return the clip last asked for.
  IRECT mClipRECT;
  // The editor-side copy of what the renderer was last given. Code that changes it directly must
  // call PathSetTransform afterwards, or the two drift apart.
  ITransform mTransform;
  std::stack<ITransform> mTransformStates;
  void* mModuleInstance = nullptr;
};

} // namespace ikit::igfx
