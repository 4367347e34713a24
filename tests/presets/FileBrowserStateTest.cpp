// The browser's saved state text: writing, reading plain and scrambled
// paths, the scrambling key, and texts that are not what they should be.
#include "foundation/Base64.h"
#include "foundation/StringUtils.h"
#include "tests/presets/BrowserRig.h"

namespace presetstest {
namespace {

class StateTest : public BrowserTest {
 protected:
  StateTest() {
    Build();
    browser->ExtensionFilter = {".wav"};
  }
  // Requests queued since the last call (and forgets them).
  std::vector<FileBrowser::ScanRequest> TakeRequests() {
    std::lock_guard<std::mutex> lock(browser->RequestMutex);
    std::vector<FileBrowser::ScanRequest> out;
    out.swap(browser->Requests);
    return out;
  }
  TempTree tree;
};

TEST_F(StateTest, TheTextHoldsFiveElementsWithScrambledPaths) {
  browser->RootFolder = tree.root;
  browser->CurrentFolder = tree.Folder("sub");
  const std::string expected = VELMOR::Tag("ListenOnClick", "1") +
                               VELMOR::Tag("RootFolder", browser->ScramblePath(tree.root)) +
                               VELMOR::Tag("CurrentFolder", browser->ScramblePath(tree.root / "sub")) +
                               VELMOR::Tag("SelectPath", "") + VELMOR::Tag("Search", "");
  EXPECT_EQ(browser->StateToString(), expected);
  FileBrowser fresh;
  EXPECT_EQ(fresh.StateToString(),
            "<ListenOnClick>0</ListenOnClick><RootFolder></RootFolder>"
            "<CurrentFolder></CurrentFolder><SelectPath></SelectPath><Search></Search>");
}

// The scrambled text is the path's bytes XOR-ed with the published key and
// Base64-encoded: anyone holding the key reads it back. Every browser uses
// the same key, so a state saved by one is read by another.
TEST_F(StateTest, ScrambledPathsAreReversibleWithThePublishedKeyAlone) {
  const fs::path path = tree.root / "Presets";
  const std::string scrambled = browser->ScramblePath(path);
  std::string bytes = VELMOR::DecodeBase64(scrambled);
  const std::string_view key = VELMOR::kPathScrambleKey;
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(bytes[i] ^ key[i % key.size()]);
  EXPECT_EQ(bytes, path.string());
  EXPECT_EQ(key.size(), 24u);
  FileBrowser other;
  EXPECT_EQ(other.ScrambleKey, browser->ScrambleKey);
  EXPECT_EQ(other.UnscramblePath(scrambled), path);
}

TEST_F(StateTest, SavedStatesRoundTripPlainAndScrambled) {
  const fs::path sub = tree.Folder("sub");
  const fs::path file = tree.File("sub/kick.wav");
  browser->RootFolder = tree.root;
  browser->CurrentFolder = tree.root;
  for (const bool scrambled : {true, false}) {
    SCOPED_TRACE(scrambled ? "scrambled" : "plain (an older state)");
    auto text = [&](const fs::path& p) { return scrambled ? browser->ScramblePath(p) : p.string(); };
    const std::string state = VELMOR::Tag("ListenOnClick", "0") + VELMOR::Tag("RootFolder", text(tree.root)) +
                              VELMOR::Tag("CurrentFolder", text(sub)) + VELMOR::Tag("SelectPath", text(file)) +
                              VELMOR::Tag("Search", "");
    browser->CurrentFolder = tree.root;
    browser->StringToState(state);
    EXPECT_FALSE(browser->GetListenOnClick());
    EXPECT_EQ(browser->CurrentFolder, sub);
    const auto requests = TakeRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].Folder, sub);
    EXPECT_EQ(requests[0].SelectPath, file);
  }
}

TEST_F(StateTest, AShownStateWritesItsSelectionAndReadsBackWithoutAScan) {
  const fs::path file = tree.File("kick.wav");
  tree.File("snare.wav");
  ShowFolder(tree.root);
  browser->SelectItemByPath(file);
  const std::string state = browser->StateToString();
  browser->FileTable.ClearSelection();
  browser->StringToState(state);
  EXPECT_TRUE(TakeRequests().empty());
  ASSERT_NE(browser->GetSelectedItem(), nullptr);
  EXPECT_EQ(browser->GetSelectedItem()->Name, "kick");
}

// Texts that are not what they should be change nothing and throw nothing.
TEST_F(StateTest, ForeignContentLeavesTheBrowserAsItWas) {
  browser->RootFolder = tree.root;
  browser->CurrentFolder = tree.root;
  const std::vector<std::string> texts = {
      VELMOR::Tag("RootFolder", "!!not base64!!"),
      VELMOR::Tag("RootFolder", "QUJD"),  // Base64 of a path that does not exist
      VELMOR::Tag("CurrentFolder", (tree.root / "gone").string()),
      VELMOR::Tag("ListenOnClick", "loud"),
      "<RootFolder><CurrentFolder>",
      std::string("\0\xff<Search>", 10),
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    EXPECT_NO_THROW(browser->StringToState(text));
    EXPECT_EQ(browser->RootFolder, tree.root);
    EXPECT_EQ(browser->CurrentFolder, tree.root);
    EXPECT_TRUE(browser->GetListenOnClick());
    EXPECT_TRUE(TakeRequests().empty());
  }
}

TEST_F(StateTest, TheOlderSearchKeyIsReadWhenTheNewOneIsMissing) {
  const fs::path sub = tree.Folder("sub");
  browser->RootFolder = tree.root;
  browser->CurrentFolder = tree.root;
  browser->StringToState(VELMOR::Tag("CurrentFolder", browser->ScramblePath(sub)) + VELMOR::Tag("FilterFor", "808"));
  const auto requests = TakeRequests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].Search, "808");
}

}  // namespace
}  // namespace presetstest
