// Layout of a variable table, which every draw and every mouse event of the
// table runs again: a device tree of 16 top-level rows with plus rows, four
// of them holding a chain of 4 rows (about 70 laid-out rows), and a flat list
// of 500 rows (a file browser's). Time per layout is the time per iteration;
// it should stay far below a frame (16 ms).
// Thread: ui (the benchmark thread stands in for it). Owns its tables.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "planes/Hub.h"
#include "planes/LayoutManager.h"
#include "planes/VarTable.h"

namespace {

using VELMOR::VarTable;

struct Tables {
  VELMOR::Hub hub;
  VarTable tree;
  VarTable list;

  Tables() {
    hub.Layout = new VELMOR::LayoutManager(&hub);
    hub.ShareManagers();
    ikit::igfx::IRECT wide(0.f, 0.f, 1200.f, 120.f);
    tree.Construct(&hub, "Tree", -1, &wide, nullptr, nullptr, false);
    tree.Bridge.Horizontal = true;
    tree.Config.PlusRows = true;
    for (int i = 0; i < 16; ++i) {
      auto row = tree.AddVariable("D" + std::to_string(i), std::make_shared<VELMOR::Plane>(), -1, nullptr, false);
      if (i % 4 == 0) {
        for (int j = 0; j < 4; ++j) tree.AddVariable("C", std::make_shared<VELMOR::Plane>(), -1, row, false);
      }
    }
    ikit::igfx::IRECT tall(0.f, 0.f, 300.f, 600.f);
    list.Construct(&hub, "List", -1, &tall, nullptr, nullptr, false);
    for (int i = 0; i < 500; ++i) list.AddVariable("F", std::make_shared<VELMOR::Plane>(), -1, nullptr, false);
  }
};

void BM_DeviceTreeLayout(benchmark::State& state) {
  Tables tables;
  for (auto _ : state) tables.tree.UpdateVarRects();
  state.counters["rows"] = static_cast<double>(tables.tree.LaidOut.size());
}
BENCHMARK(BM_DeviceTreeLayout);

void BM_FileListLayout(benchmark::State& state) {
  Tables tables;
  for (auto _ : state) tables.list.UpdateVarRects();
  state.counters["rows"] = static_cast<double>(tables.list.LaidOut.size());
}
BENCHMARK(BM_FileListLayout);

}  // namespace
