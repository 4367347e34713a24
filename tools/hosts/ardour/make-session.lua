-- Ardour 7 headless (ardour7-lua), step 1 of the round trip: a new session
-- at 48 kHz on the dummy backend, a MIDI track with Thumpkin inserted, saved
-- at once (the plug-in's state is asked for right after its initialize).
-- Arguments: session folder, session name.
local folder, name = arg[1], arg[2]
AudioEngine:set_backend("None (Dummy)", "", "")
AudioEngine:start()
local s = create_session(folder, name, 48000)
assert(s, "cannot create the session")
local midi = ARDOUR.ChanCount(ARDOUR.DataType("midi"), 1)
local stereo = ARDOUR.ChanCount(ARDOUR.DataType("audio"), 2)
local tracks = s:new_midi_track(midi, stereo, true, ARDOUR.PluginInfo(), nil, nil, 1, "Kick",
                                ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true, false)
assert(tracks:size() == 1, "no MIDI track")
local plugin = ARDOUR.LuaAPI.new_plugin(s, "Thumpkin Demo", ARDOUR.PluginType.VST3, "")
assert(not plugin:isnil(), "Thumpkin is not found (is its scan cache there?)")
local track = tracks:front()
track:add_processor_by_index(plugin, 0, nil, true)
-- Without a window nothing connects the track's outputs: to the master bus.
local master = s:master_out():input()
for i = 0, 1 do track:output():audio(i):connect(master:audio(i):name()) end
s:save_state("", false, false, false, false, false)
print("saved with Thumpkin inserted")
close_session()
