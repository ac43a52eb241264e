#pragma once

#include <QtGlobal>

// The program's one sequence of random numbers: seeded once when the main
// window starts, then drawn from by every command that wants a random
// number. Used from the user-interface thread only.
namespace RandomSequence {

// Starts the sequence from seed; the same seed gives the same numbers.
void seed(quint64 seed);
// A seed that differs from run to run.
quint64 seedForThisRun();
// The next fraction of the sequence, a single-precision number with
// 0 <= r < 1, uniformly distributed.
float next();

} // namespace RandomSequence
