// One-line records (JSON object syntax) describing scheduler decisions and
// Vulkan failures, handed to two replaceable process-wide sinks that discard
// everything unless an embedding build installs its own.
// Thread: any (builders use only their arguments); owns nothing.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <string>

namespace ikit::igfx {

// One named value of a record. `quoted` values are written as JSON strings
// (escaped); others (numbers, true, false) are written as they are.
struct TelemetryField {
  const char* key;
  std::string value;
  bool quoted;

  TelemetryField(const char* k, std::string v, bool q) : key(k ? k : ""), value(std::move(v)), quoted(q) {}
  static TelemetryField FromInt(const char* k, int32_t v);
  static TelemetryField FromUnsigned(const char* k, uint32_t v);
  static TelemetryField FromBool(const char* k, bool v) { return {k, v ? "true" : "false", false}; }
  static TelemetryField Text(const char* k, std::string v) { return {k, std::move(v), true}; }
};

enum class TelemetrySeverity : int32_t { Error = 0, Warn = 1, Info = 2, Debug = 3 };

using TelemetrySinkFn = void (*)(const char* record);
// Scheduler records arrive without line end, Vulkan error records with one.
// Set once (by an embedding build) before any window opens; read unlocked.
extern TelemetrySinkFn SchedulerTelemetrySink;
extern TelemetrySinkFn VulkanErrorSink;

std::string EscapeTelemetryText(const std::string& text);

// Level of a category: a record survives when its severity rank (Error 3,
// Warn 2, Info 1, others 0) is at least 3 - level. Debug never survives.
int TelemetryCategoryLevel(const char* category);

void ReportSchedulerTelemetry(const char* category, const char* stage, TelemetrySeverity severity,
                              const TelemetryField* begin, const TelemetryField* end);
void ReportVulkanError(const char* event, const char* stage, bool quiet, const TelemetryField* begin,
                       const TelemetryField* end);

// Convenience forms over an initializer list or vector of fields.
template <typename Fields>
void ReportSchedulerTelemetry(const char* category, const char* stage, TelemetrySeverity severity,
                              const Fields& fields) {
  ReportSchedulerTelemetry(category, stage, severity, std::data(fields), std::data(fields) + std::size(fields));
}
template <typename Fields>
void ReportVulkanError(const char* event, const char* stage, const Fields& fields) {
  ReportVulkanError(event, stage, false, std::data(fields), std::data(fields) + std::size(fields));
}
inline void ReportSchedulerTelemetry(const char* category, const char* stage, TelemetrySeverity severity,
                                     std::initializer_list<TelemetryField> fields) {
  ReportSchedulerTelemetry(category, stage, severity, fields.begin(), fields.end());
}
inline void ReportVulkanError(const char* event, const char* stage, std::initializer_list<TelemetryField> fields) {
  ReportVulkanError(event, stage, false, fields.begin(), fields.end());
}
inline void ReportVulkanError(const char* event, const char* stage) {
  ReportVulkanError(event, stage, false, nullptr, nullptr);
}

// "0x%llX" text of a handle or pointer value, for "image"/"imageView" fields.
std::string TelemetryHex(uint64_t value);

}  // namespace ikit::igfx
