// The whole editor with every widget that takes a skin colour built and
// shown: one device of every kind in the chain that takes it (each selected
// once, so that its frame is attached), the preset page, the range selector
// over a tone and the conversion's panels; for the skin's tests.
// Thread: ui (the test's main thread). Owns the plug-in of the test.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "colors/ColorManager.h"
#include "devices/models/SamplerDevice.h"
#include "foundation/ColorFunctions.h"
#include "frames/OscillatorFrame.h"
#include "skin/SkinSetup.h"
#include "skin/SkinTable.h"
#include "tests/app/EditorPictureFixture.h"
#include "tests/support/DeviceFrames.h"

namespace apptest {

// A theme that gives every key a colour of its own: opaque, hues a golden
// angle apart, saturation and value taking turns; each key's base colour
// feeds its own output only.
inline VELMOR::ColorManager::Theme DistinctTheme() {
  VELMOR::ColorManager::Theme theme;
  const ikit::igfx::IRECT reference(0.f, 0.f, 1200.f, 500.f);
  for (int i = 0; i < VELMOR::kSkinKeyCount; ++i) {
    const char* key = VELMOR::SkinTable()[static_cast<size_t>(i)].Key;
    const ikit::igfx::IColor color =
        VELMOR::HSVToColor(std::fmod(137.50776 * i, 360.0), i % 2 == 0 ? 1.0 : 0.55, i % 3 == 0 ? 0.7 : 1.0);
    theme.SetBaseColor(key, GetGradient({ikit::igfx::IColorStop(color, 0.f)}, 45.f, reference),
                       {{key, 0.f, 0.f}});
  }
  return theme;
}

// The editor's pixels as drawn last (32 bits each, row by row).
struct Pixels {
  int Width = 0, Height = 0;
  std::vector<uint32_t> Data;

  // The share of the pixels inside r (editor units at scale 1) that differ
  // from those of `other`.
  double ChangedShare(const Pixels& other, const ikit::igfx::IRECT& r) const {
    const int l = std::max(0, static_cast<int>(r.L)), t = std::max(0, static_cast<int>(r.T));
    const int rr = std::min(Width, static_cast<int>(r.R)), b = std::min(Height, static_cast<int>(r.B));
    int changed = 0, all = 0;
    for (int y = t; y < b; ++y)
      for (int x = l; x < rr; ++x) {
        const size_t i = static_cast<size_t>(y) * static_cast<size_t>(Width) + static_cast<size_t>(x);
        changed += Data[i] != other.Data[i] ? 1 : 0;
        ++all;
      }
    return all > 0 ? static_cast<double>(changed) / all : 0.0;
  }
};

class SkinEditorTest : public EditorPictureTest {
 protected:
  using Type = VELMOR::ThumpkinDevice::Type;

  // Adds a device of the type to the chain that takes it, selects it and
  // lets the editor show it.
  VELMOR::ThumpkinDevice* AddShown(Type type) {
    VELMOR::VelmorThumpkin& m = Main();
    VELMOR::ThumpkinDevice* device = m.MainChain->AddDeviceOfType(type, -1, nullptr, true);
    if (device == nullptr) device = m.DesignerChain.AddDeviceOfType(type, -1, nullptr, true);
    m.OnIdle();
    return device;
  }

  // A decaying 60 Hz tone of 300 ms, in the library.
  VELMOR::SampleLibrary::Sample* AddTone() {
    std::vector<double> tone(14400);
    for (size_t i = 0; i < tone.size(); ++i) {
      const double t = static_cast<double>(i) / 48000.0;
      tone[i] = 0.8 * std::exp(-8.0 * t) * std::sin(2.0 * 3.14159265358979 * 60.0 * t);
    }
    return Main().Core.Samples.AddSampleData("tone", 48000.0, tone, {});
  }

  // The range selector open over the tone for a new sampler, a third of it
  // selected.
  void OpenRangeSelector() {
    VELMOR::VelmorThumpkin& m = Main();
    VELMOR::ThumpkinDevice* sampler = AddShown(Type::Sampler);
    ASSERT_NE(sampler, nullptr);
    m.OpenRangeSelector(AddTone(), sampler, true);
    VELMOR::RangeSelector& range = m.Range;
    ASSERT_TRUE(IdleUntil(m, [&] { return !range.LoadRunning && !range.SelectRunning; }));
    range.SelStart = 2400.0;
    range.SelEnd = 7200.0;
    range.RequestSelection();
    ASSERT_TRUE(IdleUntil(m, [&] { return !range.SelectRunning; }));
  }

  // Draws the editor under the default theme and under the distinct one,
  // keeps both pictures as <name>-default.png and <name>-distinct.png and
  // returns their pixels (the default theme is applied again at the end).
  std::pair<Pixels, Pixels> DrawBothThemes(const std::string& name) {
    VELMOR::ColorManager& colors = *Main().mHub.Colors;
    Pixels before = Keep(name + "-default.png");
    colors.Registry->ApplyTheme(DistinctTheme());
    Main().OnIdle();
    Pixels after = Keep(name + "-distinct.png");
    colors.Registry->ApplyTheme(VELMOR::DefaultTheme());
    Main().OnIdle();
    return {std::move(before), std::move(after)};
  }

  Pixels Keep(const std::string& name) {
    KeepPicture(*g, name);
    Pixels p;
    auto* skia = dynamic_cast<ikit::igfx::IGfxSkia*>(g);
    if (skia == nullptr) return p;
    auto image = skia->GetDrawingSurface()->MakeImageSnapshot();
    if (!image) return p;
    p.Width = image->Width();
    p.Height = image->Height();
    p.Data.resize(static_cast<size_t>(p.Width) * static_cast<size_t>(p.Height));
    image->ReadPixels(p.Data.data(), static_cast<size_t>(p.Width) * 4, 0, 0, p.Width, p.Height);
    return p;
  }

  // The conversion's settings panel open for a new sampler playing the tone,
  // its first run done.
  void OpenConversion() {
    VELMOR::VelmorThumpkin& m = Main();
    VELMOR::ThumpkinDevice* device = AddShown(Type::Sampler);
    ASSERT_NE(device, nullptr);
    auto* sampler = device->As<VELMOR::SamplerDevice>();
    ASSERT_NE(sampler, nullptr);
    sampler->SetSample(AddTone());
    sampler->needsUpdate = true;
    ASSERT_TRUE(IdleUntil(m, [&] { return !sampler->needsUpdate && !m.MainChain->Chain.processor.OutputsInUse(); }));
    sampler->OpenConverterRequested = true;
    ASSERT_TRUE(IdleUntil(m, [&] { return m.STD.PanelOpen && !m.STD.Running.load(); }));
  }

  // The preset page of the options panel, its first row selected and
  // hovered (its row buttons shown).
  void OpenPresetPage() {
    VELMOR::VelmorThumpkin& m = Main();
    m.SetPresetPanelOpen(true);
    m.SetSidePanelButtons(true);
    m.OnIdle();
    VELMOR::FileBrowser& browser = m.Presets.PresetBrowser;
    const auto listed = [&] { return browser.FileTable.GetVars() != nullptr && !browser.FileTable.GetVars()->empty(); };
    ASSERT_TRUE(IdleUntil(m, listed));
    const VELMOR::VarTable::RowPtr first = browser.FileTable.GetVars()->front();
    browser.FileTable.Select(first, false);
    browser.FileTable.Hovered = first;
    DrawWhole(*g);  // the rows take their places
    m.Presets.UpdateRowButtons(g);
  }

  // Opens or closes the device's side panel (its wave-table editor,
  // harmonics).
  void SetSidePanel(VELMOR::ThumpkinDevice& device, bool open) {
    VELMOR::test::FrameOf(device).SetSidePanel(open, -1.f);
    Main().OnIdle();
  }

  // The oscillator's first wave opened in the designer chain (whose frames
  // then show), and the chain closed again.
  void OpenWaveDesigner(VELMOR::ThumpkinDevice& oscillator) {
    VELMOR::VelmorThumpkin& m = Main();
    auto* frame = dynamic_cast<VELMOR::OscillatorFrame*>(VELMOR::test::FrameOrNull(&oscillator));
    ASSERT_NE(frame, nullptr);
    VELMOR::WaveTable& table = frame->link.Window().Table;
    ASSERT_FALSE(table.Waves.empty());
    frame->link.OpenWaveDesigner(&table, table.Waves.front().get());
    m.OnIdle();
    m.TableSwitch.CloseRequest = true;
    m.OnIdle();
  }

  void ShowEveryWidget() {
    VELMOR::VelmorThumpkin& m = Main();
    for (int t = 1; t <= VELMOR::ThumpkinDevice::kTypeCount; ++t) {
      const Type type = static_cast<Type>(t);
      VELMOR::ThumpkinDevice* device = AddShown(type);
      if (device == nullptr) continue;
      if (type == Type::Oscillator || type == Type::Distortion) {
        SetSidePanel(*device, true);
        SetSidePanel(*device, false);
      }
      if (type == Type::Oscillator) OpenWaveDesigner(*device);
    }
    OpenPresetPage();
    m.SetPresetPanelOpen(false);
    m.OnIdle();
    OpenRangeSelector();
  }
};

}  // namespace apptest
