// VELMOR::Hub: the context object of one plug-in instance, handed to every
// user-interface class: the plug-in objects of the host binding, the tuning,
// the shared managers (images, sync and MIDI engines) and the idle callbacks.
// Thread: setup (filled by the main object's Construct); read on
// any thread afterwards (the pointers never change). Owns the tuning and,
// after ShareManagers, the managers through the shared handles.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "planes/ImageManager.h"
#include "planes/Tuning.h"

namespace ikit {
class IKitVST3;
class IKitAPIBase;
class IKitProcessor;
namespace igfx {
class IGfxEditorDelegate;
}
}  // namespace ikit

namespace VELMOR {

class SyncEngine;
class MidiEngine;

class Hub {
 public:
  Hub() : TuningData(this) {}
  Hub(const Hub&) = delete;
  Hub& operator=(const Hub&) = delete;

  // Non-owning; set by the main object right after construction.
  ikit::IKitVST3* Plugin = nullptr;
  ikit::IKitAPIBase* API = nullptr;
  ikit::IKitProcessor* Processor = nullptr;
  ikit::igfx::IGfxEditorDelegate* Delegate = nullptr;
  Tuning* Tune = &TuningData;
  ImageManager* Images = nullptr;
  SyncEngine* Sync = nullptr;
  MidiEngine* Midi = nullptr;

  // Owners of the managers once ShareManagers ran; nobody reads through them.
  std::shared_ptr<ImageManager> ImagesHandle;
  std::shared_ptr<SyncEngine> SyncHandle;
  std::shared_ptr<MidiEngine> MidiHandle;

  // Run first thing on every idle tick, in order; only appended to.
  std::vector<std::function<void()>> IdleCallbacks;

  // Wraps the manager pointers that have no handle yet into their shared
  // handles (once, after all exist). The engines are made shared by the main
  // object itself, which sets their handles directly.
  void ShareManagers() {
    if (Images != nullptr && !ImagesHandle) ImagesHandle.reset(Images);
  }

 private:
  Tuning TuningData;
};

}  // namespace VELMOR
