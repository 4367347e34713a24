// The creator of every device type, one line each:
//   creators[ThumpkinDevice::<Type>] = DeviceManager::CreatorOf<<Name>Device, <Name>Frame>();
// with the model from devices/models/<Name>Device.h and the frame from
// devices/frames/<Name>Frame.h.
// Thread: ui.
#include "devices/frames/DeviceTypes.h"

#include "devices/frames/ClipperFrame.h"
#include "devices/frames/DisperserFrame.h"
#include "devices/frames/DistortionFrame.h"
#include "devices/frames/EQFrame.h"
#include "devices/frames/EnvelopeFrame.h"
#include "devices/frames/FilterFrame.h"
#include "devices/frames/MultibandFrame.h"
#include "devices/frames/OscillatorFrame.h"
#include "devices/frames/PitchFrame.h"
#include "devices/frames/RoomFrame.h"
#include "devices/frames/SaturatorFrame.h"
#include "devices/frames/SamplerFrame.h"
#include "devices/frames/ToolFrame.h"
#include "devices/frames/WaveDesignerFrame.h"
#include "devices/frames/WaveSelectorFrame.h"

namespace VELMOR {

DeviceManager::DeviceCreators ThumpkinDeviceCreators() {
  DeviceManager::DeviceCreators creators;
  creators[ThumpkinDevice::Oscillator] = DeviceManager::CreatorOf<OscillatorDevice, OscillatorFrame>();
  creators[ThumpkinDevice::Envelope] = DeviceManager::CreatorOf<EnvelopeDevice, EnvelopeFrame>();
  creators[ThumpkinDevice::Pitch] = DeviceManager::CreatorOf<PitchDevice, PitchFrame>();
  creators[ThumpkinDevice::EQ] = DeviceManager::CreatorOf<EQDevice, EQFrame>();
  creators[ThumpkinDevice::Sampler] = DeviceManager::CreatorOf<SamplerDevice, SamplerFrame>();
  creators[ThumpkinDevice::WaveDesigner] = DeviceManager::CreatorOf<WaveDesignerDevice, WaveDesignerFrame>();
  creators[ThumpkinDevice::WaveSelector] = DeviceManager::CreatorOf<WaveSelectorDevice, WaveSelectorFrame>();
  creators[ThumpkinDevice::Saturator] = DeviceManager::CreatorOf<SaturatorDevice, SaturatorFrame>();
  creators[ThumpkinDevice::Clipper] = DeviceManager::CreatorOf<ClipperDevice, ClipperFrame>();
  creators[ThumpkinDevice::Room] = DeviceManager::CreatorOf<RoomDevice, RoomFrame>();
  creators[ThumpkinDevice::Disperser] = DeviceManager::CreatorOf<DisperserDevice, DisperserFrame>();
  creators[ThumpkinDevice::Filter] = DeviceManager::CreatorOf<FilterDevice, FilterFrame>();
  creators[ThumpkinDevice::Distortion] = DeviceManager::CreatorOf<DistortionDevice, DistortionFrame>();
  creators[ThumpkinDevice::Multiband] = DeviceManager::CreatorOf<MultibandDevice, MultibandFrame>();
  creators[ThumpkinDevice::Tool] = DeviceManager::CreatorOf<ToolDevice, ToolFrame>();
  return creators;
}

}  // namespace VELMOR
