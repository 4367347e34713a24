#!/usr/bin/env bash
# Checks the layering and the top notes of every source file:
# - a file may include headers of its own layer and the layers below it, never
#   above (the layers are THUMPKIN_LAYERS in CMakeLists.txt, lowest first);
#   tests under tests/<folder>/ follow their folder's layer, and only tests
#   include tests/ helpers;
# - a folder of the render line (its CMakeLists.txt declares
#   thumpkin_forbid_ui_links) and its tests include no header of a
#   user-interface library (THUMPKIN_UI_LIBRARIES in cmake/Thumpkin.cmake),
#   not even of the stand-ins below it (the window stand-in, the kit);
# - every "Thread:" of a top note is followed by audio, render, ui, setup or
#   any, and every source file of a subsystem folder has one.
# Prints each offence as file:line and fails when there is one. Run by CTest.
# Usage: tools/check-layers.sh [source root]
#
# Why the layers are as they are: Foundation and the libraries of the render
# line (layer 3 of docs/architecture.md) link no user-interface library
# (graphics, window layer, plug-in bases, toolkit, widgets, the window stand-in,
# the kit and the graphics stand-ins): each declares `thumpkin_forbid_ui_links`,
# and the configuration fails when one of them would link such a library,
# directly or through a dependency; nor do they or their tests include such a
# library's header (the layer check below). What they need of the desktop comes
# from lower or installed: the folders from `platform/common`, the system
# clipboard through the calls the main object installs (tests below the line
# install an in-memory one). The render-only test program
# (`tests/devices/models/kick/`, `test_chain_kick`) links nothing but the render
# line (the chain model and `devices/models`), reads a factory preset's state
# text into a `ChainModel` without a view and renders its kick on the render
# pool; the same configuration check holds it to the render line. The core's
# test program (`tests/core/`, `test_core`) links only the core and the render
# line, held there the same way.
#
# A value type that several layers use lives in the lowest of them that all its
# users sit above (colours and rectangles in foundation, because the colour and
# unit helpers use them). Tests under `tests/<folder>/` follow their folder's
# layer. `tools/check-layers.sh` (a CTest test, so CI runs it) fails on an
# `#include` that runs up the layers or, on the render line, reaches a
# user-interface library; its short list of allowed exceptions gives each one's
# reason. There are three: the benchmark of pictures on a display
# (`bench/X11PresentBench.cpp`) starts the tests' private X server and host
# client from `tests/support/` rather than a copy of them, the benchmarks of the
# idle editor (`bench/EditorIdleBench.cpp`) open the whole editor with the main
# object's test plug-in and the embedded fonts, and the device types' test
# program (`tests/devices/models/`) builds each type with its frame from
# `frames/`, as the creators do (and with the wave tables' chain switch
# from `wavetables/`, which the frames join, and draws their pictures through
# the kit); a folder's exception covers the files directly in it, not its
# sub-folders (the render-only program below it keeps to the render line). The
# same check keeps the word after `Thread:` in every top note one of audio,
# render, ui, setup, any.
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"

# Includes that run up the layers on purpose: "<file prefix> <included prefix>",
# each with its reason. A prefix that ends in "/" is a folder: the files
# directly in it, not those of its sub-folders.
ALLOWED=(
  # The benchmark of pictures on a display starts the tests' private Xvfb and
  # host client rather than a copy of them.
  "bench/X11PresentBench.cpp tests/support/"
  # The benchmarks of the idle editor open the whole editor offscreen as the
  # main object's tests do (their plug-in and embedded fonts).
  "bench/EditorIdleBench.cpp tests/app/TestPlugin.h"
  "bench/EditorIdleBench.cpp tests/support/EmbeddedFonts.h"
  # The factory preset renders load each preset into the main object as its
  # tests do (their plug-in).
  "bench/FactoryPresetsBench.cpp tests/app/TestPlugin.h"
  # The edit-to-published benchmark runs the main object's idle step from its
  # timer as the idle step's tests do (their ticking plug-in).
  "bench/EditLatencyBench.cpp tests/app/TestPlugin.h"
  # The device types' test program builds each type with its frame, as its
  # creator does, in one program (tests/devices/models) rather than two; the
  # frames join the wave tables' chain switch.
  "tests/devices/models/ frames/"
  "tests/devices/models/ wavetables/"
  # ... and draws their pictures through the kit's SVG reader.
  "tests/devices/models/ platform/kit/"
  # The damaged host states are played through the plug-in's own VST 3
  # halves as a host calls them, with the test host's instance and note
  # player, in the program that can also read the plug-in's read report.
  "tests/plugin/DamagedHostStateTest.cpp tools/vst3host/"
)

# One "rank folder" line per folder, from the quoted lines of THUMPKIN_LAYERS.
layers=$(awk '
  /^set\(THUMPKIN_LAYERS/ { on = 1; next }
  on {
    line = $0; sub(/#.*/, "", line)
    if (match(line, /"[^"]*"/)) {
      ++rank; n = split(substr(line, RSTART + 1, RLENGTH - 2), folders, " ")
      for (i = 1; i <= n; ++i) print rank, folders[i]
    }
    if (line ~ /\)/) exit
  }' CMakeLists.txt)
if [ -z "$layers" ]; then
  echo "check-layers: no THUMPKIN_LAYERS in CMakeLists.txt" >&2
  exit 1
fi

# The render line: the folders whose library may link no user-interface one.
renderLine=$(printf '%s\n' "$layers" | while read -r _ folder; do
  if grep -q '^thumpkin_forbid_ui_links(' "$folder/CMakeLists.txt" 2>/dev/null; then echo "$folder"; fi
done)
# The folders of the user-interface libraries: thumpkin_graphics_win is graphics/win.
uiFolders=$(awk '
  /^set\(THUMPKIN_UI_LIBRARIES/ { on = 1; sub(/^set\(THUMPKIN_UI_LIBRARIES/, "") }
  on {
    line = $0; done = sub(/\).*/, "", line)
    n = split(line, libs, " ")
    for (i = 1; i <= n; ++i) { lib = libs[i]; sub(/^thumpkin_/, "", lib); gsub(/_/, "/", lib); print lib }
    if (done) exit
  }' cmake/Thumpkin.cmake)
if [ -z "$renderLine" ] || [ -z "$uiFolders" ]; then
  echo "check-layers: no render line or no THUMPKIN_UI_LIBRARIES in cmake/Thumpkin.cmake" >&2
  exit 1
fi

roots=()
for root in $(printf '%s\n' "$layers" | awk '{ split($2, p, "/"); print p[1] }' | sort -u) tests bench fuzz; do
  [ -d "$root" ] && roots+=("$root")
done
files=$(find "${roots[@]}" -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.c' \) | sort)

printf '%s\n' $files | awk -v layers="$layers" -v allowed="$(printf '%s\n' "${ALLOWED[@]}")" \
    -v renderLine="$renderLine" -v uiFolders="$uiFolders" '
  BEGIN {
    n = split(layers, lines, "\n")
    for (i = 1; i <= n; ++i) { split(lines[i], f, " "); rankOf[f[2]] = f[1] + 0 }
    n = split(renderLine, lines, "\n")
    for (i = 1; i <= n; ++i) onRenderLine[lines[i]] = 1
    n = split(uiFolders, lines, "\n")
    for (i = 1; i <= n; ++i) isUi[lines[i]] = 1
    nAllowed = split(allowed, allow, "\n")
    bad = 0
  }
  # The layer folder a path lies in: the longest folder that prefixes it.
  function folderOf(path,    best, folder) {
    best = ""
    for (folder in rankOf)
      if (index(path, folder "/") == 1 && length(folder) > length(best)) best = folder
    return best
  }
  # Rank of a source or test file; 0 means "not checked" (bench, fuzz, tests/support, tests/vst3).
  function fileRank(path,    rest, folder, first, r, best) {
    rest = path
    if (index(path, "tests/") == 1) rest = substr(path, 7)
    folder = folderOf(rest)
    if (folder != "") return rankOf[folder]
    if (index(path, "tests/") != 1) return 0
    # tests/platform/ tests every platform folder: the highest of them.
    split(rest, first, "/"); best = 0
    for (folder in rankOf)
      if (index(folder, first[1] "/") == 1 && rankOf[folder] > best) best = rankOf[folder]
    return best
  }
  function isAllowed(path, included,    i, pair) {
    for (i = 1; i <= nAllowed; ++i) {
      if (split(allow[i], pair, " ") < 2) continue
      if (index(path, pair[1]) != 1 || index(included, pair[2]) != 1) continue
      if (pair[1] !~ /\/$/ || index(substr(path, length(pair[1]) + 1), "/") == 0) return 1
    }
    return 0
  }
  function report(path, lineNo, text) { print path ":" lineNo ": " text; bad = 1 }
  {
    path = $0
    rank = fileRank(path)
    isTest = index(path, "tests/") == 1
    own = folderOf(isTest ? substr(path, 7) : path)
    renderSide = own != "" && (own in onRenderLine)
    isSubsystem = !isTest && index(path, "bench/") != 1 && index(path, "fuzz/") != 1 && folderOf(path) != ""
    lineNo = 0; inTop = 1; sawThread = 0
    while ((getline line < path) > 0) {
      ++lineNo
      if (inTop) {
        if (line ~ /^[[:space:]]*\/\//) {
          rest = line
          while (match(rest, /Threads?:/)) {
            word = substr(rest, RSTART)
            if (word !~ /^Thread: (audio|render|ui|setup|any)([^A-Za-z0-9_-]|$)/)
              report(path, lineNo, "the top note must say \"Thread:\" and then audio, render, ui, setup or any")
            sawThread = 1
            rest = substr(rest, RSTART + RLENGTH)
          }
        } else if (line !~ /^[[:space:]]*$/ || lineNo > 1) {
          inTop = 0
          if (isSubsystem && !sawThread) report(path, 1, "no \"Thread:\" in the top note")
        }
      }
      if (line !~ /^[[:space:]]*#[[:space:]]*include[[:space:]]*"/) continue
      included = line; sub(/^[^"]*"/, "", included); sub(/".*/, "", included)
      if (index(included, "tests/") == 1) {
        if (!isTest && !isAllowed(path, included)) report(path, lineNo, "includes the test helper " included)
        continue
      }
      if (rank == 0) continue
      target = folderOf(included)
      if (target == "" || isAllowed(path, included)) continue
      if (rankOf[target] > rank)
        report(path, lineNo, "includes " included " from a higher layer (" target ")")
      else if (renderSide && (target in isUi))
        report(path, lineNo, "includes " included " on the render line, which links no user-interface library (" target ")")
    }
    close(path)
  }
  END { exit bad }'
