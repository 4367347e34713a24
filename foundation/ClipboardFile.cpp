// The clipboard file of Files.h: the installed clipboard calls, the cache that
// spares a clipboard read on every query, and the texts copied as files.
// Thread: ui (the cache is process-wide and locked; the installed table is an
// atomic pointer, so a reader on any thread sees one table whole).
#include <atomic>
#include <mutex>

#include "foundation/Files.h"
#include "platform/common/StandIn.h"

namespace VELMOR {
namespace {

constexpr uint64_t kClipboardRefreshNs = 500ull * 1000000ull;

std::atomic<const ClipboardFileCalls*> gCalls{nullptr};

struct ClipboardCache {
  std::mutex lock;
  Path file;
  uint64_t refreshedNs = 0;
  bool everRefreshed = false;  // the first query always reads the clipboard
};
ClipboardCache& Cache() {
  static ClipboardCache cache;
  return cache;
}

bool PutOnClipboard(const Path& path) {
  const ClipboardFileCalls* calls = gCalls.load(std::memory_order_acquire);
  return calls != nullptr && calls->put != nullptr && calls->put(path);
}

Path ReadClipboard() {
  const ClipboardFileCalls* calls = gCalls.load(std::memory_order_acquire);
  return calls != nullptr && calls->read != nullptr ? calls->read() : Path();
}

}  // namespace

const ClipboardFileCalls* InstallClipboardFileCalls(const ClipboardFileCalls* calls) {
  return gCalls.exchange(calls, std::memory_order_acq_rel);
}

Path CopyTextAsClipboardFile(std::string_view text, std::string_view extension) {
  const Path file = WriteTempFile(text, extension);
  if (!file.empty()) SetClipboardFile(file);
  return file;
}

Path CopyTextAsPrivateClipboardFile(std::string_view text, std::string_view extension) {
  const Path file = WriteTempFileIn(PrivateTempFolder(), text, extension);
  if (!file.empty()) SetClipboardFile(file);
  return file;
}

void SetClipboardFile(const Path& path) {
  const Path native = Utf8ToPath(path.string());
  // A clipboard that did not take the file leaves the cache as it was.
  if (PutOnClipboard(native)) ClipboardFile(native);
}

Path ClipboardFile(const Path& path) {
  ClipboardCache& cache = Cache();
  std::lock_guard<std::mutex> guard(cache.lock);
  cache.file = path;
  cache.refreshedNs = standin::Clock::NowNs();
  cache.everRefreshed = true;
  return cache.file;
}

Path ClipboardFile() {
  ClipboardCache& cache = Cache();
  std::lock_guard<std::mutex> guard(cache.lock);
  const uint64_t now = standin::Clock::NowNs();
  if (!cache.everRefreshed || now - cache.refreshedNs >= kClipboardRefreshNs) {
    cache.refreshedNs = now;
    cache.everRefreshed = true;
    cache.file = ReadClipboard();
  }
  return cache.file;
}

bool ClipboardHasAudioFile() { return IsAudioFileName(ClipboardFile()); }

}  // namespace VELMOR
