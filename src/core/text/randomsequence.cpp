#include "core/text/randomsequence.h"

#include <QDateTime>
#include <QRandomGenerator>

#include <random>

namespace RandomSequence {

namespace {
std::mt19937_64 &generator()
{
    static std::mt19937_64 engine;
    return engine;
}
} // namespace

void seed(quint64 seed)
{
    generator().seed(seed);
}

quint64 seedForThisRun()
{
    return QRandomGenerator::system()->generate64() ^ quint64(QDateTime::currentMSecsSinceEpoch());
}

float next()
{
    // 24 random bits: every fraction a float holds with equal steps, and
    // never 1.
    return float(generator()() >> 40) / 16777216.0f;
}

} // namespace RandomSequence
