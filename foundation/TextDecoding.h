// Text decoding for labels: bytes of unknown encoding (byte-order mark
// UTF-8, UTF-16LE, UTF-16BE, none meaning UTF-8) to well-formed UTF-8 in
// Unicode Normalization Form C, stream-safe (at most 30 non-starters in a run).
// Thread: any (no state; the normalisation tables are ICU's). Owns nothing.
#pragma once

#include <string>
#include <string_view>

namespace VELMOR {

// Chooses the encoding by the mark, converts to UTF-8 (unpaired surrogates
// and ill-formed UTF-8 become U+FFFD), then ComposeUtf8.
std::string DecodeText(std::string_view bytes);

// Decodes UTF-8 (one U+FFFD per maximal ill-formed subpart), inserts U+034F
// before a 31st consecutive non-starter, normalises to NFC and encodes
// shortest-form UTF-8. Pure ASCII comes back unchanged.
std::string ComposeUtf8(std::string_view bytes);

}  // namespace VELMOR
