#!/usr/bin/env python3
"""Peak, its time and the first sounding sample of a WAV file (16/24/32-bit
integer or 32/64-bit float PCM, any channel count; WAVE_FORMAT_EXTENSIBLE
too). Used by the host harnesses to report what a host rendered.
Usage: wav-peak.py FILE.wav"""
import struct
import sys


def read(path):
    data = open(path, "rb").read()
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        sys.exit(f"{path}: not a WAV file")
    pos, fmt, frames = 12, None, None
    while pos + 8 <= len(data):
        tag, size = data[pos:pos + 4], struct.unpack("<I", data[pos + 4:pos + 8])[0]
        body = data[pos + 8:pos + 8 + size]
        if tag == b"fmt ":
            code, channels, rate = struct.unpack("<HHI", body[:8])
            bits = struct.unpack("<H", body[14:16])[0]
            if code == 0xFFFE:
                code = struct.unpack("<H", body[24:26])[0]
            fmt = (code, channels, rate, bits)
        elif tag == b"data":
            frames = body
        pos += 8 + size + (size & 1)
    if fmt is None or frames is None:
        sys.exit(f"{path}: no format or no data")
    code, channels, rate, bits = fmt
    width = bits // 8
    count = len(frames) // width
    if code == 3:
        values = struct.unpack(f"<{count}{'f' if width == 4 else 'd'}", frames[:count * width])
    elif width == 2:
        values = [v / 32768.0 for v in struct.unpack(f"<{count}h", frames[:count * 2])]
    elif width == 3:
        values = [int.from_bytes(frames[i:i + 3], "little", signed=True) / 8388608.0 for i in range(0, count * 3, 3)]
    else:
        values = [v / 2147483648.0 for v in struct.unpack(f"<{count}i", frames[:count * 4])]
    return values, channels, rate


def main():
    values, channels, rate = read(sys.argv[1])
    peak, at = 0.0, 0
    first = None
    for i, v in enumerate(values):
        if first is None and v != 0.0:
            first = i // channels
        if abs(v) > peak:
            peak, at = abs(v), i // channels
    print(f"{sys.argv[1]}: {len(values) // channels} frames at {rate} Hz, {channels} channels, "
          f"peak {peak:.4f} at {1000.0 * at / rate:.1f} ms, first sound at "
          f"{'none' if first is None else f'{1000.0 * first / rate:.1f} ms'}")


if __name__ == "__main__":
    main()
