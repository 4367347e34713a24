// VELMOR::ColorManager: the theme engine of one plug-in instance. It keeps a
// colour graph: named base colours (gradients with an angle), outputs (one
// per skin colour key, each bound to the colour member it feeds) and links
// from base colours to outputs that add saturation and brightness percentages
// in HSV. Every evaluation writes each output's colour into its member, so
// the widget colours linked to the members show the new look at their next
// draw, and raises the refresh request that the idle step turns into a
// repaint of the whole editor.
//
// Themes (see ColorTheme.h) fill and reshape the graph; the current theme
// text is what "Reset" returns to. Theme files are saved and loaded through
// the editor's file dialogs from the idle step, never inside a mouse handler:
// the commands only raise requests. Single base colours travel through the
// clipboard as ".velmorcolor" files.
//
// Names are compared byte for byte; no list enforces unique names and every
// look-up takes the first match in list order.
// Thread: ui (registration on setup, during the main object's Construct).
// Owns the graph and the requests; the hub and the outputs' targets (the main
// object's colour members, which it marks as registry colours) are observed.
#pragma once

#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "colors/ColorTheme.h"
#include "foundation/VelmorColor.h"
#include "planes/Plane.h"
#include "planes/VarTable.h"
#include "planes/Variable.h"

namespace VELMOR {

class Hub;

// The transparency background under a gradient swatch: white with grey
// cells of the given size (at least 2), the top-left cell white, the last row
// and column cut at the floored area.
void DrawCheckerboard(ikit::igfx::IGfx& g, const ikit::igfx::IRECT& r, float cellSize);

// A node's colour swatch: the checkerboard inset by 2 px, the pattern over
// the whole rectangle, a faint outline.
void DrawPatternSwatch(ikit::igfx::IGfx& g, const ikit::igfx::IRECT& sw, const ikit::igfx::IPattern& pattern);

class ColorManager {
 public:
  using Theme = ColorTheme;
  // The editor's planes (ColorNodes.h, OutputNodes.h, GraphLayer.h,
  // ColorSelector.h, GlobalControls.h, ResizeHandles.h).
  class ColorNodePlane;
  class OutputNodePlane;
  class GraphLayer;
  class ColorSelectorPlane;
  class GlobalControlsPlane;
  class ResizeHandle;

  struct BaseColor {
    std::string Name;
    float Angle = 90.f;  // degrees, given to every output it feeds
    std::shared_ptr<VelmorColor> Color;  // the gradient; none feeds nothing
    bool DebugRed = false;
    VelmorColor SavedColor;  // put aside while DebugRed is on
  };

  struct Output {
    std::string Key;
    VelmorColor Color;               // the colour last computed for this key
    VelmorColor* Target = nullptr;   // the colour member it is written to, or none
  };

  struct Link {
    std::string Base;
    std::string Output;
    float Saturation = 0.f;  // percent
    float Brightness = 0.f;  // percent
  };

  // Builds the members, then runs Construct with the same hub (null: no idle
  // step is installed).
  explicit ColorManager(Hub* hub);
  ~ColorManager();
  ColorManager(const ColorManager&) = delete;
  ColorManager& operator=(const ColorManager&) = delete;

  // Stores the hub, builds the editor's planes and their callbacks, appends
  // the idle function to the hub's idle list, adds the example graph when
  // there is no base colour and keeps its theme text as the current theme
  // text when there is none.
  void Construct(Hub* hub);

  // ---- The graph ----
  // For every output in order: the first link naming it picks the first base
  // colour of that name; the output gets the base colour's stops (at most
  // 16) with saturation and value scaled by (1 + (link + global) / 100), on
  // the line (0, 0) to (100, 0), at the base colour's angle, and its target
  // gets DrawnColor of it. An output without link gets the colour "Empty"
  // (no stops); a link to a missing base colour leaves the output as it
  // was. Raises the refresh request.
  void EvaluateOutputs();
  // What an output's target shows: its colour; but a colour without stops
  // (an output no link names, or one fed by a base colour without stops)
  // would draw nothing, so the target takes the gradient and angle of the
  // base colour of the output's own key then, when that has stops.
  VelmorColor DrawnColor(const Output& output);
  // Finishes a pending link on the output named key: every other link into
  // it goes, one neutral link from the pending base colour comes.
  void ConnectOutput(const std::string& key);

  // ---- Registry and themes ----
  // An output bound to the target, a base colour of the same name copied
  // from it (gradient and angle; 90 and no stops without target) and the
  // link between them. Nothing is checked and nothing evaluated.
  void RegisterColor(const std::string& key, VelmorColor* target);
  void ClearOutputs();     // and every link
  void ClearBaseColors();  // and every link
  void AddBaseColor(const std::string& name, float angle);  // with no stops
  void AddOutput(const std::string& name);                  // without target
  // Per entry: the base colour of that name takes the entry's gradient and
  // angle (is made when missing), its links are replaced by the entry's
  // (missing outputs are made, without target). Then evaluates.
  void ApplyTheme(const Theme& theme);
  // Reads the text and applies it; the text becomes the current theme text
  // when it held at least one entry (junk keeps the previous one, so a later
  // Reset never applies a theme of nothing). Answers whether it held one.
  bool LoadTheme(const std::string& text);
  // The graph's base colours with their links, as theme text.
  std::string ExportTheme() const;
  // The first record of that name, or null.
  BaseColor* FindBaseColor(const std::string& name);
  Output* FindOutput(const std::string& key);
  // While the editor is open: one row per base colour and per output (new
  // records' rows at the end, rows of gone records removed), rows hidden
  // when they don't match their list's search text; then both lists are
  // laid out and redrawn and a refresh is requested. Closed: nothing.
  void RebuildGraph();
  // True when every space-separated word of the trimmed query occurs in the
  // name (ASCII letters without regard to case); an empty query matches all.
  static bool MatchesSearch(const std::string& name, const std::string& query);
  static std::string TrimWhitespace(const std::string& text);
  // Takes the list's row planes and the list off the screen and drops its rows.
  void DetachNodeList(ikit::igfx::IGfx* g, VarTable& list);
  // The rectangle of the first row showing that record; empty when none.
  ikit::igfx::IRECT GetBaseNodeRect(const std::string& name) const;
  ikit::igfx::IRECT GetOutputNodeRect(const std::string& key) const;
  // The editor-wide debug red: on, the graph is kept as theme text and every
  // base colour and output matching the search texts shows the red-to-green
  // gradient; off, the kept theme text is loaded back.
  void ToggleDebugRed();

  // ---- The editor window ----
  // Attaches every plane of the editor on top, brings the rows up to date and
  // lays the editor out.
  void AttachEditor(ikit::igfx::IGfx* g);
  // Places every plane of the editor inside the editor plane's rectangle
  // (centred first at the first opening). Nothing without a graphics context.
  void LayoutEditor();
  // The editor's unit: a tenth of the graphics context's smaller side, or a
  // fifth of the editor's width without one.
  float UnitSize() const;
  void RemoteFunctions();
  // Moves the editor by (dx, dy) (the layout follows); then the graph layer
  // covers the whole editor and the corner resizer is a square of that side
  // at its bottom-right corner, until the next layout.
  void MoveEditor(float dx, float dy, float resizerSide);
  // The corner resizer's drag: the bottom-right corner moves, never leaving
  // the editor narrower or lower than 100.
  void ResizeEditor(float dx, float dy);
  // Opens the colour selector on a stop of the base colour around the given
  // rectangle (the corner resizer stays on top).
  void OpenSelector(ikit::igfx::IGfx* g, BaseColor& base, int stop, const ikit::igfx::IRECT& around);
  // The editor is on screen.
  bool EditorOpen() const { return EditorPlane.Control != nullptr; }

  // ---- Commands and the idle step ----
  // "Save": the exported theme replaces FixedThemeFile() at once. False
  // (nothing changed on disk) when it could not be written; the next idle
  // step with an editor then says so in a message box.
  bool SaveTheme();
  // The file "Save" writes: FixedThemePath, except that a path on a drive
  // letter ("A:/name"), which names no place here, becomes that name inside
  // the theme folder (created); empty when there is no theme folder.
  std::string FixedThemeFile();
  // "Reset": empties the base colours and loads the current theme text again;
  // nothing when there is none.
  void ResetTheme();
  // Every idle tick: with an editor open, carries out the pending requests
  // in the order save as, load, close the colour selector, hide the editor,
  // refresh, then shows the message of a save that failed. Each flag is
  // cleared before its work, so nothing is retried.
  void OnIdle();

  // ---- Single colours through the clipboard ----
  // The colour as "<angle>|<#aarrggbb>:<offset>|...".
  static std::string ColorText(const VelmorColor& color);
  // Reads such a text into out's pattern (on the line (0, 0) to (100, 0))
  // and angle; false, out untouched, when it holds no "|"-piece after the
  // angle or the angle is no finite number.
  static bool ParseColorText(std::string text, VelmorColor& out);
  // Keeps the base colour's gradient as the clipboard colour and puts it on
  // the clipboard as a new ".velmorcolor" file in this user's private
  // temporary folder; answers that file (empty when none could be made).
  std::string CopyColor(const BaseColor& base);
  // Takes a ".velmorcolor" file from the clipboard into the base colour,
  // else the clipboard colour; evaluates when something was pasted.
  bool PasteColor(BaseColor& base);

  Hub* mHub = nullptr;
  // Opens the editor at once, or asks the idle step to close it.
  std::function<void()> ToggleEditor;
  std::vector<BaseColor> BaseColors;
  std::vector<Output> Outputs;
  std::vector<Link> Links;
  std::string PendingLinkBase;
  double PendingLinkX = std::numeric_limits<double>::lowest();
  double PendingLinkY = std::numeric_limits<double>::lowest();
  bool PendingLink = false;
  ColorManager* Registry = this;  // the skin key registry calls through it
  VarTable BaseList;    // "BaseList": one row per base colour
  VarTable OutputList;  // "OutputList": one row per output
  Variable BaseSearchField;    // "SearchBase"
  Variable OutputSearchField;  // "SearchOutput"
  std::string BaseSearchText;
  std::string OutputSearchText;
  std::function<void()> BaseSearchChanged;
  std::function<void()> OutputSearchChanged;
  std::unique_ptr<GraphLayer> Graph;  // "GraphLayer"
  std::unique_ptr<ColorSelectorPlane> Selector;
  Plane Resizer;  // "Resizer": the corner resizer
  Plane SaveButton;
  Plane SaveAsButton;
  Plane LoadButton;
  Plane ResetButton;
  Plane DebugRedButton;
  Plane CloseButton;
  std::string SkinName = "vskin";  // the theme files' extension, without its dot
  // The folder the theme dialogs start in (created when missing); empty: none.
  std::function<std::string()> ThemeFolder = [] { return std::string(); };
  std::unique_ptr<GlobalControlsPlane> GlobalControls;  // "GlobalControlsPlane"
  std::unique_ptr<ResizeHandle> ResizeBase;  // "ResizeBase"
  std::unique_ptr<ResizeHandle> ResizeOut;   // "ResizeOut"
  VelmorColor ClipboardColor;
  bool HasClipboardColor = false;
  Plane ClipboardPreview;  // "ClipboardPreview"
  Plane EditorPlane;       // "ColorManager": the editor's frame, attached while open
  bool CenterOnOpen = true;
  float BaseListShare = 0.38f;    // of the width, up to the base column's right edge
  float OutputListShare = 0.4f;   // of the width, from the output column's left edge
  std::string SelectedBase;  // the base colour whose stop was picked last
  int SelectedStop = -1;
  bool DebugRed = false;
  std::string DebugRedThemeText;
  std::string CurrentThemeText;
  float GlobalSaturation = 0.f;  // percent, for every link; not part of themes
  float GlobalBrightness = 0.f;
  // The file "Save" writes. A setting: tests and users may point it elsewhere.
  std::string FixedThemePath = "A:/VelmorColorTheme.txt";
  std::function<void()> IdleFunction;  // calls OnIdle; a copy sits in the hub's idle list
  bool HideRequest = false;
  bool SelectorCloseRequest = false;
  bool RefreshRequest = false;
  bool SaveAsRequest = false;
  bool LoadRequest = false;
  // Why the last "Save" or "Save As" wrote nothing, until a message box with
  // an editor has shown it (empty: nothing to say).
  std::string SaveFailedMessage;

 private:
  // The theme folder, created; empty when there is none or it can't be made.
  std::string StartingFolder();
  // The file the user picks in the editor's save (1) or open (0) dialog,
  // started in the theme folder; empty when cancelled or without an editor.
  std::string AskForThemeFile(int action);
  // Replaces the file with the exported theme; on failure, keeps the message.
  bool WriteThemeFile(const std::string& path);
  void SaveThemeAs();
  void LoadThemeFile();
  void AddExampleGraph();
  // Construct's parts (ColorEditor.cpp, ColorEditorButtons.cpp).
  void BuildLists();
  void BuildSearchFields();
  void BuildResizer();
  void BuildButtons();
  void BuildClipboardPreview(Hub* hub);
  // The idle step's closing of the colour selector and of the editor.
  void CloseSelector(ikit::igfx::IGfx* g);
  void HideEditor(ikit::igfx::IGfx* g);
  // Sets a plane's rectangle, with its children following.
  static void Place(Plane& plane, const ikit::igfx::IRECT& r);
};

}  // namespace VELMOR
