// VELMOR::EditorContext: what every component of the editor side is built with:
// the core whose state and chains it edits, the hub its planes live in, the
// skin colours, shared styles and icons it takes its look from, and the
// chains' views on screen. The components reach the core only through the calls
// here, so that how the editor side holds the core is said in this one place.
// Thread: ui (setup while the components are built, then their callbacks). Holds
// references only; the main object owns everything named.
#pragma once

#include "app/MainIcons.h"
#include "app/SharedStyles.h"
#include "core/ThumpkinCore.h"
#include "engine/DeviceManager.h"
#include "planes/Hub.h"
#include "skin/SkinTable.h"

namespace VELMOR {

struct EditorContext {
  ThumpkinCore& Core;
  VELMOR::Hub& Hub;
  SkinColors& Skin;
  SharedStyles& Styles;
  MainIcons& Icons;
  const std::shared_ptr<DeviceManager>& MainView;  // built with the chains
  DeviceManager& DesignerView;

  PlugState& State() const { return Core.State; }
  NotePlayback& Playback() const { return Core.Playback; }
  NoteEnvelopeModel& Envelope() const { return Core.Envelope; }
  SampleLibrary& Samples() const { return Core.Samples; }
  // Null until the core has built it.
  DeviceManager* MainChain() const { return MainView.get(); }
  DeviceManager& DesignerChain() const { return DesignerView; }
  // One undo entry of the sound as it is now.
  void CommitState() const { Core.CommitState(); }

  VelmorColor* SkinColor(const char* key) const { return Skin.Find(key); }
  void LinkColor(VelmorColor& color, const char* key) const { Skin.Link(color, key); }
};

}  // namespace VELMOR
