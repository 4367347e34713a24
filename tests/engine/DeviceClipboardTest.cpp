// Devices through the clipboard: the exchange file (private folder, name,
// content, never reused), what counts as a device on the clipboard, and the
// paste request carried out by the idle step: add, replace, refused types,
// targets that went and damaged files.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "TextDevices.h"
#include "foundation/Files.h"
#include "platform/win/WinClipboard.h"
#include "tests/support/WindowClipboard.h"

namespace {

using namespace enginetest;
namespace fs = std::filesystem;
using Type = ThumpkinDevice::Type;

// Binary mode keeps each byte, so the "\r\n" at the end of a copied device can be compared
// exactly. A file that cannot be opened gives an empty string, not an error.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The stream is a temporary that closes at the end of the statement, so the bytes are on disk
// before the caller hands the path on.
void WriteFile(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// lstat does not follow a symbolic link, so a link to a folder fails the check as well. The mask
// 077 picks the rights of group and others: mode 0700 leaves 0 and passes, mode 0750 leaves 050
// and fails.
bool OnlyOwnerMayEnter(const fs::path& folder) {
  struct stat info {};
  return ::lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && (info.st_mode & 077) == 0;
}

// Gives each test an output folder of its own and points TMPDIR into it, so the exchange files
// land where the test can look at them. The clipboard and TMPDIR are process-wide, so both are
// reset before and after each test.
class DeviceClipboardTest : public TreeFixture {
 protected:
  explicit DeviceClipboardTest(bool designer = false) : TreeFixture(designer) {
    dir = fs::path(THUMPKIN_TEST_OUTPUT_DIR) / "engine" / "clipboard" /
          ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // An earlier run may have left files here, and a leftover could make a missing file look
    // present.
    fs::remove_all(dir);
    fs::create_directories(dir / "tmp");
    const char* old = std::getenv("TMPDIR");
    // The value is copied before setenv runs, because the pointer from getenv may no longer be
    // valid once the environment changes.
    oldTemp = old != nullptr ? old : "";
    ::setenv("TMPDIR", (dir / "tmp").c_str(), 1);
    standin::win::ResetClipboard();
    // Giving a path sets the clipboard's file, and the call without arguments reads it back. The
    // empty path here takes the place of a file offered by an earlier test.
    VELMOR::ClipboardFile(VELMOR::Path());
  }
  ~DeviceClipboardTest() override {
    standin::win::ResetClipboard();
    VELMOR::ClipboardFile(VELMOR::Path());
    // An empty oldTemp means there is nothing to put back, so the variable is removed instead of
    // being set to an empty path.
    if (oldTemp.empty())
      ::unsetenv("TMPDIR");
    else
      ::setenv("TMPDIR", oldTemp.c_str(), 1);
  }
  // Puts a file with that content on the clipboard.
  fs::path Offer(const std::string& name, const std::string& content) {
    const fs::path file = dir / name;
    // The file is written before the clipboard names it, since a path without a file does not
    // count as a device.
    WriteFile(file, content);
    VELMOR::ClipboardFile(file);
    return file;
  }

  fs::path dir;
  std::string oldTemp;
  testsupport::WindowClipboard windowClipboard;
};

TEST_F(DeviceClipboardTest, ACopyIsANewFileNamedByTheTagInANewPrivateFolder) {
  ThumpkinDevice* eq = Add(Type::EQ);
  // The same device is copied twice without a change in between, so a difference between the two
  // paths can only come from the copying itself.
  const fs::path first = manager.CopyDeviceToClipBoard(eq);
  const fs::path second = manager.CopyDeviceToClipBoard(eq);
  ASSERT_FALSE(first.empty());
  ASSERT_FALSE(second.empty());
  EXPECT_EQ(first.filename(), "TH-EQ.ThumpkinDevice");
  EXPECT_EQ(second.filename(), "TH-EQ.ThumpkinDevice");
  EXPECT_NE(first.parent_path(), second.parent_path());  // two folders, each with its own file
  // The levels are the test's tmp folder, the private folder, one new folder for each copy, and
  // the file. Both folders below tmp must be closed to group and others.
  EXPECT_EQ(first.parent_path().parent_path(), VELMOR::PrivateTempFolder());
  EXPECT_EQ(VELMOR::PrivateTempFolder().parent_path(), dir / "tmp");
  EXPECT_TRUE(OnlyOwnerMayEnter(VELMOR::PrivateTempFolder()));
  EXPECT_TRUE(OnlyOwnerMayEnter(first.parent_path()));
  EXPECT_TRUE(ReadFile(first) == manager.DeviceToString(eq) + "\r\n");  // a line end, stored as on Windows
  // The clipboard names the later copy; the first file still exists, as its content was read just
  // above.
  EXPECT_EQ(VELMOR::ClipboardFile(), second);
  EXPECT_TRUE(manager.DeviceInClipBoard());
}

TEST_F(DeviceClipboardTest, TheClipboardHoldsADeviceOnlyByNameExtensionAndAnExistingFile) {
  struct Case {
    const char* name;
    const char* file;
    bool create;
    bool device;
  };
  const Case cases[] = {
      {"a device file", "TH-OSC.ThumpkinDevice", true, true},
      {"the extension in other case", "TH-FILT.thumpkindevice", true, true},
      {"a missing file", "TH-EQ.ThumpkinDevice", false, false},
      {"another extension", "TH-EQ.vlmwt", true, false},
      {"a name that is no tag", "EQ.ThumpkinDevice", true, false},
      {"a tag in other case", "th-eq.ThumpkinDevice", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case has a folder of its own, so the missing file cannot be satisfied by a file that
    // another case wrote.
    const fs::path folder = dir / c.name;
    fs::create_directories(folder);
    // The content "x" is no device text, so the cases that expect true show that only the name and
    // the file's existence are looked at here. The content matters when the paste is carried out.
    if (c.create) WriteFile(folder / c.file, "x");
    VELMOR::ClipboardFile(folder / c.file);
    EXPECT_EQ(manager.DeviceInClipBoard(), c.device);
  }
  // The path exists and its name fits, but it is a folder, so existence alone is not enough.
  fs::create_directories(dir / "TH-EQ.ThumpkinDevice");
  VELMOR::ClipboardFile(dir / "TH-EQ.ThumpkinDevice");
  EXPECT_FALSE(manager.DeviceInClipBoard()) << "a folder of that name";
}

TEST_F(DeviceClipboardTest, APasteAddsACopyWithNewIdsWhereItWasAsked) {
  ThumpkinDevice* osc = Add(Type::Oscillator);
  ThumpkinDevice* env = Add(Type::Envelope, osc);
  Add(Type::Saturator);
  Knob(env)->knob = 0.875;
  ASSERT_FALSE(manager.CopyDeviceToClipBoard(osc).empty());
  const std::string oscId = osc->DeviceID;
  const std::string envId = env->DeviceID;

  // No parent and position -1 ask for the end of the top-level chain. The request is only stored,
  // and OnIdle carries it out.
  manager.RequestPaste(nullptr, -1, false);
  EXPECT_EQ(Shape().size(), 3u) << "nothing happens before the idle step";
  manager.OnIdle();
  EXPECT_EQ(Shape(), (std::vector<std::string>{"TH-OSC", "  TH-ENV", "TH-SAT", "TH-OSC", "  TH-ENV"}));
  // The devices that were there keep their ids; the copies get new ones.
  EXPECT_EQ(osc->DeviceID, oscId);
  EXPECT_EQ(env->DeviceID, envId);
  // The list is in tree order: 0 to 2 are the oscillator, envelope and saturator from before, 3
  // and 4 the pasted oscillator and its envelope.
  const auto devices = manager.GetListedDevices();
  EXPECT_NE(devices[3]->DeviceID, oscId);
  EXPECT_NE(devices[4]->DeviceID, envId);
  EXPECT_EQ(Knob(devices[4])->knob, 0.875);
  EXPECT_TRUE(manager.GetUserInteracted());

  // Into a device's chain at a position.
  manager.RequestPaste(devices[2], -1, false);
  // The clipboard still names the same file, so a second request pastes it again without a new
  // copy. devices[2] is the saturator, whose chain was empty, so five rows become seven.
  manager.OnIdle();
  EXPECT_EQ(Shape(), (std::vector<std::string>{"TH-OSC", "  TH-ENV", "TH-SAT", "  TH-OSC", "    TH-ENV", "TH-OSC",
                                               "  TH-ENV"}));
}

// The id rule: a paste never takes an existing device's id. A device read
// from the clipboard keeps its id only when no device of the tree has it, and
// the devices already there keep theirs, so three pasted devices that share
// the id of a device in the tree all get new ones, none alike. (Renumbering
// all but the last of a shared id in list order would take the id away from
// the device that had it.)
TEST_F(DeviceClipboardTest, APasteNeverTakesAnExistingDevicesId) {
  for (bool replace : {false, true}) {
    SCOPED_TRACE(replace ? "replacing the device that has the id" : "added behind the device that has the id");
    manager.DeleteAllDevices();
    ThumpkinDevice* holder = Add(Type::Oscillator);
    ThumpkinDevice* copied = Add(Type::Oscillator);
    ThumpkinDevice* first = Add(Type::Envelope, copied);
    ThumpkinDevice* second = Add(Type::Saturator, copied);
    const std::string id = holder->DeviceID;
    // The ids are made equal before the text is written, so the file carries the holder's id three
    // times: once for the oscillator and once for each child.
    for (ThumpkinDevice* device : {copied, first, second}) device->DeviceID = id;
    Offer("TH-OSC.ThumpkinDevice", manager.DeviceToString(copied) + "\r\n");
    // Deleting the copied device takes its two children along, which leaves the holder as the only
    // device with the id. The text had to be written first, as the pointers are dead from here on.
    manager.DeleteDeviceNow(copied);
    ASSERT_EQ(manager.GetListedDevices().size(), 1u);

    manager.RequestPaste(replace ? holder : nullptr, -1, replace);
    manager.OnIdle();
    const std::vector<std::string> pastedShape{"TH-OSC", "  TH-ENV", "  TH-SAT"};
    std::vector<std::string> shape = pastedShape;
    // Adding leaves the holder in front of the pasted rows, four in all. Replacing puts the pasted
    // oscillator in its place, three in all.
    if (!replace) shape.insert(shape.begin(), "TH-OSC");
    ASSERT_EQ(Shape(), shape);
    const auto devices = manager.GetListedDevices();
    // The holder may be looked at only in the adding case; a replacing paste frees it.
    if (!replace) {
      EXPECT_EQ(devices.front(), holder);
      EXPECT_EQ(holder->DeviceID, id);
    }
    std::set<std::string> ids;
    // The first device is the holder when the paste was added, so the check starts behind it.
    for (size_t i = replace ? 0 : 1; i < devices.size(); ++i) {
      EXPECT_NE(devices[i]->DeviceID, id) << "pasted device " << i;
      ids.insert(devices[i]->DeviceID);
    }
    // A set drops duplicates, so it reaches the size of three only when no two pasted ids are
    // alike.
    EXPECT_EQ(ids.size(), pastedShape.size()) << "the pasted devices' ids differ from each other";
  }
}

TEST_F(DeviceClipboardTest, TheContentDecidesTheTypeThatIsPasted) {
  ThumpkinDevice* osc = Add(Type::Oscillator);
  // The file name carries the tag of an equalizer while the text inside is an oscillator's. The
  // name only lets the file through as a device.
  Offer("TH-EQ.ThumpkinDevice", manager.DeviceToString(osc) + "\r\n");
  manager.RequestPaste(nullptr, -1, false);
  manager.OnIdle();
  EXPECT_EQ(Shape(), (std::vector<std::string>{"TH-OSC", "TH-OSC"}));
}

TEST_F(DeviceClipboardTest, AReplacePasteTakesThePlaceOfATargetOfItsType) {
  Add(Type::Oscillator);
  ThumpkinDevice* oldEq = Add(Type::EQ);
  Add(Type::Tool);
  ThumpkinDevice* eq = Add(Type::EQ);
  Knob(eq)->knob = 0.25;
  ASSERT_FALSE(manager.CopyDeviceToClipBoard(eq).empty());
  // A weak pointer tells whether the old device was really freed, which the tree's shape cannot
  // show, as an equalizer stands in the same place afterwards.
  const std::weak_ptr<ThumpkinDevice> gone = oldEq->weak_from_this();
  manager.RequestPaste(oldEq, -1, true);
  manager.OnIdle();
  EXPECT_TRUE(gone.expired());
  EXPECT_EQ(Shape(), (std::vector<std::string>{"TH-OSC", "TH-EQ", "TH-TOOL", "TH-EQ"}));
  ThumpkinDevice* pasted = manager.GetListedDevices()[1];
  EXPECT_EQ(Knob(pasted)->knob, 0.25);
  EXPECT_TRUE(manager.GetUserInteracted());

  // Onto a device of another type: the last child of that device.
  ThumpkinDevice* osc = manager.GetFirstDevice();
  // The oscillator gets a child first, so the result shows that the pasted device goes behind the
  // existing children. The types differ, so the oscillator itself stays.
  Add(Type::Envelope, osc);
  manager.RequestPaste(osc, -1, true);
  manager.OnIdle();
  EXPECT_EQ(Shape(), (std::vector<std::string>{"TH-OSC", "  TH-ENV", "  TH-EQ", "TH-EQ", "TH-TOOL", "TH-EQ"}));
}

TEST_F(DeviceClipboardTest, APasteWhoseTargetWentIsDropped) {
  struct Case {
    const char* name;
    std::function<void(ThumpkinDevice*)> removeTarget;
  };
  const Case cases[] = {
      {"all devices deleted", [this](ThumpkinDevice*) { manager.DeleteAllDevices(); }},
      {"a state loaded", [this](ThumpkinDevice*) { ASSERT_TRUE(LoadTree(manager, "<TH-Devices></TH-Devices>")); }},
      {"the target deleted at once", [this](ThumpkinDevice* target) { manager.DeleteDeviceNow(target); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    manager.DeleteAllDevices();
    ThumpkinDevice* target = Add(Type::Tool);
    // A second device remains when only the target is deleted, so that case still has a row in
    // which an unwanted change would show.
    Add(Type::Clipper);
    ASSERT_FALSE(manager.CopyDeviceToClipBoard(target).empty());
    manager.RequestPaste(target, -1, true);
    c.removeTarget(target);
    // The shape is taken after the target went and before the idle step, so a difference can only
    // come from the paste.
    const auto before = Shape();
    manager.OnIdle();
    EXPECT_EQ(Shape(), before);
  }
}

TEST_F(DeviceClipboardTest, ADamagedFileChangesNothing) {
  ThumpkinDevice* eq = Add(Type::EQ);
  ThumpkinDevice* tool = Add(Type::Tool);
  Add(Type::Clipper, eq);
  manager.SelectDevice(eq, false);
  // The text is written while the equalizer is selected, and the selection then moves to the tool.
  // A damaged paste that still applied the stored mark would move the selection, which the loop
  // below would notice.
  const std::string good = manager.DeviceToString(eq);  // marked selected
  manager.SelectDevice(tool, false);
  // "<Knob>" has 6 characters, so adding 6 gives the place right behind the tag. A "k" put in
  // there turns a content such as 0.5 into k0.5, which the device's own reader refuses.
  const size_t childKnob = good.find("<Knob>") + 6;  // the clipper's, inside "Children"
  const size_t ownKnob = good.rfind("<Knob>") + 6;
  ASSERT_LT(childKnob, ownKnob);
  const std::pair<const char*, std::string> files[] = {
      {"cut short", good.substr(0, good.size() / 2)},
      {"a knob that is no number", good.substr(0, ownKnob) + "k" + good.substr(ownKnob)},
      {"a child that cannot be read", good.substr(0, childKnob) + "k" + good.substr(childKnob)},
      {"not a device", "<TH-Nothing>1</TH-Nothing>"},
      {"empty", ""},
  };
  for (const auto& [name, content] : files) {
    SCOPED_TRACE(name);
    Offer("TH-EQ.ThumpkinDevice", content);
    // The equalizer is the replace target and has the type of the damaged text, so removing the
    // target before the text has been read would show as a lost device.
    for (bool replace : {false, true}) {
      const auto before = manager.GetAllDevices();
      manager.RequestPaste(replace ? eq : nullptr, -1, replace);
      EXPECT_NO_THROW(manager.OnIdle());
      // The lists hold pointers, so this also catches a device that was exchanged for an equal
      // one.
      EXPECT_EQ(manager.GetAllDevices(), before);
      EXPECT_EQ(manager.GetSelectedDevice(), tool);
      EXPECT_FALSE(manager.GetUserInteracted());
    }
  }
}

// Passes true down to the tree fixture, which makes the inherited manager a designer chain.
class DesignerClipboardTest : public DeviceClipboardTest {
 protected:
  DesignerClipboardTest() : DeviceClipboardTest(true) {}
};

TEST_F(DesignerClipboardTest, TheDesignerChainRefusesAPastedOscillator) {
  // A second manager stands for the main chain, which accepts oscillators. The device can so be
  // copied there and pasted into the designer chain through the shared clipboard.
  DeviceManager mainChain;
  mainChain.Construct(nullptr, nullptr, &hub, VELMOR::PlaneStyle(), false, KnobKinds());
  ThumpkinDevice* osc = mainChain.AddDeviceOfType(Type::Oscillator, -1, nullptr, false);
  ASSERT_FALSE(mainChain.CopyDeviceToClipBoard(osc).empty());
  const auto before = Shape();
  manager.RequestPaste(nullptr, -1, false);
  manager.OnIdle();
  EXPECT_EQ(Shape(), before);
  // The request is used up.
  ASSERT_FALSE(mainChain.CopyDeviceToClipBoard(mainChain.AddDeviceOfType(Type::Tool, -1, nullptr, false)).empty());
  // The clipboard now holds a tool, a type the designer chain accepts. A request that was still
  // waiting after the refusal would add it here.
  manager.OnIdle();
  EXPECT_EQ(Shape(), before);
}

}  // namespace
