// VELMOR::WaveTable: an ordered list of single-cycle waves by table
// position, read by crossfading neighbours; the render copy that the
// oscillator and the distortion render from; the table's text and its
// clipboard file (".vlmwt"); the callbacks through which it reaches its
// owning device's wave designer chain.
// Thread: ui for everything here. A render worker reads only its own
// RenderTable copy (RenderTable.h), taken with GetRenderTable.
// Owns the waves (shared with the editor panels that show them) and its
// render copy; the sample library and the device behind the callbacks are
// observed.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/Storage.h"
#include "render/RenderTable.h"
#include "render/Wave.h"
#include "render/WaveShapes.h"
#include "samples/SampleLibrary.h"

namespace VELMOR {

class WaveTable;

// The five hooks the owning device installs (the table member Callbacks);
// none is ever empty.
struct WaveTableCallbacks {
  // Opens the wave in the device's designer chain for editing.
  std::function<void(WaveTable*, WaveTableWave*)> EditWave = [](WaveTable*, WaveTableWave*) {};
  // The designer chain has rendered: the device takes the result.
  std::function<void()> OnDesignerRendered = [] {};
  // The designer chain as stored in a wave's WaveDesignerStorage.
  std::function<std::string()> GetDesignerChain = [] { return std::string(); };
  // Loads a designer chain; with a wave, its options go to the chain's output.
  std::function<void(const std::string&, WaveTableWave*)> LoadDesignerChain = [](const std::string&, WaveTableWave*) {};
  // The cycle the designer chain renders (synchronously).
  std::function<std::vector<double>()> GetDesignerOutput = [] { return std::vector<double>(); };
};

inline constexpr std::string_view kWaveTableFileExtension = ".vlmwt";
inline constexpr std::string_view kWaveFileExtension = ".vlmwave";

class WaveTable : public WaveShapes {
 public:
  using Wave = WaveTableWave;
  using RenderWave = WaveTableRenderWave;
  using RenderTable = WaveTableRenderTable;
  using WavePtr = std::shared_ptr<Wave>;

  WaveTableCallbacks Callbacks;
  SampleLibrary* Library = nullptr;  // holds the custom waves' samples; may be null
  std::vector<WavePtr> Waves;        // ascending Pos; null entries are skipped everywhere
  RenderTable Render;                // rebuilt by Update
  bool SnapToFullWave = false;

  // Appends the wave, re-sorts, runs Update and returns it; null changes
  // nothing.
  Wave* AddWave(WavePtr wave);
  // Removes every wave; Render stays until the refill's Update.
  void Clear() { Waves.clear(); }
  // Rebuilds Render from the waves: custom waves baked into 2048 values.
  void Update();
  // Waves by ascending Pos; null entries last. Equal positions keep their
  // order.
  void SortWaves();
  // A deep copy of Render carrying the current text and snap flag.
  RenderTable GetRenderTable();
  // Whether the copy was made from the table's current text.
  bool IsRenderTableCurrent(const RenderTable* copy) const;
  // A new wave of a built-in shape (or an empty custom one), added.
  Wave* CreateWave(double pos, int wft, uint32_t seed);
  // Pos of the wave nearest to x; 0 for an empty table.
  double GetNearestWavePos(double x) const;
  // The processed value straight from the live waves, for previews.
  // snapMode -1 follows SnapToFullWave, 0 crossfades, others snap.
  double GetValue(double phase, double position, int snapMode) const;

  // "WaveTableStorage": one "Wave" per wave, then "SnapToFullWave".
  std::string TableToString() const;
  // Reads a table text (the item or its "WaveTableStorage" child). Waves
  // whose samples are missing are rebuilt from their designer chains or
  // dropped. False, with the table unchanged, when a wave holds a number
  // that cannot be read: the text is damaged.
  bool StringToTable(const StorageItem& item, std::string_view text);
  // One wave's text read into a new wave, which is added. Null, with the
  // table unchanged, for an unreadable number or a custom wave that has
  // neither its sample in the library nor a designer chain.
  WavePtr ReadWave(std::string_view text);

  // Writes the table text as a new ".vlmwt" file into the private temporary
  // folder and puts it on the clipboard. False when no file could be made.
  bool CopyToClipboard() const;
  // The same for one wave, as a ".vlmwave" file with its designer chain.
  static bool CopyWaveToClipboard(const Wave& wave);
  // The clipboard's file is an existing ".vlmwt" (".vlmwave") file, any
  // letter case, whose head up to the first "Pos" names a table (a wave).
  static bool ClipboardHasTable();
  static bool ClipboardHasWave();
  // Reads the clipboard's table file into the table. False when there is
  // none or it was damaged (the table is then unchanged).
  bool PasteFromClipboard();

 private:
  // The options of one wave text; null when a number is unreadable.
  static WavePtr ParseWave(const StorageItem& root, std::string_view text);
  // Finds or renders a custom wave's sample; false when the wave is dropped.
  bool ResolveSource(Wave& wave, const StorageItem& root, std::string_view text);
  static bool KeepsWave(const Wave& wave);
};

}  // namespace VELMOR
