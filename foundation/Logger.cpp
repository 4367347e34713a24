// The log file writer. Thread: any; see Logger.h.
#include "foundation/Logger.h"

#include <cstdlib>
#include <iostream>
#include <system_error>

#include "foundation/Base64.h"
#include "foundation/Files.h"
#include "platform/common/ModuleObjects.h"

namespace {

std::string Scrambled(std::string_view message, std::string_view key) {
  std::string out(message);
  for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<char>(out[i] ^ key[i % key.size()]);
  return out;
}

void Report(std::ostream& errors, const char* text) {
  errors << text << '\n';
  errors.flush();
}

// A module object: freed when the host is done with the module, never by
// static destruction (code that runs then may still log). Every line is
// flushed, so nothing is lost when the process ends.
standin::ModuleObject<Logger> gLogger;

// Built while the library is loaded, before other code can log.
[[maybe_unused]] const bool gBuiltAtLoad = (Logger::Instance(), true);

}  // namespace

Logger& Logger::Instance() {
  return gLogger.Get([] { return new Logger(DefaultLogFile(), KeyFromSetting(), std::cerr); });
}

std::string Logger::KeyFromSetting() {
  const char* value = std::getenv(KeyVariable);
  if (value == nullptr) return DefaultKey;
  const std::string key(value);
  if (key.size() != KeyLength) return DefaultKey;
  for (char c : key)
    if (c < 0x20 || c > 0x7E) return DefaultKey;
  return key;
}

std::filesystem::path Logger::DefaultLogFile() {
  const std::filesystem::path documents = VELMOR::DocumentsFolder();
  if (documents.empty()) return {};
  return VELMOR::AppendVelmorFolder(documents) / "Velmor.log";
}

Logger::Logger(const std::filesystem::path& logFile, std::string key, std::ostream& errors)
    : mPath(logFile), mKey(std::move(key)) {
  if (mKey.size() != KeyLength) mKey = DefaultKey;
  mEnabled = true;
  // No log to write (no Documents folder, or no log file in it: the normal
  // case, since the user creates the file to ask for a log): logging is off
  // and nothing is said, so a host's error stream stays quiet at every load.
  // Only a log that exists but cannot be opened is reported.
  if (mPath.empty()) {
    mEnabled = false;
    return;
  }
  std::error_code ec;
  if (!std::filesystem::exists(mPath, ec)) {
    mEnabled = false;
    return;
  }
  {
    // Empties the log once per load.
    std::ofstream truncate(mPath, std::ios::out | std::ios::trunc);
    if (!truncate) {
      mEnabled = false;
      Report(errors, "Unable to open log file. Logging is disabled.");
      return;
    }
  }
  mStream.open(mPath, std::ios::out | std::ios::app);
  if (!mStream) {
    mEnabled = false;
    Report(errors, "Unable to open log file in append mode. Logging is disabled.");
  }
}

void Logger::Write(std::string_view message) {
  if (!mEnabled) return;
  const std::string line = EncodeLine(message, mKey);  // built before the lock
  std::lock_guard<std::mutex> guard(mLock);
  std::error_code ec;
  if (!std::filesystem::exists(mPath, ec)) return;  // deleted while running: dropped
  // The file's lines end with CR LF.
  mStream << line << "\r\n";
  mStream.flush();
}

std::string Logger::EncodeLine(std::string_view message, std::string_view key) {
  if (key.empty()) key = DefaultKey;
  return VELMOR::EncodeBase64(Scrambled(message, key));
}

std::string Logger::DecodeLine(std::string_view line, std::string_view key) {
  if (key.empty()) key = DefaultKey;
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  return Scrambled(VELMOR::DecodeBase64(line), key);
}
