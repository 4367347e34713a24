// The main object: construction, parameters, device managers, idle step and
// a silent sample function.
// Thread: setup, ui and audio (see VelmorThumpkin.h).
#include "app/VelmorThumpkin.h"

#include <algorithm>
#include <cstring>

#include "foundation/Logger.h"
#include "graphics/IGfxEditorDelegate.h"
#include "host/IKitAPIBase.h"
#include "host/IKitProcessor.h"
#include "planes/MidiEngine.h"
#include "planes/SyncEngine.h"
#include "skin/SkinLinks.h"
#include "skin/SkinSetup.h"

namespace VELMOR {

VelmorThumpkin::VelmorThumpkin()
    : mRenderSample([this](int j, double** in, double** out, int n) { RenderSample(j, in, out, n); }) {
  mAttachTimeout.Stop();
}

VelmorThumpkin::~VelmorThumpkin() {
  // Both render workers stop before anything they render from goes.
  if (CDC) CDC->TerminateProcessThread();
  WTD.TerminateProcessThread();
  if (mHub.Sync != nullptr) mHub.Sync->SetOnStopCallback(nullptr);
}

void VelmorThumpkin::Construct(ikit::IKitVST3* plugin, ikit::IKitAPIBase* api, ikit::IKitProcessor* processor,
                               ikit::igfx::IGfxEditorDelegate* delegate, bool) {
  BuildHub(plugin, api, processor, delegate);
  Logger::Log("[Thumpkin] VelmorThumpkin::Construct -> SetupColors");
  SetupColors();
  LinkToolTipSkin(*mHub.Tips, Skin);

  if (api != nullptr && api->NParams() >= kNumParams) {
    api->ParamAt(kGain)->InitAsDouble("Gain", 0.0, -20.0, 10.0, 0.01, "dB");
    api->ParamAt(kVelocitySensitivity)->InitAsPercent();
    const char* names[] = {"Attack", "Decay", "Sustain", "Release"};
    for (int i = 0; i < 4; ++i)
      api->ParamAt(kAttack + i)->InitAsDouble(names[i], mEnvelope[i].load(), 0.0, 100.0, 0.001, "%");
    mApiName = api->GetApiName();
  }
  if (delegate != nullptr) delegate->SetEditorSizeLimits(340, 8092, 170, 8092);

  mOnTransportStop = [this] { mTransportStops.fetch_add(1, std::memory_order_relaxed); };
  mHub.Sync->SetOnStopCallback(&mOnTransportStop);
  mHub.Midi->QuantizeOff = true;

  CDC = std::make_shared<DeviceManager>();
  CDC->Construct(this, &mHub, PlaneStyle(), false);
  WTD.Construct(this, &mHub, PlaneStyle(), true);
  LinkDeviceScreenSkin(CDC->Screen, Skin);
  LinkDeviceScreenSkin(WTD.Screen, Skin);
  CDC->HoldBackBehind(WTD);
  CDC->OnPeak = [this](double peak) { PublishedPeak.exchange(peak); };
  CDC->OnResultPublished = [this] { NewRender = true; };
  WaveTableSwitch::MainLinks switchLinks;
  switchLinks.CDC = CDC.get();
  switchLinks.WTD = &WTD;
  TableSwitch.Construct(&mHub, std::move(switchLinks));

  STATE.SetOwner(&mHub);
  STATE.SaveFunc = [this] { STATE.Text = "<PlugInterface></PlugInterface>"; };
  SAVE.SetOwner(&mHub);
  SAVE.SaveFunc = [this] { SAVE.Text = "<PlugInterface></PlugInterface>"; };
  // Logs and leaves the path empty when Documents can't take the folder.
  SAVE.SetPath("Velmor", "Thumpkin.Velmor");
  mConstructed.store(true);
}

void VelmorThumpkin::SetupColors() { SetupSkinColors(*mHub.Colors, Skin); }

void VelmorThumpkin::OnIdle() {
  if (!mConstructed.load()) return;
  for (auto& callback : mHub.IdleCallbacks)
    if (callback) callback();
  EditorIdle();
  TableSwitch.OnIdle();
  // The designer chain first: a main-chain request waits while it renders.
  WTD.OnIdle();
  CDC->OnIdle();
  WTD.SignalLength = kDesignerSignalLength;
  if (WTD.GetUserInteracted()) WTD.processor.RequestRender();
  WTD.processor.Process();
  CDC->processor.Process();
  if (CDC->GetUserInteracted()) CDC->processor.RequestRender();
  if (STATE.TakeQueued()) {
    Logger::Log("[STATE] loaded");
    if (mHub.API != nullptr) mHub.API->InformHostOfAllParams();
  }
  // Tuning tasks wait until the audio side has seen the host's time information.
  if (mHub.Sync != nullptr && mHub.Sync->HasTimeInfo()) {
    auto& tasks = mHub.Tune->Tasks;
    for (size_t i = 0; i < tasks.size();) {
      if (tasks[i] != nullptr && (*tasks[i])())
        tasks.erase(tasks.begin() + static_cast<std::ptrdiff_t>(i));
      else
        ++i;
    }
  }
}

void VelmorThumpkin::OnHostParamChange(int paramIdx) {
  if (!mConstructed.load() || paramIdx < 0 || paramIdx >= kNumParams || mHub.API == nullptr) return;
  const ikit::IParam* param = mHub.API->ParamAt(paramIdx);
  if (param == nullptr) return;
  const double value = param->Value();
  switch (paramIdx) {
    case kGain:
      mGainDb.store(value);
      mGainChanged.store(true);
      break;
    case kVelocitySensitivity:
      mHub.Midi->VelocityScale = static_cast<float>(value / 100.0);
      break;
    default:
      mEnvelope[paramIdx - kAttack].store(value);
      break;
  }
}

bool VelmorThumpkin::ConstrainEditorResize(int& width, int& height) const {
  int w = std::max(width, 600);
  int h = std::min(std::max(height, 250), w);
  const bool fits = w == width && h == height;
  width = w;
  height = h;
  return fits;
}


void VelmorThumpkin::RenderSample(int sampleIndex, double**, double** outputs, int nOutputs) noexcept {
  if (mHub.Midi != nullptr) mHub.Midi->ProcessQueuedNotes(sampleIndex);
  // A newly published main-chain result becomes the playing slot; the
  // buffer players that play it come with the note playback.
  if (CDC && CDC->processor.ClaimResult() >= 0) CDC->processor.FinishTakeOver();
  if (outputs == nullptr) return;
  for (int c = 0; c < nOutputs; ++c)
    if (outputs[c] != nullptr) outputs[c][sampleIndex] = 0.0;
}

}  // namespace VELMOR
