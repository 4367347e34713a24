// The core's idle steps: the ones the editor side's idle step runs too, and
// the whole step of an instance without its editor side. Thread: ui (see
// ThumpkinCore.h).
#include "core/MidiEngine.h"
#include "core/SyncEngine.h"
#include "core/ThumpkinCore.h"

namespace VELMOR {

void ThumpkinCore::TasksIdle() {
  if (Host.Sync == nullptr || !Host.Sync->HasTimeInfo()) return;
  auto& tasks = Host.Tune.Tasks;
  for (size_t i = 0; i < tasks.size();) {
    bool done = true;  // a task that throws is not run again
    if (tasks[i] != nullptr) Guarded("task", [&] { done = (*tasks[i])(); });
    if (done)
      tasks.erase(tasks.begin() + static_cast<std::ptrdiff_t>(i));
    else
      ++i;
  }
}

void ThumpkinCore::UserEditIdle(const std::function<bool()>& interacted) {
  if (mLoadEchoes) {
    // The first tick after a load: what the new devices report as they
    // take the loaded values (their first change notice) is no edit of the
    // user's. Each report names one device.
    mLoadEchoes = false;
    const size_t most = MainModel.GetAllDevices().size() + 2;
    for (size_t i = 0; i < most && interacted(); ++i) {
    }
    return;
  }
  if (!interacted()) return;
  State.Work.IsAltered = true;
  State.Work.OnNameChanged();
  CommitState();
  MainModel.processor.RequestRender();
}

bool ThumpkinCore::TakeUserChange(ChainModel& chain) {
  if (!chain.TakeUserChange()) return false;
  chain.OnUserInteraction();
  return true;
}

void ThumpkinCore::OnIdle() {
  if (!mConstructed.load()) return;
  // 6. The note envelope follows the host's stages.
  Guarded("note envelope", [this] { EnvelopeHostIdle(); });
  // 7. The initial sound, or one queued host text.
  Guarded("state", [this] { StateIdle(); });
  // 8. A loaded velocity sensitivity reaches the host again.
  VelocityIdle();
  // 9. One-shot tasks.
  TasksIdle();
  // 12. The kick length follows the tempo and the sample rate.
  Guarded("loop length", [this] { LoopLengthIdle(); });
  // 13. The designer chain's devices, then the main chain's.
  Guarded("designer chain", [this] { DesignerModel.DevicesIdle(); });
  Guarded("main chain", [this] { MainModel.DevicesIdle(); });
  // 14, 15. The designer chain renders one cycle; its render goes first.
  DesignerModel.SignalLength = kDesignerSignalLength;
  Guarded("designer render", [this] {
    if (TakeUserChange(DesignerModel)) DesignerModel.processor.RequestRender();
    DesignerModel.processor.Process();
  });
  Guarded("main render", [this] { MainModel.processor.Process(); });
  // 16. A change the user made: the work preset is altered, the sound committed.
  Guarded("user edit", [this] { UserEditIdle([this] { return TakeUserChange(MainModel); }); });
  // The render an edit asked for starts in the tick that noticed the edit.
  if (MainModel.processor.RenderRequested) Guarded("edit render", [this] { MainModel.processor.Process(); });
}

}  // namespace VELMOR
