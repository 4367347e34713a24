// The ThreadSanitizer suppressions (tools/tsan.supp) hide only what cairo does
// inside itself: a race of ours in code that cairo calls back (a surface's
// destroy callback, as the pixel pool's give-back and the typeface release
// are) is still reported. Only a ThreadSanitizer build can check this; other
// builds skip it.
// Thread: ui (the test's main thread) and the thread it starts.
#include <cairo.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

#if defined(__SANITIZE_THREAD__)
#define THUMPKIN_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define THUMPKIN_TSAN 1
#endif
#endif

namespace {

int gShared = 0;  // written by two threads with nothing ordering them, on purpose
std::atomic<bool> gWritten{false};

void WriteShared(void*) { gShared = 2; }

// Another thread writes gShared; then, with nothing ordering the two writes
// (a relaxed flag orders nothing), a surface's destroy callback writes it
// again from inside cairo_surface_destroy.
[[noreturn, maybe_unused]] void RaceThroughADestroyCallback() {
  std::thread other([] {
    gShared = 1;
    gWritten.store(true, std::memory_order_relaxed);
  });
  while (!gWritten.load(std::memory_order_relaxed)) std::this_thread::yield();
  static cairo_user_data_key_t key;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 4, 4);
  // Non-null data: cairo keeps a destroy callback only with its data.
  cairo_surface_set_user_data(surface, &key, &gShared, WriteShared);
  cairo_surface_destroy(surface);
  other.join();
  std::exit(0);
}

// Sets an environment variable for the life of the object.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : mName(name) {
    if (const char* old = std::getenv(name)) mOld = old;
    ::setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (mOld)
      ::setenv(mName, mOld->c_str(), 1);
    else
      ::unsetenv(mName);
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* mName;
  std::optional<std::string> mOld;
};

TEST(TsanSuppressionTest, ARaceOfOursInACairoCallbackIsStillReported) {
#ifndef THUMPKIN_TSAN
  GTEST_SKIP() << "not a ThreadSanitizer build";
#else
  // The child process starts afresh (no fork of this threaded process) with
  // the project's suppressions, whatever the caller's options.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const ScopedEnv options("TSAN_OPTIONS", std::string("halt_on_error=1:exitcode=66:suppressions=") +
                                              THUMPKIN_SOURCE_DIR "/tools/tsan.supp");
  EXPECT_EXIT(RaceThroughADestroyCallback(), testing::ExitedWithCode(66), "ThreadSanitizer: data race");
#endif
}

}  // namespace
