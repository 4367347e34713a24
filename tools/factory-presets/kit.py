"""Building blocks of the factory presets: curves, devices and the preset
document, written in the plug-in's state-text form (tag text, numbers in
fixed notation with trailing zeros trimmed)."""
import math

A4 = 440.0
OSC_KEYS = 132          # the oscillator's keyboard, from note 0
FILTER_KEYS = 128       # the filter's frequency axis, from note 0


def num(v):
    if isinstance(v, bool):
        return "1" if v else "0"
    s = f"{float(v):.16f}".rstrip("0").rstrip(".")
    return "0" if s in ("", "-0") else s


def tag(name, content=""):
    return f"<{name}>{content}</{name}>"


def note_of(hz):
    return 69.0 + 12.0 * math.log2(hz / A4)


def osc_pos(hz):
    """The oscillator pitch curve's height for a frequency (start note 0)."""
    return (note_of(hz) + 0.5) / OSC_KEYS


def filter_pos(hz):
    return (note_of(hz) + 0.5) / FILTER_KEYS


def note_name(hz):
    names = ["C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"]
    n = int(round(note_of(hz)))
    return f"{names[n % 12]}{n // 12 - 1}"


def point(x, y, bx=0.5, by=0.5, first=False, last=False, fixed_y=False, attrs=None):
    body = (tag("xperc", num(x)) + tag("yperc", num(y)) + tag("bxp", num(bx)) + tag("byp", num(by)) +
            tag("fixedx", num(first or last)) + tag("fixedy", num(fixed_y)) +
            tag("deleteable", num(not (first or last))) + tag("smooth", "0"))
    if attrs is not None:
        body += tag("dblattri", "|".join(num(a) for a in attrs))
    return tag("splinepoint", body)


def chain(name, pts):
    """pts: (x, y[, bx, by]); bx/by shape the segment to the next point
    (0.5/0.5 straight; bx 0, by 1 falls fast and flattens; bx 0, by 0 holds
    and then drops)."""
    body = tag("Settings", tag("LogScale", "0")) + tag("DPBDataSizeMs", "-1")
    for i, p in enumerate(pts):
        x, y = p[0], min(max(p[1], 0.0), 1.0)
        bx, by = (p[2], p[3]) if len(p) > 2 else (0.5, 0.5)
        body += point(x, y, bx, by, first=(i == 0), last=(i == len(pts) - 1))
    return tag(name, body)


def flat_chain(name, y):
    return chain(name, [(0, y), (1, y)])


def lane(key, value, curve=None):
    """A lane: a constant (stored units), or a curve of heights 0..1."""
    text = tag("Value", num(value)) + tag("UseValue", num(curve is None))
    text += tag("DrawAdjuster", tag("ModeA", "1") + tag("OnWeight", "1") + tag("OffWeight", "0.300000011920929") +
                tag("IsOn", "0") + tag("OnLocked", "0"))
    text += tag("BezierChain", chain(key + ":BezierChain", curve if curve else [(0, 0.5), (1, 0.5)]))
    return tag(key, text)


_ids = [0]


def device_id():
    _ids[0] += 1
    # Fixed ids, so that the generated documents never change between runs.
    return f"{(0x5eed0000 + _ids[0] * 0x9e3779b1) & 0xffffffffffffffff:016x}"


def device(tagname, lanes, own="", children=(), on=True, selected=False):
    general = (tag("DeviceAutomations", "".join(lanes)) +
               tag("DrawAdjuster", tag("ModeA", "0") + tag("OnWeight", "0.699999988079071") +
                   tag("OffWeight", "0.1000000014901161") + tag("IsOn", "0") + tag("OnLocked", "0")) +
               tag("OSCColorIndex", "0") + tag("IsPinned", "0") + tag("DeviceIsOn", num(on)) +
               tag("DeviceIsSolo", "0") + tag("DeviceIsCollapsed", "0") + tag("SidePanelIsOpen", "0") +
               tag("SidePanelWidthPerc", "2.2000000476837158") + tag("DeviceViews") +
               tag("DeviceInactiveWeight", "0.5"))
    kids = tag("Children", "".join(children)) if children else ""
    return tag(tagname, kids + tag("IsSelected", num(selected)) + tag("DeviceID", device_id()) +
               tag("DeviceSignalLength", "48000") + tag("TH-GeneralOptions", general) + own)


def generator_lanes(vol_db=0.0, pan=0.0, width=100.0, extra=()):
    return [lane("Mix-Vol", vol_db), lane("Pan", pan), lane("Width", width)] + list(extra)


def effect_lanes(mix=1.0, gain_db=0.0, extra=()):
    return [lane("Mix-Vol", mix), lane("Gain", gain_db), lane("Pan", 0.0), lane("Width", 100.0)] + list(extra)


# Wave function types of the wave table.
SINE, COSINE, SQUARE, TRIANGLE, SAW, NOISE = 0, 1, 2, 3, 4, 7


def wave_table(waves):
    """waves: (position, type[, seed])."""
    content = ""
    for w in waves:
        pos, wft = w[0], w[1]
        body = (tag("VelmorWave", "1") + tag("Pos", num(pos)) + tag("NormalizeWave", "0") + tag("Invert", "0") +
                tag("ZeroOffset", "0") + tag("WaveBlend", "0") + tag("Symmetric", "0") +
                tag("SymmetryUseLeft", "1") + tag("WFT", num(wft)))
        if wft == NOISE:
            body += tag("NoiseSeed", num(w[2] if len(w) > 2 else 888))
        content += tag("Wave", body)
    content += tag("SnapToFullWave", "0")
    view = tag("3DViewPort", tag("RotateAroundGlobalAxis", "1") + tag("rotX", "17") + tag("rotY", "45") +
               tag("cameraZoom", "1.5"))
    return tag("WaveTableEditorGUI", tag("WaveTable", tag("WaveTableStorage", content)) + tag("3DView", view))


def oscillator(pitch, children=(), vol_db=0.0, wave=SINE, morph=0.0, harmonics=None, harmo_mix=None,
               phase=1.0, inverted=False, seed=888, pan=0.0, width=100.0, selected=False):
    """pitch: (x, Hz[, bx, by]) points of the pitch curve."""
    if wave == NOISE:
        waves = [(0.0, NOISE, seed), (1.0, NOISE, seed)]
    elif isinstance(wave, (list, tuple)):
        waves = wave
    else:
        waves = [(0.0, wave), (1.0, wave)]
    if harmonics is None:
        harmonics = [(1.0, 0.0)]
    mix = harmo_mix if harmo_mix is not None else (100.0 if len(harmonics) > 1 else 100.0)
    lanes = generator_lanes(vol_db, pan, width, [lane("WaveTableMorph", morph), lane("HarmoMix", mix)])
    own = tag("BezierChain", chain("OSC:BezierChain", [(p[0], osc_pos(p[1])) + tuple(p[2:]) for p in pitch]))
    own += tag("KBStartNote", "0") + tag("RootNote", tag("Offset", "0"))
    own += tag("Harmonics", "".join(tag("Hrmo", f"{num(a)}|{num(c)}") for a, c in harmonics))
    own += tag("OSCWaveTableEditor", wave_table(waves))
    own += tag("PhaseStartPerc", num(phase)) + tag("PhaseStartInverted", num(inverted))
    return device("TH-OSC", lanes, own, children, selected=selected)


def envelope(pts):
    """pts: (x, level 0..1[, bx, by])."""
    return device("TH-ENV", effect_lanes(), tag("BezierChain", chain("ENV:BezierChain", pts)))


FILTER_TYPES = {"LP": 0, "HP": 1, "BP": 2, "Notch": 3, "Peak": 4, "LS": 5, "HS": 6}


def filt(kind, hz, q=0.707, gain_db=0.0, order=1, hz_curve=None, mix=1.0):
    """hz_curve: (x, Hz[, bx, by]) points for a moving corner."""
    freq_curve = None
    if hz_curve is not None:
        freq_curve = [(p[0], filter_pos(p[1])) + tuple(p[2:]) for p in hz_curve]
    lanes = effect_lanes(mix, 0.0, [lane("FILT:DA_Freq", filter_pos(hz), freq_curve), lane("FILT:DA_Q", q),
                                    lane("FILT:DA_Gain", gain_db), lane("FILT:DA_Type", FILTER_TYPES[kind])])
    return device("TH-FILT", lanes, tag("Order", str(order)))


def saturator(drive=30.0, pressure=0.0, shape=0.0, mix=1.0, gain_db=0.0):
    return device("TH-SAT", effect_lanes(mix, gain_db, [lane("SAT:DA_Drive", drive), lane("SAT:DA_Pressure", pressure),
                                                         lane("SAT:DA_Shape", shape)]))


def clipper(ceiling_db=0.0, ratio=100.0, soft=0.0, gain_db=0.0):
    return device("TH-CLIP", effect_lanes(1.0, gain_db, [lane("CLIP:DA_Ceiling", 10 ** (ceiling_db / 20.0)),
                                                          lane("CLIP:DA_Ratio", ratio), lane("CLIP:DA_Softness", soft)]))


def room_time(ms):
    return (min(ms, 10000.0) / 10000.0) ** (1.0 / math.log2(10.0))


def room(mix=0.1, size=20.0, time_ms=100.0, predelay_ms=-20.0, gain_db=0.0):
    return device("TH-ROOM", effect_lanes(mix, gain_db, [lane("Size", size), lane("ReverbTime", room_time(time_ms)),
                                                          lane("PreDelay", predelay_ms)]))


def distortion(amount=0.5, morph=0.0, mix=1.0, gain_db=0.0):
    return device("TH-DIST", effect_lanes(mix, gain_db, [lane("DISTORT:DA_WaveMorph", morph),
                                                          lane("DISTORT:DA_Amount", amount)]))


def disperser(amount=50.0, tilt=0.0, band_low=50.0, band_high=12000.0, mix=1.0):
    return device("TH-DSPR", effect_lanes(mix, 0.0, [lane("Amount", amount), lane("Tilt", tilt), lane("BandL", band_low),
                                                      lane("BandH", band_high), lane("StereoOff", 0.0),
                                                      lane("Latency", 0.0), lane("GainTrim", 0.0)]))


# The note envelope of a new instance, switched off.
NOTE_ENVELOPE = (
    "<NoteEnvelope><BezierChain><PointChain><Settings><LogScale>0</LogScale></Settings><DPBDataSizeMs>-1<"
    "/DPBDataSizeMs><splinepoint><xperc>0</xperc><yperc>0</yperc><bxp>0.5</bxp><byp>0.5</byp><fixedx>1</f"
    "ixedx><fixedy>1</fixedy><deleteable>0</deleteable><smooth>0</smooth></splinepoint><splinepoint><xper"
    "c>0.0333333333333333</xperc><yperc>1</yperc><bxp>0.5</bxp><byp>0.5</byp><fixedx>0</fixedx><fixedy>1<"
    "/fixedy><deleteable>1</deleteable><smooth>0</smooth><dblattri>0</dblattri></splinepoint><splinepoint"
    "><xperc>0.2</xperc><yperc>0.8</yperc><bxp>0.5</bxp><byp>0.5</byp><fixedx>0</fixedx><fixedy>0</fixedy"
    "><deleteable>1</deleteable><smooth>0</smooth><dblattri>1</dblattri></splinepoint><splinepoint><xperc"
    ">0.3666666666666666</xperc><yperc>0.8</yperc><bxp>0.5</bxp><byp>0.5</byp><fixedx>1</fixedx><fixedy>0"
    "</fixedy><deleteable>1</deleteable><smooth>0</smooth><dblattri>2</dblattri></splinepoint><splinepoin"
    "t><xperc>0.4333333333333333</xperc><yperc>0</yperc><bxp>0.5</bxp><byp>0.5</byp><fixedx>0</fixedx><fi"
    "xedy>1</fixedy><deleteable>1</deleteable><smooth>0</smooth><dblattri>3</dblattri></splinepoint></Poi"
    "ntChain></BezierChain><IsOn>0</IsOn></NoteEnvelope>")


def plug_state(length_ms, devices, root_hz, note_envelope=True):
    adjuster = (tag("ModeA", "1") + tag("OnWeight", "0.5") + tag("OffWeight", "0.1000000014901161") +
                tag("IsOn", "1") + tag("OnLocked", "0"))
    text = tag("RootNote", note_name(root_hz) + " ") + tag("DrawAdjusterMaster", adjuster)
    text += tag("ViewLoopLength", tag("SLMOD", f"{length_ms:.2f} ms|2"))
    text += tag("UseGlobalPhase", "0") + tag("GPhaseStartPerc", "1") + tag("GPhaseStartInverted", "0")
    if note_envelope:
        text += NOTE_ENVELOPE
    text += tag("TH-Devices", "".join(devices))
    text += tag("WaveDesignerEditState", tag("WaveTableEditState", tag("CEWT", "-1") + tag("CEW", "-1") +
                                                                 tag("WaveDesignerIsOpen", "0")))
    text += tag("CDC-ViewPort") + tag("WTD-ViewPort") + tag("SampleLibrary")
    return text


def document(tags, date, state):
    header = (tag("PresetVersion", "0") + tag("PresetAuthor", "Velmor") + tag("PresetTags", tags) +
              tag("PresetDate", date))
    return tag("VelmorPreset", tag("PresetHeader", header) + tag("PresetPlugState", state)) + "\n"
