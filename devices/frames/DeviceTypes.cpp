// The creator of every device type, one line each:
//   creators[ThumpkinDevice::<Type>] = DeviceManager::CreatorOf<<Name>Device, <Name>Frame>();
// with the model from devices/models/<Name>Device.h and the frame from
// devices/frames/<Name>Frame.h.
// Thread: ui.
#include "devices/frames/DeviceTypes.h"

#include "devices/frames/EnvelopeFrame.h"
#include "devices/frames/OscillatorFrame.h"
#include "devices/frames/PitchFrame.h"
#include "devices/frames/SamplerFrame.h"
#include "devices/frames/WaveDesignerFrame.h"
#include "devices/frames/WaveSelectorFrame.h"

namespace VELMOR {

DeviceManager::DeviceCreators ThumpkinDeviceCreators() {
  DeviceManager::DeviceCreators creators;
  creators[ThumpkinDevice::Oscillator] = DeviceManager::CreatorOf<OscillatorDevice, OscillatorFrame>();
  creators[ThumpkinDevice::Envelope] = DeviceManager::CreatorOf<EnvelopeDevice, EnvelopeFrame>();
  creators[ThumpkinDevice::Pitch] = DeviceManager::CreatorOf<PitchDevice, PitchFrame>();
  creators[ThumpkinDevice::Sampler] = DeviceManager::CreatorOf<SamplerDevice, SamplerFrame>();
  creators[ThumpkinDevice::WaveDesigner] = DeviceManager::CreatorOf<WaveDesignerDevice, WaveDesignerFrame>();
  creators[ThumpkinDevice::WaveSelector] = DeviceManager::CreatorOf<WaveSelectorDevice, WaveSelectorFrame>();
  return creators;
}

}  // namespace VELMOR
