// ChainProcessor: the render-side copy of a device tree (a tree of ProcItem,
// rebuilt before every render) and the walk that renders it device by device
// into the engine's stereo output.
// Thread: render for ProcessChain; BuildProcessingChain on ui (it reads the
// chain's tree). The walk reads only ProcItems and the processing parts
// they hold, never a device or the table.
// Owns the item tree and the buffers it lends the devices while they render
// (kept from render to render); items share the processing parts with their
// devices.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "render/DeviceDSP.h"
#include "render/RenderBufferPool.h"

namespace VELMOR {

class AudioRenderEngine;
class RenderClient;
class ThumpkinDevice;

class ChainProcessor {
 public:
  // One device of the tree to render. Branch roots (a device whose row has
  // several sub-chains renders each sub-chain as a branch) carry no device.
  struct ProcItem {
    ThumpkinDevice* Device = nullptr;  // identity only; never read by the walk
    std::shared_ptr<DeviceDSP> Dsp;    // what the walk renders
    std::string Name = "init";
    bool IsParallelRoot = false;
    std::vector<std::shared_ptr<ProcItem>> Children;  // in table order, fed in series
    std::vector<std::shared_ptr<ProcItem>> Branches;  // one root per sub-chain, or none

    // A device item (name: the device plane's name) and a branch root.
    static std::shared_ptr<ProcItem> ForDevice(ThumpkinDevice* device, std::shared_ptr<DeviceDSP> dsp,
                                               std::string name);
    static std::shared_ptr<ProcItem> BranchRoot();
  };

  ChainProcessor();

  // Clears the root's children and lets `Manager` rebuild them (ui).
  void BuildProcessingChain();
  // Zero-fills the engine's outputs (keeping their lengths) and renders the
  // tree into them (render). False when a device reported an abort.
  // Nothing that is not a finite number leaves the walk: a device whose
  // output (after its volume) holds such a sample gives silence instead,
  // and so does the whole result; each is named in the log and in Silenced.
  bool ProcessChain();

  RenderClient* Manager = nullptr;
  AudioRenderEngine* Engine = nullptr;
  std::shared_ptr<ProcItem> Root;
  // The devices' dry and wet buffers, lent for each device's turn.
  RenderBufferPool Buffers;
  // The names of the devices (and "the chain's output") the last walk
  // silenced because their output was not finite (render; read between
  // renders).
  std::vector<std::string> Silenced;

 private:
  // Silences the pair when a sample in it is not finite, naming `name`.
  void GuardFinite(std::vector<double>& left, std::vector<double>& right, const std::string& name);
  bool Walk(std::vector<double>& left, std::vector<double>& right, const ProcItem& item);
  bool WalkBranches(std::vector<double>& left, std::vector<double>& right, const ProcItem& item, DeviceDSP& dsp);
};

}  // namespace VELMOR
