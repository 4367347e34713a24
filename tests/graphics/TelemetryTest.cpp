// Telemetry record text, escaping, category filter and sinks.
#include "graphics/Telemetry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ikit::igfx;

namespace {

// Swaps the two global telemetry sinks for functions that collect records in vectors, then
// compares the record text exactly. The sinks are plain function pointers and cannot carry state,
// so the vectors are globals. The fixture empties them and installs the capturing functions before
// each test, and puts the earlier sinks back afterwards, even when a test has set them to null.
std::vector<std::string> gScheduler;
std::vector<std::string> gVulkan;
// Copies the text into a string, so the record need not outlive the call.
void CaptureScheduler(const char* r) { gScheduler.emplace_back(r); }
void CaptureVulkan(const char* r) { gVulkan.emplace_back(r); }

class TelemetryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gScheduler.clear();
    gVulkan.clear();
    // Saved before the replacement below, or TearDown would have nothing to go back to.
    mSavedScheduler = SchedulerTelemetrySink;
    mSavedVulkan = VulkanErrorSink;
    SchedulerTelemetrySink = &CaptureScheduler;
    VulkanErrorSink = &CaptureVulkan;
  }
  void TearDown() override {
    SchedulerTelemetrySink = mSavedScheduler;
    VulkanErrorSink = mSavedVulkan;
  }
  TelemetrySinkFn mSavedScheduler = nullptr;
  TelemetrySinkFn mSavedVulkan = nullptr;
};

}  // namespace

// Extra fields follow event, stage and severity in the order given, and numbers stand without
// quotes. The Vulkan record ends with a line feed; the scheduler's does not, as the next test
// shows.
TEST_F(TelemetryTest, VulkanRecordKeepsKeyOrderAndEndsWithLineFeed) {
  ReportVulkanError("CreateVulkanContext", "vkCreateSemaphore",
                    {TelemetryField::FromInt("vkResult", -4), TelemetryField::Text("semaphore", "renderFinished")});
  ASSERT_EQ(gVulkan.size(), 1u);
  EXPECT_EQ(gVulkan[0],
            "{\"event\":\"CreateVulkanContext\",\"stage\":\"vkCreateSemaphore\",\"severity\":\"error\","
            "\"vkResult\":-4,\"semaphore\":\"renderFinished\"}\n");
}

TEST_F(TelemetryTest, DefaultsForMissingTexts) {
  ReportVulkanError(nullptr, nullptr);
  // A null key becomes "field", and the false flag leaves the value 1 without quotes.
  ReportSchedulerTelemetry(nullptr, nullptr, TelemetrySeverity::Warn, {TelemetryField(nullptr, "1", false)});
  ASSERT_EQ(gVulkan.size(), 1u);
  EXPECT_EQ(gVulkan[0], "{\"event\":\"unknown\",\"stage\":\"unspecified\",\"severity\":\"error\"}\n");
  ASSERT_EQ(gScheduler.size(), 1u);
  EXPECT_EQ(gScheduler[0], "{\"category\":\"unknown\",\"stage\":\"unspecified\",\"severity\":\"warn\",\"field\":1}");
}

// The record is still sent; only its severity word falls back to "unknown".
TEST_F(TelemetryTest, SeverityWordForValueOutsideEnumeration) {
  ReportSchedulerTelemetry("/IGFX/SCHED/PaintBudget", "s", static_cast<TelemetrySeverity>(7), {});
  ASSERT_EQ(gScheduler.size(), 1u);
  EXPECT_EQ(gScheduler[0], "{\"category\":\"/IGFX/SCHED/PaintBudget\",\"stage\":\"s\",\"severity\":\"unknown\"}");
}

// Other control characters and UTF-8 bytes pass through unchanged, so \x01 comes out as it went
// in.
TEST_F(TelemetryTest, EscapesOnlyTabLineFeedReturnQuoteBackslash) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"a\tb", "a\\tb"},   {"a\nb", "a\\nb"}, {"a\rb", "a\\rb"}, {"say \"x\"", "say \\\"x\\\""},
      {"c:\\d", "c:\\\\d"}, {"\x01", "\x01"},  {"\xC3\xA9", "\xC3\xA9"}, {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(EscapeTelemetryText(c.in), c.out);
  }
  // Field values are escaped while the record is built, so callers pass raw text; escaping it
  // beforehand would double the backslashes.
  ReportVulkanError("e", "s", {TelemetryField::Text("v", "\t\"\\")});
  ASSERT_EQ(gVulkan.size(), 1u);
  EXPECT_NE(gVulkan[0].find("\"v\":\"\\t\\\"\\\\\""), std::string::npos);
}

TEST_F(TelemetryTest, NumbersFromSignedAndUnsigned) {
  EXPECT_EQ(TelemetryField::FromUnsigned("k", 4294967295u).value, "4294967295");
  // The same 32 bits read as signed give -1, so the choice of function decides what is printed.
  EXPECT_EQ(TelemetryField::FromInt("k", static_cast<int32_t>(4294967295u)).value, "-1");
  EXPECT_FALSE(TelemetryField::FromInt("k", 1).quoted);
  EXPECT_EQ(TelemetryHex(0xABCull), "0xABC");
}

// Alerts starts at Warn, while unknown and null categories let Info through but not Debug. A
// severity outside the enumeration passes for PaintBudget and is dropped for Rollout, although
// both let Info through.
TEST_F(TelemetryTest, CategoryLevelsDecideWhatIsBuilt) {
  struct Case {
    const char* category;
    TelemetrySeverity severity;
    bool emitted;
  } cases[] = {
      {"/IGFX/SCHED/Alerts", TelemetrySeverity::Info, false},
      {"/IGFX/SCHED/Alerts", TelemetrySeverity::Warn, true},
      {"/IGFX/SCHED/Alerts", TelemetrySeverity::Error, true},
      {"/IGFX/SCHED/Rollout", TelemetrySeverity::Info, true},
      {"/IGFX/SCHED/PaintBudget", TelemetrySeverity::Info, true},
      {"/IGFX/SCHED/PaintBudget", TelemetrySeverity::Debug, false},
      {"/IGFX/SCHED/PaintBudget", static_cast<TelemetrySeverity>(9), true},
      {"/IGFX/SCHED/Rollout", static_cast<TelemetrySeverity>(9), false},
      {"/igfx/sched/alerts", TelemetrySeverity::Info, true},  // compared case-sensitively: level 2
      {nullptr, TelemetrySeverity::Info, true},
      {nullptr, TelemetrySeverity::Debug, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.category ? c.category : "(null)");
    // Emptied for each case, so the size below counts this case's record alone.
    gScheduler.clear();
    ReportSchedulerTelemetry(c.category, "stage", c.severity, {});
    EXPECT_EQ(gScheduler.size(), c.emitted ? 1u : 0u);
  }
}

TEST_F(TelemetryTest, QuietVulkanRecordAndNullSinkDropSilently) {
  // The true flag suppresses the record although a sink is installed.
  ReportVulkanError("e", "s", true, nullptr, nullptr);
  EXPECT_TRUE(gVulkan.empty());
  VulkanErrorSink = nullptr;
  SchedulerTelemetrySink = nullptr;
  // With null sinks both report functions must return without calling through the pointer, even
  // for an error.
  ReportVulkanError("e", "s");
  ReportSchedulerTelemetry("c", "s", TelemetrySeverity::Error, {});
  EXPECT_TRUE(gVulkan.empty());
  EXPECT_TRUE(gScheduler.empty());
}
