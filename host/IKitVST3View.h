// ikit::IKitVST3View: the VST 3 editor view of the plug-in. Holds no editor
// state: opening and closing the window, resizing and keys go to the
// plug-in's editor delegate, which owns the graphics context. While attached
// in a host whose frame offers a run loop, the layer pumps from that loop (a
// RunLoopPump), so the editor's calls into the host come on its thread.
// Thread: ui (the host's; every call takes the user-interface lock).
// Owns one reference to the plug-in, one to the host frame and the pump.
#pragma once

#include "host/IKitRunLoopPump.h"
#include "platform/vst3/PluginView.h"

namespace ikit {

class IKitVST3;

class IKitVST3View : public Steinberg::CPluginView, public Steinberg::IPlugViewContentScaleSupport {
 public:
  explicit IKitVST3View(IKitVST3& owner);
  ~IKitVST3View() override;

  const char* isA() const override { return "IKitVST3View"; }
  bool isTypeOf(const char* name, bool askBaseClass = true) const override {
    return NameIs(name, "IKitVST3View") || (askBaseClass && CPluginView::isTypeOf(name, true));
  }

  Steinberg::tresult queryInterface(const Steinberg::TUID iid, void** obj) override;
  Steinberg::uint32 addRef() override { return FObject::addRef(); }
  Steinberg::uint32 release() override { return FObject::release(); }

  Steinberg::tresult isPlatformTypeSupported(Steinberg::FIDString type) override;
  Steinberg::tresult attached(void* parent, Steinberg::FIDString type) override;
  Steinberg::tresult removed() override;
  Steinberg::tresult onWheel(float distance) override { return Steinberg::kResultFalse; }
  Steinberg::tresult onKeyDown(Steinberg::char16 key, Steinberg::int16 keyCode, Steinberg::int16 modifiers) override;
  Steinberg::tresult onKeyUp(Steinberg::char16 key, Steinberg::int16 keyCode, Steinberg::int16 modifiers) override;
  Steinberg::tresult getSize(Steinberg::ViewRect* size) override;
  Steinberg::tresult onSize(Steinberg::ViewRect* newSize) override;
  Steinberg::tresult onFocus(Steinberg::TBool state) override { return Steinberg::kResultFalse; }
  Steinberg::tresult setFrame(Steinberg::IPlugFrame* frame) override;
  Steinberg::tresult canResize() override;
  Steinberg::tresult checkSizeConstraint(Steinberg::ViewRect* rect) override;

  Steinberg::tresult setContentScaleFactor(ScaleFactor factor) override;

  // The platform type this build's editor embeds into.
  static constexpr const char* kPlatformType = Steinberg::kPlatformTypeX11EmbedWindowID;

 private:
  Steinberg::tresult OnKey(Steinberg::char16 key, Steinberg::int16 keyCode, Steinberg::int16 modifiers, bool down);
  // Starts pumping from the frame's run loop when it has one (the layer's
  // message thread pauses meanwhile).
  void StartPump();
  void StopPump();
  void CloseEditor();

  IKitVST3& mOwner;
  Steinberg::IPtr<RunLoopPump> mPump;
  float mContentScale = 0.f;  // the host's content scale, 0 while it gave none
};

}  // namespace ikit
