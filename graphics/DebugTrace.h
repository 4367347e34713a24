// The framework's trace hook. Key handling, state serialisation and
// parameter-change paths call it; in this system it does nothing, so it is
// safe anywhere, the audio thread included. Thread: any. Owns nothing.
#pragma once

inline void DebugTrace(const char* function, int line, const char* format, ...) noexcept {
  (void)function;
  (void)line;
  (void)format;
}

#define TRACE_HERE(...) DebugTrace(__func__, __LINE__, __VA_ARGS__)
