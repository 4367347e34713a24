// The sampler's sample browser: length texts and their order, the rows of a
// folder of audio files in the side panel, a click on a row loading the
// file at the next idle step (with the options panel's length adaption, or
// the range selector for a file longer than a minute), play on click, and
// the browser's state in the sampler's text; a picture of the side panel.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "devices/models/SamplerDevice.h"
#include "frames/DeviceTypes.h"
#include "frames/SampleBrowserPanel.h"
#include "frames/SamplerFrame.h"
#include "tests/engine/ScreenFixture.h"
#include "tests/samples/AudioFixtures.h"
#include "tests/support/DeviceFrames.h"

namespace enginetest {
namespace {

using VELMOR::FileBrowser;
using VELMOR::SampleLibrary;
using VELMOR::SamplerDevice;
using VELMOR::SamplerFrame;

TEST(SampleBrowserTextTest, LengthTextsKeepThreeMillisecondDigitsAndSortByDuration) {
  const struct {
    double ms;
    const char* text;
  } cases[] = {{65007.0, "01:05.007"}, {65070.0, "01:05.070"}, {1500.0, "00:01.500"},   {61000.0, "01:01.000"},
               {4500000.0, "75:00.000"}, {59999.6, "01:00.000"}, {0.4, "00:00.000"},  {-5.0, "00:00.000"},
               {6000000.0, "100:00.000"}};
  for (const auto& c : cases) {
    EXPECT_EQ(VELMOR::SampleBrowserLengthText(c.ms), c.text) << c.ms;
    EXPECT_EQ(VELMOR::SampleBrowserLengthMs(c.text), std::round(std::max(c.ms, 0.0))) << c.text;
  }
  for (const char* bad : {"", "1:2", "01:05", "a1:05.007", "01:05.007 ms", "-1:00.000"})
    EXPECT_EQ(VELMOR::SampleBrowserLengthMs(bad), -1.0) << bad;

  // By the time shown, where the texts' order differs.
  FileBrowser browser;
  browser.AddColumn("Name", 1.f, VELMOR::SampleBrowserNameBefore);
  browser.AddColumn("Length", 0.3f, VELMOR::SampleBrowserLengthBefore);
  const auto row = [&](const std::string& name, const std::string& length) {
    FileBrowser::FileItem item;
    item.Browser = &browser;
    item.SetColumnText("Name", name);
    item.SetColumnText("Length", length);
    return item;
  };
  EXPECT_TRUE(VELMOR::SampleBrowserLengthBefore(row("a", "99:59.999"), row("b", "100:00.000")));
  EXPECT_FALSE(VELMOR::SampleBrowserLengthBefore(row("a", "100:00.000"), row("b", "99:59.999")));
  EXPECT_TRUE(VELMOR::SampleBrowserLengthBefore(row("a", "00:01.500"), row("b", "00:09.000")));
  EXPECT_TRUE(VELMOR::SampleBrowserNameBefore(row("Kick", ""), row("kick", "")));  // byte order
  EXPECT_TRUE(VELMOR::SampleBrowserNameBefore(row("kick", ""), row("kick 2", "")));
}

// A mono 16-bit WAV of `frames` frames at `rate`.
std::string BrowserTestWav(uint32_t rate, size_t frames) {
  std::vector<int> values(frames);
  for (size_t i = 0; i < frames; ++i) values[i] = static_cast<int>((i * 37) % 2000) - 1000;
  return testaudio::Wav(1, 1, rate, 16, testaudio::Pcm16(values));
}

class SampleBrowserTest : public ScreenFixture {
 protected:
  SampleBrowserTest() {
    shortFile = folder.Write("short.wav", BrowserTestWav(8000, 12000));  // 1.5 s
    longFile = folder.Write("long.wav", BrowserTestWav(1000, 61000));    // 61 s
    folder.Write("notes.txt", "not audio");
    host.library = &library;
    host.sampleFolder = folder.Path();
    host.browserMode = 1;
    VELMOR::UseThumpkinDevices(manager);
    manager.Chain.SignalLength = 4800;  // 100 ms
    sampler = manager.AddDeviceOfType(ThumpkinDevice::Sampler, -1, nullptr, false)->As<SamplerDevice>();
    frame = static_cast<SamplerFrame*>(VELMOR::test::FrameOrNull(sampler));
    OpenEditor();
    ShowSelected(sampler);
  }

  // Opens the side panel with the folder button and waits for the listing.
  // The side panel lies under the controls panel's left part here: the
  // controls are then narrowed so that the browser can be reached.
  void OpenBrowser() {
    manager.Screen.SidePanelEdge = 760.f;
    const IRECT button = frame->folderButton.Rect();
    Click(button.MW(), button.MH());
    ASSERT_TRUE(sampler->viewState.SidePanelIsOpen);
    manager.Screen.DeviceControls = IRECT(12.f, 118.f, 40.f, 492.f);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < until) {
      frame->OnIdleGui();
      if (!frame->browser.IsBusy() && frame->browser.GetItems().size() == 2) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_EQ(frame->browser.GetItems().size(), 2u);
    frame->OnIdleGui();  // sorts the new rows
    manager.UpdateBounds();
    Draw();
  }
  FileBrowser::FileItem* Row(const std::string& name) {
    for (FileBrowser::FileItem* item : frame->browser.GetItems()) {
      const FileBrowser::Column* cell = item->FindCell("Name");
      if (cell != nullptr && cell->Text == name) return item;
    }
    return nullptr;
  }
  void ClickRow(const std::string& name) {
    FileBrowser::FileItem* item = Row(name);
    ASSERT_NE(item, nullptr) << name;
    Draw();
    const IRECT r = item->Rect();
    Click(r.MW(), r.MH());
  }

  testaudio::TempFolder folder;
  std::u16string shortFile, longFile;
  SampleLibrary library;
  SamplerDevice* sampler = nullptr;
  SamplerFrame* frame = nullptr;
  // What the sampler told its host, and whether the range selector is open.
  bool& rangeOpen = host.rangeSelectorOpen;
  std::vector<SamplerDevice*>& reopened = host.reopened;
  int& plays = host.plays;
};

TEST_F(SampleBrowserTest, TheSidePanelListsTheFolderAndARowClickLoadsItsFile) {
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(sampler->BrowserMode, 1) << "a new sampler takes the main window's default mode";
  OpenBrowser();
  FileBrowser::FileItem* shortRow = Row("short.wav");
  FileBrowser::FileItem* longRow = Row("long.wav");
  ASSERT_NE(shortRow, nullptr);
  ASSERT_NE(longRow, nullptr);
  EXPECT_EQ(shortRow->FindCell("Length")->Text, "00:01.500");
  EXPECT_EQ(longRow->FindCell("Length")->Text, "01:01.000");
  // The browser over the top 95 % of the side panel, the options below it.
  const IRECT browserRect = frame->browser.BrowserPlane.Rect();
  const IRECT optionsRect = frame->options.Rect();
  EXPECT_GT(browserRect.W(), 0.f);
  ASSERT_EQ(frame->browser.GetItems()[0], longRow) << "sorted by name";
  frame->browser.SetListenOnClick(false);
  EXPECT_NEAR(optionsRect.T, browserRect.B, 0.5f);
  EXPECT_NEAR(optionsRect.H(), browserRect.H() / 19.f, 1.f);

  // "Fit": the kick takes the file's length.
  const auto cells = frame->options.LayoutOptions(optionsRect);
  Click(cells[2].MW(), cells[2].MH());
  EXPECT_EQ(sampler->BrowserMode, 2);
  Draw();
  KeepPicture("sampler-browser.png");

  ClickRow("short.wav");
  EXPECT_TRUE(sampler->LoadRequested);
  EXPECT_EQ(sampler->CurrentSample, nullptr) << "the load waits for the idle step";
  frame->OnIdleGui();
  ASSERT_NE(sampler->CurrentSample, nullptr);
  EXPECT_EQ(sampler->CurrentSample->FileName, "short.wav");
  EXPECT_EQ(manager.Chain.SignalLength, 72000) << "1.5 s at 48 kHz";
  EXPECT_FALSE(sampler->AttachRangeSelectorRequested);
  EXPECT_TRUE(reopened.empty());
  EXPECT_EQ(plays, 0);

  // Longer than a minute and than the kick: no adaption, the range selector opens.
  frame->browser.SetListenOnClick(true);
  ClickRow("long.wav");
  EXPECT_EQ(plays, 1);
  ASSERT_TRUE(sampler->LoadRequested);
  ASSERT_NE(sampler->PendingSample, nullptr);
  EXPECT_EQ(sampler->PendingSample->FileName, "long.wav");
  EXPECT_FALSE(sampler->PendingAdaptLength);
  EXPECT_FALSE(sampler->AttachRangeSelectorRequested) << "not before the sample is loaded";
  sampler->PendingSample = nullptr;  // (its load is the short file's; this keeps the test quick)
  frame->OnIdleGui();
  EXPECT_EQ(manager.Chain.SignalLength, 72000);
  EXPECT_TRUE(sampler->AttachRangeSelectorRequested) << "the main object attaches and opens it";
  sampler->AttachRangeSelectorRequested = false;

  // A load while the range selector is open reopens it on the new sample.
  rangeOpen = true;
  ClickRow("short.wav");
  frame->OnIdleGui();
  ASSERT_EQ(reopened.size(), 1u);
  EXPECT_EQ(reopened[0], sampler);

  // Closing the panel takes the browser out.
  VELMOR::test::FrameOf(*sampler).SetSidePanel(false, -1.f);
  EXPECT_FALSE(sampler->viewState.SidePanelIsOpen);
  EXPECT_EQ(frame->browser.BrowserPlane.Control, nullptr);
}

TEST_F(SampleBrowserTest, TheBrowsersStateTravelsInTheSamplersText) {
  frame->browser.SetListenOnClick(true);
  const std::string text = sampler->StateToString();
  EXPECT_NE(text.find("<ListenOnClick>"), std::string::npos);
  frame->browser.SetListenOnClick(false);
  EXPECT_NE(sampler->StateToString(), text);
  VELMOR::StorageItem root = VELMOR::StorageProcessor::Process(text);
  sampler->StringToState(&root, text);
  EXPECT_TRUE(frame->browser.GetListenOnClick());
  EXPECT_EQ(sampler->StateToString(), text);
}

}  // namespace
}  // namespace enginetest
