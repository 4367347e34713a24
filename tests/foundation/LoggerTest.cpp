// The log file: enabled only when the file exists at load, one scrambled
// Base64 line per message, failures reported once on the error stream.
#include "foundation/Logger.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "foundation/Base64.h"

namespace fs = std::filesystem;

namespace {

// Runs Logger against a real file in a folder of its own and checks both sides of it: the bytes in
// the log and the text on the error stream it was given. The fixture prepares the folder and the
// path but creates no file, so each test sets up its own starting state before it constructs a
// Logger, because the constructor decides whether logging is on. Written lines are decoded again,
// by hand and through DecodeLine, to show that the two agree.
class LoggerTest : public ::testing::Test {
 protected:
  // The folder is named after the running test and emptied first, so a log left by an earlier run
  // cannot switch logging on.
  void SetUp() override {
    mDir = fs::path(THUMPKIN_TEST_OUTPUT_DIR) / "logger" /
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(mDir);
    fs::create_directories(mDir);
    mFile = mDir / "Velmor.log";
  }
  // Binary mode keeps the "\r\n" endings visible. A missing file also gives "", so tests that care
  // about existence ask the file system as well.
  std::string ReadAll() {
    std::ifstream in(mFile, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  fs::path mDir, mFile;
};

TEST_F(LoggerTest, MissingFileDisablesLoggingSilently) {
  // The usual load: no log was asked for, so the host's error stream hears
  // nothing.
  std::ostringstream errors;
  Logger logger(mFile, Logger::DefaultKey, errors);
  EXPECT_FALSE(logger.Enabled());
  logger.Write("ignored");
  logger.Write("ignored too");
  EXPECT_EQ(errors.str(), "");
  EXPECT_FALSE(fs::exists(mFile));
}

TEST_F(LoggerTest, UnknownDocumentsFolderDisablesLoggingSilently) {
  std::ostringstream errors;
  Logger logger(fs::path(), Logger::DefaultKey, errors);
  EXPECT_FALSE(logger.Enabled());
  EXPECT_EQ(errors.str(), "");
}

TEST_F(LoggerTest, ALogThatCannotBeOpenedIsReported) {
  // A folder where the log file should be: it exists but is no file.
  fs::create_directories(mFile);
  std::ostringstream errors;
  Logger logger(mFile, Logger::DefaultKey, errors);
  EXPECT_FALSE(logger.Enabled());
  EXPECT_EQ(errors.str(), "Unable to open log file. Logging is disabled.\n");
}

TEST_F(LoggerTest, PresentFileIsEmptiedAtLoadAndLinesDecodeBack) {
  // The temporary stream closes at the end of this statement, so the old text is on disk before
  // the Logger opens the file.
  std::ofstream(mFile) << "previous run\r\n";
  std::ostringstream errors;
  Logger logger(mFile, Logger::DefaultKey, errors);
  ASSERT_TRUE(logger.Enabled());
  EXPECT_EQ(errors.str(), "");
  EXPECT_EQ(ReadAll(), "");

  // The empty message must still produce a line, 21 characters run past the end of the 20-byte
  // key, and the last message needs an explicit length because it starts with a zero byte.
  const std::string messages[] = {"[IKIT] OnReset", "", "123456789012345678901", std::string("\0\xFF\x80", 3)};
  for (const auto& m : messages) logger.Write(m);
  // The logger is still alive here, so lines must reach the file without waiting for its
  // destructor.
  const std::string text = ReadAll();
  size_t pos = 0;
  for (const auto& m : messages) {
    SCOPED_TRACE(m);
    const size_t end = text.find("\r\n", pos);
    ASSERT_NE(end, std::string::npos);
    const std::string line = text.substr(pos, end - pos);
    // Base64 first, then XOR with the key.
    const std::string scrambled = VELMOR::DecodeBase64(line);
    ASSERT_EQ(scrambled.size(), m.size());
    std::string back = scrambled;
    for (size_t i = 0; i < back.size(); ++i) back[i] = static_cast<char>(back[i] ^ Logger::DefaultKey[i % 20]);
    EXPECT_EQ(back, m);
    EXPECT_EQ(Logger::DecodeLine(line, Logger::DefaultKey), m);
    pos = end + 2;
  }
  // Nothing may follow the last line ending.
  EXPECT_EQ(pos, text.size());
}

TEST_F(LoggerTest, TwentyFirstByteReusesKeyByteZero) {
  const std::string message(21, 'a');
  const std::string scrambled = VELMOR::DecodeBase64(Logger::EncodeLine(message, Logger::DefaultKey));
  ASSERT_EQ(scrambled.size(), 21u);
  EXPECT_EQ(scrambled[20], scrambled[0]);
  EXPECT_EQ(scrambled[20], static_cast<char>('a' ^ Logger::DefaultKey[0]));
}

TEST_F(LoggerTest, DeletedFileDropsLinesSilently) {
  std::ofstream(mFile).close();
  std::ostringstream errors;
  Logger logger(mFile, Logger::DefaultKey, errors);
  ASSERT_TRUE(logger.Enabled());
  // The logger stays enabled from load, but a later Write must not create the file again.
  fs::remove(mFile);
  logger.Write("dropped");
  EXPECT_FALSE(fs::exists(mFile));
  EXPECT_EQ(errors.str(), "");
}

TEST_F(LoggerTest, KeyIsASettingWithTheBuiltInDefault) {
  EXPECT_EQ(std::string(Logger::DefaultKey).size(), Logger::KeyLength);
  // A value is taken only if it fits: nine characters are too few, and the last one has the right
  // length but ends in a control character.
  struct Case {
    const char* value;
    const char* key;
  } cases[] = {
      {nullptr, Logger::DefaultKey},
      {"abcdefghijklmnopqrst", "abcdefghijklmnopqrst"},
      {"too short", Logger::DefaultKey},
      {"abcdefghijklmnopqrs\x01", Logger::DefaultKey},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value ? c.value : "(unset)");
    if (c.value) ::setenv(Logger::KeyVariable, c.value, 1);
    else ::unsetenv(Logger::KeyVariable);
    EXPECT_EQ(Logger::KeyFromSetting(), c.key);
  }
  ::unsetenv(Logger::KeyVariable);

  std::ofstream(mFile).close();
  std::ostringstream errors;
  Logger logger(mFile, "abcdefghijklmnopqrst", errors);
  logger.Write("hello");
  std::string text = ReadAll();
  text.resize(text.size() - 2);
  EXPECT_EQ(Logger::DecodeLine(text, "abcdefghijklmnopqrst"), "hello");
  // The wrong key must fail, which proves that the key passed in was used.
  EXPECT_NE(Logger::DecodeLine(text, Logger::DefaultKey), "hello");
}

TEST_F(LoggerTest, DisabledProcessLoggerBuildsNoText) {
  // The process-wide logger follows the Documents folder; the test machine
  // has no Velmor.log there unless a developer made one.
  if (Logger::IsEnabled()) GTEST_SKIP() << "a Velmor.log exists in this user's Documents folder";
  bool built = false;
  // The text is built inside the callable, so a disabled logger must never run it.
  Logger::LogWith([&] {
    built = true;
    return std::string("expensive");
  });
  EXPECT_FALSE(built);
  Logger::Log("nothing happens");
}

}  // namespace
