// Fuzz target of the wave and wave-table text readers: any text is either
// read or refused with the table unchanged; a table read from it holds
// waves with finite positions in ascending order, and its render copy reads
// finite values everywhere.
// Thread: any (the fuzzer's one thread).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "foundation/Storage.h"
#include "render/WaveTable.h"
#include "samples/SampleLibrary.h"

namespace {

void CheckTable(VELMOR::WaveTable& table) {
  double previous = -INFINITY;
  for (const auto& wave : table.Waves) {
    if (!wave) continue;
    if (!std::isfinite(wave->Pos) || wave->Pos < previous) std::abort();  // unsorted or not a number
    previous = wave->Pos;
  }
  VELMOR::WaveTable::RenderTable copy = table.GetRenderTable();
  if (!table.IsRenderTableCurrent(&copy)) std::abort();
  for (double position : {-0.5, 0.0, 0.3, 0.5, 1.0, 2.0}) {
    for (double phase : {0.0, 0.25, 0.999}) {
      if (!std::isfinite(copy.GetValue(phase, position, true))) std::abort();
      if (!std::isfinite(table.GetValue(phase, position, -1))) std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  VELMOR::SampleLibrary library;
  VELMOR::WaveTable table;
  table.Library = &library;
  table.CreateWave(0.0, 0, 888);
  table.CreateWave(1.0, 3, 888);

  // As one wave (a pasted ".vlmwave" file).
  const std::string before = table.TableToString();
  const VELMOR::WaveTable::WavePtr wave = table.ReadWave(text);
  if (!wave && table.TableToString() != before) std::abort();  // a refused wave changed the table
  CheckTable(table);

  // As a table (a state or a pasted ".vlmwt" file).
  const std::string current = table.TableToString();
  const VELMOR::StorageItem root = VELMOR::StorageProcessor::Process(text);
  if (!table.StringToTable(root, text) && table.TableToString() != current) std::abort();
  CheckTable(table);

  // What was read is written and read again.
  VELMOR::WaveTable again;
  again.Library = &library;
  const std::string written = table.TableToString();
  again.StringToTable(VELMOR::StorageProcessor::Process(written), written);
  CheckTable(again);
  return 0;
}
