// What the DC code of the stand-in needs to know about font objects.
// Thread: any (the font table has its own lock).
#pragma once

#include "platform/win/WinTypes.h"

namespace standin::win::detail {

bool IsFontObject(const void* object);
// Deletes a created font; false for stock fonts and other objects.
bool DeleteFontObject(void* object);
int CopyLogFont(const void* object, int size, void* buffer);
HGDIOBJ StockFont(int which);

}  // namespace standin::win::detail
