-- Ardour 7 headless (ardour7-lua), step 3 of the round trip: the saved
-- session reloaded (Thumpkin gets its stored state), its session range
-- exported through the session's own export as a 32-bit float WAV: the
-- first two seconds (the region with the note starts at 0).
-- Arguments: session folder, session name, export folder, preset id.
local folder, name, out, preset = arg[1], arg[2], arg[3], arg[4]
AudioEngine:set_backend("None (Dummy)", "", "")
AudioEngine:start()
local s = load_session(folder, name)
assert(s, "cannot load the session")
local e = s:simple_export()
e:set_name("kick")
e:set_folder(out)
e:set_range(0, 2 * 48000)
assert(e:set_preset(preset), "no export preset " .. preset)
assert(e:check_outputs(), "nothing to export")
assert(e:run_export(), "the export failed")
print("exported")
close_session()
