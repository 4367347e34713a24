// VELMOR::RangeSelectorHost: the editor's side of the range selector: the
// links it asks the main window and the chains through (the preset
// browser's place, the conversion, the kick length, which samplers are in a
// chain, a finished range given to its sampler, the sampler's options panel
// shown in the play area), its colours and button faces from the skin, its
// opening over a sampler and its idle step with the samplers' requests to
// open it. A chain's sampler going away closes it first.
// Thread: ui. Observes the selector, its preview player and the context.
#pragma once

#include <functional>

#include "app/EditorContext.h"
#include "app/RangeSelector.h"
#include "core/AudioStreamer.h"

namespace VELMOR {

class RangeSelectorHost {
 public:
  struct Links {
    std::function<bool()> PresetBrowserShown = [] { return false; };
    std::function<bool()> ConversionActive = [] { return false; };
    // The sampler waits for its render before the conversion reads it.
    std::function<void(ThumpkinDevice*)> ConvertAfterRender = [](ThumpkinDevice*) {};
    std::function<ikit::igfx::IRECT()> WorkAreaBounds = [] { return ikit::igfx::IRECT(); };
    std::function<float()> SizeUnit = [] { return 1.f; };
    std::function<bool()> EditorAttached = [] { return false; };
    std::function<int()> ZIndex = [] { return -1; };  // the selector's lowest layer
  };

  RangeSelectorHost(const EditorContext& context, RangeSelector& selector, AudioStreamer::Player& preview)
      : mContext(context), mSelector(selector), mPreview(preview) {}
  RangeSelectorHost(const RangeSelectorHost&) = delete;
  RangeSelectorHost& operator=(const RangeSelectorHost&) = delete;

  // Builds the selector with its links and looks; its "close" button takes
  // the main button style.
  void Construct(const PlaneStyle& buttonStyle, Links links);
  // The selector over a sampler, on screen when an editor is attached.
  void Open(SampleLibrary::Sample* sample, ThumpkinDevice* sampler, bool samplerTakesIt);
  // The samplers' requests to open it, then the selector's own step.
  void OnIdle();

 private:
  void LinkSkin(const PlaneStyle& buttonStyle);

  const EditorContext& mContext;
  RangeSelector& mSelector;
  AudioStreamer::Player& mPreview;
  Links mLinks;
};

}  // namespace VELMOR
