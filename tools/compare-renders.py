#!/usr/bin/env python3
"""Largest difference per render between two folders of renders.

Usage: tools/compare-renders.py BEFORE AFTER

Each folder holds NAME.f64 files as the benchmarks write them with
THUMPKIN_RENDER_DUMP set (bench/RenderDump.h: the left channel's samples,
then the right's, as raw little-endian doubles). For every name in both
folders it prints the largest absolute difference of a sample (in full
scale and in dBFS), where it lies, and the peak of the render before; a
render whose length changed is reported as such. Exits 1 when a name is
missing from either folder.
"""
import math
import os
import struct
import sys


def samples(path):
    with open(path, "rb") as f:
        data = f.read()
    return struct.unpack("<%dd" % (len(data) // 8), data)


def main():
    if len(sys.argv) != 3:
        print(__doc__.strip().splitlines()[2])
        return 2
    before, after = sys.argv[1], sys.argv[2]
    names = lambda d: {n[:-4] for n in os.listdir(d) if n.endswith(".f64")}
    a, b = names(before), names(after)
    for name in sorted(a | b):
        if name not in a or name not in b:
            print("%-28s only in %s" % (name, before if name in a else after))
            continue
        x = samples(os.path.join(before, name + ".f64"))
        y = samples(os.path.join(after, name + ".f64"))
        if len(x) != len(y):
            print("%-28s length %d -> %d" % (name, len(x), len(y)))
            continue
        worst, at = 0.0, 0
        for i, (p, q) in enumerate(zip(x, y)):
            d = abs(p - q)
            if d > worst or (math.isnan(d) and not math.isnan(worst)):
                worst, at = d, i
        peak = max((abs(v) for v in x), default=0.0)
        half = len(x) // 2
        where = "%s %d" % ("L" if at < half else "R", at if at < half else at - half)
        db = "-inf" if worst == 0.0 else "%.1f" % (20.0 * math.log10(worst))
        print("%-28s max diff %.3g (%s dBFS) at %s, peak %.3f" % (name, worst, db, where, peak))
    return 0 if a == b else 1


if __name__ == "__main__":
    sys.exit(main())
