// The entry of the sound library, which the program loads when it first
// plays (see SoundPlayback::create).
#include "sound/soundoutput.h"

extern "C" Q_DECL_EXPORT SoundPlayback *kantrelCreateSoundPlayback()
{
    return new SoundOutput;
}
