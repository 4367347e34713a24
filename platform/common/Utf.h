// The one UTF-8 <-> UTF-16 conversion of every layer. Each longest ill-formed
// UTF-8 run and each unpaired surrogate becomes U+FFFD (the strict variants
// refuse instead). Thread: any; owns nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace utf {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes the sequence at text[i] after the well-formedness table of the
// Unicode Standard. Returns the code point, or -1 for the longest ill-formed
// run; `length` receives the bytes consumed (at least 1).
int32_t DecodeUtf8At(std::string_view text, size_t i, size_t& length);

// Appends one code point (U+FFFD for a surrogate or a value past U+10FFFF).
void AppendUtf8(std::string& out, char32_t cp);
void AppendUtf16(std::u16string& out, char32_t cp);

std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);

// Units up to the first zero (at most `max`); a null pointer reads as empty.
std::string Utf16ZToUtf8(const char16_t* text, size_t max = static_cast<size_t>(-1));
std::u16string Utf8ZToUtf16(const char* text);

// Strict: no value at all when the input holds anything ill-formed.
std::optional<std::u16string> Utf8ToUtf16Strict(std::string_view text);
std::optional<std::string> Utf16ToUtf8Strict(std::u16string_view text);

}  // namespace utf
