// The main window's default layout table: the designed rectangle of every
// named plane in the 1200 x 500 design space (absolute coordinates; the
// nesting only groups entries and orders the search).
// Thread: setup (the main object's Construct).
#include "app/DefaultLayout.h"

namespace VELMOR {

namespace {

// An entry of the nested part, in the order of a depth-first walk: its depth
// (0 for an entry of the table itself; deeper entries belong to the nearest
// entry above them one level up), its rectangle (L, T, R, B) and its name.
struct Entry {
  // Goes down by at most one level from one entry to the next but may go up by more:
  // "VT:DebugTable" is back at 0 right after "Plane:PhaseStart" at 2.
  int depth;
  // Edges, not a size: {285, 95, 385, 195} is a plane 100 wide and 100 high. The order is that of
  // the IRECT constructor, which FillDefaultLayout hands the four numbers one by one.
  float rect[4];
  // Points at a string literal, which lasts as long as the program, so the pointer stays good
  // after the walk.
  const char* name;
};

// Position decides parentage: "BackGround2" at depth 3 belongs to "BackGround" just above it. An
// entry put between a parent and its children at the parent's own depth takes those children over,
// and the level check still passes, so move a group as a whole. As rectangles are absolute,
// changing a parent's numbers leaves its children where they are, and a child may reach past its
// parent: "PresetManager" ends at 488, its parent "Plane:OptionsPresets" at 409.1801. Some reach
// past the window too, as "EQ:EQ:BezierChain" does from -568.5946 to 1128.6088.
constexpr Entry kNested[] = {
    {0, {0.0f, 0.0f, 1200.0f, 500.0f}, "PlugMaster"},
    {1, {0.0f, 0.0f, 1200.0f, 500.0f}, "PlugMaster:PlugBounds"},
    {2, {962.4022f, 490.431f, 1022.5521f, 503.0064f}, "VT:DebugMenu"},
    {2, {0.0f, 60.0f, 1200.0f, 500.0f}, "DataPixelBridge"},
    {2, {1177.5204f, 60.0f, 1200.0f, 500.0f}, "ScalePixelBridge"},
    {2, {161.3729f, 60.0f, 1200.0f, 500.0f}, "Plane:DecibelScale:Lines"},
    {2, {131.9467f, 60.0f, 154.4263f, 500.0f}, "KeyboardPixelBridge"},
    {2, {0.0f, 0.0f, 1200.0f, 500.0f}, "BackGround"},
    {3, {0.0f, 0.0f, 1203.0033f, 503.0064f}, "BackGround2"},
    {2, {0.0f, 0.0f, 1203.0033f, 503.0064f}, "VuvAdudoDodu"},
    {3, {0.0f, 0.0f, 1203.0033f, 503.0064f}, "P:BlueScreen"},
    {2, {962.4026f, 0.0f, 1200.0f, 500.0f}, "B:Show_MainMenu"},
    {2, {0.0f, 0.0f, 962.4026f, 500.0f}, "Plane:MenuAndOptionsBG"},
    {2, {553.66f, 62.2f, 564.66f, 82.0f}, "Plane:GPhaseStart"},
    {2, {1046.7251f, 7.2949f, 1192.7051f, 55.9549f}, "P:Limiter"},
    {3, {1123.3676f, 38.9254f, 1160.1508f, 53.5219f}, "Variable:GainAdjuster"},
    {3, {1132.8531f, 9.7279f, 1185.4063f, 22.8661f}, "V:Velocity"},
    {3, {1054.0242f, 21.1144f, 1106.5769f, 42.1355f}, "B:StrokeFill"},
    {3, {1054.0242f, 43.5174f, 1106.5769f, 54.573f}, "P_ViewControl:"},
    {2, {968.7909f, 62.2f, 979.7909f, 82.0f}, "Plane:PhaseStart"},
    {0, {285.0f, 95.0f, 385.0f, 195.0f}, "VT:DebugTable"},
    {0, {161.3729f, 60.0f, 1200.0f, 500.0f}, "Plane:GridLines"},
    {0, {7.2949f, 7.2949f, 125.0f, 492.7051f}, "Plane:MenuBorder"},
    {1, {10.5369f, 10.343f, 18.9274f, 490.3277f}, "B:MenuisPinned"},
    {1, {92.5717f, 12.0f, 121.6134f, 58.0f}, "B:Show_VelmorOptions"},
    {1, {10.3003f, 12.0f, 90.1649f, 58.0f}, "StateCompare"},
    {1, {67.7302f, 362.0001f, 119.9792f, 381.7417f}, "B:Speaker"},
    {1, {9.2606f, 111.9999f, 122.2399f, 355.9999f}, "P:DevicePanel"},
    {1, {11.9979f, 386.1291f, 64.2469f, 405.871f}, "P_LabelAdjuster"},
    {2, {11.9979f, 386.1291f, 64.2469f, 405.871f}, "V_LabelAdjuster"},
    {1, {67.7302f, 386.1291f, 119.9792f, 405.871f}, "B:KeySnap"},
    {1, {11.9979f, 362.0001f, 64.2469f, 381.7417f}, "B:Export"},
    {1, {67.7302f, 410.2583f, 119.9792f, 430.0f}, "B:ShowGrid"},
    {2, {67.7302f, 410.2583f, 80.7924f, 416.8389f}, "B:GridAutomaticScaling"},
    {1, {11.9979f, 410.2583f, 64.2469f, 430.0f}, "B:DecibelScale"},
    {1, {18.5212f, 66.0f, 61.1199f, 81.9999f}, "B:Undo"},
    {1, {66.6763f, 66.0f, 109.2751f, 81.9999f}, "B:Redo"},
    {1, {12.017f, 434.0f, 120.1699f, 488.0f}, "ViewLoop"},
    {2, {12.017f, 451.1816f, 120.1699f, 469.5916f}, "ViewLoop:SLS0"},
    {2, {12.017f, 469.5916f, 120.1699f, 488.0001f}, "ViewLoop:SLS1"},
    {1, {24.5706f, 436.0771f, 107.5076f, 449.881f}, "B:KeepLength"},
    {1, {9.2606f, 88.0f, 122.2399f, 106.0003f}, "PresetManager:PresetRemoteControl"},
    {2, {9.2606f, 88.0f, 27.2609f, 106.0003f}, "PresetManager:PresetRemoteControl:B_Prev"},
    {2, {104.2399f, 88.0f, 122.2399f, 106.0003f}, "PresetManager:PresetRemoteControl:B_Next"},
    {2, {9.2606f, 88.0f, 122.2399f, 106.0003f}, "PresetManager:PresetRemoteControl:V_PresetName"},
    {2, {29.0609f, 89.8f, 102.4396f, 104.2002f}, "PresetManager:PresetRemoteControl:B_SaveCopy"},
    {0, {125.0f, 12.0f, 962.4026f, 409.1801f}, "Plane:Options"},
    {1, {153.7755f, 12.0f, 962.4026f, 409.1801f}, "Plane:OptionsPresets"},
    {2, {157.4363f, 12.0f, 967.9762f, 488.0f}, "PresetManager"},
    {3, {157.362f, 46.0093f, 961.3928f, 487.9897f}, "PresetManager:FileBrowser"},
    {4, {161.5658f, 99.8173f, 957.189f, 483.786f}, "PresetManager:FileBrowser:VT_Files"},
    {4, {190.992f, 50.213f, 906.7439f, 75.4356f}, "PresetManager:FileBrowser:VT_Folder"},
    {4, {162.8269f, 51.4742f, 185.5272f, 74.1744f}, "PresetManager:FileBrowserP:FolderIcon"},
    {4, {161.5658f, 79.6393f, 957.189f, 99.8173f}, "PresetManager:FileBrowserP:SortBar"},
    {4, {906.7439f, 50.213f, 957.189f, 75.4356f}, "PresetManager:FileBrowserV:Search"},
    {4, {164.4033f, 165.7514f, 177.6451f, 225.3045f}, "PresetManager:FileBrowserB:Speaker"},
    {4, {164.4033f, 228.8077f, 177.6451f, 267.3421f}, "PresetManager:FileBrowserB:NextButton"},
    {4, {164.4033f, 270.8452f, 177.6451f, 309.3796f}, "PresetManager:FileBrowserB:PrevButton"},
    {3, {160.0739f, 14.0f, 213.5118f, 38.0001f}, "PresetManager:B_AddPreset"},
    {3, {221.4287f, 14.0f, 288.7204f, 38.0001f}, "PresetManager:B_NewFolder"},
    {3, {716.0172f, 14.0f, 956.0178f, 38.0001f}, "PresetManager:B_FactoryPresets"},
    {1, {125.0f, 12.0f, 962.4026f, 409.1801f}, "Plane:OptionsConfig"},
    {2, {597.579f, 71.9668f, 945.227f, 428.0331f}, "Plane:About"},
    {2, {390.3141f, 454.0608f, 580.8249f, 480.8318f}, "B:SaveGlobal"},
    {2, {187.103f, 454.0608f, 377.6138f, 480.8318f}, "B:LoadGlobal"},
    {2, {593.5252f, 454.0608f, 784.036f, 480.8318f}, "B:ColorEditor"},
    {2, {189.1016f, 71.9668f, 580.8249f, 444.3261f}, "VT:Options"},
    {1, {125.0254f, 12.0f, 153.7755f, 103.331f}, "B:S:Presets"},
    {1, {125.0254f, 106.7431f, 153.7755f, 198.0741f}, "B:S:Config"},
    {0, {1177.5204f, 60.0f, 1200.0f, 500.0f}, "B:Show_Scale"},
    {0, {149.2768f, 12.0002f, 667.7663f, 194.0001f}, "PresetManager:V_NewFolder"},
    {0, {236.4069f, 294.9345f, 571.7532f, 323.2614f}, "PresetManager:V_RenameFolder"},
    {0, {131.9467f, 82.0f, 154.4263f, 478.0f}, "KeyBoard"},
    {0, {161.3729f, 82.0f, 1177.5204f, 500.0f}, "EQ:EQ:DPB"},
    {1, {161.3729f, -568.5946f, 1177.5204f, 1128.6088f}, "EQ:EQ:BezierChain"},
    {1, {161.3729f, 478.0f, 1155.5204f, 500.0f}, "EQ:EQ:KeyBoard"},
    {1, {1155.5204f, 82.0f, 1177.5204f, 500.0f}, "EQ:EQ:GDPB"},
    {2, {1162.5604f, 262.4f, 1175.7604f, 297.6f}, "EQ:EQPlane:FitView"},
    {1, {161.3729f, 82.0f, 1177.5204f, 500.0f}, "EQ:EQPlane:DecibelScale"},
    {1, {1155.5204f, 478.0f, 1177.5204f, 500.0f}, "EQ:EQB:Spectrum"},
    {1, {161.3729f, 82.0f, 1155.5204f, 500.0f}, "EQ:EQPlane:Spectrum"},
    {0, {119.5443f, 62.648f, 730.9557f, 382.0f}, "S:EQ:DPB"},
    {1, {119.5443f, -462.0016f, 730.9557f, 906.6497f}, "S:EQ:BezierChain"},
    {1, {119.5443f, 62.648f, 730.9557f, 382.0f}, "S:EQ:KeyBoard"},
    {1, {119.5443f, 62.648f, 730.9557f, 382.0f}, "S:EQ:GDPB"},
    {2, {119.5443f, 62.648f, 730.9557f, 382.0f}, "S:EQPlane:FitView"},
    {1, {119.5443f, 62.648f, 669.8146f, 382.0f}, "S:EQPlane:DecibelScale"},
    {1, {119.5443f, 62.648f, 730.9557f, 382.0f}, "S:EQB:Spectrum"},
    {1, {180.6854f, 62.648f, 669.8146f, 382.0f}, "S:EQPlane:Spectrum"},
    {0, {0.0f, 0.0f, 2925.0f, 1585.0f}, "S:EQ:BezierChain:V_SimplifyTolerance"},
};

// The walk below relies on it: the first entry at the top, none more than
// one level below the entry before it.
constexpr bool WellNested() {
  // Stands for a level above the table, so that the first entry can only have depth 0: a 1 there
  // would be more than -1 + 1 and fail.
  int previous = -1;
  for (const Entry& e : kNested) {
    // After an entry at depth 2, the depths 0 to 3 pass and 4 fails, since it would have no entry
    // at depth 3 to belong to. Negative depths are refused because the walk converts the depth to
    // an unsigned size.
    if (e.depth < 0 || e.depth > previous + 1) return false;
    previous = e.depth;
  }
  return true;
}
// Checked while compiling, so a misplaced depth stops the build and FillDefaultLayout needs no
// check at run time.
static_assert(WellNested(), "an entry of the default layout skips a level");

}  // namespace

// Turns the flat list into a tree in one pass, with levels as the stack of lists still open, then
// adds two groups of plain names without children. Those groups follow the nested entries at the
// top level of the table.
void FillDefaultLayout(std::vector<LayoutManager::ControlLayout>& table) {
  using ikit::igfx::IRECT;
  // A second call thus rebuilds the same table instead of doubling it. Pointers and references to
  // earlier entries end here.
  table.clear();
  // levels[d]: the list an entry of depth d joins. An entry's own children
  // list stays valid until a sibling or an entry higher up is added, and by
  // then the walk has left it.
  std::vector<std::vector<LayoutManager::ControlLayout>*> levels{&table};
  // "PlugMaster" (0) joins the table and opens its children list, so levels holds 2 lists.
  // "PlugMaster:PlugBounds" (1) joins that list and makes it 3. "VT:DebugMenu" (2) makes it 4, and
  // "DataPixelBridge" (2) first cuts it back to 3, so it too lands under "PlugMaster:PlugBounds".
  for (const Entry& e : kNested) {
    // Only cuts levels or keeps its length: after an entry at depth p it holds p + 2 lists, and
    // the next depth is at most p + 1. If an entry skipped a level, this would grow levels with
    // null pointers instead, and the next line would write through one.
    levels.resize(size_t(e.depth) + 1);
    // The last list is now the one for this depth. Adding to it can move the siblings already in
    // it, and with them the addresses of their children lists, which is why the cut has to come
    // first.
    LayoutManager::ControlLayout& added =
        levels.back()->emplace_back(IRECT(e.rect[0], e.rect[1], e.rect[2], e.rect[3]), e.name);
    // The address is taken from the element in its list, because deeper entries are written
    // through it. An entry without children gets its list pushed too, and the next entry cuts it
    // off again.
    levels.push_back(&added.Children);
  }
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
  // Adding to the table can move the entries the walk put there, so levels must not be used from
  // here on.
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
  // The rectangle is 1.5 times the design space both ways (1.5 x 1200 = 1800, 1.5 x 500 = 750). A
  // field of another size has its own entry in the nested part, as
  // "S:EQ:BezierChain:V_SimplifyTolerance" has with 2925 x 1585.
  for (const char* name : kToleranceFields) table.emplace_back(IRECT(0.f, 0.f, 1800.f, 750.f), name);
}

}  // namespace VELMOR
