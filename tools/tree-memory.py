#!/usr/bin/env python3
"""Peak resident memory of the command-line host playing a tree of devices.

Usage: tools/tree-memory.py [BUILD_DIR] [PAIRS] [LENGTH]

Saves the start state of a fresh instance (thumpkin-host render
--save-state), replaces its device tree by PAIRS oscillators (default 50),
each with an envelope below it, and its kick length by LENGTH (default
"1 / 4|1": a quarter bar, 500 ms at the host's 120 BPM), renders that
state with thumpkin-host and prints the host's peak resident set size.
The devices keep every setting a new device has; each has an id of its
own. BUILD_DIR defaults to build/.
"""
import os
import resource
import struct
import subprocess
import sys
import tempfile


def run_host(host, bundle, *args):
    subprocess.run([host, "render", bundle, *args], check=True, stdout=subprocess.DEVNULL)


def with_tree(state, pairs, length):
    # A host state: the text's length (little-endian 32 bits), the text,
    # then the parameters, which stay as they are.
    size = struct.unpack("<I", state[:4])[0]
    text = state[4:4 + size].decode("latin-1")
    rest = state[4 + size:]
    devices = "".join(
        "<TH-OSC><DeviceID>osc%d</DeviceID><Children><TH-ENV><DeviceID>env%d</DeviceID></TH-ENV>"
        "</Children></TH-OSC>" % (i, i) for i in range(pairs))
    start = text.index("<TH-Devices>") + len("<TH-Devices>")
    text = text[:start] + devices + text[text.index("</TH-Devices>"):]
    loop = text.index("<SLMOD>", text.index("<ViewLoopLength>")) + len("<SLMOD>")
    text = text[:loop] + length + text[text.index("</SLMOD>", loop):]
    body = text.encode("latin-1")
    return struct.pack("<I", len(body)) + body + rest


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    pairs = int(sys.argv[2]) if len(sys.argv) > 2 else 50
    length = sys.argv[3] if len(sys.argv) > 3 else "1 / 4|1"
    host = os.path.join(build, "tools", "thumpkin-host")
    bundle = os.path.join(build, "Thumpkin.vst3")
    with tempfile.TemporaryDirectory() as folder:
        start = os.path.join(folder, "start.state")
        run_host(host, bundle, "--save-state", start)
        tree = os.path.join(folder, "tree.state")
        with open(start, "rb") as f:
            state = with_tree(f.read(), pairs, length)
        with open(tree, "wb") as f:
            f.write(state)
        run_host(host, bundle, "--state", tree, "--out", os.path.join(folder, "kick.wav"))
        # The largest of the finished children: the tree's run, which holds
        # far more than the fresh instance that saved the start state.
        peak = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
    print("%d oscillator + envelope pairs, kick length %s: peak resident %.1f MB" % (pairs, length, peak / 1024.0))
    return 0


if __name__ == "__main__":
    sys.exit(main())
