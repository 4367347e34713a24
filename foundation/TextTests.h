// Tests on typed texts that tell the length-unit classifier what a text looks like.
// Thread: any (pure). Owns nothing. "ms" and "hz" are compared case-sensitively.
#pragma once

#include "foundation/StringUtils.h"

#include <algorithm>
#include <cctype>
#include <string>

// Contains "ms" and at least one number ("120 MS" is not milliseconds).
inline bool IsMillisecondsText(const std::string& text)
{
  return text.find("ms") != std::string::npos && !VELMOR::ExtractNumbers(text).empty();
}

// Contains "hz" and at least one number.
inline bool IsHertzText(const std::string& text)
{
  return text.find("hz") != std::string::npos && !VELMOR::ExtractNumbers(text).empty();
}

// Contains, in either case, one of the letters a to h ("120 Hz" too, for its "h").
inline bool IsNoteNameText(const std::string& text)
{
  return std::any_of(text.begin(), text.end(), [](unsigned char c) {
    const int lower = std::tolower(c);
    return lower >= 'a' && lower <= 'h';
  });
}

// Exactly one or two numbers.
inline bool IsNumberPairText(const std::string& text)
{
  const size_t count = VELMOR::ExtractNumbers(text).size();
  return count == 1 || count == 2;
}
