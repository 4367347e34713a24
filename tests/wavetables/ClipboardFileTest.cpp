// Wave tables and waves through the clipboard: new private files, the head
// test that decides what is offered for pasting, and pastes that change
// nothing when the file is foreign or damaged.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "ClipboardFixture.h"
#include "foundation/Files.h"
#include "render/WaveTable.h"

namespace fs = std::filesystem;

namespace {

using VELMOR::WaveTable;

// Covers table and wave copies from the text written to disk through to the paste. The clipboard
// names one file at a time for the whole process: a copy sets it to the file just written, and
// SetClipboardFile points it at a file the test has prepared. The has-table and has-wave checks
// and the paste then work on that file. Expected contents come from the same string functions the
// copy is compared with, so the tests pin the round trip more than the format.
class WaveClipboardTest : public wavetest::ClipboardFixture {};

// The middle wave differs from its neighbours in the last argument as well, so the three cannot be
// swapped without the table changing.
WaveTable ThreeShapes() {
  WaveTable table;
  table.CreateWave(0.0, 0, 888);
  table.CreateWave(0.5, 7, 21);
  table.CreateWave(1.0, 3, 888);
  return table;
}

TEST_F(WaveClipboardTest, ATableIsCopiedIntoANewPrivateFileAndPastedBack) {
  WaveTable source = ThreeShapes();
  // This flag belongs to the table and not to a wave, so the comparison of texts after the paste
  // covers table-wide state too.
  source.SnapToFullWave = true;
  EXPECT_FALSE(WaveTable::ClipboardHasTable());
  ASSERT_TRUE(source.CopyToClipboard());
  EXPECT_TRUE(WaveTable::ClipboardHasTable());
  EXPECT_FALSE(WaveTable::ClipboardHasWave());

  const fs::path file = VELMOR::ClipboardFile();
  EXPECT_EQ(file.extension(), ".vlmwt");
  EXPECT_EQ(Contents(file), source.TableToString() + "\r\n");
  struct stat info {};
  ASSERT_EQ(::lstat(file.parent_path().c_str(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
  // The mask picks the permission bits of group and others: 0700 gives 0 and passes, 0755 gives
  // 055 and fails. Because lstat does not follow links, a symbolic link in the folder's place
  // would already fail the directory check.
  EXPECT_EQ(info.st_mode & 077, 0u);
  EXPECT_EQ(info.st_uid, ::geteuid());

  WaveTable target;
  // The target starts with a wave of its own, so equal texts afterwards show that a paste replaces
  // the table and does not add to it.
  target.CreateWave(0.2, 4, 888);
  ASSERT_TRUE(target.PasteFromClipboard());
  EXPECT_EQ(target.TableToString(), source.TableToString());

  // The next copy is a new file; the first stays as it was.
  source.CreateWave(0.7, 1, 888);
  ASSERT_TRUE(source.CopyToClipboard());
  EXPECT_NE(VELMOR::ClipboardFile(), file);
  // The source has a fourth wave by now; the target still holds the three that were pasted, so its
  // text is what the first file must contain.
  EXPECT_EQ(Contents(file), target.TableToString() + "\r\n");
}

TEST_F(WaveClipboardTest, AWaveIsCopiedWithItsDesignerChain) {
  WaveTable table;
  auto wave = std::make_shared<WaveTable::Wave>();
  wave->WFT = 2;
  wave->Pos = 0.4;
  wave->WaveDesignerStorage = "<OSCWaveDesigner>z</OSCWaveDesigner>";
  ASSERT_TRUE(WaveTable::CopyWaveToClipboard(*wave));
  EXPECT_TRUE(WaveTable::ClipboardHasWave());
  EXPECT_FALSE(WaveTable::ClipboardHasTable());
  EXPECT_EQ(VELMOR::ClipboardFile().extension(), ".vlmwave");
  EXPECT_EQ(Contents(VELMOR::ClipboardFile()), wave->WaveToString(true) + "\r\n");
  // A table paste refuses a wave file outright; it does not take the single wave into the empty
  // table.
  EXPECT_FALSE(table.PasteFromClipboard());
  EXPECT_TRUE(table.Waves.empty());
}

TEST_F(WaveClipboardTest, OnlyFilesWhoseHeadNamesATableAreOffered) {
  const std::string table = ThreeShapes().TableToString();
  const std::string wave = "<VelmorWave>1</VelmorWave><Pos>0.5</Pos><WFT>2</WFT>";
  struct Row {
    const char* name;
    std::string file;
    std::string contents;
    bool hasTable;
    bool hasWave;
  } rows[] = {
      {"a table file", "a.vlmwt", table, true, false},
      {"the extension in capitals", "b.VLMWT", table, true, false},
      {"a wave file", "c.vlmwave", wave, false, true},
      {"a wave file in mixed case", "d.VlmWave", wave, false, true},
      // The head of a table names a wave too; reading it as one finds no wave.
      {"a table in a wave file", "e.vlmwave", table, false, true},
      {"a wave in a table file", "f.vlmwt", wave, false, false},
      {"a Pos before the table's name", "g.vlmwt", "<Pos>0</Pos>" + table, false, false},
      {"another extension", "h.vlmharmo", table, false, false},
      {"no extension", "vlmwt", table, false, false},
      {"an empty file", "i.vlmwt", "", false, false},
      {"a file that is gone", "missing.vlmwt", "", false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    fs::path path = mDir / row.file;
    // The missing row is never written, so its path names nothing in the test's folder. The empty
    // file does exist, which keeps the two cases apart.
    if (row.file != "missing.vlmwt") path = Write(row.file, row.contents);
    VELMOR::SetClipboardFile(path);
    EXPECT_EQ(WaveTable::ClipboardHasTable(), row.hasTable);
    EXPECT_EQ(WaveTable::ClipboardHasWave(), row.hasWave);
  }
  // A folder named like a table file is no table.
  fs::create_directories(mDir / "folder.vlmwt");
  VELMOR::SetClipboardFile(mDir / "folder.vlmwt");
  EXPECT_FALSE(WaveTable::ClipboardHasTable());
}

TEST_F(WaveClipboardTest, ADamagedTableFileChangesNothing) {
  // The first wave is well formed and the fault, a position of nan, sits in the second. A paste
  // that put waves into the table as it read them would have altered it before meeting the fault.
  const std::string damaged =
      "<WaveTableStorage><Wave><VelmorWave>1</VelmorWave><Pos>0.5</Pos><WFT>2</WFT></Wave>"
      "<Wave><VelmorWave>1</VelmorWave><Pos>nan</Pos><WFT>1</WFT></Wave>"
      "<SnapToFullWave>1</SnapToFullWave></WaveTableStorage>";
  VELMOR::SetClipboardFile(Write("damaged.vlmwt", damaged));
  // The check passes because the head is intact, so a damaged file can be offered and the paste
  // itself has to refuse it.
  ASSERT_TRUE(WaveTable::ClipboardHasTable());
  WaveTable table = ThreeShapes();
  const std::string before = table.TableToString();
  EXPECT_FALSE(table.PasteFromClipboard());
  EXPECT_EQ(table.TableToString(), before);
}

}  // namespace
