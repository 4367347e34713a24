// The host state chunk of the VST 3 component: getState writes the plug-in
// state and the bypass flag; setState reads the stream into a chunk, checks
// that the state ends where the bypass flag does, hands the chunk to
// UnserializeState (all or nothing) and has the state applied before it
// returns (the parameter edits the load makes reach the host from the next
// idle step).
// Thread: any for getState (a host thread; it takes no user-interface lock
// and answers from the last complete state), ui for setState (it takes the
// user-interface lock). Owns only its temporary chunk.
#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

#include "host/IKitVST3.h"
#include "platform/win/WinMessageThread.h"

namespace ikit {

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {
constexpr int kHostWavelab = 31;
constexpr int32 kReadPiece = 128;

bool WriteAll(IBStream* stream, const void* data, int32 size) {
  if (size == 0) return true;
  int32 written = 0;
  const tresult r = stream->write(const_cast<void*>(data), size, &written);
  return r == kResultOk && written == size;
}
}  // namespace

tresult IKitVST3::getComponentChunk(IBStream* state) {
  if (state == nullptr) return kInvalidArgument;
  // No user-interface lock: the state is copied from the last complete one
  // (SerializeState reads only what is guarded on its own), so a save never
  // waits for a load or an idle step that holds the lock.
  HeapBuffer chunk(HeapBuffer::PageGranularity);
  if (!SerializeState(chunk)) return kResultFalse;
  const int32_t bypass = GetBypassed() ? 1 : 0;
  uint8_t bypassBytes[4];
  for (int i = 0; i < 4; ++i) bypassBytes[i] = static_cast<uint8_t>(static_cast<uint32_t>(bypass) >> (8 * i));
  // A stream that takes fewer bytes than given is a failure, not a success.
  if (!WriteAll(state, chunk.Bytes(), chunk.Size())) return kResultFalse;
  if (!WriteAll(state, bypassBytes, 4)) return kResultFalse;
  return kResultOk;
}

tresult IKitVST3::setComponentChunk(IBStream* state) {
  if (state == nullptr) return kInvalidArgument;
  standin::win::UserInterfaceLockGuard lock;
  StartIdleOnNeed();  // the idle loop renders the state and tells the host what it changed
  HeapBuffer chunk(HeapBuffer::PageGranularity);
  const bool wavelab = GetHost() == kHostWavelab;
  uint8_t piece[kReadPiece];
  for (;;) {
    int32 got = 0;
    const tresult r = state->read(piece, kReadPiece, &got);
    got = std::clamp<int32>(got, 0, kReadPiece);
    if (r != kResultOk && !(wavelab && got > 0)) break;  // an error ends reading; its bytes are not used
    if (got == 0) break;
    const int64_t newSize = static_cast<int64_t>(chunk.Size()) + got;
    if (newSize > std::numeric_limits<int32_t>::max() - 8) break;
    const int oldSize = chunk.Size();
    chunk.Resize(static_cast<int>(newSize));
    if (chunk.Size() != newSize) return kResultFalse;  // out of memory: nothing applied
    std::memcpy(chunk.Bytes() + oldSize, piece, static_cast<size_t>(got));
  }

  // The whole chunk is checked before anything of it is applied: the state
  // (its framing here, its content in UnserializeState, which reads all or
  // nothing) must end exactly where the four bytes of the bypass flag do.
  // A length that is one off, 0 in front of a text, or a chunk cut inside
  // the parameters is refused, and the instance stays as it was.
  const int stateEnd = CheckState(chunk, 0);
  if (stateEnd < 0 || static_cast<int64_t>(stateEnd) + 4 != chunk.Size()) return kResultFalse;
  uint32_t raw = 0;
  for (int i = 0; i < 4; ++i) raw |= static_cast<uint32_t>(chunk.Bytes()[stateEnd + i]) << (8 * i);
  const int32_t bypass = static_cast<int32_t>(raw);

  // What the load tells the host waits for the next idle step: the host is
  // not called back from inside its own setState.
  struct Hold {
    bool& flag;
    explicit Hold(bool& f) : flag(f) { flag = true; }
    ~Hold() { flag = false; }
  } hold(mHoldingEdits);
  if (UnserializeState(chunk, 0) != stateEnd) return kResultFalse;

  if (mBypassParameter) mBypassParameter->setNormalized(bypass != 0 ? 1.0 : 0.0);
  { HeapBuffer done(std::move(chunk)); }  // the text waits in the plug-in: this copy goes before the load
  OnRestoreState();  // applies the state text
  // The controller's values as the load left them.
  for (int i = 0; i < NParams(); ++i)
    SetVST3ParamNormalized(static_cast<ParamID>(i), ParamAt(i)->GetNormalizedValue());
  return kResultOk;
}

}  // namespace ikit
