// The main window's default layout table: the designed rectangle of every
// named plane in the 1200 x 500 design space (absolute coordinates; the
// nesting only groups entries and orders the search).
// Thread: setup (the main object's Construct).
#include "app/DefaultLayout.h"

namespace VELMOR {

void FillDefaultLayout(std::vector<LayoutManager::ControlLayout>& table) {
  using ControlLayout = LayoutManager::ControlLayout;
  using ikit::igfx::IRECT;
  table.clear();
  {
    ControlLayout e0(IRECT(0.0f, 0.0f, 1200.0f, 500.0f), "PlugMaster");
    {
      ControlLayout e2(IRECT(0.0f, 0.0f, 1200.0f, 500.0f), "PlugMaster:PlugBounds");
      e2.Children.emplace_back(IRECT(962.4022f, 490.431f, 1022.5521f, 503.0064f), "VT:DebugMenu");
      e2.Children.emplace_back(IRECT(0.0f, 60.0f, 1200.0f, 500.0f), "DataPixelBridge");
      e2.Children.emplace_back(IRECT(1177.5204f, 60.0f, 1200.0f, 500.0f), "ScalePixelBridge");
      e2.Children.emplace_back(IRECT(161.3729f, 60.0f, 1200.0f, 500.0f), "Plane:DecibelScale:Lines");
      e2.Children.emplace_back(IRECT(131.9467f, 60.0f, 154.4263f, 500.0f), "KeyboardPixelBridge");
      {
        ControlLayout e9(IRECT(0.0f, 0.0f, 1200.0f, 500.0f), "BackGround");
        e9.Children.emplace_back(IRECT(0.0f, 0.0f, 1203.0033f, 503.0064f), "BackGround2");
        e2.Children.push_back(std::move(e9));
      }
      {
        ControlLayout e14(IRECT(0.0f, 0.0f, 1203.0033f, 503.0064f), "VuvAdudoDodu");
        e14.Children.emplace_back(IRECT(0.0f, 0.0f, 1203.0033f, 503.0064f), "P:BlueScreen");
        e2.Children.push_back(std::move(e14));
      }
      e2.Children.emplace_back(IRECT(962.4026f, 0.0f, 1200.0f, 500.0f), "B:Show_MainMenu");
      e2.Children.emplace_back(IRECT(0.0f, 0.0f, 962.4026f, 500.0f), "Plane:MenuAndOptionsBG");
      e2.Children.emplace_back(IRECT(553.66f, 62.2f, 564.66f, 82.0f), "Plane:GPhaseStart");
      {
        ControlLayout e22(IRECT(1046.7251f, 7.2949f, 1192.7051f, 55.9549f), "P:Limiter");
        e22.Children.emplace_back(IRECT(1123.3676f, 38.9254f, 1160.1508f, 53.5219f), "Variable:GainAdjuster");
        e22.Children.emplace_back(IRECT(1132.8531f, 9.7279f, 1185.4063f, 22.8661f), "V:Velocity");
        e22.Children.emplace_back(IRECT(1054.0242f, 21.1144f, 1106.5769f, 42.1355f), "B:StrokeFill");
        e22.Children.emplace_back(IRECT(1054.0242f, 43.5174f, 1106.5769f, 54.573f), "P_ViewControl:");
        e2.Children.push_back(std::move(e22));
      }
      e2.Children.emplace_back(IRECT(968.7909f, 62.2f, 979.7909f, 82.0f), "Plane:PhaseStart");
      e0.Children.push_back(std::move(e2));
    }
    table.push_back(std::move(e0));
  }
  table.emplace_back(IRECT(285.0f, 95.0f, 385.0f, 195.0f), "VT:DebugTable");
  table.emplace_back(IRECT(161.3729f, 60.0f, 1200.0f, 500.0f), "Plane:GridLines");
  {
    ControlLayout e37(IRECT(7.2949f, 7.2949f, 125.0f, 492.7051f), "Plane:MenuBorder");
    e37.Children.emplace_back(IRECT(10.5369f, 10.343f, 18.9274f, 490.3277f), "B:MenuisPinned");
    e37.Children.emplace_back(IRECT(92.5717f, 12.0f, 121.6134f, 58.0f), "B:Show_VelmorOptions");
    e37.Children.emplace_back(IRECT(10.3003f, 12.0f, 90.1649f, 58.0f), "StateCompare");
    e37.Children.emplace_back(IRECT(67.7302f, 362.0001f, 119.9792f, 381.7417f), "B:Speaker");
    e37.Children.emplace_back(IRECT(9.2606f, 111.9999f, 122.2399f, 355.9999f), "P:DevicePanel");
    {
      ControlLayout e44(IRECT(11.9979f, 386.1291f, 64.2469f, 405.871f), "P_LabelAdjuster");
      e44.Children.emplace_back(IRECT(11.9979f, 386.1291f, 64.2469f, 405.871f), "V_LabelAdjuster");
      e37.Children.push_back(std::move(e44));
    }
    e37.Children.emplace_back(IRECT(67.7302f, 386.1291f, 119.9792f, 405.871f), "B:KeySnap");
    e37.Children.emplace_back(IRECT(11.9979f, 362.0001f, 64.2469f, 381.7417f), "B:Export");
    {
      ControlLayout e51(IRECT(67.7302f, 410.2583f, 119.9792f, 430.0f), "B:ShowGrid");
      e51.Children.emplace_back(IRECT(67.7302f, 410.2583f, 80.7924f, 416.8389f), "B:GridAutomaticScaling");
      e37.Children.push_back(std::move(e51));
    }
    e37.Children.emplace_back(IRECT(11.9979f, 410.2583f, 64.2469f, 430.0f), "B:DecibelScale");
    e37.Children.emplace_back(IRECT(18.5212f, 66.0f, 61.1199f, 81.9999f), "B:Undo");
    e37.Children.emplace_back(IRECT(66.6763f, 66.0f, 109.2751f, 81.9999f), "B:Redo");
    {
      ControlLayout e59(IRECT(12.017f, 434.0f, 120.1699f, 488.0f), "ViewLoop");
      e59.Children.emplace_back(IRECT(12.017f, 451.1816f, 120.1699f, 469.5916f), "ViewLoop:SLS0");
      e59.Children.emplace_back(IRECT(12.017f, 469.5916f, 120.1699f, 488.0001f), "ViewLoop:SLS1");
      e37.Children.push_back(std::move(e59));
    }
    e37.Children.emplace_back(IRECT(24.5706f, 436.0771f, 107.5076f, 449.881f), "B:KeepLength");
    {
      ControlLayout e66(IRECT(9.2606f, 88.0f, 122.2399f, 106.0003f), "PresetManager:PresetRemoteControl");
      e66.Children.emplace_back(IRECT(9.2606f, 88.0f, 27.2609f, 106.0003f), "PresetManager:PresetRemoteControl:B_Prev");
      e66.Children.emplace_back(IRECT(104.2399f, 88.0f, 122.2399f, 106.0003f), "PresetManager:PresetRemoteControl:B_Next");
      e66.Children.emplace_back(IRECT(9.2606f, 88.0f, 122.2399f, 106.0003f), "PresetManager:PresetRemoteControl:V_PresetName");
      e66.Children.emplace_back(IRECT(29.0609f, 89.8f, 102.4396f, 104.2002f), "PresetManager:PresetRemoteControl:B_SaveCopy");
      e37.Children.push_back(std::move(e66));
    }
    table.push_back(std::move(e37));
  }
  {
    ControlLayout e76(IRECT(125.0f, 12.0f, 962.4026f, 409.1801f), "Plane:Options");
    {
      ControlLayout e78(IRECT(153.7755f, 12.0f, 962.4026f, 409.1801f), "Plane:OptionsPresets");
      {
        ControlLayout e80(IRECT(157.4363f, 12.0f, 967.9762f, 488.0f), "PresetManager");
        {
          ControlLayout e82(IRECT(157.362f, 46.0093f, 961.3928f, 487.9897f), "PresetManager:FileBrowser");
          e82.Children.emplace_back(IRECT(161.5658f, 99.8173f, 957.189f, 483.786f), "PresetManager:FileBrowser:VT_Files");
          e82.Children.emplace_back(IRECT(190.992f, 50.213f, 906.7439f, 75.4356f), "PresetManager:FileBrowser:VT_Folder");
          e82.Children.emplace_back(IRECT(162.8269f, 51.4742f, 185.5272f, 74.1744f), "PresetManager:FileBrowserP:FolderIcon");
          e82.Children.emplace_back(IRECT(161.5658f, 79.6393f, 957.189f, 99.8173f), "PresetManager:FileBrowserP:SortBar");
          e82.Children.emplace_back(IRECT(906.7439f, 50.213f, 957.189f, 75.4356f), "PresetManager:FileBrowserV:Search");
          e82.Children.emplace_back(IRECT(164.4033f, 165.7514f, 177.6451f, 225.3045f), "PresetManager:FileBrowserB:Speaker");
          e82.Children.emplace_back(IRECT(164.4033f, 228.8077f, 177.6451f, 267.3421f), "PresetManager:FileBrowserB:NextButton");
          e82.Children.emplace_back(IRECT(164.4033f, 270.8452f, 177.6451f, 309.3796f), "PresetManager:FileBrowserB:PrevButton");
          e80.Children.push_back(std::move(e82));
        }
        e80.Children.emplace_back(IRECT(160.0739f, 14.0f, 213.5118f, 38.0001f), "PresetManager:B_AddPreset");
        e80.Children.emplace_back(IRECT(221.4287f, 14.0f, 288.7204f, 38.0001f), "PresetManager:B_NewFolder");
        e80.Children.emplace_back(IRECT(716.0172f, 14.0f, 956.0178f, 38.0001f), "PresetManager:B_FactoryPresets");
        e78.Children.push_back(std::move(e80));
      }
      e76.Children.push_back(std::move(e78));
    }
    {
      ControlLayout e101(IRECT(125.0f, 12.0f, 962.4026f, 409.1801f), "Plane:OptionsConfig");
      e101.Children.emplace_back(IRECT(597.579f, 71.9668f, 945.227f, 428.0331f), "Plane:About");
      e101.Children.emplace_back(IRECT(390.3141f, 454.0608f, 580.8249f, 480.8318f), "B:SaveGlobal");
      e101.Children.emplace_back(IRECT(187.103f, 454.0608f, 377.6138f, 480.8318f), "B:LoadGlobal");
      e101.Children.emplace_back(IRECT(593.5252f, 454.0608f, 784.036f, 480.8318f), "B:ColorEditor");
      e101.Children.emplace_back(IRECT(189.1016f, 71.9668f, 580.8249f, 444.3261f), "VT:Options");
      e76.Children.push_back(std::move(e101));
    }
    e76.Children.emplace_back(IRECT(125.0254f, 12.0f, 153.7755f, 103.331f), "B:S:Presets");
    e76.Children.emplace_back(IRECT(125.0254f, 106.7431f, 153.7755f, 198.0741f), "B:S:Config");
    table.push_back(std::move(e76));
  }
  table.emplace_back(IRECT(1177.5204f, 60.0f, 1200.0f, 500.0f), "B:Show_Scale");
  table.emplace_back(IRECT(149.2768f, 12.0002f, 667.7663f, 194.0001f), "PresetManager:V_NewFolder");
  table.emplace_back(IRECT(236.4069f, 294.9345f, 571.7532f, 323.2614f), "PresetManager:V_RenameFolder");
  table.emplace_back(IRECT(131.9467f, 82.0f, 154.4263f, 478.0f), "KeyBoard");
  {
    ControlLayout e117(IRECT(161.3729f, 82.0f, 1177.5204f, 500.0f), "EQ:EQ:DPB");
    e117.Children.emplace_back(IRECT(161.3729f, -568.5946f, 1177.5204f, 1128.6088f), "EQ:EQ:BezierChain");
    e117.Children.emplace_back(IRECT(161.3729f, 478.0f, 1155.5204f, 500.0f), "EQ:EQ:KeyBoard");
    {
      ControlLayout e121(IRECT(1155.5204f, 82.0f, 1177.5204f, 500.0f), "EQ:EQ:GDPB");
      e121.Children.emplace_back(IRECT(1162.5604f, 262.4f, 1175.7604f, 297.6f), "EQ:EQPlane:FitView");
      e117.Children.push_back(std::move(e121));
    }
    e117.Children.emplace_back(IRECT(161.3729f, 82.0f, 1177.5204f, 500.0f), "EQ:EQPlane:DecibelScale");
    e117.Children.emplace_back(IRECT(1155.5204f, 478.0f, 1177.5204f, 500.0f), "EQ:EQB:Spectrum");
    e117.Children.emplace_back(IRECT(161.3729f, 82.0f, 1155.5204f, 500.0f), "EQ:EQPlane:Spectrum");
    table.push_back(std::move(e117));
  }
  {
    ControlLayout e131(IRECT(119.5443f, 62.648f, 730.9557f, 382.0f), "S:EQ:DPB");
    e131.Children.emplace_back(IRECT(119.5443f, -462.0016f, 730.9557f, 906.6497f), "S:EQ:BezierChain");
    e131.Children.emplace_back(IRECT(119.5443f, 62.648f, 730.9557f, 382.0f), "S:EQ:KeyBoard");
    {
      ControlLayout e135(IRECT(119.5443f, 62.648f, 730.9557f, 382.0f), "S:EQ:GDPB");
      e135.Children.emplace_back(IRECT(119.5443f, 62.648f, 730.9557f, 382.0f), "S:EQPlane:FitView");
      e131.Children.push_back(std::move(e135));
    }
    e131.Children.emplace_back(IRECT(119.5443f, 62.648f, 669.8146f, 382.0f), "S:EQPlane:DecibelScale");
    e131.Children.emplace_back(IRECT(119.5443f, 62.648f, 730.9557f, 382.0f), "S:EQB:Spectrum");
    e131.Children.emplace_back(IRECT(180.6854f, 62.648f, 669.8146f, 382.0f), "S:EQPlane:Spectrum");
    table.push_back(std::move(e131));
  }
  table.emplace_back(IRECT(0.0f, 0.0f, 2925.0f, 1585.0f), "S:EQ:BezierChain:V_SimplifyTolerance");
  // Whole-window entries: panels that lay themselves out inside the editor.
  static const char* const kWholeWindow[] = {
      "SampleToDevices:VT_Settings",
      "AddSampleVar",
      "SplitFrequencyVar",
      "SmoothPitchVar",
      "PitchPrecisionVar",
      "SmoothEnvelopeVar",
      "EnvelopePrecisionVar",
      "BuildWaveTableVar",
      "MaxWavesVar",
      "AnalyseButton",
      "RangeSelector:FinishButton",
      "RangeSelector:CloseButton",
      "NoteEnvelope:Env_DSP:BPC_DSP:V_SimplifyTolerance",
      "NoteEnvelope:BPC:V_SimplifyTolerance",
      "NoteEnvelope:K_Attack",
      "NoteEnvelope:K_Decay",
      "NoteEnvelope:K_Sustain",
      "NoteEnvelope:K_Release"};
  for (const char* name : kWholeWindow) table.emplace_back(IRECT(0.f, 0.f, 1200.f, 500.f), name);
  // The curve editors' simplification-tolerance fields.
  static const char* const kToleranceFields[] = {
      "Mix-Vol:BezierChain:V_SimplifyTolerance",
      "Pan:BezierChain:V_SimplifyTolerance",
      "Width:BezierChain:V_SimplifyTolerance",
      "OSC:BezierChain:V_SimplifyTolerance",
      "OSC:DA_WaveMorph:BezierChain:V_SimplifyTolerance",
      "OSC:DA_HarmoMix:BezierChain:V_SimplifyTolerance",
      "Gain:BezierChain:V_SimplifyTolerance",
      "EQ:EQ:BezierChain:V_SimplifyTolerance",
      "ENV:BezierChain:V_SimplifyTolerance",
      "REVERB:DA_Size:BezierChain:V_SimplifyTolerance",
      "REVERB:DA_ReverbTime60:BezierChain:V_SimplifyTolerance",
      "REVERB:DA_PreDelay:BezierChain:V_SimplifyTolerance",
      "SAT:DA_Drive:BezierChain:V_SimplifyTolerance",
      "SAT:DA_Pressure:BezierChain:V_SimplifyTolerance",
      "SAT:DA_Shape:BezierChain:V_SimplifyTolerance",
      "SAMPLE:BezierChain:V_SimplifyTolerance",
      "DESIGN:BezierChain:V_SimplifyTolerance",
      "CLIP:DA_Ceiling:BezierChain:V_SimplifyTolerance",
      "CLIP:DA_Ratio:BezierChain:V_SimplifyTolerance",
      "CLIP:DA_Softness:BezierChain:V_SimplifyTolerance"};
  for (const char* name : kToleranceFields) table.emplace_back(IRECT(0.f, 0.f, 1800.f, 750.f), name);
}

}  // namespace VELMOR
