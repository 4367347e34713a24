// The optional diagnostic log: one process-wide Logger, built on first use
// (and at library load; a module object, freed when the host is done with
// the module), writes each message as one scrambled Base64 line to
// Documents/Velmor/Velmor.log -- only when that file existed at load.
// Thread: any (audio included): the disabled path is one flag test and never
// builds text, locks or allocates; enabled writers are serialised by a mutex.
// Owns the log file's stream.
#pragma once

#include <filesystem>
#include <fstream>
#include <iosfwd>
#include <mutex>
#include <string>
#include <string_view>

class Logger {
 public:
  // The scramble key: 20 printable ASCII characters. The program and any log
  // reader share it by configuration: the environment variable below, read
  // when the logger is built, else the built-in default.
  static constexpr size_t KeyLength = 20;
  static constexpr const char* DefaultKey = "Velmor-Thumpkin-2.8!";
  static constexpr const char* KeyVariable = "VELMOR_LOG_KEY";

  // The process-wide logger (Documents folder lookup, key from the setting,
  // failures to open an existing log on stderr). Safe from
  // static-initialisation order.
  static Logger& Instance();

  // Appends one line when logging is on; otherwise returns at once. Callers
  // that build their text (prefixes, numbers) either test IsEnabled() first or
  // use LogWith so nothing is built while logging is off.
  static void Log(std::string_view message) {
    Logger& logger = Instance();
    if (logger.mEnabled) logger.Write(message);
  }
  template <class MakeMessage>
  static void LogWith(MakeMessage&& make) {
    Logger& logger = Instance();
    if (logger.mEnabled) logger.Write(make());
  }
  static bool IsEnabled() { return Instance().mEnabled; }

  // A logger on a given file (empty path: the Documents folder could not be
  // told) with a given key, reporting to `errors` when the file exists but
  // cannot be opened; a missing file (or path) turns logging off silently.
  // The process-wide one is built with Documents/Velmor/Velmor.log.
  Logger(const std::filesystem::path& logFile, std::string key, std::ostream& errors);
  Logger(const Logger&) = delete;
  Logger& operator=(const Logger&) = delete;

  // Instance forms of Log and IsEnabled.
  void Write(std::string_view message);
  bool Enabled() const { return mEnabled; }
  const std::filesystem::path& Path() const { return mPath; }
  const std::string& Key() const { return mKey; }

  // The key of the setting: its value when it is 20 printable ASCII
  // characters, else the default.
  static std::string KeyFromSetting();
  // The log file of the process-wide logger; empty when the Documents folder
  // cannot be told.
  static std::filesystem::path DefaultLogFile();
  // One line's text for a message, and the message back from a line.
  static std::string EncodeLine(std::string_view message, std::string_view key);
  static std::string DecodeLine(std::string_view line, std::string_view key);

 private:
  std::mutex mLock;
  std::ofstream mStream;
  std::filesystem::path mPath;
  std::string mKey;
  bool mEnabled = false;  // written only while the logger is built
};
