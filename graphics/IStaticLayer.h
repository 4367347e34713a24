// The static part of a drawing (background, border, scale, label) kept in a
// layer at the context's current scales and painted from it until its
// rectangle, the scales or its key change; what depends on a value is drawn
// on top by the caller. LayerKey collects, field by field, everything the
// static drawing reads (colours as resolved, sizes, texts, state), so that
// a skin colour or state change draws the layer again.
// Thread: ui (inside a paint). Owns its layer and key bytes.
#pragma once

#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>

#include "foundation/IPattern.h"
#include "graphics/IGfxLayer.h"

namespace ikit::igfx {

class IGfx;
struct IBlend;
struct IText;

class LayerKey
{
public:
  // Numbers, enums and other types without padding bytes.
  template <class T>
  LayerKey& Add(const T& value)
  {
    static_assert(std::is_arithmetic_v<T> || std::is_enum_v<T> || std::is_pointer_v<T>,
                  "add a composite field by field");
    Append(&value, sizeof(T));
    return *this;
  }
  LayerKey& Add(std::string_view text);
  LayerKey& Add(const std::string& text) { return Add(std::string_view(text)); }
  LayerKey& Add(const char* text) { return Add(std::string_view(text ? text : "")); }
  LayerKey& Add(const IColor& color);
  LayerKey& Add(const IPattern& pattern);
  LayerKey& Add(const IRECT& r);
  LayerKey& Add(const IBlend& blend);
  LayerKey& Add(const IText& text);
  LayerKey& Add(const IStrokeStyle& stroke);

  const std::string& Bytes() const { return mBytes; }
  void Clear() { mBytes.clear(); }

private:
  void Append(const void* p, size_t n) { mBytes.append(static_cast<const char*>(p), n); }
  std::string mBytes;
};

class StaticLayer
{
public:
  // The layer belongs to its owner's look: a copy starts without one, and
  // an assignment drops it.
  StaticLayer() = default;
  StaticLayer(const StaticLayer&) {}
  StaticLayer& operator=(const StaticLayer&)
  {
    Invalidate();
    return *this;
  }
  // Paints the kept layer of r grown by `margin` on each side (room for
  // antialiased edges and strokes outside r), after drawing it with `draw`
  // when it is missing, was drawn at other scales or over another rectangle,
  // or `key` differs from the one it was drawn with. `draw` draws in the
  // context's coordinates, as it would straight onto the frame.
  void Paint(IGfx& g, const IRECT& r, const LayerKey& key, const std::function<void(IGfx&)>& draw,
             const IBlend* blend = nullptr, float margin = 2.f);
  // The next Paint draws the layer again.
  void Invalidate() { mLayer.reset(); }
  // Drawn again by the last Paint (for tests and counters).
  bool WasRedrawn() const { return mRedrawn; }
  // Bytes the kept layer's pixels take (4 a device pixel; 0 without one).
  size_t PixelBytes() const;

private:
  ILayerPtr mLayer;
  IRECT mRect;
  std::string mKey;
  bool mRedrawn = false;
};

} // namespace ikit::igfx
