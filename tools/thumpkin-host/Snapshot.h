// `thumpkin-host snapshot`: opens the plug-in's editor in the headless window
// layer, lets it run its idle and paint ticks, and saves the editor window's
// pixels as a PNG.
// Thread: ui (the tool's main thread only).
#pragma once

// argv[1] is "snapshot", argv[2] the bundle; answers the process exit code.
int RunSnapshot(int argc, char** argv);
