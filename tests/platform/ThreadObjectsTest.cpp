// The module's per-thread objects: one per thread, made at its first use and
// freed once, when its thread ends or when the module's objects are freed,
// whichever comes first; a thread that uses one after that gets a new one.
// Thread: ui (the test's main thread) and the workers each case starts.
#include "platform/common/ThreadObjects.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/common/ModuleObjects.h"

namespace {

std::atomic<int> gMade{0};
std::atomic<int> gFreed{0};

struct Counted {
  Counted() { ++gMade; }
  ~Counted() { ++gFreed; }
  Counted(const Counted&) = delete;
  Counted& operator=(const Counted&) = delete;
  int uses = 0;
};

constinit standin::ThreadObject<Counted> gCounted;

// A worker that holds its thread open until told to end.
class Worker {
 public:
  template <class Body>
  explicit Worker(Body body)
      : mThread([this, body] {
          body();
          std::unique_lock<std::mutex> lock(mLock);
          mReady = true;
          mChange.notify_all();
          mChange.wait(lock, [this] { return mEnd; });
        }) {
    std::unique_lock<std::mutex> lock(mLock);
    mChange.wait(lock, [this] { return mReady; });
  }
  void End() {
    {
      std::lock_guard<std::mutex> lock(mLock);
      mEnd = true;
    }
    mChange.notify_all();
    mThread.join();
  }

 private:
  std::mutex mLock;
  std::condition_variable mChange;
  bool mReady = false;
  bool mEnd = false;
  std::thread mThread;
};

class ThreadObjects : public testing::Test {
 protected:
  void SetUp() override {
    standin::FreeModuleObjects();
    gMade = 0;
    gFreed = 0;
  }
  void TearDown() override { standin::FreeModuleObjects(); }
};

TEST_F(ThreadObjects, EachThreadHasItsOwnObjectFreedWhenTheThreadEnds) {
  const size_t records = standin::LiveThreadRecords();
  Counted* mine = &gCounted.Get();
  EXPECT_EQ(&gCounted.Get(), mine) << "made once per thread";
  Counted* theirs = nullptr;
  Worker worker([&] {
    theirs = &gCounted.Get();
    ++theirs->uses;
  });
  EXPECT_NE(theirs, mine);
  EXPECT_EQ(mine->uses, 0);
  EXPECT_EQ(gMade, 2);
  EXPECT_EQ(standin::LiveThreadRecords(), records + 2);
  worker.End();
  EXPECT_EQ(gFreed, 1) << "the worker's object went with it";
  EXPECT_EQ(standin::LiveThreadRecords(), records + 1);
}

TEST_F(ThreadObjects, FreeingTheModulesObjectsFreesEveryThreadsOnceAndTheyAreMadeAgain) {
  Counted* before = &gCounted.Get();
  ++before->uses;
  Worker worker([] { gCounted.Get(); });
  ASSERT_EQ(gMade, 2);
  standin::FreeModuleObjects();
  EXPECT_EQ(gFreed, 2) << "a living thread's object goes too";
  EXPECT_EQ(standin::LiveThreadRecords(), 0u);
  worker.End();
  EXPECT_EQ(gFreed, 2) << "its end frees nothing twice";
  EXPECT_EQ(gCounted.Get().uses, 0) << "made anew";
  EXPECT_EQ(gMade, 3);
}

}  // namespace
