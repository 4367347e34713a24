// The plug-in view base of the helper layer: keeps the view rectangle, the
// parent window and the host frame, and answers IPlugView with defaults.
// Thread: ui (the host's). Owns one reference to the host frame.
#pragma once

#include "platform/vst3/FObject.h"
#include "platform/vst3/VstView.h"

namespace Steinberg {

class CPluginView : public FObject, public IPlugView {
 public:
  explicit CPluginView(const ViewRect* rect = nullptr);
  ~CPluginView() override;

  const char* isA() const override { return "CPluginView"; }
  bool isTypeOf(const char* name, bool askBaseClass = true) const override {
    return NameIs(name, "CPluginView") || (askBaseClass && FObject::isTypeOf(name, true));
  }

  tresult queryInterface(const TUID iid, void** obj) override;
  uint32 addRef() override { return FObject::addRef(); }
  uint32 release() override { return FObject::release(); }

  tresult isPlatformTypeSupported(FIDString type) override { return kNotImplemented; }
  tresult attached(void* parent, FIDString type) override;
  tresult removed() override;
  tresult onWheel(float distance) override { return kResultFalse; }
  tresult onKeyDown(char16 key, int16 keyCode, int16 modifiers) override { return kResultFalse; }
  tresult onKeyUp(char16 key, int16 keyCode, int16 modifiers) override { return kResultFalse; }
  tresult getSize(ViewRect* size) override;
  tresult onSize(ViewRect* newSize) override;
  tresult onFocus(TBool state) override { return kResultFalse; }
  tresult setFrame(IPlugFrame* frame) override;
  tresult canResize() override { return kResultFalse; }
  tresult checkSizeConstraint(ViewRect* rect) override { return kResultFalse; }

  const ViewRect& getRect() const { return rect; }
  void setRect(const ViewRect& r) { rect = r; }
  void* getSystemWindow() const { return systemWindow; }
  IPlugFrame* getFrame() const { return plugFrame.get(); }

 protected:
  ViewRect rect;
  void* systemWindow = nullptr;
  IPtr<IPlugFrame> plugFrame;
};

}  // namespace Steinberg
