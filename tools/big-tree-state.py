#!/usr/bin/env python3
# Writes a host state whose main chain holds COUNT devices, for measuring a
# large state's load through the bundle (thumpkin-host render --state):
# oscillators, each with an envelope below it (an odd count ends with a lone
# oscillator), every device with its own id. The state starts from BASE, a
# state the bundle saved (thumpkin-host render --save-state) whose main chain
# is the default kick: an oscillator with an EQ and an envelope below it.
# Usage: tools/big-tree-state.py BASE COUNT OUT
import re
import sys


def main():
    base, count, out = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    data = open(base, "rb").read()
    size = int.from_bytes(data[:4], "little")
    text, rest = data[4 : 4 + size], data[4 + size :]
    start, end = text.index(b"<TH-Devices>") + 12, text.index(b"</TH-Devices>")
    osc = text[start:end]
    # The oscillator with its envelope only, and the oscillator alone.
    pair = re.sub(rb"<TH-EQ>.*?</TH-EQ>", b"", osc, count=1, flags=re.S)
    single = re.sub(rb"<Children>.*</Children>", b"<Children></Children>", pair, count=1, flags=re.S)
    serial = iter(range(count + 1))

    def numbered(element):
        return re.sub(rb"<DeviceID>[^<]*</DeviceID>", lambda _: b"<DeviceID>id%d</DeviceID>" % next(serial), element)

    devices = b"".join(numbered(pair) for _ in range(count // 2))
    if count % 2:
        devices += numbered(single)
    text = text[:start] + devices + text[end:]
    open(out, "wb").write(len(text).to_bytes(4, "little") + text + rest)


if __name__ == "__main__":
    main()
