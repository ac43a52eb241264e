#pragma once

#include <QRandomGenerator>
#include <QString>
#include <QStringList>

// A text of up to most - 1 pieces drawn from pieces, for tests that compare a
// fast reading with a plain one over many texts; the same seed draws the
// same texts.
inline QString drawnText(QRandomGenerator &random, const QStringList &pieces, int most)
{
    QString text;
    const int count = int(random.bounded(most));
    for (int k = 0; k < count; ++k)
        text += pieces[random.bounded(int(pieces.size()))];
    return text;
}
