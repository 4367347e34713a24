// ikit::igfx::IGfxEditorDelegate: the graphics half of the plug-in object's
// editor delegate. Owns the editor's graphics context while a window is
// open: makes it through the graphics factory, lays it out, opens and closes
// its window, follows the host's window size and fans parameter values and
// messages out to the controls.
// Thread: ui (except where the base says otherwise). Owns the context.
#pragma once

#include <functional>
#include <memory>

#include "foundation/IEditorDelegate.h"

namespace ikit::igfx {

class IGfx;

class IGfxEditorDelegate : public ikit::IEditorDelegate
{
public:
  using GraphicsFactory = std::function<IGfx*()>;
  using LayoutFunction = std::function<void(IGfx*)>;

  explicit IGfxEditorDelegate(int nParams);
  ~IGfxEditorDelegate() override;

  void* OpenWindow(void* parent) override;
  void CloseWindow() override;
  void OnParentWindowResize(int width, int height) override;
  bool OnKeyDown(const IKeyPress& key) override;
  bool OnKeyUp(const IKeyPress& key) override;
  void SendControlValueFromDelegate(int ctrlTag, double normalizedValue) override;
  void SendControlMsgFromDelegate(int ctrlTag, int msgTag, int dataSize = 0, const void* data = nullptr) override;
  void SendMidiMsgFromDelegate(const IMidiMsg& msg) override;
  void SendParameterValueFromDelegate(int paramIdx, double value, bool normalized) override;
  void SetScreenScale(float scale) override;
  IGfx* CreateGraphics() override;
  void LayoutUI(IGfx* graphics) override;

  void SetGraphicsFactory(GraphicsFactory f) { mMakeGraphicsFunc = std::move(f); }
  void SetLayoutFunction(LayoutFunction f) { mLayoutFunc = std::move(f); }
  // The open editor's graphics context, null while no editor is open.
  IGfx* GetUI() const { return mGraphics.get(); }
  int GetSavedWidth() const { return mSavedWidth; }
  int GetSavedHeight() const { return mSavedHeight; }
  float GetSavedScale() const { return mSavedScale; }

private:
  GraphicsFactory mMakeGraphicsFunc;
  LayoutFunction mLayoutFunc;
  std::unique_ptr<IGfx> mGraphics;
  int mSavedWidth = 0;
  int mSavedHeight = 0;
  float mSavedScale = 0.f;
  bool mClosing = false;
};

} // namespace ikit::igfx
