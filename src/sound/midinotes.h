#pragma once

#include "sound/midifile.h"

#include <vector>

namespace MidiNotes {

// Which notes of the events before end still sound once they have been
// sent: for each event, true for a note-on whose note goes on sounding
// there, false for every other event. A note ends with its note-off (or a
// note-on of its key on its channel, all notes off, all sound off, a reset
// of the controllers), unless the sustain pedal is down then, or the
// sostenuto pedal was pressed while it was held: it then ends when that
// pedal comes up.
std::vector<bool> soundingAt(const std::vector<MidiFile::Event> &events, size_t end);

} // namespace MidiNotes
