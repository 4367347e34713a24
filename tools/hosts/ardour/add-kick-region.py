#!/usr/bin/env python3
"""Step 2 of the Ardour round trip: a MIDI region holding one note 36 (full
velocity, half a beat long, at the start) is put on the session's MIDI
track "Kick". The headless Lua tool cannot make a MIDI source, so the
region's Standard MIDI File is written here and the saved session file gets
the source and the region, as Ardour 7 writes them.

Usage: add-kick-region.py SESSION_FOLDER SESSION_NAME
"""
import re
import struct
import sys
from pathlib import Path

PPQN = 1920  # Ardour's ticks per beat
NOTE, VELOCITY = 36, 127


def smf_with_one_note() -> bytes:
    def vlq(n):
        out = [n & 0x7F]
        n >>= 7
        while n:
            out.insert(0, (n & 0x7F) | 0x80)
            n >>= 7
        return bytes(out)

    events = vlq(0) + bytes([0x90, NOTE, VELOCITY])
    events += vlq(PPQN // 2) + bytes([0x80, NOTE, 0])
    events += vlq(0) + bytes([0xFF, 0x2F, 0x00])
    header = b"MThd" + struct.pack(">IHHH", 6, 0, 1, PPQN)
    return header + b"MTrk" + struct.pack(">I", len(events)) + events


def main():
    folder, name = Path(sys.argv[1]), sys.argv[2]
    session_file = folder / f"{name}.ardour"
    xml = session_file.read_text()
    # Ardour keeps one folder under interchange/ (named after the session's folder).
    folders = [d for d in (folder / "interchange").iterdir() if d.is_dir()]
    if len(folders) != 1:
        sys.exit("expected one folder under interchange/")
    midifiles = folders[0] / "midifiles"
    midifiles.mkdir(parents=True, exist_ok=True)
    (midifiles / "kick36.mid").write_bytes(smf_with_one_note())

    playlist = re.search(r'<Playlist id="(\d+)" name="Kick" type="midi"[^>]*?/>', xml)
    if not playlist:
        sys.exit("no empty MIDI playlist named Kick in the session")
    counter = int(re.search(r'id-counter="(\d+)"', xml).group(1))
    source_id, region_id, whole_id = counter + 1, counter + 2, counter + 3
    xml = xml.replace(f'id-counter="{counter}"', f'id-counter="{counter + 10}"', 1)

    bar = 4 * PPQN
    common = ('muted="0" opaque="1" locked="0" video-locked="0" automatic="0" import="0" external="0" '
              'sync-marked="0" left-of-split="0" right-of-split="0" hidden="0" position-locked="0" '
              'valid-transients="0" start="b0" length="b{len}@b0" position="b0" sync-position="b0" '
              'ancestral-start="0" ancestral-length="0" stretch="1" shift="1" layering-index="0" tags="" '
              'reg-group="0" contents="1" type="midi" first-edit="nothing" source-0="{src}" '
              'master-source-0="{src}"').format(len=bar, src=source_id)
    source = f'<Sources>\n    <Source name="kick36.mid" type="midi" flags="" id="{source_id}" captured-for="Kick" origin=""/>\n  </Sources>'
    whole = f'<Regions>\n    <Region name="kick36" whole-file="1" {common} id="{whole_id}"/>\n  </Regions>'
    region = f'<Region name="kick36.1" whole-file="0" {common} id="{region_id}"/>'
    xml = xml.replace("<Sources/>", source, 1).replace("<Regions/>", whole, 1)
    xml = xml.replace(playlist.group(0), playlist.group(0)[:-2] + ">\n      " + region + "\n    </Playlist>", 1)
    session_file.write_text(xml)
    print(f"region with note {NOTE} added to {session_file}")


if __name__ == "__main__":
    main()
