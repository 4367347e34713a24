// Every skin colour key has a reader on screen: the whole editor is built as
// the plug-in builds it, one device of every kind is added and shown, the
// preset page, the range selector and the conversion's panels are opened,
// and the skin is asked which keys its colours were linked to.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>

#include "tests/app/SkinEditorFixture.h"

namespace {

using VELMOR::SkinTable;

// Keys that no widget reads, each with its reason.
const std::set<std::string_view> kWithoutReader = {
};

// Keys whose widgets (the device frames, their lanes and editors) take
// them in the steps still to come; the list only shrinks.
const std::set<std::string_view> kAwaitingReaders = {
    "Presets.Remote.Prev.BG",
    "Presets.Remote.Next.BG",
    "DeviceCtrl.Plus",
    "DeviceCtrl.Plus.BG",
    "DeviceCtrl.HierarchyBar",
    "DeviceCtrl.HierarchyBar.Selected",
    "DeviceCtrl.Function.Dark",
    "DeviceCtrl.ShadowField",
    "Menu.DeviceControls.DA.Line",
    "Menu.DeviceControls.DA.MixVol",
    "Menu.DeviceControls.DA.Gain",
    "Menu.DeviceControls.DA.Pan",
    "Menu.DeviceControls.DA.Width",
    "Menu.DeviceControls.DA.Green",
    "Menu.DeviceControls.DA.Orange",
    "Menu.DeviceControls.DA.Yellow",
    "Menu.DeviceControls.DA.Violet",
    "Menu.DeviceControls.DA.Slider",
    "Menu.DeviceControls.DA.Label",
    "Menu.DeviceControls.DA.Var.BG",
    "Menu.DeviceControls.DA.Var.Border",
    "Menu.DeviceControls.DA.TE.BG",
    "Menu.DeviceControls.DA.TE.FG",
    "Menu.DeviceControls.DA.TE.Border",
    "DeviceCtrl.DrawAdj.BGAdjust",
    "DeviceCtrl.DrawAdj.OffColor",
    "DeviceCtrl.DrawAdj.BGOnOff",
    "Devices.EQ.Background",
    "Devices.EQ.BandFill.Selected",
    "Devices.EQ.BandFill.Default",
    "Devices.EQ.Line.Default",
    "Devices.EQ.Line.Selected",
    "Devices.EQ.MuteButton.BG",
    "Devices.EQ.SpectrumButton.BG",
    "Devices.EQ.Spectrum.Active",
    "Devices.EQ.Spectrum.Inactive",
    "Devices.EQ.FitView.Border",
    "Devices.EQ.FitView.BG",
    "Devices.EQ.Point",
    "Devices.EQ.Adjuster.Text",
    "Devices.EQ.Adjuster.Hover",
    "Devices.EQ.Adjuster.Active",
    "Devices.EQ.Type.Selected",
    "Devices.EQ.Type.Normal",
    "Devices.EQ.Mute.Active",
    "Devices.EQ.Panel.BG",
    "Devices.EQ.KeyBoard.Active.White",
    "Devices.EQ.KeyBoard.Active.Black",
    "Devices.EQ.KeyBoard.Active.Pressed",
    "Devices.EQ.KeyBoard.Active.BG",
    "Devices.EQ.KeyBoard.Inactive.White",
    "Devices.EQ.KeyBoard.Inactive.Black",
    "Devices.EQ.KeyBoard.Inactive.Pressed",
    "Devices.EQ.KeyBoard.Inactive.BG",
    "Devices.EQ.KeyBoard.Frequencies",
    "Devices.EQ.KeyBoard.Overlay.BG",
    "Devices.EQ.KeyBoard.Label.Text",
    "Devices.OSC.KeyBoard.Active.White",
    "Devices.OSC.KeyBoard.Active.Black",
    "Devices.OSC.KeyBoard.Active.Pressed",
    "Devices.OSC.KeyBoard.Active.BG",
    "Devices.OSC.KeyBoard.Inactive.White",
    "Devices.OSC.KeyBoard.Inactive.Black",
    "Devices.OSC.KeyBoard.Inactive.Pressed",
    "Devices.OSC.KeyBoard.Inactive.BG",
    "Devices.OSC.KeyBoard.Frequencies",
    "Devices.OSC.KeyBoard.Overlay.BG",
    "Devices.OSC.KeyBoard.Label.Text",
    "Devices.OSC.WaveTable.Menu.BG",
    "Devices.OSC.WaveTable.Menu.Border",
    "Devices.OSC.WaveTable.Menu.Highlight",
    "Devices.OSC.WaveTable.Expanded.BG",
    "Devices.OSC.WaveTable.Slider",
    "Devices.OSC.WaveTable.Settings.BG",
    "Devices.OSC.WaveTable.Settings.Text",
    "Devices.OSC.WaveTable.Wave.Line",
    "Devices.OSC.WaveTable.Wave.Copies",
    "Devices.OSC.WaveTable.MorphedWave",
    "Devices.OSC.WaveTable.3DHighlight",
    "Devices.OSC.WaveTable.Frame.Border",
    "Devices.OSC.WaveTable.Cursor.Line",
    "Devices.OSC.WaveTable.Bar.ProgrammaticWave",
    "Devices.OSC.WaveTable.Bar.DesignerWave",
    "Devices.OSC.WaveTable.Seed.Text",
    "Devices.OSC.WaveTable.Seed.Slider",
    "Devices.OSC.WaveTable.Seed.BG",
    "Devices.OSC.WaveTable.Seed.TE.Color",
    "Devices.OSC.WaveTable.Seed.TE.BG",
    "Devices.OSC.WaveTable.Seed.TE.Border",
    "Devices.OSC.WaveTable.WaveOptions.TE.Text",
    "Devices.OSC.Harmonics.Background",
    "Devices.OSC.Harmonics.Bar",
    "Devices.OSC.Harmonics.OptionsPanel",
    "Devices.OSC.Harmonics.FineTune",
    "Devices.OSC.Harmonics.CopyPaste.BG",
    "Devices.OSC.Harmonics.MiniIcon",
    "Devices.OSC.Harmonics.MiniIcon.Highlight",
    "Devices.OSC.Harmonics.Expanded.BG",
    "Devices.OSC.Harmonics.PlusMinus",
    "Devices.OSC.PhaseAdjuster.BG",
    "Devices.OSC.DA.WaveMorph",
    "Devices.OSC.DA.HarmoMix",
    "Devices.Distortion.WaveTable.Menu.BG",
    "Devices.Distortion.WaveTable.Menu.Border",
    "Devices.Distortion.WaveTable.Menu.Highlight",
    "Devices.Distortion.WaveTable.Expanded.BG",
    "Devices.Distortion.WaveTable.Slider",
    "Devices.Distortion.WaveTable.Settings.BG",
    "Devices.Distortion.WaveTable.Settings.Text",
    "Devices.Distortion.WaveTable.Wave.Line",
    "Devices.Distortion.WaveTable.Wave.Copies",
    "Devices.Distortion.WaveTable.MorphedWave",
    "Devices.Distortion.WaveTable.3DHighlight",
    "Devices.Distortion.WaveTable.Frame.Border",
    "Devices.Distortion.WaveTable.Cursor.Line",
    "Devices.Distortion.WaveTable.Bar.ProgrammaticWave",
    "Devices.Distortion.WaveTable.Bar.DesignerWave",
    "Devices.Distortion.WaveTable.Seed.Text",
    "Devices.Distortion.WaveTable.Seed.Slider",
    "Devices.Distortion.WaveTable.Seed.BG",
    "Devices.Distortion.WaveTable.Seed.TE.Color",
    "Devices.Distortion.WaveTable.Seed.TE.BG",
    "Devices.Distortion.WaveTable.Seed.TE.Border",
    "Devices.Distortion.DA.WaveMorph",
    "Devices.Distortion.DA.Amount",
    "Devices.WaveSelector.Blend",
    "Devices.WaveSelector.StartEnd",
    "Devices.WaveSelector.Highlight",
    "Devices.Saturator.Background",
    "Devices.Saturator.Graph",
    "Devices.Saturator.KneeStart",
    "Devices.Saturator.KneeEnd",
    "Devices.Saturator.KneeCenter",
    "Devices.Saturator.Drive",
    "Devices.Saturator.MakeupGain",
    "Devices.Saturator.KneeLine",
    "Devices.Saturator.DA.Pressure",
    "Devices.Saturator.DA.Shape",
    "Devices.Multiband.DA.SplitLow",
    "Devices.Multiband.DA.SplitHigh",
    "Devices.Clipper.DA.Ratio",
    "Devices.Clipper.DA.Softness",
    "Devices.Room.DA.Size",
    "Devices.Room.DA.ReverbTime",
    "Devices.Room.DA.PreDelay",
    "Devices.Sampler.Waveform",
    "Devices.Sampler.Browser.BG.End",
    "Devices.Sampler.Info.Border",
    "Devices.Sampler.Info.Text",
    "Devices.Sampler.TextEntry.Border",
    "Devices.Sampler.FileList.Border",
    "Devices.Sampler.SelectRangeBtn.Text",
    "Devices.Sampler.ControlBtn.Text",
    "Devices.Multiband.Band.Low",
    "Devices.Multiband.Band.Mid",
    "Devices.Multiband.Band.High",
    "Devices.Multiband.Meter.Active",
    "Devices.Pitch.Automation",
    "Devices.Room.Background",
    "Devices.Tool.Info.BG",
    "Devices.Tool.TextEntry.BG",
    "Devices.WaveDesigner.LineHighlight",
};

using SkinReaders = apptest::SkinEditorTest;

TEST_F(SkinReaders, EveryKeyIsReadByALinkedColourOfTheEditor) {
  ShowEveryWidget();
  const VELMOR::SkinColors& skin = Main().Skin;
  std::string unread, namedButRead;
  for (int i = 0; i < VELMOR::kSkinKeyCount; ++i) {
    const std::string_view key = SkinTable()[static_cast<size_t>(i)].Key;
    if (kAwaitingReaders.count(key) > 0) continue;
    const bool named = kWithoutReader.count(key) > 0;
    if (skin.LinksOf(i) == 0 && !named) unread += "\n  " + std::string(key);
    if (skin.LinksOf(i) > 0 && named) namedButRead += "\n  " + std::string(key);
  }
  EXPECT_TRUE(unread.empty()) << "keys without a linked colour:" << unread;
  EXPECT_TRUE(namedButRead.empty()) << "keys named as without a reader but read:" << namedButRead;
}

}  // namespace
