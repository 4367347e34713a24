// The table's text: written, and read back wave by wave, custom waves
// finding their samples in the library or rendering them from their
// designer chains.
// Thread: ui (see WaveTable.h).
#include "foundation/StringUtils.h"
#include "render/WaveTable.h"

namespace VELMOR {
namespace {

// Writes the table as text and reads it back in two stages. ParseWave only fills a new wave's
// options; ResolveSource then finds the sample, or renders it through the designer callbacks,
// which can add to the library. ReadWave runs both for one wave, while StringToTable parses all
// the waves before it resolves the first. An item is always read together with the text it was
// processed from.
constexpr double kDesignerRate = 48000.0;

}  // namespace

std::string WaveTable::TableToString() const {
  // IsRenderTableCurrent compares this text, so a wave setting left out of it could change without
  // marking render copies as outdated.
  std::string content;
  for (const WavePtr& wave : Waves)
    if (wave) content += Tag("Wave", wave->WaveToString(true));
  content += Tag("SnapToFullWave", BoolToString(SnapToFullWave));
  return Tag("WaveTableStorage", content);
}

WaveTable::WavePtr WaveTable::ParseWave(const StorageItem& root, std::string_view text) {
  auto wave = std::make_shared<Wave>();
  if (!wave->ReadOptions(root, text)) return nullptr;
  return wave;
}

bool WaveTable::KeepsWave(const Wave& wave) {
  // A custom wave with neither sample nor designer text has no cycle to read.
  return wave.SourceSample != nullptr || !wave.WaveDesignerStorage.empty() || wave.WFT != kWaveCustom;
}

bool WaveTable::ResolveSource(Wave& wave, const StorageItem& root, std::string_view text) {
  if (wave.WFT != kWaveCustom) return true;
  const std::string id = root.GetChildContent(text, "UniqueID");
  const std::string chain = root.GetChildContent(text, "WaveDesignerStorage");
  SampleLibrary::Sample* sample = id.empty() || Library == nullptr ? nullptr : Library->FindSample(id);
  if (chain.empty()) {
    // Without a designer chain the library is the only source of the cycle.
    if (sample == nullptr) return false;
    wave.SetSourceSample(sample);
    wave.ApplyOptions();
    return true;
  }
  if (sample == nullptr && Library != nullptr) {
    // The sample is gone: the designer chain renders the cycle again.
    Callbacks.LoadDesignerChain(chain, nullptr);
    // Reads the chain loaded just before, so the two calls must stay together and in this order.
    std::vector<double> cycle = Callbacks.GetDesignerOutput();
    // An empty result becomes a silent cycle, so the wave and its designer text are kept.
    if (cycle.empty()) cycle.assign(RenderWave::kCycleLength, 0.0);
    SampleLibrary::Sample rendered;
    rendered.SampleRate = kDesignerRate;
    rendered.Channels.push_back(std::move(cycle));
    rendered.UpdateId();
    // The wave must point at the library's sample, since the local one ends with this block.
    sample = Library->AddSample(rendered);
  }
  // The sample is still null here when there is no library; the wave then survives through its
  // designer text.
  wave.SetSourceSample(sample);
  wave.WaveDesignerStorage = chain;
  wave.ApplyOptions();
  return true;
}

WaveTable::WavePtr WaveTable::ReadWave(std::string_view text) {
  const StorageItem root = StorageProcessor::Process(text);
  WavePtr wave = ParseWave(root, text);
  if (!wave || !ResolveSource(*wave, root, text) || !KeepsWave(*wave)) return nullptr;
  AddWave(wave);
  return wave;
}

bool WaveTable::StringToTable(const StorageItem& item, std::string_view text) {
  const StorageItem* storage = item.Find("WaveTableStorage", false);
  if (storage == nullptr) return true;

  // Every wave's numbers are read before anything changes, so a damaged
  // text leaves the table (and the library) as they were.
  struct Read {
    // Kept because ResolveSource looks up the sample id and the designer chain in it later.
    std::string content;
    StorageItem root;
    WavePtr wave;
  };
  std::vector<Read> read;
  for (const auto& child : storage->children) {
    if (!child || child->BareName() != "Wave") continue;
    Read entry;
    entry.content = child->GetContent(text, false);
    entry.root = StorageProcessor::Process(entry.content);
    entry.wave = ParseWave(entry.root, entry.content);
    if (!entry.wave) return false;
    read.push_back(std::move(entry));
  }

  if (const StorageItem* snap = storage->Find("SnapToFullWave", false))
    SnapToFullWave = snap->GetContent(text, false) == "1";
  std::vector<WavePtr> kept;
  for (Read& entry : read)
    if (ResolveSource(*entry.wave, entry.root, entry.content) && KeepsWave(*entry.wave))
      kept.push_back(std::move(entry.wave));
  // When no wave was kept, the present waves stay, although the snap flag has already been taken
  // over.
  if (!kept.empty()) {
    Waves = std::move(kept);
    SortWaves();
    Update();
  }
  return true;
}

}  // namespace VELMOR
