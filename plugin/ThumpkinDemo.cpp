// ThumpkinDemo: configuration, construction of the main object, editor
// factory and layout, and forwarding of host, audio, MIDI and editor events.
// Thread: audio and ui (see ThumpkinDemo.h). The audio path writes no log lines: the audio
// thread never logs.
#include "plugin/ThumpkinDemo.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstring>
#include <thread>

#include "core/MidiEngine.h"
#include "core/SyncEngine.h"
#include "foundation/ColorFunctions.h"
#include "foundation/Logger.h"
#include "graphics/IContainerBase.h"
#include "graphics/ICornerResizerControl.h"
#include "graphics/IGestureInfo.h"
#include "graphics/IGfx.h"
#include "graphics/win/IGfxWin.h"
#include "planes/Hub.h"
#include "planes/ImageManager.h"
#include "platform/win/WinMessageThread.h"
#include "plugin/PluginEntry.h"

using ikit::ParamChangeSource;

ikit::PluginConfig ThumpkinDemo::MakeConfig() {
  ikit::PluginConfig c;
  c.paramCount = 6;
  c.presetCount = 1;
  c.channelIoSpec = "1-1 2-2";
  c.plugName = "Thumpkin Demo";
  c.productName = "Thumpkin Demo";
  c.makerName = "Velmor";
  c.versionCode = kVersionCode;
  c.plugCode = kPlugCode;
  c.makerCode = kMakerCode;
  c.latencySamples = 0;
  c.receivesMidi = true;
  c.sendsMidi = true;
  c.usesMpe = false;
  c.savesChunks = true;
  c.plugKind = 1;
  c.showsEditor = true;
  c.editorWidth = 1200;
  c.editorHeight = 500;
  c.minEditorWidth = 400;
  c.maxEditorWidth = 3600;
  c.minEditorHeight = 166;
  c.maxEditorHeight = 1500;
  c.hostResizable = false;
  c.identText = "";
  c.groupText = "";
  return c;
}

namespace {
std::atomic<int> gLiveInstances{0};
}  // namespace

ThumpkinDemo::ThumpkinDemo(const ikit::InstanceInfo&) : IKitVST3(MakeConfig()) {
  mMain = nullptr;
  Logger::Log("[IKIT] Constructor");
  SetGraphicsFactory([this]() -> ikit::igfx::IGfx* {
    Logger::Log("[IKIT] mMakeGraphicsFunc()");
    VELMOR::VelmorThumpkin& main = EditorSide();
    // The context's own frame rate (60); scale 1.
    auto* graphics = new ikit::igfx::IGfxWin(*this, static_cast<int>(main.mWindowWidth),
                                             static_cast<int>(main.mWindowHeight), 60, 1.f);
    graphics->SetModuleInstance(ikit::ModuleInstance());
    return graphics;
  });
  SetLayoutFunction([this](ikit::igfx::IGfx* graphics) { LayoutEditor(graphics); });
  // The core alone: the editor side waits for the first editor.
  mCoreObject.Construct(this, static_cast<ikit::IKitProcessor*>(this));
  mCore = &mCoreObject;
  gLiveInstances.fetch_add(1);
}

VELMOR::VelmorThumpkin& ThumpkinDemo::EditorSide() {
  if (mMainObject == nullptr) {
    auto main = std::make_unique<VELMOR::VelmorThumpkin>(mCoreObject);
    main->Construct(this, this, static_cast<ikit::IKitProcessor*>(this), this, false);
    mMainObject = std::move(main);
    mMain = mMainObject.get();
  }
  return *mMainObject;
}

int ThumpkinDemo::LiveInstances() { return gLiveInstances.load(); }

ThumpkinDemo::~ThumpkinDemo() {
  gLiveInstances.fetch_sub(1);
  Logger::Log("[IKIT] Destructor");
  // No idle tick may reach the main object while it goes.
  StopTimer();
  mMain = nullptr;
  // The editor side before the core (it stops the renders first).
  mMainObject.reset();
  mCore = nullptr;
}

void ThumpkinDemo::LayoutEditor(ikit::igfx::IGfx* g) {
  Logger::Log("[IKIT] mLayoutFunc()");
  if (g == nullptr) return;
  const float w = static_cast<float>(g->Width());
  const float h = static_cast<float>(g->Height());
  using ikit::igfx::IRECT;
  auto* resizer = new ikit::igfx::ICornerResizerControl(IRECT(w - 19, h - 19, w - 1, h - 1), 20.f,
                                                        WebColor("#310E90"), WebColor("#FFB300"),
                                                        WebColor("#FF9000"));
  if (g->GetCornerResizer() == nullptr) g->AttachCornerResizer(resizer, ikit::igfx::kResizeModeSize, false);
  else delete resizer;
  g->LoadFont("Comfortaa", "../../../../VelmorClasses/img/Comfortaa-Regular.ttf");
  auto* background = new ikit::igfx::IPanelControl(IRECT(0, 0, w, h), ikit::igfx::IPattern(ikit::igfx::IColor(255, 0, 0, 0)));
  background->SetIgnoreMouse(true);
  g->AddControl(background, "", 0);
  g->LoadFont("Roboto-Regular", "../../../../VelmorClasses/img/Roboto-Regular.ttf");
  // The main object attaches its planes on the first idle tick after its
  // attach timeout (restarted here) has expired.
  if (mMain && !mMain->mAttached) mMain->AttachBackground(g);
}

void ThumpkinDemo::OnIdle() {
  Logger::Log("[IKIT] OnIdle()");
  SendHeldEdits();
  if (mMain)
    mMain->OnIdle();
  else if (mCore)
    mCore->OnIdle();
}

void ThumpkinDemo::OnInitialized() {
  if (mCore) mCore->RunRequestedReset();
}

void ThumpkinDemo::OnParamChange(int paramIdx, ParamChangeSource source, int) {
  // Host automation arrives on the audio thread, which never logs.
  if (source != ikit::kHost) Logger::Log("[IKIT] OnParamChange() -> DSP");
  if (mCore) mCore->OnHostParamChange(paramIdx);
}

void ThumpkinDemo::OnParamChangeUI(int paramIdx, ParamChangeSource) {
  Logger::Log("[IKIT] OnParamChange() -> UI");
  if (mCore) mCore->OnHostParamChange(paramIdx);
}

bool ThumpkinDemo::OnKeyDown(const ikit::igfx::IKeyPress&) {
  Logger::Log("[IKIT] OnKeyDown()");
  return false;
}

bool ThumpkinDemo::ConstrainEditorResize(int& width, int& height) const {
  Logger::Log("[IKIT] ConstrainEditorResize()");
  if (mMain != nullptr) return mMain->ConstrainEditorResize(width, height);
  // No editor side yet, so no editor on any screen.
  return mCore != nullptr && VELMOR::VelmorThumpkin::ConstrainEditorSize(width, height, nullptr);
}

bool ThumpkinDemo::IsViewConfigurationSupported(int width, int height) const {
  int w = width;
  int h = height;
  return ConstrainEditorResize(w, h);
}

void ThumpkinDemo::OnViewConfigurationSelected(int width, int height) {
  if (ikit::igfx::IGfx* g = GetUI()) g->ResizeEditor(width, height, 1.f, true);
}

void ThumpkinDemo::OnUIClose() {
  Logger::Log("[IKIT] OnUIClose()");
  if (mMain == nullptr) return;
  mMain->mAttached = false;
  if (VELMOR::ImageManager* images = mMain->mHub.Images) images->ReleaseAll();
}

bool ThumpkinDemo::SerializeState(HeapBuffer& chunk) {
  Logger::Log("[IKIT] SerializeState()");
  // A local copy of the last complete state: a save on a host thread never
  // touches what the user-interface thread loads or edits.
  const std::string text = mCore ? mCore->HostStateToSave() : std::string();
  if (mCore) Logger::Log("[SERIALIZE]");
  const int64_t length = static_cast<int64_t>(text.size());
  if (length > INT32_MAX - 64 - chunk.Size()) return false;
  const int at = chunk.Size();
  chunk.Resize(at + 4 + static_cast<int>(length));
  if (chunk.Size() != at + 4 + static_cast<int>(length)) return false;
  const auto l = static_cast<uint32_t>(length);
  for (int i = 0; i < 4; ++i) chunk.Bytes()[at + i] = static_cast<uint8_t>(l >> (8 * i));
  if (length > 0) std::memcpy(chunk.Bytes() + at + 4, text.data(), static_cast<size_t>(length));
  return SerializeParams(chunk);
}

int ThumpkinDemo::CheckState(const HeapBuffer& chunk, int startPos) const {
  if (mCore == nullptr) return CheckParams(chunk, startPos);
  const auto record = VELMOR::SaveState::ReadRecord(chunk.Bytes(), chunk.Size(), startPos);
  return record ? CheckParams(chunk, static_cast<int>(record->end)) : -1;
}

int ThumpkinDemo::UnserializeState(const HeapBuffer& chunk, int startPos) {
  Logger::Log("[IKIT] UnserializeState()");
  // The framing first (the parameters must all be there), then the text,
  // which the holder refuses before it queues anything when it cannot be
  // read at all: a refused chunk changes nothing.
  if (CheckState(chunk, startPos) < 0) return -1;
  int pos = startPos;
  if (mCore) {
    // The queued copy is the one applied: a large text is held once.
    mCore->HostState.Unserialize(chunk, pos, false);  // logs "[UNSERIALIZE]"
    if (pos < 0) return -1;
  }
  return UnserializeParams(chunk, pos);
}

void ThumpkinDemo::OnRestoreState() {
  // The chunk was read whole: its text is applied before setState returns,
  // so the next process call (and a save) has the new sound. While active,
  // its kick is published too: a real-time note right after plays it.
  if (mCore && mCore->ApplyReceivedHostStates() && mActive.load()) PublishSoundNow();
  IKitVST3::OnRestoreState();
}

void ThumpkinDemo::OnActivate(bool active) {
  mActive.store(active);
  if (active) PublishSoundNow();
}

double ThumpkinDemo::CurrentRenderSampleRate() const {
  if (mCore == nullptr || !mCore->ChainsBuilt() || !mCore->TimingTaken()) return 0.0;
  return mCore->MainModel.processor.CurrentResultSampleRate();
}

void ThumpkinDemo::PublishSoundNow() {
  if (mCore == nullptr) return;
  standin::win::UserInterfaceLockGuard lock;
  Logger::Log("[IKIT] PublishSoundNow()");
  mCore->PublishSoundNow();
}

void ThumpkinDemo::ProcessBlock(double** inputs, double** outputs, int nFrames) noexcept {
  if (mCore == nullptr) return;
  const int connected = NChannelsConnected(ikit::kOutput);
  VELMOR::SyncEngine* sync = mCore->Host.Sync.get();
  // Each sample after the sync engine's update for it. The main object
  // writes the samples that play alike as one span, which reads nothing of
  // the sync engine; its updates for them follow.
  const ikit::ITimeInfo& info = GetTimeInfo();
  for (int j = 0; j < nFrames;) {
    if (sync) sync->Update(info, j);
    if (j == 0 && IsRenderingOffline()) WaitForTheKickOfANote();
    const int n = std::max(1, mCore->RenderSpan(j, nFrames - j, outputs, connected));
    for (int k = j + 1; k < j + n && sync != nullptr; ++k) sync->Update(info, k);
    j += n;
  }
}

void ThumpkinDemo::WaitForTheKickOfANote() noexcept {
  if (mCore->Host.Midi == nullptr || !mCore->Host.Midi->NoteOnQueued()) return;
  // The host renders offline and waits for each block: a note due in it
  // plays the finished render of the current sound (a state just loaded,
  // the kick length at this rate and tempo), never the old sound or
  // silence. The rounds run under the user-interface lock as the idle
  // step's would; between them the lock is free and the worker renders.
  constexpr auto kRound = std::chrono::milliseconds(1);
  constexpr auto kLongest = std::chrono::seconds(60);
  const auto deadline = std::chrono::steady_clock::now() + kLongest;
  try {
    for (;;) {
      {
        standin::win::UserInterfaceLockGuard lock;
        if (!mCore->RenderStepForNote()) return;
      }
      if (std::chrono::steady_clock::now() > deadline) return;  // played as it stands
      std::this_thread::sleep_for(kRound);
    }
  } catch (...) {
    // A lock that cannot be taken: the block plays what is there.
  }
}

void ThumpkinDemo::ProcessMidiMsg(const ikit::IMidiMsg& msg) noexcept {
  if (mCore == nullptr) return;
  VELMOR::MidiEngine* midi = mCore->Host.Midi.get();
  if (midi && midi->MidiChannel != -1 && midi->MidiChannel != msg.Channel()) return;
  if (msg.IsNoteOn() || msg.IsNoteOff()) {
    if (midi) midi->QueueMidiMsg(msg);
    return;
  }
  if (midi == nullptr || !midi->MidiOutputOff) SendMidiMsg(msg);
}
