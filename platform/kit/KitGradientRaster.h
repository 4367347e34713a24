// Gradients the kit rasterises itself into premultiplied pixels of a device
// rectangle, to be drawn as an image: sweep gradients, which Cairo lacks,
// and linear ones, which Cairo draws at several nanoseconds a pixel at any
// angle (a table lookup per pixel here). Pixels are sampled at their centres,
// as Cairo samples its own gradients.
// Thread: any. Shares its colour table with the thread's cache of tables.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/kit/KitGeometry.h"
#include "platform/kit/KitShader.h"

namespace kit {

// Premultiplies an unpremultiplied colour whose alpha is scaled by `alpha` (0..1).
uint32_t PremulColor(Color c, float alpha);

// Writes w x h pixels (stride bytes a row) of a sweep shader, device pixel
// (x0 + i, y0 + j) taking the colour at its centre; deviceToShader maps
// device points to the shader's own space. Transparent when it is null.
void RasterSweep(const Shader& s, float alpha, const Matrix* deviceToShader, int x0, int y0, int w, int h,
                 uint8_t* pixels, int stride);

// A linear shader's colours in a table fine enough that a looked-up pixel
// is within a level or two of Cairo's own gradient.
class LinearRaster {
 public:
  LinearRaster(const Shader& s, float alpha);
  // False when Cairo should draw this gradient: tile modes that jump
  // (Repeat, Decal) or stops that do, coincident end points, or a change too
  // steep for the table.
  bool Ok() const { return mTable != nullptr; }
  // True when, under deviceToShader, each device row is one colour.
  bool ConstantRows(const Matrix& deviceToShader) const;
  // As RasterSweep; only when Ok.
  void Raster(const Matrix* deviceToShader, int x0, int y0, int w, int h, uint8_t* pixels, int stride) const;
  // The colour table (the same object for the same stops and alpha while
  // the thread's cache keeps it) and the shader it was made for.
  const std::shared_ptr<const std::vector<uint32_t>>& Table() const { return mTable; }
  const Shader& GetShader() const { return mShader; }

 private:
  // Fills `out` (empty when Cairo should draw the gradient).
  static void Build(const std::vector<Color>& colors, const std::vector<float>& positions, float alpha,
                    std::vector<uint32_t>& out);

  const Shader& mShader;
  // Premultiplied colours at t = i / (size - 1); built once per stops and
  // alpha on each thread and shared (null when not Ok).
  std::shared_ptr<const std::vector<uint32_t>> mTable;
};

}  // namespace kit
