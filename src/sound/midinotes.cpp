/*
 * Replays the events before end over 16 channels of 128 keys, keeping for each key whether it is
 * held, pedalled or off and which event started it, with each channel's two pedals deciding what a
 * release does. The note-on indices of keys not off are then marked true in a vector of end
 * entries.
 */
#include "sound/midinotes.h"

#include <array>

namespace {

constexpr int kSustain = 64;
constexpr int kSostenuto = 66;
constexpr int kAllSoundOff = 120;
constexpr int kResetControllers = 121;
// All notes off, and the mode messages that end the notes as it does.
constexpr int kAllNotesOff = 123;

// Held: the key is down; Pedalled: let go but kept by a pedal.
enum class State : quint8 { Off, Held, Pedalled };

struct Key
{
    State state = State::Off;
    // Caught by the sostenuto pedal while held.
    bool caught = false;
    // The index in events of the note-on that began it, which is where the result marks it.
    size_t noteOn = 0;
};

struct Channel
{
    std::array<Key, 128> keys{};
    bool sustain = false;
    bool sostenuto = false;

    void release(Key &key) const
    {
        // Only a held key is let go; a pedalled one waits for pedalUp.
        if (key.state == State::Held)
            key.state = sustain || (sostenuto && key.caught) ? State::Pedalled : State::Off;
    }
    // A pedal came up: what neither pedal holds any more ends.
    void pedalUp()
    {
        for (Key &key : keys) {
            // While sostenuto stays down its catches survive a sustain release.
            if (!sostenuto)
                key.caught = false;
            if (key.state == State::Pedalled && !sustain && !(sostenuto && key.caught))
                key.state = State::Off;
        }
    }
};

} // namespace

std::vector<bool> MidiNotes::soundingAt(const std::vector<MidiFile::Event> &events, size_t end)
{
    // Keeps each stored noteOn below the result's size.
    end = qMin(end, events.size());
    std::array<Channel, 16> channels{};
    for (size_t i = 0; i < end; ++i) {
        const MidiFile::Event &event = events[i];
        if (event.status == 0xF0)
            continue;
        Channel &channel = channels[size_t(event.channel())];
        if (event.isNoteOn()) {
            // A note of the same key still sounding gives way to it.
            Key &key = channel.keys[event.data1];
            // The earlier note-on loses its index, so it stays false.
            key = Key{State::Held, false, i};
        } else if (event.isNoteOff()) {
            channel.release(channel.keys[event.data1]);
        } else if (event.kind() == 0xB0) {
            const int controller = event.data1;
            const bool down = event.data2 >= 64;
            if (controller == kSustain) {
                channel.sustain = down;
                if (!down)
                    channel.pedalUp();
            } else if (controller == kSostenuto) {
                // Keys are caught only as the pedal goes down; a repeated down value catches
                // nothing new.
                if (down && !channel.sostenuto) {
                    for (Key &key : channel.keys)
                        key.caught = key.state == State::Held;
                }
                channel.sostenuto = down;
                if (!down)
                    channel.pedalUp();
            } else if (controller == kAllSoundOff) {
                for (Key &key : channel.keys)
                    key.state = State::Off;
            } else if (controller == kResetControllers) {
                channel.sustain = false;
                channel.sostenuto = false;
                channel.pedalUp();
            } else if (controller >= kAllNotesOff) {
                for (Key &key : channel.keys)
                    channel.release(key);
            }
        }
    }
    std::vector<bool> sounding(end, false);
    for (const Channel &channel : channels) {
        for (const Key &key : channel.keys) {
            // Untouched keys stay Off, so their noteOn of 0 never marks event 0. With sustain
            // down, a note-on at 2 and its note-off at 3 leave it Pedalled: end 4 gives true at
            // index 2.
            if (key.state != State::Off)
                sounding[key.noteOn] = true;
        }
    }
    return sounding;
}
