// Record builders, escaping, the category filter and the default sinks.
// Thread: any; no locks (sinks are plain pointers set before use).
#include "graphics/Telemetry.h"

#include <cstdio>
#include <cstring>

namespace ikit::igfx {
namespace {

// Builds JSON text records and passes them to replaceable sink functions. A scheduler record must
// first pass the severity and category filter, while a Vulkan error record is held back only by
// its quiet flag. Both write their fixed fields, append the caller's through AppendField and call
// the sink directly, with text that lives only until that call returns.
void DiscardRecord(const char*) {}

// Begins with a comma, so the record must already hold a field. Only quoted values are escaped;
// keys and unquoted values go in unchanged and must already be valid there.
void AppendField(std::string& out, const TelemetryField& f) {
  out += ",\"";
  // A key given as null is stored empty; both are written as "field".
  out += (f.key && *f.key) ? f.key : "field";
  out += "\":";
  if (f.quoted) {
    out += '"';
    out += EscapeTelemetryText(f.value);
    out += '"';
  } else {
    out += f.value;
  }
}

const char* SeverityWord(TelemetrySeverity s) {
  switch (s) {
    case TelemetrySeverity::Error: return "error";
    case TelemetrySeverity::Warn: return "warn";
    case TelemetrySeverity::Info: return "info";
    case TelemetrySeverity::Debug: return "debug";
  }
  return "unknown";
}

// Runs opposite to the enum's own values, where Error is 0, so that a higher rank means more
// severe.
int SeverityRank(TelemetrySeverity s) {
  switch (s) {
    case TelemetrySeverity::Error: return 3;
    case TelemetrySeverity::Warn: return 2;
    case TelemetrySeverity::Info: return 1;
    default: return 0;
  }
}

}  // namespace

TelemetrySinkFn SchedulerTelemetrySink = &DiscardRecord;
TelemetrySinkFn VulkanErrorSink = &DiscardRecord;

TelemetryField TelemetryField::FromInt(const char* k, int32_t v) { return {k, std::to_string(v), false}; }
TelemetryField TelemetryField::FromUnsigned(const char* k, uint32_t v) { return {k, std::to_string(v), false}; }

std::string EscapeTelemetryText(const std::string& text) {
  std::string out;
  out.reserve(text.size() + 8);
  for (char c : text) {
    switch (c) {
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      default: out += c; break;
    }
  }
  return out;
}

int TelemetryCategoryLevel(const char* category) {
  if (!category) return 2;
  struct Level {
    const char* name;
    int level;
  };
  static constexpr Level kLevels[] = {
      {"/IGFX/SCHED/PaintBudget", 3}, {"/IGFX/SCHED/IdleState", 2},       {"/IGFX/SCHED/IdleForgiveness", 2},
      {"/IGFX/SCHED/VBlankDispatch", 3}, {"/IGFX/SCHED/ParamQueueDepth", 3}, {"/IGFX/SCHED/Rollout", 2},
      {"/IGFX/SCHED/Alerts", 1},
  };
  // Names must match exactly, including case; any other category gets level 2, the same as null.
  for (const Level& l : kLevels)
    if (std::strcmp(category, l.name) == 0) return l.level;
  return 2;
}

void ReportSchedulerTelemetry(const char* category, const char* stage, TelemetrySeverity severity,
                              const TelemetryField* begin, const TelemetryField* end) {
  // Debug needs its own test: a level 3 category lowers the threshold below to 0, which rank 0
  // would pass.
  if (severity == TelemetrySeverity::Debug) return;
  // "/IGFX/SCHED/Alerts" has level 1, so the threshold is 2: Warn passes and Info is dropped. At
  // level 2 Info passes too.
  if (SeverityRank(severity) < 3 - TelemetryCategoryLevel(category)) return;
  std::string text = "{\"category\":\"";
  text += category ? category : "unknown";
  text += "\",\"stage\":\"";
  text += stage ? stage : "unspecified";
  text += "\",\"severity\":\"";
  text += SeverityWord(severity);
  text += '"';
  // A null begin means no extra fields; end is one past the last field.
  for (const TelemetryField* f = begin; f && f != end; ++f) AppendField(text, *f);
  text += '}';
  // The pointer is copied once so that the null test and the call use the same value.
  TelemetrySinkFn sink = SchedulerTelemetrySink;
  if (sink) sink(text.c_str());
}

void ReportVulkanError(const char* event, const char* stage, bool quiet, const TelemetryField* begin,
                       const TelemetryField* end) {
  if (quiet) return;
  std::string text = "{\"event\":\"";
  text += event ? event : "unknown";
  text += "\",\"stage\":\"";
  text += stage ? stage : "unspecified";
  text += "\",\"severity\":\"error\"";
  for (const TelemetryField* f = begin; f && f != end; ++f) AppendField(text, *f);
  text += "}\n";
  TelemetrySinkFn sink = VulkanErrorSink;
  if (sink) sink(text.c_str());
}

std::string TelemetryHex(uint64_t value) {
  // The longest result, "0x" with 16 digits and the terminator, takes 19 bytes; 255 gives "0xFF".
  char buf[32];
  std::snprintf(buf, sizeof buf, "0x%llX", static_cast<unsigned long long>(value));
  return buf;
}

}  // namespace ikit::igfx
