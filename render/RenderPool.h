// RenderPool: the few worker threads, shared by every plug-in instance of
// the process, on which offline renders run; and RenderTask, the handle of
// one submitted render.
// A task that has not started yet can be cancelled instead of waited for,
// so that stopping one instance's render never waits behind another
// instance's render (and never blocks that instance's user interface).
// Thread: ui for Submit and the handle's members (the handle's owner);
// render for the jobs, on the pool's threads. The queue is guarded by a mutex that
// only ui submitters and the pool threads take, never the audio thread.
// Owns its threads and the queued jobs.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace VELMOR {

class RenderTask {
 public:
  RenderTask() = default;

  // Whether a job was submitted through this handle.
  bool Valid() const { return mState != nullptr; }
  // Zero-time test: the job has finished, or it was cancelled before it ran.
  bool IsReady() const;
  // Returns once the job can no longer run: a job still queued is
  // cancelled (it will never run); a running job is waited for.
  void CancelOrWait();
  // True when CancelOrWait cancelled the job before it started.
  bool WasCancelled() const;

 private:
  friend class RenderPool;
  enum Phase : int { kQueued, kRunning, kDone, kCancelled };
  struct State {
    std::atomic<int> phase{kQueued};
    std::function<void()> job;
    std::function<void()> whenDone;  // run after the phase is kDone
    std::mutex mutex;
    std::condition_variable done;
  };
  explicit RenderTask(std::shared_ptr<State> state) : mState(std::move(state)) {}

  std::shared_ptr<State> mState;
};

class RenderPool {
 public:
  // The pool of the process: up to four threads (at least two), started
  // with the first submitted job and joined when the host is done with the
  // module (a module object: made again at its next use).
  static RenderPool& Shared();

  // Starts no thread: they start with the first Submit.
  explicit RenderPool(int threads);
  ~RenderPool();
  RenderPool(const RenderPool&) = delete;
  RenderPool& operator=(const RenderPool&) = delete;

  // Queues `job`; it runs on one of the pool's threads. A job must not
  // throw (the pool swallows what escapes, so that its thread survives).
  // `whenDone`, when given, runs on that thread once the handle reports the job
  // finished (never for a cancelled job): whoever submitted may be gone by
  // then, so it must own what it touches.
  RenderTask Submit(std::function<void()> job, std::function<void()> whenDone = {});

  // The threads the pool runs once started.
  int ThreadCount() const { return mThreadCount; }
  // How many of them run now (0 until the first Submit).
  int StartedThreads();

 private:
  void Run();

  std::mutex mMutex;
  std::condition_variable mWake;
  std::deque<std::shared_ptr<RenderTask::State>> mQueue;
  bool mStopping = false;
  std::vector<std::thread> mThreads;  // started under mMutex
  int mThreadCount = 1;
};

}  // namespace VELMOR
