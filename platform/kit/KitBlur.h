// Gaussian blur of pixel planes for the kit's blur mask and drop shadow.
// Thread: any (works only on the buffer given). Owns nothing.
#pragma once

#include <cstdint>

namespace kit {

// Blurs every byte channel of a w x h buffer in place (bytesPerPixel 1 for
// alpha masks, 4 for premultiplied pixels). Sigmas in pixels; a sigma <= 0
// leaves that direction alone. Pixels outside the buffer count as 0.
// The kernel is the sampled Gaussian out to ceil(3 sigma); rows and columns
// holding only zeros cost next to nothing.
void GaussianBlur(uint8_t* data, int w, int h, int stride, int bytesPerPixel, double sigmaX, double sigmaY);

// Room a blur of sigma needs around the blurred shape, in pixels: beyond it
// the blur of a shape is zero.
int BlurMargin(double sigma);

}  // namespace kit
