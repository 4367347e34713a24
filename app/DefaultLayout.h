// The main window's default layout table, which the layout manager searches
// by name whenever a plane's rectangle joins the layout tree.
// Thread: setup. Owns nothing.
#pragma once

#include <vector>

#include "planes/LayoutManager.h"

namespace VELMOR {

// Empties the table and fills it with the designed rectangles.
void FillDefaultLayout(std::vector<LayoutManager::ControlLayout>& table);

}  // namespace VELMOR
