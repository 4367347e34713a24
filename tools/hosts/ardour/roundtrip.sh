#!/usr/bin/env bash
# The kick in Ardour 7 without a display: a new session with Thumpkin on a
# MIDI track saved at once, a MIDI region with note 36 added, the session
# reloaded and exported through its own export (dummy backend, 48 kHz,
# 32-bit float WAV of the first two seconds); prints the export's peak.
# Needs Debian's `ardour` (ardour7-lua); runs in a private HOME under
# WORK (default: a new temporary folder) so no user setting is touched.
# Usage: tools/hosts/ardour/roundtrip.sh [BUNDLE] [WORK]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
bundle=$(realpath "${1:-$here/../../../build/Thumpkin.vst3}")
work=${2:-$(mktemp -d /tmp/thumpkin-ardour.XXXXXX)}
command -v ardour7-lua >/dev/null || { echo "ardour7-lua is missing (apt-get install ardour)" >&2; exit 2; }
[ -d "$bundle" ] || { echo "no bundle at $bundle" >&2; exit 2; }

export HOME="$work/home"
mkdir -p "$HOME/.vst3" "$HOME/.config/ardour7/export" "$work/out"
rm -rf "$HOME/.vst3/Thumpkin.vst3" "$work/session"
cp -r "$bundle" "$HOME/.vst3/"
quiet() { grep -v -e '^MIDI Clock' -e '^MTC in' -e 'Ignored format' -e 'Reasonable Synth' -e 'Butler drops' || true; }
# Ardour reads plug-ins from the scanner's cache only, for the bundles its
# own discovery has listed: discover, scan, then use.
printf '%s\n' 'AudioEngine:set_backend("None (Dummy)", "", "")' 'AudioEngine:start()' \
  'ARDOUR.LuaAPI.list_plugins()' > "$work/discover.lua"
# (ardour7-lua may crash on its way out after a run that only lists.)
ardour7-lua "$work/discover.lua" 2>&1 | quiet || true
LD_LIBRARY_PATH=/usr/lib/ardour7 /usr/lib/ardour7/ardour-vst3-scanner -q -f "$HOME/.vst3/Thumpkin.vst3"
# A 32-bit float WAV, not normalised, so the level is the plug-in's own.
preset=5e1f3a52-1d2b-4e8e-9f5e-7f0e1c2b3a41
cat > "$HOME/.config/ardour7/export/thumpkin-float.preset" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<ExportPreset id="$preset" name="Thumpkin float WAV">
  <ExportFormat id="20b4ab09-6452-4cb3-bd66-b921cdbd2942"/>
  <ExportFilename>
    <Folder relative="0" path="$work/out"/>
    <Field name="label" enabled="1" value="kick"/>
    <Field name="session" enabled="0"/>
    <Field name="snapshot" enabled="0"/>
    <Field name="timespan" enabled="0"/>
    <Field name="revision" enabled="0"/>
    <Field name="time" enabled="0" value="T_None"/>
    <Field name="date" enabled="0" value="D_None"/>
  </ExportFilename>
</ExportPreset>
XML

ardour7-lua "$here/make-session.lua" "$work/session" kick 2>&1 | quiet
python3 "$here/add-kick-region.py" "$work/session" kick
ardour7-lua "$here/export.lua" "$work/session" kick "$work/out" "$preset" 2>&1 | quiet
wav=$(find "$work/out" -name '*.wav' | head -n 1)
[ -n "$wav" ] || { echo "no WAV was exported" >&2; exit 1; }
python3 "$here/../wav-peak.py" "$wav"
