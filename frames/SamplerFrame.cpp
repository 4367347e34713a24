// The sampler's frame. Thread: ui (see SamplerFrame.h).
#include "frames/SamplerFrame.h"

#include <algorithm>
#include <limits>
#include <string>

#include "engine/DeviceManager.h"
#include "foundation/ColorFunctions.h"
#include "foundation/Files.h"
#include "foundation/TextDecoding.h"
#include "graphics/IGfx.h"
#include "planes/Hub.h"
#include "planes/RectHelpers.h"
#include "planes/TextDrawing.h"
#include "planes/TextEntryHelper.h"
#include "samples/AudioFile.h"
#include "widgets/ToolTips.h"

namespace VELMOR {

using ikit::igfx::IColor;
using ikit::igfx::IControl;
using ikit::igfx::IGfx;
using ikit::igfx::IMouseMod;
using ikit::igfx::IText;

namespace {

const IColor kSamplerCurve(255, 0x00, 0x75, 0xEC);
const IColor kSamplerCurveBright(255, 0x00, 0xEA, 0xFF);  // the curve colour doubled
const IColor kInfoFill(255, 30, 28, 52);
const IColor kInfoText(255, 0xd4, 0xcf, 0xe8);
const IColor kControlFill(255, 58, 54, 96);
const IColor kRangeFill(255, 40, 96, 160);
const IColor kFolderFill(255, 70, 62, 120);
const IColor kBrowserFill(255, 24, 22, 42);
const IColor kBrowserBorder(255, 90, 80, 150);
const IColor kBrowserList(255, 34, 32, 58);
const char* const kReferenceText = "Start: 20000.00 ms";
const char* const kFolderIcon = "../../../../VelmorClasses/img/b_folder.svg";
const char* const kClipboardIcon = "../../../../VelmorClasses/img/b_paste.svg";
const char* const kSparkleIcon = "../../../../VelmorClasses/img/b_sparkle.svg";
const char* const kFinishIcon = "../../../../VelmorClasses/img/b_finish.svg";
const IColor kConverterStops[3] = {IColor(255, 0x88, 0x00, 0xff), IColor(255, 0x00, 0xc7, 0xff),
                                   IColor(255, 0xff, 0xff, 0x00)};

// The text area of a readout: 90 % of its width, full height.
IRECT ReadoutTextRect(const IRECT& r) {
  const float inset = 0.05f * r.W();
  return IRECT(r.L + inset, r.T, r.R - inset, r.B);
}

// Points on the edges count as inside.
bool InsideSamplerRect(const IRECT& r, float x, float y) { return x >= r.L && x <= r.R && y >= r.T && y <= r.B; }

// The tool tip belongs to the hub and is shared, so its region and text are written only while the
// pointer is inside r. Otherwise whatever another plane put there stays.
void ShowTip(Hub* hub, const IRECT& r, float x, float y, const std::string& text) {
  if (hub == nullptr || hub->Tips == nullptr || !InsideSamplerRect(r, x, y)) return;
  hub->Tips->Region = r;
  hub->Tips->Text = text;
}

}  // namespace

// The constructor uses this as the header icon. It draws the DSP's display buffer in the middle 60
// % of the width and 80 % of the height, and draws nothing while the device has no DSP.
void SamplerFrame::DrawPreview(IGfx& g, const IRECT& r) {
  if (!device.dsp) return;
  const IRECT inner = ScaleRectAboutCentre(r, 0.6, 0.8);
  previewDrawer.DrawData(g, inner, device.dsp->displayBuffer, ikit::igfx::IPattern(IColor(255, 0, 255, 0)),
                         ikit::igfx::IBlend(ikit::igfx::kBlendDefault, 1.f));
}

// Sets the built-in colours, wires the curve and the overlay to the sampler, then builds the rows,
// the buttons and the browser. The sampler is handed callbacks that capture this frame and a
// pointer to its curve, so whatever is added to it here must also be cleared in the destructor.
SamplerFrame::SamplerFrame(SamplerDevice& modelIn, DeviceManager& managerIn)
    : DeviceFrameFor(modelIn, managerIn), sampler(model), readouts(sampler), overlay(sampler, managerIn, chain) {
  readoutText = IText(14.f, kInfoText, "Roboto-Regular", ikit::igfx::kAlignNear, ikit::igfx::kVAlignMiddle);
  controlFill = VelmorColor(kControlFill);
  controlBorder = VelmorColor(kBrowserBorder);
  folderFill = VelmorColor(kFolderFill);
  rangeFill = VelmorColor(kRangeFill);
  rangeBorder = VelmorColor(kBrowserBorder);
  for (size_t k = 0; k < converterStops.size(); ++k) converterStops[k] = VelmorColor(kConverterStops[k]);
  headerIcon = [this](IGfx& g, const IRECT& r) { DrawPreview(g, r); };
  controlText = rangeText = VelmorColor(IColor(255, 255, 255, 255));
  infoFill = VelmorColor(kInfoFill);
  infoBorder = VelmorColor(IColor(0, 0, 0, 0));
  infoText = VelmorColor(kInfoText);
  entryFill = VelmorColor(kInfoFill);
  entryText = entryBorder = VelmorColor(kInfoText);
  chain.Construct(manager.Hub, device.Name() + ":BezierChain");
  chain.Plane.DrawStyle = false;
  chain.CurveColor = VelmorColor(kSamplerCurve);
  chain.NodeColor = VelmorColor(kSamplerCurve);
  chain.HandleColor = VelmorColor(kSamplerCurveBright);
  sampler.UseCurve(&chain);
  // An edit of the curve only raises the flag here; the update itself is not run inside the
  // callback.
  chain.SetOnChange([this] { sampler.needsUpdate = true; });
  // Mouse events reach the curve through the overlay. UpdateControls and SetOpacity set this again
  // after they change the plane's visibility or activity, and a new method that does the same
  // should follow them.
  chain.Plane.SetIgnoreMouse(true);
  // No sample: the curve is not drawn.
  Plane::Append(chain.Plane.RemotePreDrawFuncs, [this](IGfx*, IControl*, Plane*, const IRECT&) {
    if (sampler.CurrentSample == nullptr) chain.Plane.StopRemoteDrawFuncs = true;
  });
  overlay.onEdited = [this] { AfterEdit(); };
  // The range selector, while it serves a sampler, follows a new sample.
  sampler.onSampleLoaded = [this] {
    // An open range selector still refers to the earlier sample at this point, so a request to
    // open it again is left for the sampler instead of being served inside the load callback.
    if (manager.Instance().RangeSelectorOpen()) sampler.OpenRangeSelectorRequested = true;
  };
  sampler.onReopenRangeSelector = [this] { manager.Instance().ReopenRangeSelector(sampler); };
  // The rows have to exist before the first AttachPlanes, because LinkSkinColors dereferences the
  // range button, the name row and the readout planes without testing them.
  BuildRows();
  BuildButtons();
  BuildBrowser();
}

// The model can outlive its frame, so everything in it that points back here is cut first: the
// callbacks, the browser state functions and the curve. Then the rows leave the lane table, since
// their planes hold handlers that capture this frame.
SamplerFrame::~SamplerFrame() {
  sampler.onSampleLoaded = [] {};
  sampler.onReopenRangeSelector = [] {};
  onSidePanelOpened = [] {};
  onSidePanelClosed = [] {};
  sampler.browserState = nullptr;
  sampler.onBrowserText = nullptr;
  sampler.UseCurve(nullptr);
  for (const auto& row : rows)
    if (row) laneTable.RemoveVar(row, false);
}

void SamplerFrame::BuildRows() {
  VarTable& table = laneTable;
  const auto add = [&](const std::string& name, const std::shared_ptr<Plane>& plane, double length) {
    // The table may return no row, so callers test the result before setting its flags. Rows that
    // were made are also kept in the rows list, which the destructor walks to take them out of the
    // table again.
    VarTable::RowPtr row = table.AddVariable(name, plane, -1, nullptr, false);
    if (row) {
      row->Length = length;
      rows.push_back(row);
    }
    return row;
  };
  const auto space = [&](double length) {
    auto plane = std::make_shared<Plane>();
    plane->Construct(manager.Hub, "space", -1, nullptr, nullptr, nullptr, false);
    plane->DrawStyle = false;
    spaces.push_back(plane);
    add("space", plane, length);
  };
  PlaneStyle info(0.1f, kInfoFill);
  info.TextColor = VelmorColor(kInfoText);

  space(0.15);
  nameRow = std::make_shared<Plane>();
  nameRow->Construct(manager.Hub, "P_SampleName", -1, nullptr, &info, nullptr, false);
  Plane::Append(nameRow->RemoteDrawFuncs, [this](IGfx* g, IControl*, Plane*, const IRECT&) {
    if (g == nullptr || sampler.CurrentSample == nullptr) return;
    const IRECT r = nameRow->Rect();
    // The font is fitted to a fixed reference text instead of the name, so its size follows the
    // row's rectangle and does not jump from one sample to the next. The result stays in
    // readoutText, which the readouts and the text entry also use.
    readoutText = FitTextToRect(*g, ReadoutTextRect(r), kReferenceText, &readoutText, 1.f);
    readoutText.mFGColor = infoText.GetColor();
    const std::string name = DecodeText(sampler.CurrentSample->FileName);
    if (!name.empty()) DrawTextInRect(*g, ReadoutTextRect(r), name, readoutText, nullptr, 1.f);
  });
  Plane::Append(nameRow->RemoteMouseOverFuncs, [this](IControl*, Plane*, const IRECT&, float x, float y,
                                                      const IMouseMod&) {
    if (sampler.CurrentSample != nullptr) ShowTip(manager.Hub, nameRow->Rect(), x, y, sampler.CurrentSample->FileName);
  });
  nameVar = add("P_SampleName", nameRow, 0.800000011920929);
  if (auto row = nameVar.lock()) row->TakesMouse = true;
  space(0.05);

  PlaneStyle rangeStyle(0.5f, kRangeFill);
  rangeStyle.Text = "Select Range";
  rangeStyle.TextSizeFactor = 0.8f;
  rangeButton = std::make_shared<Button>();
  rangeButton->Construct(manager.Hub, device.Name() + ":B_SelectRange", -1, nullptr, &rangeStyle, nullptr, false);
  rangeButton->SetStateStyles(1, &rangeStyle);
  Plane::Append(rangeButton->RemoteMouseUpFuncs, [this](IControl*, Plane*, const IRECT&, float, float,
                                                        const IMouseMod&) {
    // The click only raises a request flag on the sampler; the range selector is not opened from
    // within the mouse handler.
    sampler.AttachRangeSelectorRequested = true;
  });
  rangeVar = add("P_SelectRange", rangeButton, 0.8800000131130219);
  if (auto row = rangeVar.lock()) row->TakesMouse = true;
  space(0.15);

  const char* names[SamplerReadouts::kCount] = {"P_SampleStart", "P_SampleEnd", "P_SampleSpeed", "P_SpeedOffset"};
  for (int k = 0; k < SamplerReadouts::kCount; ++k) {
    auto plane = std::make_shared<Plane>();
    // Only the Pitch readout has the device's name in front of its own. The same string names both
    // the plane and its table row.
    const std::string name = k == SamplerReadouts::Pitch ? device.Name() + ":" + names[k] : names[k];
    plane->Construct(manager.Hub, name, -1, nullptr, &info, nullptr, false);
    // The plane is stored before InstallReadout runs, because that method looks it up by its kind.
    readoutPlanes[static_cast<size_t>(k)] = plane;
    InstallReadout(static_cast<SamplerReadouts::Kind>(k));
    const VarTable::RowPtr row = add(name, plane, 0.800000011920929);
    if (row) {
      row->TakesMouse = true;
      row->TakesRightButton = true;  // right drag: fine adjustment instead of scrolling
    }
    readoutVars[static_cast<size_t>(k)] = row;
  }
  space(0.15);

  buttonRow = std::make_shared<Plane>();
  buttonRow->Construct(manager.Hub, device.Name() + ":PL_ButtonRow0", -1, nullptr, nullptr, nullptr, false);
  buttonRow->DrawStyle = false;
  // The row's plane paints nothing itself. Drawing it places the three buttons over its current
  // rectangle, so they follow the row when the table moves or resizes it.
  Plane::Append(buttonRow->RemoteDrawFuncs, [this](IGfx*, IControl*, Plane*, const IRECT&) {
    LayoutButtonRow(buttonRow->Rect());
  });
  buttonVar = add(device.Name() + ":ButtonRow0", buttonRow, 1.0);
  loadRow = std::make_shared<Plane>();
  loadRow->Construct(manager.Hub, device.Name() + ":P_LoadButtonPlane", -1, nullptr, nullptr, nullptr, false);
  loadRow->DrawStyle = false;
  Plane::Append(loadRow->RemoteDrawFuncs, [this](IGfx*, IControl*, Plane*, const IRECT&) {
    LayoutLoadRow(loadRow->Rect());
  });
  loadVar = add(device.Name() + ":P_LoadButtonPlane", loadRow, 1.0);
}

// Gives one readout its drawing, drag, click and tool tip handlers. SamplerReadouts holds the
// values and decides what a gesture means, while this frame repaints and opens the text entry. The
// handlers may hold the plane by reference because they are stored in that same plane.
void SamplerFrame::InstallReadout(SamplerReadouts::Kind kind) {
  Plane& plane = ReadoutPlane(kind);
  Plane::Append(plane.RemoteDrawFuncs, [this, kind, &plane](IGfx* g, IControl*, Plane*, const IRECT&) {
    if (g == nullptr || sampler.CurrentSample == nullptr) return;
    const IRECT t = ReadoutTextRect(plane.Rect());
    // Only the Start readout fits the font again. The other kinds draw with the size left in
    // readoutText, so all of them share one text size.
    if (kind == SamplerReadouts::Start)
      readoutText = FitTextToRect(*g, t, kReferenceText, &readoutText, 1.f);
    readoutText.mFGColor = infoText.GetColor();
    const std::string text = DecodeText(readouts.Text(kind));
    IRECT measured;
    MeasureTextWithStyle(*g, readoutText, text, measured);
    // Only a Pitch text wider than its area takes the second path, for example 120 wide in an area
    // of 100. The other kinds are drawn plainly whatever their width.
    if (kind != SamplerReadouts::Pitch || t.W() >= measured.W()) {
      g->DrawMultiLineText(readoutText, text.c_str(), t);
    } else {
      bool truncated = false;
      DrawTextInRect(*g, t, text, readoutText, nullptr, 1.f, false, "", std::numeric_limits<double>::lowest(),
                     std::numeric_limits<double>::max(), false, nullptr, &truncated);
    }
  });
  Plane::Append(plane.RemoteMouseDownFuncs, [this, kind](IControl*, Plane*, const IRECT&, float, float,
                                                         const IMouseMod& mod) { readouts.Press(kind, !mod.R); });
  Plane::Append(plane.RemoteMouseDragFuncs, [this, kind](IControl*, Plane*, const IRECT&, float, float, float,
                                                         float dy, const IMouseMod& mod) {
    readouts.Drag(kind, dy, mod.L);
    AfterEdit();
  });
  Plane::Append(plane.RemoteMouseUpFuncs, [this, kind, &plane](IControl*, Plane*, const IRECT&, float, float,
                                                               const IMouseMod&) {
    // Release tells a drag from a click, with the plane's MovedBeyondClick as its input. A drag
    // ends with the usual refresh, and a plain click opens the text entry for typing the value.
    if (readouts.Release(kind, plane.MovedBeyondClick)) AfterEdit();
    else OpenEntry(kind);
  });
  Plane::Append(plane.RemoteMouseOverFuncs, [this, kind, &plane](IControl*, Plane*, const IRECT&, float x, float y,
                                                                 const IMouseMod&) {
    ShowTip(manager.Hub, plane.Rect(), x, y, SamplerReadouts::ToolTip(kind));
  });
}

// Opens a text entry over the readout, in the readout's own font. It needs the hub's text entry
// and the lane table's control as requester, and does nothing while one of them is missing, for
// example before the table is attached.
void SamplerFrame::OpenEntry(SamplerReadouts::Kind kind) {
  VELMOR::Hub* hub = manager.Hub;
  IControl* requester = laneTable.Plane.Control;
  if (hub == nullptr || hub->TextEntry == nullptr || requester == nullptr) return;
  const std::string prefilled = readouts.Text(kind);
  IText style = readoutText;
  style.mFGColor = style.mTextEntryFGColor = entryText.GetColor();
  style.mTextEntryBGColor = entryFill.GetColor();
  hub->TextEntry->OpenTextEntry(
      requester, ReadoutPlane(kind).Rect(), prefilled, style,
      [this, kind, prefilled](const char* typed) {
        readouts.Enter(kind, typed != nullptr ? typed : "", prefilled);
        AfterEdit();
      },
      0.2f, 0.05f, entryBorder.GetPattern());
}

// The common last step after a value, the curve or the sample has changed. It marks the sampler
// for an update and repaints the table, the overlay and the curve. The curve's rectangle is
// brought up to date before the curve is redrawn.
void SamplerFrame::AfterEdit() {
  sampler.needsUpdate = true;
  laneTable.Plane.Redraw();
  overlay.plane.Redraw();
  overlay.UpdateCurveRect();
  chain.Redraw();
}

// Builds the five free-standing buttons. They are not rows of the table: LayoutButtonRow and
// LayoutLoadRow put them over two empty rows, and AttachPlanes stacks them above the table.
void SamplerFrame::BuildButtons() {
  VELMOR::Hub* hub = manager.Hub;
  const auto image = [hub](const char* name) {
    // Without a hub or its image store the result is null and the style simply has no image.
    return hub != nullptr && hub->Images != nullptr ? hub->Images->GetImage(name, false) : nullptr;
  };
  PlaneStyle control(0.2f, kControlFill);
  control.TextSizeFactor = 0.8f;
  const auto build = [&](Button& button, const char* suffix, PlaneStyle style, const char* tip) {
    button.Construct(hub, device.Name() + suffix, -1, nullptr, &style, laneTable.Plane.Layout.get(), false);
    // Each button has a single state, so States.front() is the style that the pre-draw steps below
    // and LinkSkinColors change.
    button.SetStateStyles(1, &style);
    button.SetToolTip(tip);
  };
  PlaneStyle converter = control;
  converter.Image = image(kSparkleIcon);
  converter.ImageScale = 0.7f;
  build(converterButton, "B:SampleToDevices", converter,
        "Sample to Devices:<br>Analyzes the audio of this sampler and attempts to create a matching device chain "
        "that replicates the sound");
  PlaneStyle reset = control;
  reset.Text = "Reset";
  build(resetButton, ":B_ResetSample", reset, "Resets the sample to its original state");
  PlaneStyle invert = control;
  invert.Text = "Inv";
  build(invertButton, ":B_InvertPhase", invert, "Inverts the phase of the sample");
  PlaneStyle folder(0.2f, kFolderFill);
  folder.Image = image(kFolderIcon);
  folder.ContentScale = 0.8f;
  folder.ImageScale = 0.8f;
  build(folderButton, ":B_LoadSampleFromFolder", folder, "Opens or closes the Sample Browser");
  PlaneStyle clipboard = control;
  clipboard.Image = image(kClipboardIcon);
  clipboard.ContentScale = 0.8f;
  build(clipboardButton, ":B_LoadSampleFromCB", clipboard,
        "Pastes an audio file (WAV, AIFF or FLAC) from the clipboard into this device");

  // First in the pre-draw lists, before the buttons paint their style.
  const auto preDraw = [](Button& button, std::function<void()> step) {
    // Inserting at the front means that a step added later for the same button runs before the
    // earlier ones. The step is held by value, so it outlives this method.
    button.RemotePreDrawFuncs.insert(button.RemotePreDrawFuncs.begin(),
                                     std::make_shared<PlaneGfxFunc>(
                                         [step](IGfx*, IControl*, Plane*, const IRECT&) { step(); }));
  };
  // The converter: the gradient while the pointer is over it; the finish
  // mark while the sample-to-devices panel is open.
  preDraw(converterButton, [this, image] {
    // The icon, its scale and the fill are chosen again at each draw, so the button needs nothing
    // but a redraw to show a new state. OnIdleGui asks for that redraw when the panel opens or
    // closes.
    PlaneStyle& style = converterButton.States.front();
    const bool open = manager.Instance().ConverterPanelOpen();
    style.Image = image(open ? kFinishIcon : kSparkleIcon);
    style.ImageScale = open ? 0.5f : 0.7f;
    // The gradient is rebuilt before the fill is linked to it, so the first hovered draw already
    // has the current stop colours.
    if (converterButton.Hovered) UpdateConverterGradient();
    style.FillColor.SetLink(converterButton.Hovered ? &converterGradient : &controlFill);
  });
  // Hover changes their fills: repaint on entry and exit.
  for (Button* button : {&converterButton, &folderButton}) {
    Plane::Append(button->RemoteMouseOverOnceFuncs, [button](IControl*, Plane*, const IRECT&, float, float,
                                                             const IMouseMod&) { button->Redraw(); });
    Plane::Append(button->RemoteMouseOutFuncs, [button](IGfx*, IControl*, Plane*, const IRECT&) { button->Redraw(); });
  }
  Plane::Append(converterButton.RemoteMouseUpFuncs,
                [this](IControl*, Plane*, const IRECT&, float, float, const IMouseMod&) {
                  // A release is ignored while the preset browser is shown.
                  if (manager.Instance().PresetBrowserShown()) return;
                  converterButton.States.front().FillColor.SetLink(&controlFill);
                  sampler.OpenConverterRequested = true;
                  converterButton.Redraw();
                  laneTable.Plane.Redraw();
                });
  Plane::Append(resetButton.RemoteMouseDownFuncs, [this](IControl*, Plane*, const IRECT&, float, float,
                                                         const IMouseMod&) {
    // ResetSample may change what the controls show, so they are updated before the general
    // refresh.
    sampler.ResetSample();
    UpdateControls();
    AfterEdit();
  });
  Plane::Append(invertButton.RemoteMouseDownFuncs, [this](IControl*, Plane*, const IRECT&, float, float,
                                                          const IMouseMod&) {
    sampler.ToggleInvertPhase(-1);
    overlay.plane.Redraw();
  });
  // Without a sample the invert button is not painted.
  preDraw(invertButton, [this] {
    if (sampler.CurrentSample == nullptr) invertButton.StopRemotePreDrawFuncs = true;
  });
  // The folder button brightens under the pointer and is not painted while
  // the sample-to-devices panel is open (it does nothing then).
  preDraw(folderButton, [this] {
    PlaneStyle& style = folderButton.States.front();
    if (folderButton.Hovered) {
      const IColor base = folderFill.GetColor();
      // The first factor of 1 leaves that channel alone and the other three grow by a tenth: the
      // built-in folder colour's red of 70 becomes 77 and its blue of 120 becomes 132. This is a
      // computed colour, so the other branch links the style to folderFill again for skin changes
      // to show.
      style.FillColor = VelmorColor(ScaleColorChannels(base, 1.f, 1.1f, 1.1f, 1.1f));
    } else {
      style.FillColor.SetLink(&folderFill);
    }
    // Goes together with the early return in the mouse-down handler below: the same condition
    // stops the painting and the click.
    if (manager.Instance().ConverterPanelOpen()) folderButton.StopRemotePreDrawFuncs = true;
  });
  Plane::Append(folderButton.RemoteMouseDownFuncs,
                [this](IControl*, Plane*, const IRECT&, float, float, const IMouseMod&) {
                  if (manager.Instance().PresetBrowserShown() || manager.Instance().ConverterPanelOpen()) return;
                  SetSidePanel(!sampler.viewState.SidePanelIsOpen, -1.f);
                  folderButton.Redraw();
                });
  Plane::Append(clipboardButton.RemoteMouseDownFuncs, [this](IControl*, Plane*, const IRECT&, float, float,
                                                             const IMouseMod&) {
    // The controls are refreshed only when the load succeeds; after a failed load the current
    // sample and its display stay as they are.
    if (sampler.LoadFile(std::u16string(), false, false)) {
      UpdateControls();
      AfterEdit();
    }
  });
}

// Prepares the browser and its options panel without attaching them or queueing a scan. Both wait
// for OnSidePanelOpened, so a sampler whose side panel stays shut queues no scan of the sample
// folder.
void SamplerFrame::BuildBrowser() {
  VELMOR::Hub* hub = manager.Hub;
  browser.Construct(hub, "SampleFileBrowser", -1, nullptr, nullptr, nullptr, false);
  browser.SetRootFolder(manager.Instance().SampleFolder());
  browser.ExtensionFilter = AudioFileExtensions();
  // The order is that of kBrowserKeys in LinkSkinColors, and both are matched to browserColors by
  // position: entry 13 is the folder fill here and Folder.BG there. A colour added or moved in one
  // list must be added or moved in the other.
  const IColor fixed[22] = {kBrowserFill,  kBrowserBorder, kInfoFill,    kBrowserBorder, kInfoText,    kInfoFill,
                            kBrowserList,  kInfoText,      kControlFill, kBrowserBorder, kInfoText,    kControlFill,
                            kBrowserBorder, kFolderFill,   kBrowserBorder, kInfoText,   kRangeFill,   kControlFill,
                            kSamplerCurve, kControlFill,   kBrowserBorder, kInfoText};
  std::vector<VelmorColor*> links;
  for (size_t k = 0; k < browserColors.size(); ++k) {
    browserColors[k] = VelmorColor(fixed[k]);
    links.push_back(&browserColors[k]);
  }
  browser.LinkSampleBrowserColors(links);
  browser.FileTable.SelectCallback = [this](const VarTable::RowPtr& row) { OnBrowserSelect(row); };
  browser.AddColumn("Name", 1.0f, SampleBrowserNameBefore);
  browser.AddColumn("Length", 0.3f, SampleBrowserLengthBefore);
  browser.ItemInfoFunc = FillSampleBrowserRow;
  // The saved state goes in before the sampler gets its state functions. From then on the sampler
  // asks the live browser for its text, and new texts go straight to the browser.
  if (!sampler.browserText.empty()) browser.StringToState(sampler.browserText);
  sampler.browserState = [this] { return browser.StateToString(); };
  sampler.onBrowserText = [this](const std::string& text) { browser.StringToState(text); };
  options.Construct(hub, device.Name(), &sampler);
  onSidePanelOpened = [this] { OnSidePanelOpened(); };
  onSidePanelClosed = [this] { OnSidePanelClosed(); };
}

// Loads the file of a clicked row into the sampler. The file first becomes a sample of the
// library; if that fails, the host is told the path and the reason and the current sample stays.
// Folder rows and a sampler without a library are left alone.
void SamplerFrame::OnBrowserSelect(const VarTable::RowPtr& row) {
  if (!row || sampler.library == nullptr) return;
  const FileBrowser::FileItem* item = FileBrowser::FileItem::From(row->Plane.get());
  if (item == nullptr || item->IsFolderRow()) return;
  const std::u16string path = item->GetPath().u16string();
  std::string reason;
  SamplerDevice::Sample* sample = sampler.library->AddSampleFromFile(path, &reason);
  if (sample == nullptr) {
    device.Host().FileRefused(path, reason);
    return;
  }
  // The file's own length: the library keeps at most its first seconds.
  AudioFile::Info info;
  // If the header cannot be read, the length of the sample in the library stands in.
  const double fileMs = AudioFile::ReadInfo(path, info) ? info.LengthMs : sample->LengthMs;
  const double rate = sampler.RenderRate();
  const int signal = manager.Chain.SignalLength;
  // The kick's length in milliseconds: a signal of 24000 samples at a rate of 48000 gives 500.
  // Without a valid rate it is 0, so the one-minute limit below decides alone.
  const double kickMs = rate > 0.0 ? 1000.0 * static_cast<double>(signal) / rate : 0.0;
  // A file must be longer than both a minute and the kick to get the range selector. With a kick
  // of 500 ms, a file of 90 seconds opens it after loading, while one of 40 seconds takes the
  // direct load below.
  if (fileMs > 60000.0 && fileMs > kickMs) {
    sampler.RequestLoad(sample, false, false);
    sampler.RangeSelectorAfterLoad = true;
  } else {
    sampler.RequestLoad(sample, true, false);
  }
  // The sound is requested for when rendering has finished, because the new sample has not been
  // rendered yet at this point.
  if (browser.GetListenOnClick()) manager.Instance().PlayWhenRendered();
}

// The part of the side panel that the browser may use. It is empty while the panel is closed or
// another device is selected, and UpdateSampleBrowserBounds takes a width of 0 as the sign to
// hide.
IRECT SamplerFrame::SideArea() const {
  if (!device.viewState.SidePanelIsOpen || !device.IsSelected()) return IRECT();
  const IRECT panel = sidePanelBackground.Rect();
  // Leaves a strip of one scaled unit free at the left: a panel from 100 to 500 at scaling 2 gives
  // 102 to 500. The min stops the left edge from passing the right one in a very narrow panel.
  const float left = std::min(panel.R, panel.L + manager.Screen.UIScaling);
  return IRECT(left, panel.T, panel.R, panel.B);
}

void SamplerFrame::UpdateSampleBrowserBounds() {
  const IRECT area = SideArea();
  const bool none = area.W() <= 0.f;
  browser.Hide(none);
  // The range selector keeps the options panel shown in its own place.
  if (!optionsElsewhere) options.Hide(none);
  if (none) return;
  // The browser gets the upper 95 % and the options the rest: an area 400 high is split into 380
  // and 20.
  const float split = area.T + 0.95f * area.H();
  if (browser.BrowserPlane.Layout) browser.BrowserPlane.Layout->SetRect(IRECT(area.L, area.T, area.R, split), true);
  browser.UpdateBounds();
  if (optionsElsewhere) return;
  // Back from the range selector, which took it off the screen: just above
  // the browser's planes again.
  IGfx* graphics = manager.Hub != nullptr ? manager.Hub->Graphics() : nullptr;
  // A null Control means that the options panel is on no screen, which is how RemoveShownOptions
  // leaves it. The browser must have been attached by then for its button index to give a useful
  // place.
  if (options.Control == nullptr && graphics != nullptr) {
    const int last = browser.DownButton.GetControlIndex();
    options.Attach(graphics, last >= 0 ? last + 1 : -1);
  }
  if (options.Layout) options.Layout->SetRect(IRECT(area.L, split, area.R, area.B), true);
  options.Redraw();
}

// Lends the options panel to another place on the screen. Only the first call attaches it there;
// later calls just move and repaint it. While optionsElsewhere is set, the methods for the side
// panel neither move, hide nor remove it.
void SamplerFrame::ShowOptionsIn(IGfx* graphics, int z, const IRECT& cell) {
  if (graphics == nullptr) return;
  if (!optionsElsewhere) {
    options.Attach(graphics, z);  // leaves the side area
    options.SetIgnoreMouse(true);
    optionsElsewhere = true;
  }
  options.Hide(false);
  if (options.Layout) options.Layout->SetRect(cell, true);
  options.Redraw();
}

// Ends the loan, and does nothing if there was none. The panel is left detached and hidden but
// takes the mouse again, and the next UpdateSampleBrowserBounds with an open side area attaches it
// above the browser.
void SamplerFrame::RemoveShownOptions(IGfx* graphics) {
  if (!optionsElsewhere) return;
  optionsElsewhere = false;
  options.Remove(graphics);
  options.SetIgnoreMouse(false);
  options.Hide(true);
}

void SamplerFrame::OnSidePanelOpened() {
  IGfx* graphics = manager.Hub != nullptr ? manager.Hub->Graphics() : nullptr;
  if (graphics != nullptr && !browserAttached) {
    // Just above the side panel's background (on top without one).
    const int z = manager.Screen.SidePanelZ();
    // Attach returns the index of the last plane it placed, so the options panel goes in directly
    // above the browser.
    const int last = browser.Attach(graphics, z >= 0 ? z : graphics->NControls() - 1);
    if (!optionsElsewhere) options.Attach(graphics, last + 1);
    browserAttached = true;
  }
  if (!browserScanned) {
    // The flag is not cleared when the panel closes, so the scan is queued once per frame and
    // opening the panel again shows the rows already found. OnIdleGui also uses it to decide
    // whether the browser needs idle time.
    browserScanned = true;
    browser.QueueScanRequest({}, {}, {}, {});
  }
  UpdateSampleBrowserBounds();
  folderButton.Redraw();
  converterButton.Redraw();
}

void SamplerFrame::OnSidePanelClosed() {
  IGfx* graphics = manager.Hub != nullptr ? manager.Hub->Graphics() : nullptr;
  if (graphics != nullptr && browserAttached) {
    browser.Detach(graphics);
    // A panel lent out through ShowOptionsIn stays on the screen when the side panel closes.
    if (!optionsElsewhere) options.Remove(graphics);
    browserAttached = false;
  }
  folderButton.Redraw();
  converterButton.Redraw();
}

// Splits the row into thirds, with a gap of a tenth of its height before the second and third
// button. A row 300 wide and 20 high gives 0 to 100, 102 to 200 and 202 to 300, so the first
// button is slightly wider.
void SamplerFrame::LayoutButtonRow(const IRECT& r) {
  const float w = r.W() / 3.f, gap = 0.1f * r.H();
  const IRECT conv(r.L, r.T, r.L + w, r.B);
  const IRECT inv(conv.R + gap, r.T, conv.R + w, r.B);
  const IRECT rst(inv.R + gap, r.T, r.R, r.B);
  converterButton.Layout->SetRect(conv, true);
  invertButton.Layout->SetRect(inv, true);
  resetButton.Layout->SetRect(rst, true);
}

void SamplerFrame::LayoutLoadRow(const IRECT& r) {
  // Two parts of 48 % each leave 4 % free between them: a row 200 wide gives 0 to 96 and 104 to
  // 200.
  const float part = 0.48f * r.W();
  folderButton.Layout->SetRect(IRECT(r.L, r.T, r.L + part, r.B), true);
  clipboardButton.Layout->SetRect(IRECT(r.R - part, r.T, r.R, r.B), true);
}

// Shows or hides the controls according to whether there is a sample. The rows' Hidden flags must
// be set before UpdateVarRects, and the buttons are laid out after it, because they take their
// places from the rectangles it works out.
void SamplerFrame::UpdateControls() {
  // Recorded even when the sampler is not selected; otherwise OnIdleGui would see a difference at
  // each pass and refresh again and again. Showing the frame or updating its bounds brings the
  // controls up to date later.
  shownSample = sampler.CurrentSample;
  if (!sampler.IsSelected()) return;
  const bool none = sampler.CurrentSample == nullptr;
  for (const auto& weak : {nameVar, rangeVar, buttonVar, readoutVars[0], readoutVars[1], readoutVars[2],
                           readoutVars[3]})
    if (auto row = weak.lock()) row->Hidden = none;
  // The load row stays visible without a sample, since its buttons are the way to get one.
  if (auto row = loadVar.lock()) row->Hidden = false;
  laneTable.UpdateVarRects();
  laneTable.Plane.Redraw();
  for (Button* button : {&converterButton, &resetButton, &invertButton}) button->Hide(none);
  chain.Plane.Hide(none);
  chain.Plane.SetIgnoreMouse(true);
  if (auto row = buttonVar.lock(); row && !none) LayoutButtonRow(row->Rect);
  if (auto row = loadVar.lock()) {
    LayoutLoadRow(row->Rect);
    folderButton.Redraw();
    clipboardButton.Redraw();
  }
}

// Connects the colours in two steps: button and row styles link to this frame's colours, and those
// link to the skin. The hover steps in BuildButtons can therefore switch a fill between frame
// colours without knowing the skin. AttachPlanes runs this each time.
void SamplerFrame::LinkSkinColors() {
    const DeviceScreen& screen = manager.Screen;
  static const char* const kBrowserKeys[22] = {
      "Browser.BG.Start", "Browser.Border",      "Search.BG",           "Search.Border",        "Search.Text",
      "TextEntry.BG",     "FileList.BG",         "FileList.Text",       "SortBar.BG",           "SortBar.Border",
      "SortBar.Text",     "SelectButtons.BG",    "SelectButtons.Border", "Folder.BG",           "Folder.Border",
      "Folder.Text",      "Folder.Selected.BG",  "FileList.HoverItem.BG", "FileList.Selected.Border",
      "RootButton.BG",    "RootButton.Border",   "RootButton.Text"};
  std::vector<VelmorColor*> links;
  for (size_t k = 0; k < browserColors.size(); ++k) {
    VelmorColor* skin = screen.SkinColor(std::string("Devices.Sampler.") + kBrowserKeys[k]);
    // A key that the skin lacks falls back to the built-in colour at the same position.
    links.push_back(skin != nullptr ? skin : &browserColors[k]);
  }
  browser.LinkSampleBrowserColors(links);
  screen.LinkSkin(options.Fill, "Devices.Sampler.Options.BG");
  screen.LinkSkin(options.Border, "Devices.Sampler.Options.Border");
  screen.LinkSkin(options.ChosenFill, "Devices.Sampler.Background");
  screen.LinkSkin(options.ChosenText, "Devices.Sampler.SelectedMode.Text");
  screen.LinkSkin(options.Text, "Devices.Sampler.Text");

  // The buttons' plain fills and borders; the styles follow these colours
  // (the converter and folder buttons switch their fill while hovered).
  screen.LinkSkin(controlFill, "Devices.Sampler.ControlBtn.BG");
  screen.LinkSkin(controlBorder, "Devices.Sampler.ControlBtn.Border");
  screen.LinkSkin(folderFill, "Devices.Sampler.FolderButton.BG");
  screen.LinkSkin(rangeFill, "Devices.Sampler.SelectRangeBtn.BG");
  screen.LinkSkin(rangeBorder, "Devices.Sampler.SelectRangeBtn.Border");
  for (size_t k = 0; k < converterStops.size(); ++k)
    screen.LinkSkin(converterStops[k], "Devices.Sampler.STD.Gradient." + std::to_string(k + 1));
  // One key decides for the whole frame whether the buttons, the name row and the readouts have
  // borders.
  const bool skinned = screen.SkinColor("Devices.Sampler.ControlBtn.Border") != nullptr;
  screen.LinkSkin(controlText, "Devices.Sampler.ControlBtn.Text");
  screen.LinkSkin(rangeText, "Devices.Sampler.SelectRangeBtn.Text");
  const auto link = [skinned](Button& button, VelmorColor& fill, VelmorColor& border, VelmorColor& text) {
    PlaneStyle& style = button.States.front();
    style.FillColor.SetLink(&fill);
    style.BorderColor.SetLink(&border);
    style.TextColor.SetLink(&text);
    style.BorderOn = skinned;  // the skin's buttons have a border
  };
  link(*rangeButton, rangeFill, rangeBorder, rangeText);
  for (Button* button : {&converterButton, &resetButton, &invertButton, &clipboardButton})
    link(*button, controlFill, controlBorder, controlText);
  // The folder button has its own fill but shares the border and text colours of the control
  // buttons.
  link(folderButton, folderFill, controlBorder, controlText);
  // The readouts' and the name row's fill; the text entry's colours.
  screen.LinkSkin("Devices.Sampler.", {{&infoFill, "Info.BG"},
                                       {&infoBorder, "Info.Border"},
                                       {&infoText, "Info.Text"},
                                       {&entryFill, "TextEntry.BG"},
                                       {&entryText, "TextEntry.Text"},
                                       {&entryBorder, "TextEntry.Border"}});
  const auto linkInfo = [&](Plane& plane) {
    plane.Style.FillColor.SetLink(&infoFill);
    plane.Style.BorderColor.SetLink(&infoBorder);
    plane.Style.BorderOn = skinned;
  };
  linkInfo(*nameRow);
  for (const auto& plane : readoutPlanes) linkInfo(*plane);
}

// Builds the gradient from the current stop colours, which may be linked to the skin. It runs on
// each hovered draw of the converter button, so a changed skin needs no extra notice.
void SamplerFrame::UpdateConverterGradient() {
  std::vector<IColor> stops;
  for (VelmorColor& stop : converterStops) stops.push_back(stop.GetColor());
  converterGradient = VelmorColor(MultiColorGradient(stops, 226.f, IRECT(0.f, 0.f, 1200.f, 500.f)));
}

// Puts the planes on the screen, the curve directly above the overlay. The colours are linked
// first so that the first drawing already uses the skin. The browser is not attached here; that
// follows the side panel.
void SamplerFrame::AttachPlanes(IGfx* graphics, int z) {
  LinkSkinColors();
  overlay.plane.Attach(graphics, z);
  chain.Plane.Attach(graphics, z + 1);
  // The buttons lie over the control table's rows.
  int above = laneTable.Plane.GetControlIndex();
  // With the table at index 5 the buttons go to 6, 7 and so on. A table that is not attached has a
  // negative index, and each button is then attached with -1.
  for (Button* button : AllButtons()) button->Attach(graphics, above >= 0 ? ++above : -1);
}

// Takes off what AttachPlanes put on. The browser and the options panel are removed by
// OnSidePanelClosed instead.
void SamplerFrame::DetachPlanes(IGfx* graphics) {
  overlay.plane.Remove(graphics);
  chain.Plane.Remove(graphics);
  for (Button* button : AllButtons()) button->Remove(graphics);
}

// Fits everything to the present view. The overlay gets its rectangle before the curve's is
// updated, and UpdateControls then places the buttons.
void SamplerFrame::UpdateBounds() {
  if (overlay.plane.Layout != nullptr)
    overlay.plane.Layout->SetRect(manager.Screen.View.Rect, true);
  overlay.plane.Redraw();
  overlay.UpdateCurveRect();
  chain.Redraw();
  UpdateControls();
  if (browserAttached) UpdateSampleBrowserBounds();
}

void SamplerFrame::OnIdleGui() {
  chain.OnIdle();
  if (browserScanned) browser.OnIdle();
  // Requests are served before the sample is compared, so a sample exchanged by one of them is
  // shown in the same pass.
  sampler.IdleRequests();
  // Compares pointers, so this notices another sample but not a change inside the same one; edits
  // in place call AfterEdit themselves.
  if (sampler.CurrentSample != shownSample) {
    UpdateControls();
    AfterEdit();
  }
  // The converter's icon and the folder button follow the sample-to-devices panel.
  const bool converterOpen = manager.Instance().ConverterPanelOpen();
  // Only a change of the panel's state causes a repaint, not each idle pass.
  if (converterOpen != shownConverterOpen) {
    shownConverterOpen = converterOpen;
    converterButton.Redraw();
    folderButton.Redraw();
  }
  // The clipboard button dims while the clipboard holds no audio file.
  if (++idleTicks > 10) {
    idleTicks = 0;
    // The clipboard is asked on every eleventh idle call, and the button is repainted only when
    // the weight really changes.
    const float weight = ClipboardHasAudioFile() ? 1.f : 0.2f;
    if (!clipboardButton.States.empty() && clipboardButton.States[0].Blend.mWeight != weight) {
      clipboardButton.States[0].Blend.mWeight = weight;
      clipboardButton.Redraw();
    }
  }
}

void SamplerFrame::SetHidden(bool hide) {
  SetOpacity(hide ? 0.f : 1.f);
  overlay.plane.Hide(hide);
  chain.Plane.Hide(hide);
  for (Button* button : AllButtons()) button->Hide(hide);
  // The loop above also shows buttons that have no use without a sample, so the controls are
  // sorted out again on showing.
  if (!hide) UpdateControls();
}

void SamplerFrame::SetOpacity(float opacity) {
  // Only an opacity of exactly 1 leaves the curve and the overlay active; a lower value both fades
  // and deactivates them.
  chain.SetActive(opacity == 1.f, opacity);
  chain.Plane.SetIgnoreMouse(true);  // the overlay hands the curve its events
  overlay.plane.SetActive(opacity == 1.f, opacity);
}

}  // namespace VELMOR
