// Random numbers: uniform doubles from a per-thread generator, and random identifiers.
// Thread: any (each thread owns its generator, seeded on its first call). Owns nothing shared.
#pragma once

#include <string>

namespace VELMOR {

// Uniform in [min(a, b), max(a, b)); equal bounds give that bound. Bounds beyond +-9e300 are
// narrowed to it so that the span stays finite.
double RandomDouble(double a, double b);

// 16 lower-case hexadecimal digits: the bit pattern of a random double.
std::string RandomHexId();

} // namespace VELMOR
