// The sampler's frame: the amplitude curve's editor over the sample's span
// in the work area, the range overlay beneath it (markers, move, trim and
// stretch), and the rows it adds to the device's control table below the
// lanes: the sample's name, the range button, the Start, End, Speed and
// Pitch readouts, a row of three buttons (sample to devices, invert,
// reset) and a row of two load buttons (folder, clipboard). While no sample
// is set only the load row shows and the curve is neither drawn nor edited.
//
// Readouts: a press loads the value, a vertical drag changes it (see
// SamplerReadouts), a click opens a text entry over the readout. Buttons:
//   Reset      start 0, full length, speed 100 %, no inversion
//   Inv        toggles the phase inversion (nothing without a sample)
//   folder     opens or closes the device's side panel, which shows the
//              sample browser (the audio files the readers read, with
//              their lengths) above the options panel (Keep, Extend, Fit)
//   clipboard  loads the clipboard's audio file
// A file chosen in the browser is added to the library and loaded at the
// next idle step; one longer than a minute and than the kick is loaded
// without adapting the kick's length and opens the range selector. A file
// the readers refuse is reported to the instance (DeviceHost::FileRefused),
// which tells the user why.
// Thread: ui. Owns the curve editor, the overlay, the row planes and the
// buttons; the model reads and writes the editor's curve while the frame
// lives.
#pragma once

#include <array>
#include <memory>

#include "curves/BezierChain.h"
#include "devices/models/SamplerDevice.h"
#include "engine/DeviceFrame.h"
#include "foundation/IText.h"
#include "frames/SampleBrowserPanel.h"
#include "frames/SamplerRangeOverlay.h"
#include "frames/SamplerReadouts.h"
#include "planes/VarTable.h"
#include "presets/FileBrowser.h"
#include "widgets/Button.h"

namespace VELMOR {

class SamplerFrame : public DeviceFrameFor<SamplerDevice> {
 public:
  SamplerFrame(SamplerDevice& model, DeviceManager& manager);
  ~SamplerFrame() override;

  void AttachPlanes(ikit::igfx::IGfx* graphics, int z) override;
  void DetachPlanes(ikit::igfx::IGfx* graphics) override;
  void UpdateBounds() override;
  void OnIdleGui() override;
  void SetHidden(bool hide) override;
  void SetOpacity(float opacity) override;
  bool QueryState() override { return chain.Plane.Hidden; }

  // Collapses or shows the rows and buttons by whether a sample is set
  // (only while the device is selected) and places the load buttons.
  void UpdateControls();
  // Converter, invert, reset across the row: thirds with a gap of a tenth
  // of the row's height before the second and the third.
  void LayoutButtonRow(const IRECT& row);
  void LayoutLoadRow(const IRECT& row);
  // The browser's selection: a file row is added to the library and
  // handed to the model's load request (see the top note).
  void OnBrowserSelect(const VarTable::RowPtr& row);
  // The side area the browser (top 95 %) and the options panel (bottom 5 %)
  // take; no width while the side panel is closed or the device not selected.
  IRECT SideArea() const;
  void UpdateSampleBrowserBounds();
  // While the main window's range selector serves the sampler, its play
  // area shows the options panel in a cell of its own. ShowOptionsIn moves
  // the panel there (attached at z the first time, above the play area; it
  // ignores the mouse, as the play area hands it its presses) and lays it
  // over the cell; RemoveShownOptions takes it off the screen, and the
  // frame's next layout (UpdateBounds) puts it back under the browser or
  // leaves it hidden.
  void ShowOptionsIn(ikit::igfx::IGfx* graphics, int z, const IRECT& cell);
  void RemoveShownOptions(ikit::igfx::IGfx* graphics);
  bool OptionsShownElsewhere() const { return optionsElsewhere; }
  // The browser's, the options panel's, the buttons' and the readouts'
  // colours to the skin's (fixed ones without a main object); run when the
  // planes are attached.
  void LinkSkinColors();
  // The device list's preview: the sampler's last rendered output in green
  // over the rectangle's middle 60 % of width and 80 % of height.
  void DrawPreview(ikit::igfx::IGfx& g, const IRECT& r);
  // The readout's plane and its row.
  Plane& ReadoutPlane(SamplerReadouts::Kind kind) { return *readoutPlanes[static_cast<size_t>(kind)]; }

  SamplerDevice& sampler;
  BezierChain chain;  // "SAMPLE:BezierChain"
  DataDrawer previewDrawer;  // the header bar's preview
  SamplerReadouts readouts;
  SamplerRangeOverlay overlay;
  std::shared_ptr<Plane> nameRow;
  std::shared_ptr<Button> rangeButton;  // "SAMPLE:B_SelectRange"
  std::array<std::shared_ptr<Plane>, SamplerReadouts::kCount> readoutPlanes;
  std::shared_ptr<Plane> buttonRow;  // "SAMPLE:PL_ButtonRow0"
  std::shared_ptr<Plane> loadRow;    // "SAMPLE:P_LoadButtonPlane"
  Button converterButton, resetButton, invertButton, folderButton, clipboardButton;
  ikit::igfx::IText readoutText;
  FileBrowser browser;  // "SampleFileBrowser"
  SampleBrowserOptions options;  // "SAMPLE:PL_BG"
  bool browserAttached = false;

 private:
  void BuildRows();
  void BuildButtons();
  void InstallReadout(SamplerReadouts::Kind kind);
  void OpenEntry(SamplerReadouts::Kind kind);
  void AfterEdit();
  void BuildBrowser();
  void OnSidePanelOpened();
  void OnSidePanelClosed();

  std::array<Button*, 5> AllButtons() {
    return {&converterButton, &resetButton, &invertButton, &folderButton, &clipboardButton};
  }

  std::vector<std::shared_ptr<Plane>> spaces;
  std::vector<VarTable::RowPtr> rows;  // every row the frame added
  std::weak_ptr<VarTable::Var> nameVar, rangeVar, buttonVar, loadVar;
  std::array<std::weak_ptr<VarTable::Var>, SamplerReadouts::kCount> readoutVars;
  const SamplerDevice::Sample* shownSample = nullptr;
  int idleTicks = 11;
  bool shownConverterOpen = false;  // the sample-to-devices panel's state the buttons show
  bool optionsElsewhere = false;  // the range selector shows the options panel
  bool browserScanned = false;  // the first listing waits until the browser is first shown
  std::array<VelmorColor, 22> browserColors;

 public:
  // Skin-linked colours (fixed ones without a main object): the buttons'
  // plain fills, borders and texts, the converter's gradient stops and the
  // gradient built from them, the readouts' style and their text entry's.
  VelmorColor controlFill, controlBorder, controlText, folderFill, rangeFill, rangeBorder, rangeText;
  std::array<VelmorColor, 3> converterStops;
  VelmorColor converterGradient;
  VelmorColor infoFill, infoBorder, infoText, entryFill, entryText, entryBorder;
  // The converter's hover fill: its three stops at 226 degrees over the
  // gradient area.
  void UpdateConverterGradient();
};

}  // namespace VELMOR
