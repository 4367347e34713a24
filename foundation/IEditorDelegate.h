// ikit::IEditorDelegate: the base of the plug-in object that connects the
// parameters, the processing side and the editor: the parameter list, the
// editor's size and size limits, and the change notifications. The graphics
// half (ikit::igfx::IGfxEditorDelegate) derives from it.
// Thread: ui unless a slot says otherwise; OnParamChange with source kHost
// runs on the audio thread and must not touch editor objects.
// Owns the parameters. Header-only; the graphics half and the plug-in bases
// above it derive from it.
#pragma once

#include "foundation/HeapBuffer.h"
#include "foundation/IMidiMsg.h"
#include <algorithm>

#include "foundation/IParam.h"
#include "foundation/PluginConfig.h"

namespace Steinberg {
class FUnknown;
class IPlugView;
}  // namespace Steinberg

namespace ikit {
namespace igfx {
class IGfx;
struct IKeyPress;
}  // namespace igfx

class IEditorDelegate {
 public:
  explicit IEditorDelegate(int nParams) {
    for (int i = 0; i < nParams; ++i) mParams.Add(new IParam());
  }
  IEditorDelegate(const IEditorDelegate&) = delete;
  IEditorDelegate& operator=(const IEditorDelegate&) = delete;

  virtual ~IEditorDelegate() {
    for (int i = mParams.GetSize() - 1; i >= 0; --i) delete mParams.Get(i);
    mParams.RemoveAll();
  }

  // Opening and closing the editor (the graphics delegate does the real work).
  virtual void* OpenWindow(void* parent) {
    OnUIOpen();
    return nullptr;
  }
  virtual void CloseWindow() { OnUIClose(); }
  virtual void OnParentWindowResize(int width, int height) {}
  virtual void OnUIOpen() { SendCurrentParamValuesToEditor(); }
  virtual void OnUIClose() {}

  // Change notifications. sampleOffset is −1 when the change is not tied to a sample.
  virtual void OnParamChange(int paramIdx) {}
  virtual void OnParamChange(int paramIdx, ParamChangeSource source, int sampleOffset) { OnParamChange(paramIdx); }
  virtual void OnParamChangeUI(int paramIdx, ParamChangeSource source) {}
  virtual void OnParamReset(ParamChangeSource source) {
    for (int i = 0; i < NParams(); ++i) {
      OnParamChange(i, source, -1);
      OnParamChangeUI(i, source);
    }
  }
  virtual void OnMidiMsgUI(const IMidiMsg& msg) {}
  virtual void OnSysexMsgUI(const ISysEx& msg) {}
  virtual bool OnMessage(int msgTag, int ctrlTag, int dataSize, const void* data) { return false; }
  virtual void OnRestoreState() { SendCurrentParamValuesToEditor(); }
  virtual bool OnKeyDown(const igfx::IKeyPress& key) { return false; }
  virtual bool OnKeyUp(const igfx::IKeyPress& key) { return false; }

  // Delegate -> editor.
  virtual void SendControlValueFromDelegate(int ctrlTag, double normalizedValue) {}
  virtual void SendControlMsgFromDelegate(int ctrlTag, int msgTag, int dataSize = 0, const void* data = nullptr) {
    OnMessage(msgTag, ctrlTag, dataSize, data);
  }
  virtual void SendArbitraryMsgFromDelegate(int msgTag, int dataSize = 0, const void* data = nullptr) {
    OnMessage(msgTag, -1, dataSize, data);
  }
  virtual void SendMidiMsgFromDelegate(const IMidiMsg& msg) { OnMidiMsgUI(msg); }
  virtual void SendSysexMsgFromDelegate(const ISysEx& msg) { OnSysexMsgUI(msg); }
  virtual void SendParameterValueFromDelegate(int paramIdx, double value, bool normalized) {
    OnParamChangeUI(paramIdx, kDelegate);
  }

  // Editor -> delegate (the API base implements the host side).
  virtual void InformHostOfAllParams() {}
  virtual void BeginInformHostOfParamChangeFromUI(int paramIdx) = 0;
  virtual void SendParameterValueFromUI(int paramIdx, double normalizedValue) {
    if (IParam* param = ParamAt(paramIdx)) param->SetNormalized(normalizedValue);
    OnParamChangeUI(paramIdx, kUI);
  }
  virtual void EndInformHostOfParamChangeFromUI(int paramIdx) = 0;
  virtual bool EditorResizeFromUI(int viewWidth, int viewHeight, bool needsPlatformResize) { return false; }
  virtual void SendMidiMsgFromUI(const IMidiMsg& msg) {}
  virtual void SendSysexMsgFromUI(const ISysEx& msg) {}
  virtual void SendArbitraryMsgFromUI(int msgTag, int ctrlTag = -1, int dataSize = 0, const void* data = nullptr) {}
  virtual void DeferMidiMsg(const IMidiMsg& msg) {}
  virtual void DeferSysexMsg(const ISysEx& msg) {}

  // True, and nothing changes, when the size lies within the limits;
  // otherwise both are clamped into them and the result is false.
  virtual bool ConstrainEditorResize(int& width, int& height) const {
    if (width >= mMinWidth && width <= mMaxWidth && height >= mMinHeight && height <= mMaxHeight) return true;
    width = std::clamp(width, mMinWidth, mMaxWidth);
    height = std::clamp(height, mMinHeight, mMaxHeight);
    return false;
  }
  virtual void SetScreenScale(float scale) {}
  virtual igfx::IGfx* CreateGraphics() { return nullptr; }
  virtual void LayoutUI(igfx::IGfx* graphics) {}

  // The host binding's objects for the editor's host context menu (null here).
  virtual Steinberg::FUnknown* GetComponentHandler() { return nullptr; }
  virtual Steinberg::IPlugView* GetEditorView() { return nullptr; }
  // One idle tick, also run by the editor window after every paint (the API
  // base implements it; nothing here).
  virtual void OnTimer() {}

  // The parameter, or null outside 0 .. NParams() − 1.
  IParam* ParamAt(int paramIdx) const { return mParams.Get(paramIdx); }
  IParam* GetParam(int paramIdx) const { return ParamAt(paramIdx); }
  int NParams() const { return mParams.GetSize(); }

  // Each pair is sorted so that min <= max.
  void SetEditorSizeLimits(int minWidth, int maxWidth, int minHeight, int maxHeight) {
    mMinWidth = std::min(minWidth, maxWidth);
    mMaxWidth = std::max(minWidth, maxWidth);
    mMinHeight = std::min(minHeight, maxHeight);
    mMaxHeight = std::max(minHeight, maxHeight);
  }
  void SetEditorSize(int width, int height) {
    mEditorWidth = width;
    mEditorHeight = height;
  }
  int GetEditorWidth() const { return mEditorWidth; }
  int GetEditorHeight() const { return mEditorHeight; }
  int GetMinWidth() const { return mMinWidth; }
  int GetMaxWidth() const { return mMaxWidth; }
  int GetMinHeight() const { return mMinHeight; }
  int GetMaxHeight() const { return mMaxHeight; }

  void SendCurrentParamValuesToEditor() {
    for (int i = 0; i < NParams(); ++i) SendParameterValueFromDelegate(i, ParamAt(i)->GetNormalizedValue(), true);
  }

 protected:
  PtrList<IParam> mParams;
  int mEditorWidth = 0;
  int mEditorHeight = 0;
  int mMinWidth = 10;
  int mMaxWidth = 100000;
  int mMinHeight = 10;
  int mMaxHeight = 100000;
};

}  // namespace ikit
