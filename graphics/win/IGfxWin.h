// ikit::igfx::IGfxWin: the Windows form of the editor's graphics context. A
// child window of the host's window that turns window messages into input,
// offers menus, the text-entry box, dialogs, clipboard and drag and drop, and
// draws through the renderer on an OpenGL 3 context (the fallback drawing
// context of the window layer).
// Thread: ui (the thread that pumps the window's message queue). Owns the
// window, its GL context, edit box, tooltip window and OLE drop target.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>
#include <unordered_map>

#include "foundation/HeapBuffer.h"
#include "graphics/IGfxSkia.h"
#include "graphics/win/PaintHost.h"
#include "graphics/win/PaintScheduler.h"
#include "graphics/win/VBlankPacing.h"
#include "graphics/win/WinVulkanContext.h"
#include "platform/win/Windows.h"

namespace ikit { class IParam; }

namespace ikit::igfx {

namespace DragAndDropHelpers { class DropTarget; }

class IGfxWin : public IGfxSkia, public PaintHost
{
public:
  enum TextEntryState : int32_t { Idle = 0, Focused = 1, Refreshed = 2, Cancel = 3, Commit = 4 };

  IGfxWin(IGfxEditorDelegate& dlg, int w, int h, int fps = 60, float scale = 1.f);
  ~IGfxWin() override;

  // ---- platform operations of the context ----
  void GetMouseLocation(float& x, float& y) const override;
  void HideMouseCursor(bool hide = true, bool lock = true) override;
  void MoveMouseCursor(float x, float y) override;
  int SetMouseCursor(int cursorType = 0) override;
  void CancelTextEntry() override { mTextEntryState = Cancel; }
  void* OpenWindow(void* parent) override;
  void CloseWindow() override;
  void* GetWindow() override { return mWnd; }
  bool WindowIsOpen() override { return mWnd != nullptr; }
  bool GetTextFromClipboard(HeapString& str) override;
  bool SetTextInClipboard(const char* str) override;
  bool SetFilePathInClipboard(const char* path) override;
  bool StartFileDragOut(const char* path) override;
  int ShowMessageBox(const char* str, const char* caption, int type) override;
  void PromptForFile(HeapString& fileName, HeapString& path, int action = 0, const char* ext = "") override;
  void PromptForDirectory(HeapString& dir) override;
  bool PromptForColor(IColor& color, const char* str = "") override;
  bool OpenURL(const char* url, const char* msgWindowTitle = nullptr, const char* confirmMsg = nullptr,
               const char* errMsgOnFailure = nullptr) override;
  const char* GetPlatformName() const override { return "win32"; }
  bool RevealPathInShell(const char* path) override;
  void SetModuleInstance(void* instance) override { mHInstance = static_cast<HINSTANCE>(instance); }
  void* GetModuleInstance() const override { return mHInstance; }
  void* LoadPlatformFont(const char* fontID, const char* fontName, int style) override;
  void* LoadPlatformFont(const char* fontID, void* data, int dataSize) override;
  void* LoadPlatformFont(const char* fontID, const char* fileNameOrResID) override;
  void CachePlatformFont(const char* fontID, void* font) override;
  void ActivateGLContext() override;
  void DeactivateGLContext() override;
  void CreatePlatformTextEntry(int paramIdx, const IText& text, const IRECT& bounds, int length,
                               const char* str) override;
  IPopupMenu* CreatePlatformPopupMenu(IPopupMenu& menu, const IRECT& bounds, bool& isAsync) override;
  bool SupportsMultiTouch() const override;
  float GetWindowScale() const override { return GetScreenScale(); }
  void ResizeWindow(bool parentHasResized) override;
  void ReleasePlatformCapture() override;
  void OnTouchCaptureReleased(uint64_t pointerID) override { mDeltaCapture.erase(pointerID); }

  // ---- window layer ----
  static LRESULT WindowProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);
  static LRESULT EditProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);
  void CloseEditBox();
  void SetTooltipText(const char* text);
  void ClearTooltip();
  // The text-entry step of a display tick: serves Cancel and Commit. True when
  // the tick did that step (and must do nothing else).
  bool ServeTextEntry();
  // ---- what the paint scheduler and the pacing ask of the window ----
  HWND PaintWindow() const override { return mWnd; }
  bool ServeTextEntryState() override { return ServeTextEntry(); }
  bool IsWindowMoving() const override { return mWindowMoving; }
  void SyncScreenScale() override;
  bool CheckDirty(IRECTList& rects) override { return IsDirty(rects); }
  void SetAllControlsClean() override { IGfx::SetAllControlsClean(); }
  float EditorWidth() const override { return float(Width()); }
  float EditorHeight() const override { return float(Height()); }
  float DrawScale() const override { return GetDrawScale(); }
  float ScreenScale() const override { return GetScreenScale(); }
  bool IsResizing() const override { return IGfx::IsResizing(); }
  bool ProtectTextEntry(float totalScale) override;
  bool HasVulkanSwapchain() const override { return mVulkan && mVulkanContext.HasDeviceAndSwapchain(); }
  // Rebuilds the window's whole Vulkan context (soft reset); false on the
  // OpenGL path or when the new context cannot be made.
  bool RecreateVulkanContext() override;
  int32_t CreateOrResizeVulkanSwapchain(uint32_t w, uint32_t h, SkiaSwapchainInfo& info) override;
  PaintScheduler& Scheduler() { return mScheduler; }
  VBlankPacing& Pacing() { return mPacing; }
  // Delivers dropped files (window-message or OLE drop) to the control at the
  // point (screen pixels).
  void DispatchFileDrop(const std::vector<std::string>& names, POINT screenPoint);
  // Native menu of the model with consecutive ids from nextId (submenus take
  // the following blocks, depth first). Null when a menu cannot be created.
  static HMENU BuildPopupMenu(IPopupMenu& menu, int& nextId);
  static IPopupMenu* FindSubMenuForId(int id, int& index, int& nextId, IPopupMenu& menu);
  // A window-pixel rectangle in design units at the total scale, aligned
  // outwards (floor left and top, ceil right and bottom).
  static IRECT DesignRect(const RECT& pixels, float totalScale);

  // ---- state read by the window procedure, the scheduler and tests ----
  HWND GetEditBox() const { return mParamEditWnd; }
  HWND GetTooltipWindow() const { return mTooltipWnd; }
  HWND GetMainWindow() const { return mMainWnd; }
  TextEntryState GetTextEntryState() const { return static_cast<TextEntryState>(mTextEntryState.load()); }
  void SetTextEntryState(TextEntryState state) { mTextEntryState = state; }
  bool UsesVulkan() const { return mVulkan; }
  bool UsesVBlankPacing() const { return mVBlankPacing; }
  HGLRC GetGLContext() const { return mHGLRC; }
  HDC GetGLDeviceContext() const { return mGLDC; }
  static int OpenWindowCount();

private:
  friend class IGfxWinProcedure;

  bool CreateOpenGLContext();
  void DestroyOpenGLContext();
  // Steps of OpenWindow: the window's Vulkan context, else its OpenGL one
  // (the view initialised on whichever was made); the tooltip window; the
  // drop target (dropped again when the window refuses it).
  void OpenDrawingContext();
  void OpenTooltipWindow();
  void RegisterDropTarget();
  void FindMainWindow();
  void Paint();
  // One idle tick of the plug-in after a paint, so idle work follows the
  // paint rate as well as its own timer.
  void RunIdleTick();
  float TotalScale() const { return GetDrawScale() * GetScreenScale(); }
  // The device-pixel size of the editor: trunc(trunc(size × draw scale) × screen scale).
  int PixelWidth() const;
  int PixelHeight() const;

  DragAndDropHelpers::DropTarget* mDropTarget = nullptr;
  bool mOleInitialized = false;
  HGLRC mHGLRC = nullptr;
  HGLRC mSavedGLContext = nullptr;
  HDC mSavedGLDC = nullptr;
  HDC mGLDC = nullptr;
  HINSTANCE mHInstance = nullptr;
  HWND mWnd = nullptr;
  HWND mParamEditWnd = nullptr;
  HWND mTooltipWnd = nullptr;
  HWND mParentWnd = nullptr;
  HWND mMainWnd = nullptr;
  WNDPROC mDefEditProc = nullptr;
  HFONT mEditFont = nullptr;
  DWORD mPID = 0;
  bool mVulkan = false;
  bool mVBlankPacing = false;
  bool mWindowMoving = false;
  IParam* mEditParam = nullptr;
  IText mEditText;
  IRECT mEditRECT;
  std::atomic<int32_t> mTextEntryState{Idle};
  bool mShowingTooltip = false;
  float mHiddenCursorX = 0.f;
  float mHiddenCursorY = 0.f;
  int mTooltipIdx = -1;
  HeapString mMainWndClassName;
  std::unordered_map<uint64_t, IPointerEvent> mDeltaCapture;
  WinVulkanContext mVulkanContext;
  PaintScheduler mScheduler{*this};
  VBlankPacing mPacing{*this, mScheduler};
};

// Calls DeactivateGLContext of its context when the scope ends.
class ContextScopeEnd
{
public:
  explicit ContextScopeEnd(IGfxWin& context) : mContext(context) {}
  ~ContextScopeEnd() { mContext.DeactivateGLContext(); }
  ContextScopeEnd(const ContextScopeEnd&) = delete;
  ContextScopeEnd& operator=(const ContextScopeEnd&) = delete;

private:
  IGfxWin& mContext;
};

// UTF-16 text → UTF-8 (empty when the conversion fails).
HeapString WideToUtf8(const WCHAR* text);
// UTF-8 → the wide buffer; an empty text when it does not fit with its
// terminator or cannot be converted.
void Utf8ToWideBuffer(const char* text, WCHAR* buffer, int capacity);

} // namespace ikit::igfx
