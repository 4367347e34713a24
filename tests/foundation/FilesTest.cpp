// Folders, exclusive temporary files, lines, markers, path texts and the
// clipboard file (over an in-memory clipboard), on the stand-ins' test clock.
#include "foundation/Files.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>

#include "platform/common/StandIn.h"
#include "tests/support/FakeClipboard.h"

namespace fs = std::filesystem;

namespace {

// Runs the file, folder, path and clipboard calls on real files in a directory of each test's own.
// TMPDIR points into that directory, so temporary files land where a test can inspect them. The
// clock is under the test's control, which makes names built from the time predictable and lets
// the clipboard cache expire on demand, and scripted faults make folder lookups fail. SetUp saves
// the environment before changing it, and TearDown puts it back and resets the shared state for
// the next test.
class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    standin::ResetAll();
    mClipboard.emplace();
    mDir = fs::path(THUMPKIN_TEST_OUTPUT_DIR) / "files" / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // Files left by an earlier run would break the checks that count entries or expect a path to
    // be absent.
    fs::remove_all(mDir);
    fs::create_directories(mDir);
    // The old values must be saved before setenv below replaces TMPDIR, or TearDown would restore
    // the test's own folder.
    Remember("TMPDIR");
    Remember("XDG_DOCUMENTS_DIR");
    Remember("XDG_DATA_HOME");
    ::setenv("TMPDIR", (mDir / "tmp").c_str(), 1);
    fs::create_directories(mDir / "tmp");
    // Let the cache forget earlier tests' files.
    standin::Clock::UseManual(true, 1000000000000ull);
    // The cache answers for 500 ms and may still hold another test's path. Storing an empty path
    // and moving on by 1000 ms makes the first read of a test go to the fake clipboard.
    VELMOR::ClipboardFile(VELMOR::Path());
    standin::Clock::AdvanceMs(1000);
  }
  void TearDown() override {
    for (auto& [name, value] : mSaved) {
      if (value.empty()) ::unsetenv(name.c_str());
      else ::setenv(name.c_str(), value.c_str(), 1);
    }
    // The fake goes before the general reset, the reverse of the order in SetUp.
    mClipboard.reset();
    standin::ResetAll();
  }
  // An unset variable and an empty one are both saved as "", and TearDown unsets the variable in
  // either case.
  void Remember(const char* name) {
    const char* v = std::getenv(name);
    mSaved.emplace_back(name, v ? v : "");
  }
  // Binary mode keeps "\r\n" as two bytes, which the line-ending checks depend on. A file that
  // cannot be opened reads as "".
  static std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Replaces existing contents. The temporary stream closes at the end of the statement, so the
  // bytes are in the file before the next line runs.
  static void Write(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

  fs::path mDir;
  std::vector<std::pair<std::string, std::string>> mSaved;
  // Optional so that it can be built after the reset in SetUp and destroyed before the one in
  // TearDown.
  std::optional<testsupport::FakeClipboard> mClipboard;
};

TEST_F(FilesTest, DocumentsFolderFollowsTheEnvironment) {
  ::setenv("XDG_DOCUMENTS_DIR", (mDir / "docs").c_str(), 1);
  EXPECT_EQ(VELMOR::DocumentsFolder(), mDir / "docs");
  ::unsetenv("XDG_DOCUMENTS_DIR");
  // HOME may be unset where the tests run; the fallback is then not checked.
  if (const char* home = std::getenv("HOME")) {
    EXPECT_EQ(VELMOR::DocumentsFolder(), fs::path(home) / "Documents");
  }
  // A failed lookup gives an empty path and raises nothing.
  standin::Faults::Script("DocumentsFolder", 1);
  EXPECT_TRUE(VELMOR::DocumentsFolder().empty());
  EXPECT_EQ(VELMOR::AppendVelmorFolder("/x"), fs::path("/x/Velmor"));
}

TEST_F(FilesTest, CreateFoldersReportsWhatItDid) {
  EXPECT_TRUE(VELMOR::CreateFolders(mDir / "a" / "b"));
  EXPECT_FALSE(VELMOR::CreateFolders(mDir / "a" / "b"));
  Write(mDir / "file", "x");
  try {
    // A plain file stands where a folder is needed. That raises an error, whereas a folder that
    // already exists only returns false.
    VELMOR::CreateFolders(mDir / "file" / "sub");
    ADD_FAILURE() << "no error";
  } catch (const fs::filesystem_error& e) {
    EXPECT_NE(std::string(e.what()).find("create_directories"), std::string::npos);
  }
}

TEST_F(FilesTest, TempFilesAreExclusiveAndNeverAppended) {
  // The clock stands still: both files get the same time, the second moves on.
  const fs::path first = VELMOR::WriteTempFile("one", ".txt");
  const fs::path second = VELMOR::WriteTempFile("two", ".txt");
  ASSERT_FALSE(first.empty());
  ASSERT_FALSE(second.empty());
  EXPECT_NE(first, second);
  EXPECT_EQ(Read(first), "one\r\n");
  EXPECT_EQ(Read(second), "two\r\n");
  const std::string hex = first.stem().string();
  // The name is the clock in microseconds, in lower-case hex. It can be worked out after the fact
  // because the manual clock has not moved since the file was written.
  EXPECT_EQ(hex, [] {
    char t[32];
    std::snprintf(t, sizeof t, "%llx", static_cast<unsigned long long>(standin::Clock::NowNs() / 1000));
    return std::string(t);
  }());

  // A file that happens to have the next name is left alone.
  standin::Clock::AdvanceMs(5);
  // Works out the name the next call would try first, so that a foreign file can occupy it.
  char name[32];
  std::snprintf(name, sizeof name, "%llx.txt", static_cast<unsigned long long>(standin::Clock::NowNs() / 1000));
  Write(mDir / "tmp" / name, "someone else's");
  const fs::path third = VELMOR::WriteTempFile("three", ".txt");
  EXPECT_NE(third.filename().string(), name);
  EXPECT_EQ(Read(mDir / "tmp" / name), "someone else's");
  EXPECT_EQ(Read(third), "three\r\n");

  // Both folders are made at the same clock reading, so the second has to move past the name the
  // first one took.
  const fs::path folderA = VELMOR::MakeTempFolder();
  const fs::path folderB = VELMOR::MakeTempFolder();
  EXPECT_NE(folderA, folderB);
  EXPECT_TRUE(fs::is_directory(folderA));
  EXPECT_TRUE(fs::is_directory(folderB));
}

TEST_F(FilesTest, PrivateTempFolderIsOursAloneAndRenewedWhenSpoiled) {
  const auto privateTo = [](const fs::path& folder) {
    struct stat info {};
    // lstat looks at the entry itself, so a link to a folder fails S_ISDIR. The mask 077 covers
    // the group and other bits: mode 0750 leaves 050 and is refused, 0700 leaves 0.
    return ::lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() &&
           (info.st_mode & 077) == 0;
  };
  const fs::path first = VELMOR::PrivateTempFolder();
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(first.parent_path(), mDir / "tmp");
  EXPECT_TRUE(privateTo(first));
  EXPECT_EQ(VELMOR::PrivateTempFolder(), first) << "kept while it stays private";

  const fs::path file = VELMOR::WriteTempFileIn(first, "in", ".txt");
  EXPECT_EQ(file.parent_path(), first);
  EXPECT_EQ(Read(file), "in\r\n");
  // An empty folder path gives no file, so a failed PrivateTempFolder can be passed straight on.
  EXPECT_TRUE(VELMOR::WriteTempFileIn({}, "x", ".txt").empty());

  // Opened to others: a new folder, the old one left as it is.
  fs::permissions(first, fs::perms::group_read | fs::perms::group_exec, fs::perm_options::add);
  // The folder is checked again on every call; the added group bits, 050, are enough to have it
  // replaced.
  const fs::path second = VELMOR::PrivateTempFolder();
  EXPECT_NE(second, first);
  EXPECT_TRUE(privateTo(second));
  EXPECT_TRUE(fs::exists(file));

  // Replaced by a link to somebody's folder: never followed.
  fs::remove_all(second);
  fs::create_directories(mDir / "elsewhere");
  // The target has owner-only permissions, so being reached through a link is the one reason left
  // to refuse it.
  fs::permissions(mDir / "elsewhere", fs::perms::owner_all, fs::perm_options::replace);
  fs::create_directory_symlink(mDir / "elsewhere", second);
  const fs::path third = VELMOR::PrivateTempFolder();
  EXPECT_NE(third, second);
  EXPECT_TRUE(privateTo(third));

  // A name already taken by somebody else is never used.
  standin::Clock::AdvanceMs(5);
  char name[40];
  std::snprintf(name, sizeof name, "Velmor-%llx", static_cast<unsigned long long>(standin::Clock::NowNs() / 1000));
  fs::create_directories(mDir / "tmp" / name);
  // The third folder is still private and would simply be returned again. Removing it forces a new
  // one, and the first name tried is the one just taken.
  fs::remove_all(third);
  const fs::path fourth = VELMOR::PrivateTempFolder();
  EXPECT_NE(fourth.filename().string(), name);
  EXPECT_TRUE(privateTo(fourth));

  // Another temporary folder: a folder there.
  fs::create_directories(mDir / "tmp2");
  ::setenv("TMPDIR", (mDir / "tmp2").c_str(), 1);
  // The remembered folder lies under the old TMPDIR, so the change alone must lead to a new one.
  EXPECT_EQ(VELMOR::PrivateTempFolder().parent_path(), mDir / "tmp2");
}

TEST_F(FilesTest, PrivateClipboardFileIsWrittenNewIntoThePrivateFolder) {
  const fs::path file = VELMOR::CopyTextAsPrivateClipboardFile("text", ".vlmx");
  ASSERT_FALSE(file.empty());
  EXPECT_EQ(file.parent_path(), VELMOR::PrivateTempFolder());
  EXPECT_EQ(file.extension(), ".vlmx");
  EXPECT_EQ(Read(file), "text\r\n");
  EXPECT_EQ(VELMOR::ClipboardFile(), file);
  // The clock has not moved, so the second copy must find another name, and the first file keeps
  // its contents.
  const fs::path again = VELMOR::CopyTextAsPrivateClipboardFile("other", ".vlmx");
  EXPECT_NE(again, file);
  EXPECT_EQ(Read(file), "text\r\n");

  standin::Faults::Script("TempFolder", 0, 1);
  // The second copy left its own path on the clipboard. The first is put back so that the failed
  // copy can be seen to change nothing.
  VELMOR::ClipboardFile(file);
  EXPECT_TRUE(VELMOR::CopyTextAsPrivateClipboardFile("lost", ".vlmx").empty());
  EXPECT_EQ(VELMOR::ClipboardFile(), file) << "a failed copy leaves the clipboard alone";
}

TEST_F(FilesTest, FoldersAndFilesMadeNewAreNeverReused) {
  const fs::path parent = mDir / "exchange";
  fs::create_directories(parent);
  const fs::path a = VELMOR::MakeFolderIn(parent);
  const fs::path b = VELMOR::MakeFolderIn(parent);
  ASSERT_FALSE(a.empty());
  ASSERT_FALSE(b.empty());
  EXPECT_NE(a, b) << "a taken name moves on to the next number";
  EXPECT_EQ(a.parent_path(), parent);
  EXPECT_EQ(fs::status(a).permissions() & fs::perms::all, fs::perms::owner_all);
  // The parent must already exist: MakeFolderIn makes one folder and not the path leading to it.
  EXPECT_TRUE(VELMOR::MakeFolderIn(mDir / "missing").empty());
  EXPECT_TRUE(VELMOR::MakeFolderIn(VELMOR::Path()).empty());

  const fs::path file = a / "TH-EQ.ThumpkinDevice";
  EXPECT_EQ(VELMOR::WriteNewFile(file, "one"), file);
  EXPECT_EQ(Read(file), "one\r\n");
  EXPECT_TRUE(VELMOR::WriteNewFile(file, "two").empty()) << "an existing file is neither appended to nor replaced";
  EXPECT_EQ(Read(file), "one\r\n");
  // The link's target does not exist. An ordinary creating open would follow the link and make
  // elsewhere.txt, which the last check rules out.
  fs::create_symlink(mDir / "elsewhere.txt", a / "link");
  EXPECT_TRUE(VELMOR::WriteNewFile(a / "link", "three").empty()) << "a link is not followed";
  EXPECT_FALSE(fs::exists(mDir / "elsewhere.txt"));
}

TEST_F(FilesTest, NoTemporaryFolderRaisesOrGivesNoFile) {
  // The fault lasts for both calls below: MakeTempFolder raises the error, while WriteTempFile
  // reports it as an empty path.
  standin::Faults::Script("TempFolder", 0, 2);
  try {
    VELMOR::MakeTempFolder();
    ADD_FAILURE() << "no error";
  } catch (const fs::filesystem_error& e) {
    EXPECT_NE(std::string(e.what()).find("temp_directory_path"), std::string::npos);
  }
  EXPECT_TRUE(VELMOR::WriteTempFile("x", ".txt").empty());
}

TEST_F(FilesTest, AppendLineToFileWritesCrLfAndCreatesFolders) {
  const fs::path file = mDir / "deep" / "er" / "log.txt";
  VELMOR::AppendLineToFile(file, "a\nb");
  VELMOR::AppendLineToFile(file, "");
  // Each "\n" in the text becomes "\r\n" and one more ending follows the text, so the empty second
  // line adds just "\r\n".
  EXPECT_EQ(Read(file), "a\r\nb\r\n\r\n");
  VELMOR::AppendLineToFile(mDir / "deep", "folder, not a file");  // silently nothing
  EXPECT_TRUE(fs::is_directory(mDir / "deep"));
}

TEST_F(FilesTest, ReplaceFileWritesExactBytesOrKeepsTheOldFile) {
  const fs::path file = mDir / "config.txt";
  EXPECT_TRUE(VELMOR::ReplaceFile(file, "new\n"));  // no file before: made
  EXPECT_EQ(Read(file), "new\n");                   // bytes as given, no CR
  EXPECT_TRUE(VELMOR::ReplaceFile(file, "x"));
  EXPECT_EQ(Read(file), "x");
  const fs::path folder = mDir / "taken";  // a folder with contents: no rename over it
  fs::create_directories(folder / "inside");
  EXPECT_FALSE(VELMOR::ReplaceFile(folder, "y"));
  EXPECT_TRUE(fs::is_directory(folder / "inside"));
  // Unlike AppendLineToFile, ReplaceFile does not create the parent folder.
  EXPECT_FALSE(VELMOR::ReplaceFile(mDir / "missing" / "f.txt", "z"));
  EXPECT_FALSE(VELMOR::ReplaceFile({}, "z"));
  int entries = 0;
  // A leftover .tmp entry counts as 100, so it cannot be mistaken for one of the three expected
  // entries.
  for (const auto& e : fs::directory_iterator(mDir)) entries += e.path().extension() == ".tmp" ? 100 : 1;
  EXPECT_EQ(entries, 3);  // config.txt, taken and tmp: no temporary file left
}

TEST_F(FilesTest, ReadFileUntilFindsAMarkerAcrossBlocks) {
  const std::string marker = "</PresetHeader>";
  // With blocks of 65536 bytes, the first five characters of the marker, "</Pre", end the first
  // block and the other ten start the second.
  std::string body(65536 - 5, 'x');
  const std::string bytes = body + marker + "tail\r\n";
  Write(mDir / "p.txt", bytes);
  // The last argument says whether the marker is part of the result. If the marker is not found,
  // the whole file is returned, and a file that does not exist gives "".
  EXPECT_EQ(VELMOR::ReadFileUntil(mDir / "p.txt", marker, false), body);
  EXPECT_EQ(VELMOR::ReadFileUntil(mDir / "p.txt", marker, true), body + marker);
  EXPECT_EQ(VELMOR::ReadFileUntil(mDir / "p.txt", "<missing>", false), bytes);
  EXPECT_EQ(VELMOR::ReadFileUntil(mDir / "p.txt"), bytes);
  EXPECT_EQ(VELMOR::ReadFileUntil(mDir / "none.txt", marker, false), "");

  const std::string big(3 * 65536 + 17, 'q');
  Write(mDir / "big.bin", big + "M");
  EXPECT_EQ(VELMOR::ReadFileUntil(mDir / "big.bin", "M", false), big);
  // Every "qq" in the long run looks like the start of this marker, so the search must recover
  // from partial matches until the real one at the very end.
  EXPECT_EQ(VELMOR::ReadFileUntil(mDir / "big.bin", "qqM", true), big + "M");
  // Windows separators are read as "/".
  std::string windows = (mDir / "p.txt").string();
  for (auto& c : windows)
    if (c == '/') c = '\\';
  EXPECT_EQ(VELMOR::ReadFileUntil(windows), bytes);
}

TEST_F(FilesTest, ClipboardHasAudioFileByExtension) {
  // Only the last extension counts, in any letter case: "kick.wav.txt" is a text file, and the dot
  // in the folder name "/k.wav" does not make "kick" a sound. The files need not exist.
  const std::pair<const char*, bool> cases[] = {
      {"/k/kick.WAV", true},      {"/k/kick.aiff", true},    {"/k/kick.aif", true},  {"/k/kick.Wave", true},
      {"/k/kick.aifc", true},     {"/k/kick.FLAC", true},    {"/k/kick.mp3", false}, {"/k/kick.wav.txt", false},
      {"/k.wav/kick", false},     {"/k/wav", false},         {"", false}};
  for (const auto& [path, audio] : cases) {
    SCOPED_TRACE(path);
    VELMOR::ClipboardFile(VELMOR::Path(path));
    EXPECT_EQ(VELMOR::ClipboardHasAudioFile(), audio);
  }
}

TEST_F(FilesTest, CopyTextAsClipboardFileWritesAndShares) {
  const fs::path file = VELMOR::CopyTextAsClipboardFile("<Device>1</Device>", ".velmordevice");
  ASSERT_FALSE(file.empty());
  EXPECT_EQ(Read(file), "<Device>1</Device>\r\n");
  // 600 ms is past the cache's 500, so the path below is read from the clipboard itself.
  standin::Clock::AdvanceMs(600);
  EXPECT_EQ(VELMOR::ClipboardFile(), file);
  EXPECT_TRUE(VELMOR::HasExtension(file, ".VelmorDevice"));
}

TEST_F(FilesTest, TheClipboardFileIsWhatTheInstalledCallsHold) {
  // Put: the cache answers at once, and from the clipboard after 500 ms.
  VELMOR::SetClipboardFile("C:\\k\\a.wav");
  EXPECT_EQ(testsupport::FakeClipboard::Held(), fs::path("C:/k/a.wav")) << "put with \"/\" separators";
  EXPECT_EQ(VELMOR::ClipboardFile(), fs::path("C:/k/a.wav"));
  // Changes the clipboard behind the cache's back, so the next reads show which of the two
  // answered.
  testsupport::FakeClipboard::Held() = "/other/b.txt";
  standin::Clock::AdvanceMs(100);
  EXPECT_EQ(VELMOR::ClipboardFile(), fs::path("C:/k/a.wav")) << "the cache answers for 500 ms";
  // 100 + 400 = 500 ms: the cache has already expired at exactly 500.
  standin::Clock::AdvanceMs(400);
  EXPECT_EQ(VELMOR::ClipboardFile(), fs::path("/other/b.txt"));

  // A clipboard that refuses the file leaves the cache as it was.
  testsupport::FakeClipboard::Refuses() = true;
  VELMOR::SetClipboardFile("/x/refused.wav");
  EXPECT_EQ(VELMOR::ClipboardFile(), fs::path("/other/b.txt"));

  // Without installed calls there is no clipboard: nothing put, none read.
  const VELMOR::ClipboardFileCalls* installed = VELMOR::InstallClipboardFileCalls(nullptr);
  VELMOR::SetClipboardFile("/x/nowhere.wav");
  // Without this step the cache could still answer with the earlier path.
  standin::Clock::AdvanceMs(600);
  EXPECT_TRUE(VELMOR::ClipboardFile().empty());
  EXPECT_FALSE(VELMOR::ClipboardHasAudioFile());
  VELMOR::InstallClipboardFileCalls(installed);
}

TEST_F(FilesTest, ExtractExistingPathsFromDroppedText) {
  fs::create_directories(mDir / "Kicks");
  Write(mDir / "a.wav", "x");
  Write(mDir / "b c.wav", "x");
  const std::string a = (mDir / "a.wav").string();
  const std::string folder = (mDir / "Kicks").string();
  const std::string spaced = (mDir / "b c.wav").string();
  const std::string text = a + "\r\n" + folder + "   \n" + spaced + "\n" + a + " and more words\n" +
                           "file:///nowhere\nC:\\Windows\\x\t<" + a + ">";
  const auto found = VELMOR::ExtractExistingPaths(text);
  // Duplicates are kept, so the same file comes back first and last. The blanks after the folder
  // are dropped, while the one inside "b c.wav" belongs to the path. Paths that do not exist are
  // left out.
  ASSERT_EQ(found.size(), 4u);
  EXPECT_EQ(found[0], fs::path(a));
  EXPECT_EQ(found[1], fs::path(folder));
  EXPECT_EQ(found[2], fs::path(spaced));
  EXPECT_EQ(found[3], fs::path(a));
  EXPECT_TRUE(VELMOR::ExtractExistingPaths("").empty());
  // Long words after a slash are not paths and raise nothing.
  EXPECT_TRUE(VELMOR::ExtractExistingPaths("see /" + std::string(5000, 'w') + " and c:/" + std::string(300, 'z')).empty());
}

TEST_F(FilesTest, PathTextsAndTests) {
  fs::create_directories(mDir / "Samples" / "Kicks");
  Write(mDir / "Samples" / "k.wav", "x");
  const std::string kicks = (mDir / "Samples" / "Kicks").string();
  // An existing folder gets exactly one closing "/", also when the text already had one; a file
  // gets none.
  EXPECT_EQ(VELMOR::PathText(mDir / "Samples" / "Kicks"), kicks + "/");
  EXPECT_EQ(VELMOR::PathText(kicks + "/"), kicks + "/");
  EXPECT_EQ(VELMOR::PathText(mDir / "Samples" / "k.wav"), (mDir / "Samples" / "k.wav").string());
  EXPECT_EQ(VELMOR::PathText("/"), "/");
  // A folder is shown by its last name. The root has none and stays "/", and a file keeps its full
  // path.
  EXPECT_EQ(VELMOR::FolderText(kicks + "/"), "Kicks");
  EXPECT_EQ(VELMOR::FolderText(mDir / "Samples" / "Kicks"), "Kicks");
  EXPECT_EQ(VELMOR::FolderText("/"), "/");
  EXPECT_EQ(VELMOR::FolderText(mDir / "Samples" / "k.wav"), (mDir / "Samples" / "k.wav").string());

  EXPECT_TRUE(VELMOR::IsFileOrFolder(mDir / "Samples"));
  EXPECT_TRUE(VELMOR::IsFileOrFolder(mDir / "Samples" / "k.wav"));
  EXPECT_FALSE(VELMOR::IsFileOrFolder(""));
  EXPECT_FALSE(VELMOR::IsFileOrFolder(mDir / "nothing"));
  std::u16string wide = (mDir / "Samples").u16string();
  EXPECT_TRUE(VELMOR::IsFileOrFolder(wide));

  EXPECT_TRUE(VELMOR::HasExtension("x/y.WaV", ".wav"));
  // The extension has to be given with its dot.
  EXPECT_FALSE(VELMOR::HasExtension("x/y.wav", "wav"));
  EXPECT_FALSE(VELMOR::HasExtension("x/y", ".wav"));

  EXPECT_TRUE(VELMOR::IsInFolder(mDir / "Samples" / "k.wav", mDir / "Samples", false));
  // The last argument admits subfolders; without it only direct children count. z.wav does not
  // exist, so the test rests on the path alone.
  EXPECT_FALSE(VELMOR::IsInFolder(mDir / "Samples" / "Kicks" / "z.wav", mDir / "Samples", false));
  EXPECT_TRUE(VELMOR::IsInFolder(mDir / "Samples" / "Kicks" / "z.wav", mDir / "Samples", true));
  EXPECT_TRUE(VELMOR::IsInFolder(mDir / "Samples", mDir / "Samples", true));
  // "Samples2" begins with the text "Samples" but is another folder, so comparing plain string
  // prefixes would be wrong here.
  EXPECT_FALSE(VELMOR::IsInFolder(mDir / "Samples2" / "a", mDir / "Samples", true));
  EXPECT_FALSE(VELMOR::IsInFolder(mDir / "x", mDir / "missing", true));

  // The ".." is resolved before comparing, so Samples/Kicks/.. equals Samples.
  EXPECT_TRUE(VELMOR::IsSamePath(mDir / "Samples", mDir / "Samples" / "Kicks" / ".."));
  EXPECT_TRUE(VELMOR::IsSamePath(mDir / "Samples" / "k.wav", mDir / "Samples" / "k.wav"));
  EXPECT_FALSE(VELMOR::IsSamePath(mDir / "Samples", mDir / "Samples" / "Kicks"));
  EXPECT_FALSE(VELMOR::IsSamePath(mDir / "Samples", mDir / "missing"));

  EXPECT_EQ(VELMOR::Utf8ToPath("a\\b"), fs::path("a/b"));
  // U+00E9 takes one UTF-16 unit but two UTF-8 bytes, C3 A9; both directions are checked.
  EXPECT_EQ(VELMOR::WideToUtf8Text(u"\u00e9"), "\xC3\xA9");
  EXPECT_EQ(VELMOR::Utf8ToWideText("\xC3\xA9"), u"\u00e9");
}

}  // namespace
