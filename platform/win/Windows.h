// Umbrella header of the Win32 stand-in: what system code includes in place
// of <windows.h>. Each area of the layer has a header of its own; add it here.
// Thread: see each area's header.
#pragma once

#include "platform/win/WinTypes.h"
#include "platform/win/WinStrings.h"
#include "platform/win/WinResources.h"
#include "platform/win/WinGdi.h"
#include "platform/win/WinFonts.h"
#include "platform/win/WinKernel.h"
#include "platform/win/WinSync.h"
#include "platform/win/WinMessages.h"
#include "platform/win/WinTimers.h"
#include "platform/win/WinMessageThread.h"
#include "platform/win/WinRegions.h"
#include "platform/win/WinUser.h"
#include "platform/win/WinPaint.h"
#include "platform/win/WinMemory.h"
#include "platform/win/WinClipboard.h"
#include "platform/win/WinShell.h"
#include "platform/win/WinModules.h"
#include "platform/win/WinVBlank.h"
#include "platform/win/WinFileMapping.h"
#include "platform/win/WinMenus.h"
#include "platform/win/WinOle.h"
#include "platform/win/WinDialogs.h"
#include "platform/win/WinEdit.h"
#include "platform/win/WinTooltips.h"
