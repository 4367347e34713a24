#!/usr/bin/env python3
"""Writes the 41 factory preset documents into presets/factory/ (one file
each, named by table position and name). Run from anywhere:

    tools/factory-presets/make_factory_presets.py

The documents are fixed data: the build compiles the files into the preset
library; rerun this only to change a sound."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from kit import (NOISE, SINE, clipper, disperser, distortion, document, envelope, filt, oscillator,  # noqa: E402
                 plug_state, room, saturator)


class Kick:
    """A kick of `length` ms; x(ms) turns milliseconds into curve positions."""

    def __init__(self, length):
        self.length = float(length)

    def x(self, ms):
        return min(max(ms / self.length, 0.0), 1.0)

    def body(self, start, mid, end, drop_ms, env, vol=-1.0, children=(), **kw):
        """A sine (or other wave) body: start Hz falling fast to mid Hz over
        drop_ms, then gliding to end Hz; env: (ms, level[, bx, by])."""
        pitch = [(0, start, 0.0, 1.0), (self.x(drop_ms), mid), (1, end)]
        return oscillator(pitch, [self.env(env)] + list(children), vol_db=vol, phase=kw.pop("phase", 0.0), **kw)

    def env(self, pts):
        out = [(self.x(p[0]),) + tuple(p[1:]) for p in pts]
        if out[-1][0] < 1.0:
            out.append((1.0, 0.0))
        return envelope(out)

    def click(self, ms, vol=-8.0, filters=(), hz=30.0, seed=888, wave=NOISE):
        """A short transient: noise (or a wave at `hz`) with a fast decay."""
        pitch = [(0, hz), (1, hz)]
        env = self.env([(0, 1.0, 0.0, 1.0), (ms, 0.0)])
        return oscillator(pitch, [env] + list(filters), vol_db=vol, wave=wave, seed=seed, phase=0.0)

    def rumble(self, start, mid, end, drop_ms, decay_ms, time_ms, size, drive, lp_hz, vol):
        """The body again through a room, saturated and low-passed: the
        reverberant rumble layer of techno kicks."""
        env = [(0, 1.0, 0.0, 1.0), (decay_ms, 0.0)]
        return self.body(start, mid, end, drop_ms, env, vol=vol,
                         children=[room(mix=1.0, size=size, time_ms=time_ms, predelay_ms=0.0),
                                   saturator(drive=drive, pressure=20.0), filt("LP", lp_hz, order=2),
                                   filt("HP", 35.0, order=1)])


def p808():
    k = Kick(1800)
    return 49, [k.body(95, 52, 49, 60, [(0, 1.0, 0.35, 0.1), (1800, 0.0)])]


def acoustic(length, start, mid, end, drop, decay, click_hz, click_q, skin, room_size, room_ms, room_mix):
    k = Kick(length)
    devices = [k.body(start, mid, end, drop, [(0, 1.0, 0.0, 1.0), (decay, 0.12, 0.3, 0.7), (length, 0.0)], vol=-2.0)]
    if skin:
        devices.append(k.body(start * 1.5, mid * 1.52, end * 1.52, drop, [(0, 1.0, 0.0, 1.0), (decay * 0.5, 0.0)],
                              vol=-14.0))
    devices.append(k.click(9, vol=-9.0, filters=[filt("BP", click_hz, q=click_q)]))
    devices.append(room(mix=room_mix, size=room_size, time_ms=room_ms, predelay_ms=4.0))
    return end, devices


def p_acoustic01():
    return acoustic(450, 115, 64, 60, 28, 120, 2600, 1.4, False, 30, 260, 0.12)


def p_acoustic02():
    return acoustic(520, 100, 57, 54, 35, 150, 3400, 1.2, True, 45, 420, 0.16)


def p_acoustic03():
    k = Kick(400)
    devices = [k.body(125, 68, 64, 22, [(0, 1.0, 0.0, 1.0), (90, 0.15, 0.3, 0.7), (400, 0.0)], vol=-2.0),
               k.click(7, vol=-8.0, filters=[filt("LP", 1800, order=2)], seed=41),
               room(mix=0.08, size=20, time_ms=180, predelay_ms=3.0)]
    return 64, devices


def p_basically():
    k = Kick(500)
    devices = [k.body(220, 56, 50, 40, [(0, 1.0, 0.2, 0.0), (250, 0.7, 0.0, 1.0), (500, 0.0)], vol=-2.0),
               k.click(5, vol=-12.0, filters=[filt("HP", 2500)], seed=7),
               saturator(drive=40)]
    return 50, devices


def p_bloom_chord():
    # The body blooms for 900 ms; the kick lasts twice that, so that the
    # room's tail dies away before the kick's length cuts it.
    k = Kick(1800)
    chord = [(1.0, 0.0), (0.7, 400.0), (0.6, 700.0), (0.4, 1200.0), (0.25, 1900.0)]
    pitch = [(0, 160, 0.0, 1.0), (k.x(30), 80), (1, 78)]
    body = oscillator(pitch, [k.env([(0, 1.0, 0.3, 0.1), (900, 0.0)])], vol_db=-9.0, harmonics=chord,
                      harmo_mix=100.0, phase=0.0)
    sub = k.body(120, 52, 49, 40, [(0, 1.0, 0.0, 1.0), (400, 0.0)], vol=-6.0)
    return 78, [body, sub, room(mix=0.22, size=60, time_ms=900, predelay_ms=10.0)]


def p_bolder():
    k = Kick(600)
    devices = [k.body(250, 58, 52, 35, [(0, 1.0, 0.1, 0.0), (350, 0.6, 0.0, 1.0), (600, 0.0)], vol=-3.0),
               saturator(drive=80, pressure=30), clipper(ceiling_db=-2.0, soft=30), filt("LP", 6000)]
    return 52, devices


def p_classic808():
    k = Kick(2000)
    devices = [k.body(80, 50, 47, 40, [(0, 1.0, 0.4, 0.05), (2000, 0.0)], vol=-1.5), saturator(drive=15)]
    return 47, devices


def p_clutch():
    k = Kick(500)
    devices = [k.body(300, 65, 55, 30, [(0, 1.0, 0.1, 0.0), (300, 0.6, 0.0, 1.0), (500, 0.0)], vol=-4.0),
               distortion(amount=0.7, morph=0.8), clipper(ceiling_db=-1.5, soft=20), filt("LP", 5000)]
    return 55, devices


def p_daft():
    k = Kick(420)
    devices = [k.body(180, 60, 56, 25, [(0, 1.0, 0.15, 0.0), (200, 0.55, 0.0, 1.0), (420, 0.0)], vol=-1.5),
               saturator(drive=25), filt("LP", 2500, order=2)]
    return 56, devices


def p_drop_clap():
    k = Kick(700)
    kick = k.body(200, 55, 50, 35, [(0, 1.0, 0.2, 0.0), (400, 0.6, 0.0, 1.0), (700, 0.0)], vol=-3.0)
    bursts = [(0, 1.0, 0.0, 1.0), (9, 0.1), (10, 0.9, 0.0, 1.0), (19, 0.1), (20, 0.8, 0.0, 1.0), (160, 0.0)]
    clap = oscillator([(0, 30), (1, 30)],
                      [k.env(bursts), filt("BP", 1300, q=1.8), room(mix=0.25, size=40, time_ms=350, predelay_ms=5.0)],
                      vol_db=-3.0, wave=NOISE, seed=1234, phase=0.0)
    return 50, [kick, clap]


def p_eight0_distorted():
    k = Kick(1600)
    devices = [k.body(90, 50, 47, 70, [(0, 1.0, 0.4, 0.1), (1600, 0.0)], vol=-3.0),
               saturator(drive=75, pressure=40), clipper(ceiling_db=-2.0, soft=40), filt("LP", 3000)]
    return 47, devices


def p_eight0():
    k = Kick(1400)
    return 52, [k.body(100, 55, 52, 80, [(0, 1.0, 0.5, 0.0), (1400, 0.0)], vol=-1.0)]


def p_energy_hop():
    k = Kick(350)
    devices = [k.body(400, 80, 70, 30, [(0, 1.0, 0.1, 0.0), (150, 0.5, 0.0, 1.0), (350, 0.0)], vol=-3.0),
               k.click(4, vol=-8.0, filters=[filt("HP", 4000)], seed=99), saturator(drive=50)]
    return 70, devices


def p_forget():
    k = Kick(480)
    devices = [k.body(150, 58, 54, 30, [(0, 1.0, 0.2, 0.0), (250, 0.5, 0.0, 1.0), (480, 0.0)], vol=-1.5),
               k.click(6, vol=-14.0, filters=[filt("BP", 3000, q=1.0)], seed=5),
               room(mix=0.06, size=25, time_ms=200, predelay_ms=0.0)]
    return 54, devices


def p_hood():
    k = Kick(900)
    devices = [k.body(120, 55, 50, 45, [(0, 1.0, 0.0, 1.0), (270, 0.6, 0.5, 0.0), (900, 0.0)], vol=-2.0),
               k.click(6, vol=-10.0, filters=[filt("BP", 2000, q=1.2)], seed=2024), saturator(drive=30)]
    return 50, devices


def p_letter():
    k = Kick(550)
    devices = [k.body(260, 54, 48, 40, [(0, 1.0, 0.15, 0.0), (300, 0.6, 0.0, 1.0), (550, 0.0)], vol=-4.0),
               distortion(amount=0.35, morph=0.6), filt("LP", 4000), clipper(ceiling_db=-1.0, soft=20)]
    return 48, devices


def p_linder():
    k = Kick(450)
    devices = [k.body(170, 62, 58, 30, [(0, 1.0, 0.15, 0.0), (220, 0.55, 0.0, 1.0), (450, 0.0)], vol=-2.0),
               disperser(amount=40, band_low=60, band_high=3000), saturator(drive=20)]
    return 58, devices


def p_nine0():
    k = Kick(380)
    devices = [k.body(320, 70, 58, 25, [(0, 1.0, 0.1, 0.0), (60, 0.8, 0.0, 1.0), (380, 0.0)], vol=-2.0),
               k.click(6, vol=-7.0, filters=[filt("HP", 3000)], seed=909), saturator(drive=20)]
    return 58, devices


def p_nob():
    k = Kick(300)
    devices = [k.body(200, 70, 65, 20, [(0, 1.0, 0.0, 1.0), (300, 0.0)], vol=-1.5),
               k.click(4, vol=-10.0, filters=[filt("BP", 4000, q=1.5)], seed=3)]
    return 65, devices


def p_rap_up():
    k = Kick(800)
    devices = [k.body(90, 52, 48, 60, [(0, 1.0, 0.3, 0.1), (800, 0.0)], vol=-2.0),
               k.click(5, vol=-11.0, filters=[filt("BP", 1800, q=1.0)], seed=17), saturator(drive=20)]
    return 48, devices


def hard(length, start, mid, end, drop, amount, drive, lp):
    k = Kick(length)
    # The body holds, then drops to silence a little before the kick's end:
    # the distortion lifts every level above silence, so only silence ends
    # the kick quietly.
    devices = [k.body(start, mid, end, drop, [(0, 1.0, 0.2, 0.0), (length * 0.75, 0.85, 0.0, 0.0),
                                              (length * 0.95, 0.0)], vol=0.0),
               distortion(amount=amount, morph=1.0), saturator(drive=drive, pressure=50),
               filt("HP", 30), filt("LP", lp, order=2), clipper(ceiling_db=-1.0, soft=10)]
    return end, devices


def p_ravehard():
    return hard(700, 400, 110, 90, 40, 0.75, 60, 6000)


def p_razor():
    return hard(650, 500, 130, 100, 30, 1.0, 90, 9000)


def p_redblue():
    k = Kick(600)
    devices = [k.body(230, 52, 47, 40, [(0, 1.0, 0.15, 0.0), (350, 0.6, 0.0, 1.0), (600, 0.0)], vol=-3.0),
               saturator(drive=55, shape=30), room(mix=0.05, size=30, time_ms=300, predelay_ms=0.0)]
    return 47, devices


RUMBLES = {
    # start, mid, end, drop, length, kick decay, room time, size, drive, low-pass, rumble level
    1: (200, 52, 48, 35, 1200, 350, 700, 70, 70, 180, -10.0),
    2: (240, 55, 50, 30, 1000, 300, 500, 60, 80, 220, -11.0),
    3: (180, 50, 45, 40, 1400, 400, 900, 80, 60, 150, -9.0),
    4: (260, 54, 49, 30, 1300, 320, 1100, 90, 85, 200, -10.0),
    5: (220, 48, 44, 45, 1500, 420, 1200, 85, 65, 140, -9.0),
    6: (300, 58, 52, 25, 1100, 280, 600, 65, 90, 260, -12.0),
    7: (200, 53, 47, 35, 1600, 380, 1000, 75, 75, 170, -10.0),
}


def rumble(n):
    start, mid, end, drop, length, decay, time_ms, size, drive, lp, level = RUMBLES[n]
    k = Kick(length)
    kick = k.body(start, mid, end, drop, [(0, 1.0, 0.15, 0.0), (decay * 0.6, 0.7, 0.0, 1.0), (decay, 0.0)],
                  vol=-3.0, children=[saturator(drive=30)])
    layer = k.rumble(start, mid, end, drop, decay, time_ms, size, drive, lp, level)
    return end, [kick, layer, clipper(ceiling_db=-1.0, soft=30)]


def p_shorty():
    k = Kick(220)
    devices = [k.body(250, 80, 75, 18, [(0, 1.0, 0.0, 1.0), (220, 0.0)], vol=-1.5),
               k.click(3, vol=-10.0, filters=[filt("HP", 3500)], seed=11)]
    return 75, devices


def snare(length, body_hz, body_ms, noise_ms, hp, noise_vol, with_room, seed):
    k = Kick(length)
    body = k.body(body_hz * 1.4, body_hz, body_hz * 0.95, 8, [(0, 1.0, 0.0, 1.0), (body_ms, 0.0)], vol=-6.0,
                  phase=0.0)
    noise = oscillator([(0, 30), (1, 30)], [k.env([(0, 1.0, 0.15, 0.6), (noise_ms, 0.0)]), filt("HP", hp, order=2),
                                            filt("Peak", 5000, q=1.0, gain_db=4.0)],
                       vol_db=noise_vol, wave=NOISE, seed=seed, phase=0.0)
    devices = [body, noise]
    if with_room:
        devices.append(room(mix=0.18, size=45, time_ms=500, predelay_ms=8.0))
    return body_hz, devices


def p_spring():
    k = Kick(600)
    devices = [k.body(140, 60, 56, 40, [(0, 1.0, 0.0, 1.0), (200, 0.5, 0.4, 0.2), (600, 0.0)], vol=-2.0),
               disperser(amount=70, tilt=20, band_low=40, band_high=2000),
               room(mix=0.08, size=35, time_ms=350, predelay_ms=0.0)]
    return 56, devices


def p_telos():
    k = Kick(350)
    devices = [k.body(180, 64, 60, 25, [(0, 1.0, 0.1, 0.0), (140, 0.5, 0.0, 1.0), (350, 0.0)], vol=-1.5),
               k.click(5, vol=-12.0, filters=[filt("BP", 2500, q=1.2)], seed=77),
               saturator(drive=15), filt("LP", 8000)]
    return 60, devices


def p_thumb():
    k = Kick(300)
    devices = [k.body(110, 58, 56, 30, [(0, 1.0, 0.0, 1.0), (300, 0.0)], vol=0.0), filt("LP", 400, order=2)]
    return 56, devices


def p_tulsi():
    k = Kick(500)
    devices = [k.body(160, 56, 52, 30, [(0, 1.0, 0.2, 0.0), (250, 0.55, 0.0, 1.0), (500, 0.0)], vol=-3.0,
                      morph=0.12),
               saturator(drive=20), filt("LP", 3000)]
    return 52, devices


def p_tweeter_wall():
    k = Kick(500)
    devices = [k.body(300, 55, 50, 30, [(0, 1.0, 0.1, 0.0), (250, 0.55, 0.0, 1.0), (500, 0.0)], vol=-3.0),
               k.click(15, vol=-9.0, filters=[filt("HP", 6000, order=2)], seed=6000), saturator(drive=45)]
    return 50, devices


def p_up_up():
    k = Kick(700)
    pitch = [(0, 110, 0.0, 1.0), (k.x(50), 50), (k.x(450), 50, 0.5, 0.5), (1, 62)]
    body = oscillator(pitch, [k.env([(0, 1.0, 0.2, 0.0), (500, 0.6, 0.0, 1.0), (700, 0.0)])], vol_db=-2.0, phase=0.0)
    return 62, [body, k.click(4, vol=-12.0, filters=[filt("BP", 2200, q=1.0)], seed=21)]


# name, tags, date, sound (root Hz, devices)
PRESETS = [
    ("808", "basic", "14-07-2025 14:15:27", p808),
    ("acoustic 01", "drumset", "12-07-2025 16:38:02", p_acoustic01),
    ("acoustic 02", "drumset", "17-07-2025 15:48:28", p_acoustic02),
    ("acoustic 03", "drumset", "17-07-2025 15:19:29", p_acoustic03),
    ("basically", "techno house", "12-07-2025 16:34:04", p_basically),
    ("bloom chord", "chord harmonic", "17-07-2025 15:19:45", p_bloom_chord),
    ("bolder", "distorted", "14-07-2025 14:16:15", p_bolder),
    ("classic 808", "basic", "06-07-2025 04:15:24", p_classic808),
    ("clutch", "distorted", "15-07-2025 12:06:08", p_clutch),
    ("daft", "house", "17-07-2025 15:20:41", p_daft),
    ("drop clap", "EDM", "12-07-2025 17:02:38", p_drop_clap),
    ("eight-0 distorted", "808 distorted", "14-07-2025 14:29:34", p_eight0_distorted),
    ("eight-0", "808", "14-07-2025 14:29:46", p_eight0),
    ("energy hop", "lick", "17-07-2025 15:21:33", p_energy_hop),
    ("forget", "house", "15-07-2025 12:11:40", p_forget),
    ("hood", "hip hop", "17-07-2025 15:22:18", p_hood),
    ("Letter", "techno", "17-07-2025 16:13:47", p_letter),
    ("linder", "house", "14-07-2025 14:17:11", p_linder),
    ("nine-0", "909", "12-07-2025 17:03:23", p_nine0),
    ("nob", "pop", "17-07-2025 15:23:29", p_nob),
    ("rap up", "hip hop", "12-07-2025 16:34:22", p_rap_up),
    ("ravehard", "hardstyle", "15-07-2025 14:20:10", p_ravehard),
    ("razor", "hardstyle", "15-07-2025 14:21:28", p_razor),
    ("RedBlue", "techno", "15-07-2025 14:26:31", p_redblue),
    ("rumb 01", "techno rumble", "15-07-2025 13:19:01", lambda: rumble(1)),
    ("rumb 02", "techno rumble", "17-07-2025 15:25:30", lambda: rumble(2)),
    ("rumb 03", "techno rumble", "15-07-2025 13:12:39", lambda: rumble(3)),
    ("rumb 04", "techno rumble", "17-07-2025 15:47:09", lambda: rumble(4)),
    ("rumb 05", "techno rumble", "17-07-2025 15:36:51", lambda: rumble(5)),
    ("rumb 06", "techno rumble", "15-07-2025 14:53:36", lambda: rumble(6)),
    ("rumb 07", "techno rumble", "17-07-2025 15:46:16", lambda: rumble(7)),
    ("shorty", "pop", "15-07-2025 14:54:20", p_shorty),
    ("snare 01", "basic", "12-07-2025 16:53:29", lambda: snare(200, 190, 110, 180, 1500, -10.0, False, 101)),
    ("snare 02", "basic", "12-07-2025 16:53:48", lambda: snare(250, 175, 130, 230, 2000, -10.0, False, 202)),
    # Long enough for its room's tail to die away.
    ("snare 03", "basic", "12-07-2025 16:54:30", lambda: snare(800, 200, 100, 260, 1800, -10.0, True, 303)),
    ("spring", "hip hop", "12-07-2025 16:13:09", p_spring),
    ("telos", "pop", "15-07-2025 13:57:16", p_telos),
    ("thumb", "basic", "17-07-2025 15:47:50", p_thumb),
    ("tulsi", "house", "17-07-2025 16:34:17", p_tulsi),
    ("tweeter wall", "uk bass", "15-07-2025 14:46:09", p_tweeter_wall),
    ("up up", "hip hop", "12-07-2025 16:59:02", p_up_up),
]

LENGTHS = {}


def build(name, tags, date, sound):
    import kit
    kit._ids[0] = sum(ord(c) for c in name) * 64  # ids fixed per preset
    root_hz, devices = sound()
    length = Kick.last_length
    return document(tags, date, plug_state(length, devices, root_hz, note_envelope=(name != "bloom chord")))



_original_init = Kick.__init__


def _recording_init(self, length):
    _original_init(self, length)
    Kick.last_length = float(length)


Kick.__init__ = _recording_init


def file_name(index, name):
    return f"{index + 1:02d}-{name.replace(' ', '_')}.VelmorPreset"


def main():
    root = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
    out = os.path.join(root, "presets", "factory")
    os.makedirs(out, exist_ok=True)
    for old in os.listdir(out):
        if old.endswith(".VelmorPreset"):
            os.remove(os.path.join(out, old))
    for i, (name, tags, date, sound) in enumerate(PRESETS):
        with open(os.path.join(out, file_name(i, name)), "w", newline="\n") as f:
            f.write(build(name, tags, date, sound))
    print(f"{len(PRESETS)} documents in {out}")


if __name__ == "__main__":
    main()
