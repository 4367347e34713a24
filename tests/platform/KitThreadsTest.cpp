// Several threads drawing at once with the kit: each thread's pictures are
// the ones one thread alone draws. Recycled pixel memory, per-thread blur
// scratch and line iterators must neither be shared between two live users
// nor leak one picture into the next (the suite also runs under
// ThreadSanitizer).
// Thread: ui (the test's main thread) and the worker threads it starts.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/kit/Kit.h"
#include "platform/kit/KitUnicode.h"
#include "tests/platform/KitTestSupport.h"

namespace {

using namespace kit;

// A scene with every kit path that keeps or recycles memory: pooled surfaces
// of a few sizes, linear and sweep gradients (rasterised into pooled
// images), a blur mask, a drop shadow (pooled masks, blur scratch), a
// hairline and line breaking. Returns the pixels, then the breaks.
std::vector<uint32_t> DrawScene(int variant, const Unicode& unicode) {
  const int w = 240 + 16 * variant, h = 180 + 8 * variant;
  auto s = Surface::MakeRaster(w, h);
  if (!s) return {};
  Canvas* c = s->GetCanvas();
  Paint fill;
  fill.shader = Shader::MakeLinear({0, 0}, {float(w), float(h) * 0.3f}, {0xFF204080u, 0xFFE0A020u, 0x80FFFFFFu}, {},
                                   TileMode::Mirror);
  c->DrawRect(Rect::MakeLTRB(0, 0, float(w), float(h)), fill);
  Paint sweep;
  sweep.shader = Shader::MakeSweep({60, 60}, {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu}, {}, TileMode::Clamp, 0, 360);
  c->DrawRect(Rect::MakeLTRB(20, 20, 100, 100), sweep);
  Paint glow;
  glow.color = 0xFF30E0C0u;
  glow.style = PaintStyle::Stroke;
  glow.strokeWidth = 3;
  glow.SetBlurMask(1.5f + float(variant));
  Path curve;
  curve.MoveTo(10, float(h) - 20).CubicTo(float(w) / 3, 10, float(w) * 2 / 3, float(h), float(w) - 10, 30);
  c->DrawPath(curve, glow);
  Paint hairline;
  hairline.style = PaintStyle::Stroke;
  hairline.strokeWidth = 0;
  hairline.color = kWhite;
  c->Save();
  c->Scale(2.5, 1.5);
  c->DrawPath(curve, hairline);
  c->Restore();
  ImagePtr img = kittest::WhiteRectImage(150, 120, Rect::MakeLTRB(20, 20, 130, 100));
  Paint shadow;
  shadow.SetDropShadow({6, 8, 4.f + float(variant), 4.f + float(variant), 0xC0000000u, false});
  c->DrawImage(*img, float(w) - 160, float(h) - 130, {}, &shadow);
  std::vector<uint32_t> px(size_t(w) * size_t(h));
  if (!s->ReadPixels(px.data(), size_t(w) * 4, 0, 0, w, h)) return {};
  const std::string text = "Kick drum " + std::to_string(variant) + " with a long tail\nand a click";
  for (const Unicode::LineBreak& b : unicode.LineBreaks(text)) px.push_back(uint32_t(b.offset) * 2 + b.hard);
  return px;
}

TEST(KitThreads, EveryThreadDrawsWhatOneThreadAloneDraws) {
  constexpr int kVariants = 3, kThreads = 4, kRounds = 6;
  const UnicodePtr unicode = Unicode::MakeIcu();
  std::vector<std::vector<uint32_t>> expected;
  for (int v = 0; v < kVariants; ++v) {
    expected.push_back(DrawScene(v, *unicode));
    ASSERT_FALSE(expected.back().empty());
  }
  std::atomic<int> mismatches{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      // Each thread walks the variants in its own order, so surfaces of
      // different sizes come and go at the same time.
      for (int round = 0; round < kRounds; ++round) {
        const int v = (t + round) % kVariants;
        if (DrawScene(v, *unicode) != expected[size_t(v)]) ++mismatches;
      }
    });
  for (std::thread& th : threads) th.join();
  EXPECT_EQ(mismatches.load(), 0);
}

}  // namespace
