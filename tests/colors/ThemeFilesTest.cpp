// Theme files and the idle step: "Save" to the fixed file (a setting; a
// drive-letter path lands in the theme folder) and the message box of a save
// that wrote nothing, "Save As" and "Load" through the file dialogs of an
// open editor, the extension rule, the starting folder, and the refresh of
// every control.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "colors/ColorManager.h"
#include "foundation/Files.h"
#include "planes/Hub.h"
#include "platform/common/StandIn.h"
#include "tests/planes/PlanesTestSupport.h"

namespace {

namespace fs = std::filesystem;
using ikit::igfx::IColor;
using ikit::igfx::IPattern;
using VELMOR::ColorManager;
using VELMOR::VelmorColor;

// An editor whose file dialogs answer what the test scripts, and record how
// they were opened. A dialog may run an idle tick while it is open, as the
// system dialogs' own message loop does.
class DialogGfx : public planestest::TestGfx {
 public:
  using TestGfx::TestGfx;
  struct Call {
    std::string folder;
    int action;
    std::string extensions;
  };
  void PromptForFile(HeapString& file, HeapString& folder, int action, const char* extensions) override {
    calls.push_back({folder.Get(), action, extensions});
    if (duringDialog) duringDialog();
    file.Set(answer.c_str());
  }
  int ShowMessageBox(const char* text, const char* caption, int type) override {
    messages.push_back(std::string(caption) + ": " + text + " (" + std::to_string(type) + ")");
    return 1;
  }
  std::vector<Call> calls;
  std::vector<std::string> messages;
  std::string answer;
  std::function<void()> duringDialog;
};

class CountingControl : public ikit::igfx::IControl {
 public:
  CountingControl() : IControl(ikit::igfx::IRECT(0.f, 0.f, 10.f, 10.f)) {}
  void Draw(ikit::igfx::IGfx&) override {}
  void OnResize() override { ++resizes; }
  int resizes = 0;
};

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

class ThemeFiles : public ::testing::Test {
 protected:
  ThemeFiles() {
    standin::ResetAll();
    api.SetGraphicsFactory([this] { return new DialogGfx(api, api.GetEditorWidth(), api.GetEditorHeight()); });
    hub.API = &api;
    dir = fs::path(THUMPKIN_TEST_OUTPUT_DIR) / "colors" /
          ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(dir);
    fs::create_directories(dir);
    manager = std::make_unique<ColorManager>(&hub);
    manager->SkinName = "VelmorThumpkinSkin";
    manager->ClearBaseColors();
    manager->ClearOutputs();
    manager->RegisterColor("Key", &member);
    SetColor(IColor(255, 255, 0, 0));
  }

  DialogGfx* OpenEditor() { return static_cast<DialogGfx*>(api.OpenEditor()); }
  // The base colour of "Key" takes this colour and the graph is evaluated.
  void SetColor(IColor color) {
    manager->FindBaseColor("Key")->Color->SetPattern(IPattern(color));
    manager->EvaluateOutputs();
  }
  std::vector<std::string> FilesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  planestest::TestApi api;
  VELMOR::Hub hub;
  VelmorColor member;
  fs::path dir;
  std::unique_ptr<ColorManager> manager;
};

TEST_F(ThemeFiles, SaveReplacesTheFixedFileWholeOrReportsFailure) {
  manager->FixedThemePath = (dir / "VelmorColorTheme.txt").string();
  WriteAll(dir / "VelmorColorTheme.txt", "an older, longer theme text that must not survive in part");
  const std::string current = manager->CurrentThemeText;
  ASSERT_TRUE(manager->SaveTheme());
  EXPECT_EQ(ReadAll(dir / "VelmorColorTheme.txt"), manager->ExportTheme());
  EXPECT_EQ(manager->CurrentThemeText, current) << "saving changes no current theme";

  // A folder in the way: nothing is written, the failure is reported (by a
  // message box from the idle step, never from inside the button's handler)
  // and no temporary file stays behind.
  DialogGfx* g = OpenEditor();
  fs::create_directories(dir / "taken");
  for (const fs::path& path : {dir / "taken", dir / "missing" / "theme.txt"}) {
    SCOPED_TRACE(path.string());
    g->messages.clear();
    manager->FixedThemePath = path.string();
    EXPECT_FALSE(manager->SaveTheme());
    EXPECT_TRUE(g->messages.empty());
    manager->OnIdle();
    manager->OnIdle();
    EXPECT_EQ(g->messages, std::vector<std::string>{"Thumpkin: The colour theme was not saved to \"" +
                                                     path.string() + "\". (0)"})
        << "told once, with an OK button";
  }
  EXPECT_EQ(FilesIn(dir), (std::vector<std::string>{"VelmorColorTheme.txt", "taken"}));
  EXPECT_TRUE(fs::is_empty(dir / "taken"));
}

TEST_F(ThemeFiles, ADriveLetterPathNamesTheFileInTheThemeFolder) {
  const fs::path folder = dir / "Velmor" / "ThumpkinSkins";
  struct Case {
    const char* name;
    std::string setting;
    bool themeFolder;
    fs::path written;  // empty: nothing is written, a message says so
  };
  const Case cases[] = {
      {"the default", "A:/VelmorColorTheme.txt", true, folder / "VelmorColorTheme.txt"},
      {"any letter, either slash", "c:\\Theme.txt", true, folder / "Theme.txt"},
      {"a path of this system stays as it is", (dir / "plain.txt").string(), true, dir / "plain.txt"},
      {"no theme folder (no Documents folder)", "A:/VelmorColorTheme.txt", false, {}},
  };
  DialogGfx* g = OpenEditor();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(folder);
    manager->FixedThemePath = c.setting;
    manager->ThemeFolder = [&] { return c.themeFolder ? folder.string() : std::string(); };
    g->messages.clear();
    EXPECT_EQ(manager->SaveTheme(), !c.written.empty());
    manager->OnIdle();
    if (c.written.empty()) {
      EXPECT_EQ(g->messages,
                std::vector<std::string>{"Thumpkin: The colour theme was not saved: there is no folder for themes. (0)"});
      EXPECT_FALSE(fs::exists(folder));
    } else {
      EXPECT_TRUE(g->messages.empty());
      EXPECT_EQ(ReadAll(c.written), manager->ExportTheme());
    }
  }
}

TEST_F(ThemeFiles, AFailedSaveWaitsForAnEditorToSaySo) {
  manager->FixedThemePath = (dir / "missing" / "theme.txt").string();
  EXPECT_FALSE(manager->SaveTheme());
  manager->OnIdle();  // no editor: the message waits
  DialogGfx* g = OpenEditor();
  manager->OnIdle();
  EXPECT_EQ(g->messages.size(), 1u);
}

TEST_F(ThemeFiles, SaveAsAddsTheExtensionUnlessTheNameHoldsIt) {
  DialogGfx* g = OpenEditor();
  const struct {
    const char* answer;
    const char* saved;
  } cases[] = {
      {"blue", "blue.VelmorThumpkinSkin"},
      {"red.VelmorThumpkinSkin", "red.VelmorThumpkinSkin"},
      {"old.VelmorThumpkinSkin.bak", "old.VelmorThumpkinSkin.bak"},
      {"case.velmorthumpkinskin", "case.velmorthumpkinskin.VelmorThumpkinSkin"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    g->answer = (dir / c.answer).string();
    manager->SaveAsRequest = true;
    manager->OnIdle();
    EXPECT_FALSE(manager->SaveAsRequest);
    EXPECT_EQ(ReadAll(dir / c.saved), manager->ExportTheme());
  }
  ASSERT_EQ(g->calls.size(), 4u);
  EXPECT_EQ(g->calls[0].action, 1);
  EXPECT_EQ(g->calls[0].extensions, "VelmorThumpkinSkin");
  EXPECT_EQ(g->calls[0].folder, "") << "the default theme folder is none";
  EXPECT_EQ(FilesIn(dir).size(), 4u) << "nothing else written";
  EXPECT_TRUE(g->messages.empty());

  // A name in a folder that is gone by then: nothing written, and said so.
  g->answer = (dir / "gone" / "blue").string();
  manager->SaveAsRequest = true;
  manager->OnIdle();
  EXPECT_EQ(g->messages, std::vector<std::string>{"Thumpkin: The colour theme was not saved to \"" +
                                                   (dir / "gone" / "blue.VelmorThumpkinSkin").string() + "\". (0)"});
  EXPECT_EQ(FilesIn(dir).size(), 4u);
}

TEST_F(ThemeFiles, TheDialogsStartInTheThemeFolderMadeEvenWhenCancelled) {
  DialogGfx* g = OpenEditor();
  const fs::path folder = dir / "Velmor" / "ThumpkinSkins";
  manager->ThemeFolder = [&] { return folder.string(); };
  g->answer = "";
  manager->SaveAsRequest = true;
  manager->LoadRequest = true;
  manager->OnIdle();
  ASSERT_EQ(g->calls.size(), 2u);
  EXPECT_EQ(g->calls[0].folder, folder.string());
  EXPECT_EQ(g->calls[1].action, 0);
  EXPECT_TRUE(fs::is_directory(folder));
  EXPECT_TRUE(fs::is_empty(folder));
  EXPECT_EQ(member.GetColor(), IColor(255, 255, 0, 0));
}

TEST_F(ThemeFiles, AFolderThatCannotBeMadeOpensTheDialogWithoutOne) {
  DialogGfx* g = OpenEditor();
  WriteAll(dir / "file", "x");
  manager->ThemeFolder = [&] { return (dir / "file" / "ThumpkinSkins").string(); };
  manager->LoadRequest = true;
  manager->OnIdle();
  ASSERT_EQ(g->calls.size(), 1u);
  EXPECT_EQ(g->calls[0].folder, "");
}

TEST_F(ThemeFiles, LoadAppliesAFileAndResetReturnsToIt) {
  DialogGfx* g = OpenEditor();
  const std::string original = manager->ExportTheme();
  manager->CurrentThemeText = original;
  SetColor(IColor(255, 0, 255, 0));
  const std::string green = manager->ExportTheme();
  WriteAll(dir / "green.VelmorThumpkinSkin", green);
  WriteAll(dir / "empty.VelmorThumpkinSkin", "");
  WriteAll(dir / "junk.VelmorThumpkinSkin", "no theme here\n");
  SetColor(IColor(255, 255, 0, 0));

  struct Case {
    const char* file;
    IColor color;
    const std::string* current;
  };
  const Case cases[] = {
      {"missing.VelmorThumpkinSkin", IColor(255, 255, 0, 0), &original},
      {"empty.VelmorThumpkinSkin", IColor(255, 255, 0, 0), &original},
      {"junk.VelmorThumpkinSkin", IColor(255, 255, 0, 0), &original},
      {"green.VelmorThumpkinSkin", IColor(255, 0, 255, 0), &green},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    g->answer = (dir / c.file).string();
    manager->LoadRequest = true;
    manager->OnIdle();
    EXPECT_EQ(member.GetColor(), c.color);
    EXPECT_EQ(manager->CurrentThemeText, *c.current);
  }
  SetColor(IColor(255, 0, 0, 255));
  manager->ResetTheme();
  EXPECT_EQ(member.GetColor(), IColor(255, 0, 255, 0));
  EXPECT_EQ(manager->BaseColors.size(), 1u);
}

TEST_F(ThemeFiles, RequestsWaitForAnEditorAndRunOnceEach) {
  manager->SaveAsRequest = true;
  manager->OnIdle();  // no editor: the request waits
  EXPECT_TRUE(manager->SaveAsRequest);
  DialogGfx* g = OpenEditor();
  g->answer = "";
  // The dialog's own message loop runs idle ticks: they open no second one.
  g->duringDialog = [&] {
    EXPECT_FALSE(manager->SaveAsRequest) << "cleared before the dialog opens";
    manager->OnIdle();
  };
  manager->OnIdle();
  EXPECT_EQ(g->calls.size(), 1u);
  EXPECT_FALSE(manager->SaveAsRequest);
}

TEST_F(ThemeFiles, TheRefreshLaysOutAndRepaintsEveryControl) {
  DialogGfx* g = OpenEditor();
  auto* control = new CountingControl();
  g->AddControl(control);
  g->SetAllControlsClean();
  control->resizes = 0;
  manager->RefreshRequest = true;
  manager->HideRequest = true;
  manager->SelectorCloseRequest = true;
  manager->OnIdle();
  EXPECT_FALSE(manager->RefreshRequest);
  EXPECT_FALSE(manager->HideRequest);
  EXPECT_FALSE(manager->SelectorCloseRequest);
  EXPECT_EQ(control->resizes, 1);
  EXPECT_TRUE(control->IsDirty());
  manager->OnIdle();
  EXPECT_EQ(control->resizes, 1) << "one refresh per request";
}

}  // namespace
