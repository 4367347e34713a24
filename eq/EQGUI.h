// VELMOR::EQGUI: the EQ curve editor. A plot of gain over a piano-keyboard
// frequency axis: the bands are the interior points of a curve (the band
// model of EQBandModel), a live spectrum lies behind them, a gain strip on
// the right zooms the gain axis, a keyboard strip along the bottom moves
// bands to keys, and a readout panel floats beside the focused band or the
// selection.
//
// Readout gesture, as the curve's Pre lists see it:
//   press    the row under the pointer fixes the mode (1 frequency, 2 note,
//            3 gain, 4 Q, 5 order, 6 type, 7 mute); value rows set up the
//            band's holder and start its drag; the curve's own press stops.
//   drag     the mode's holder follows the pointer on the focused band (or
//            every selected band); the curve's own drag stops; FitView.
//   release  a drag writes the value back; a click on a value row opens a
//            text entry; type and mute apply; mode 0, FitView.
//   wheel    Q times 2^(delta / 5) on the focused (or selected) bands.
//
// The gain of a band is its point's height on a fixed +-30 dB span
// (EQMath::GainAtY); the gain axis maps that span onto the gain bridge's
// data rectangle, so zooming changes only what is shown.
// Thread: ui. Owns its planes, curve, keyboard, bridges, band model and
// FilterMods; the hub is observed.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "curves/BezierChain.h"
#include "devices/effects/EQBandModel.h"
#include "foundation/VelmorColor.h"
#include "planes/DataPixelBridge.h"
#include "planes/Plane.h"
#include "planes/PlaneStyle.h"
#include "planes/VarChanger.h"
#include "widgets/Button.h"
#include "widgets/GainScale.h"
#include "widgets/KeyBoard.h"

namespace VELMOR {

class Hub;

class EQGUI
{
public:
  using IGfx = ikit::igfx::IGfx;
  using IRECT = ikit::igfx::IRECT;
  using IMouseMod = ikit::igfx::IMouseMod;
  using SplinePoint = BezierSplinePoint;
  using FilterRecord = EQMath::FilterRecord;
  using FilterType = EQMath::FilterType;
  static FilterRecord MakeFilterRecord(double fs, int type, double hz, double q, double gain, int order)
  {
    return EQMath::MakeFilterRecord(fs, type, hz, q, gain, order);
  }
  static double BandMagnitude(const FilterRecord* r, double hz, double fs) { return EQMath::BandMagnitude(r, hz, fs); }

  enum ReadoutMode : int {
    kModeNone = 0, kModeFrequency = 1, kModeNote = 2, kModeGain = 3, kModeQ = 4, kModeOrder = 5, kModeType = 6, kModeMute = 7
  };

  // One band's state beyond its filter: the value holders of the readout
  // gestures and the flags of an open text entry.
  struct FilterMod : EQMath::BandFilter
  {
    VarChanger QHolder, GainHolder, OrderHolder, FreqHolder;
    bool EntryOpen = false, FrequencyEntry = false, NoteEntry = false, QEntry = false, GainEntry = false;
    double QValue = EQMath::kDefaultQ;  // Q (the holder shows log2 Q)
    double GainValue = 0.0;             // dB
    int32_t OrderValue = 1;
    double FreqValue = 1000.0;          // Hz (the holder shows the keyboard position)
    void CloseEntry() { EntryOpen = FrequencyEntry = NoteEntry = QEntry = GainEntry = false; }
    void SetupQ(double q);
    void SetupGain(double gainDb, int resolution);
    void SetupOrder(int order);
    void SetupFreq(const EQMath::KeyAxis& axis, double hz, int resolution);
    // The same range in Hz without conversion, for typed frequencies.
    void SetupFreqText(const EQMath::KeyAxis& axis, double hz);
    double GetQ() const { return QHolder.GetValue(); }
    double GetGain() const { return GainHolder.GetValue(); }
    double GetFrequency() const { return FreqHolder.GetValue(); }
  };

  struct StyleSet
  {
    VelmorColor BandLine{ikit::igfx::IColor(255, 0, 255, 128)};
    VelmorColor BandLineHighlighted{ikit::igfx::IColor(255, 0, 255, 128)};
    VelmorColor BandFillHighlighted{ikit::igfx::IColor(100, 0, 255, 128)};
    VelmorColor Strip{ikit::igfx::IColor(255, 0, 0, 25)};
    VelmorColor MuteButton{ikit::igfx::IColor(255, 0xdf, 0x02, 0x56)};
    VelmorColor SpectrumButton{ikit::igfx::IColor(255, 0x0e, 0x09, 0x26)};
    VelmorColor Spectrum{ikit::igfx::IColor(255, 255, 255, 0)};
    VelmorColor SpectrumOff{ikit::igfx::IColor(255, 0x6b, 0x6a, 0x75)};
    VelmorColor FitViewOutline{ikit::igfx::IColor(255, 255, 255, 255)};
    VelmorColor FitViewFill{ikit::igfx::IColor(255, 127, 127, 127)};
    VelmorColor Curve{ikit::igfx::IColor(255, 255, 255, 255)};
    VelmorColor BandFill{ikit::igfx::IColor(255, 0, 255, 128)};
    VelmorColor ReadoutText{ikit::igfx::IColor(255, 255, 255, 255)};
    VelmorColor ReadoutHover{ikit::igfx::IColor(255, 127, 127, 127)};
    VelmorColor Further[3] = {VelmorColor(ikit::igfx::IColor(255, 255, 127, 0)),
                              VelmorColor(ikit::igfx::IColor(255, 255, 255, 255)),
                              VelmorColor(ikit::igfx::IColor(255, 255, 255, 255))};
    VelmorColor Mute{ikit::igfx::IColor(255, 255, 255, 255)};
    VelmorColor TextEntry{ikit::igfx::IColor(255, 0x06, 0x05, 0x2c)};
    bool StripOn = true;
    float LineFactor = 0.1f;
    float HighlightedBandFactor = 0.05f;
    float BandFactor = 0.03f;
    float MutedBandFactor = 0.01f;
    float LineOpacity = 1.f;
    PlaneStyle Readout{0.1f, ikit::igfx::IColor(255, 50, 50, 50)};
    PlaneStyle MuteStyle{0.1f, ikit::igfx::IColor(255, 50, 50, 50)};
    PlaneStyle Third{0.1f, ikit::igfx::IColor(255, 50, 50, 50)};
  };

  EQGUI();
  EQGUI(const EQGUI&) = delete;
  EQGUI& operator=(const EQGUI&) = delete;

  // Builds the planes; only the hub, the name and the rectangle are used.
  void Construct(VELMOR::Hub* hub, std::string name, int paramIdx = -1, const IRECT* rect = nullptr,
                 const PlaneStyle* style = nullptr, LayoutManager::LayoutRect* parent = nullptr, bool = false,
                 bool = false);

  // ---- Band model -------------------------------------------------------------
  void UpdateFilterMod(SplinePoint* point, bool gainToPoint, bool frequencyToPoint, bool qToPoint);
  double GetResponseAt(double hz, bool fitMode);
  void UpdateResponse();
  SplinePoint* AddFilter(double hz, int type, double q, double gainDb);
  void TransposeFilters(double semitones);
  // The axis of the keyboard and the rate in force, copied into the model.
  void SyncModel();
  double FrequencyAt(double x) const { return Model.Axis.FrequencyAt(x); }
  FilterMod* ModOf(const SplinePoint* p) const;

  // ---- Layout and view ---------------------------------------------------------
  void UpdateBounds(IRECT rect, float keyboardHeight, float gainStripWidth);
  void UpdateGainAxis();
  void SetGainRange(double rangeDb);
  void FitView();
  void SetOpacity(bool active, float alpha);
  // The half range in dB that the gain bridge shows.
  double ShownGainRange() const;
  float GainToPixel(double gainDb) const;
  double PixelToGain(float y) const;

  // ---- State text ----------------------------------------------------------------
  std::string StateToString() const;
  // Reads the "EQ" element's three children into the curve and the bridges;
  // false (and nothing changed) when the curve text cannot be read.
  bool StringToState(const std::string& text);

  // ---- Drawing ---------------------------------------------------------------------
  void DrawEQLine(IGfx& g, IRECT rect, bool linearX);
  void DrawSpectrumPlane(IGfx& g);
  void DrawBandCurve(IGfx& g, const SplinePoint* point, bool highlighted);
  void DrawSpectrum(IGfx& g, const IRECT& plot, const IRECT& clip, const ikit::igfx::IColor& color);
  void DrawDecibelScale(IGfx& g);
  void DrawFrequencyLabels(IGfx& g, float labelSize);
  void DrawSpectrumButton(IGfx& g);
  void DrawFitViewButton(IGfx& g);

  // ---- Readout panel and gestures ----------------------------------------------------
  void UpdateReadoutRect();
  IRECT GetReadoutRowRect(int row) const;  // rows 0..5, -1 the header
  // The row a readout mode edits (the Q and order modes share row 3, left
  // and right half); empty for kModeNone.
  IRECT GetReadoutModeRect(int mode) const;
  // The mode of the row under the point, kModeNone when none.
  int ReadoutModeAt(float x, float y) const;
  IRECT GetTypeIconRect(int slot) const;
  int TypeIconAt(float x, float y) const;
  void DrawReadout(IGfx& g);
  // The band the panel shows: the focused band, else the first selected.
  SplinePoint* ShownBand() const;
  // The hovered band (or the one the readout holds), unless fixed in x or y.
  SplinePoint* FocusedBand() const;
  std::vector<SplinePoint*> BandsConcerned() const;
  bool OnReadoutDown(float x, float y, const IMouseMod& mod);
  bool OnReadoutDrag(float x, float y, float dx, float dy, const IMouseMod& mod);
  bool OnReadoutUp(float x, float y, const IMouseMod& mod);
  void OnReadoutWheel(float x, float y, float delta);
  void OnFrequencyEntered(const std::string& text);
  void OnSelectionFrequencyEntered(const std::string& text);
  void OnGainEntered(const std::string& text);
  void OnQEntered(const std::string& text);
  void OnKeyboardDown(float x, float y, const IMouseMod& mod);
  void SetSpectrumVisible(bool visible);

  // ---- Members ------------------------------------------------------------------------
  VELMOR::Hub* Hub = nullptr;
  std::string Name;
  IRECT ReadoutRect;
  IRECT PlotRect;
  std::array<ImageManager::Image*, 7> TypeIcons{};
  ImageManager::Image* FitViewIcon = nullptr;
  bool Visible = true;
  std::function<void()> VisibilityHook;
  bool BandEditing = false;
  std::function<void()> BandEdited;
  StyleSet Style;
  bool FitViewOn = true;
  bool ResponseOnIdle = false;
  int ReadoutModeNow = kModeNone;
  std::function<void(std::string)> TextEntryCompletion;
  bool PanelPressed = false;
  BezierChain Chain;
  EQMath::EQBandModel Model{Chain};
  VELMOR::KeyBoard KeyBoard;
  DataPixelBridge FreqBridge;
  DataPixelBridge GainBridge;
  GainScale GainAxis;
  VELMOR::Plane DecibelScale;
  VELMOR::Plane SpectrumPlane;
  VELMOR::Plane FitViewPlane;
  Button SpectrumButton;
  bool SelectionExists = false;
  bool HoverOnly = false;  // the panel shows only what lies under the hovering pointer
  // The band the readout showed when the pointer moved onto it (the curve's
  // hover goes then): it stays the focused band until the pointer leaves
  // the panel.
  std::weak_ptr<SplinePoint> HeldBand;
  float GainStripWidth = 0.f;
  float FitMax = -std::numeric_limits<float>::max();
  float FitMin = std::numeric_limits<float>::max();
  // The readout rows of the last text entry opened (for tests and drawing).
  IRECT EntryRect;
  std::string EntryText;

private:
  void InstallCallbacks();
  void InstallBridgeCallbacks();
  void InstallCurveCallbacks();
  void InstallStripCallbacks();
  // A plane's draw function that calls `draw` when there is a graphics context.
  PlaneGfxFunc DrawingWith(void (EQGUI::*draw)(IGfx&));
  // The settings the frequency and the gain bridge share.
  void SetUpBridge(DataPixelBridge& bridge);
  // The curve as the band editor uses it: two fixed end points, nodes only.
  void SetUpCurve();
  void InstallChainHooks();
  double A4() const;
  float Unit(float factor = 1.f) const;
  void OpenEntry(const IRECT& r, const std::string& text, std::function<void(std::string)> completion);
  // The keyboard marks the key of the frequency the readout shows.
  void MarkKeyOf(double hz);
  // The readout rows lit: the one under the pointer while no gesture runs,
  // the active gesture's, or (instead of both) the one whose entry is open.
  void DrawRowHighlights(IGfx& g, const FilterMod* mod);
  void FinishGesture();
  // The release of a readout gesture: the mode's holder values into the
  // bands (after a drag), or the text entry of the row clicked.
  void WriteHeldValues(const std::vector<SplinePoint*>& bands);
  void OpenGainOrQEntry(const std::vector<SplinePoint*>& bands);
  void OpenFrequencyEntry(const SplinePoint& first, FilterMod& firstMod);
  void BandChanged();
  SplinePoint* mPressedBand = nullptr;
};

}  // namespace VELMOR
