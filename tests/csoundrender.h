#pragma once
// The samples csound renders from a unified file or an orchestra and a
// score, for tests that compare what two forms of a piece sound like.

#include "filebytes.h"

#include <QProcess>
#include <QStringList>
#include <QtEndian>

// The sample bytes (the data chunk) of a WAV file that csound renders from
// the files; false with csound's output in samples when it fails.
inline bool renderSamples(const QStringList &files, const QString &wav, QByteArray &samples)
{
    QProcess csound;
    csound.setProcessChannelMode(QProcess::MergedChannels);
    csound.start(QStringLiteral("csound"), QStringList{QStringLiteral("-d"), QStringLiteral("-m0"),
                                                       QStringLiteral("-W"), QStringLiteral("-o"), wav}
                                               + files);
    if (!csound.waitForFinished(60000) || csound.exitCode() != 0) {
        samples = csound.readAll().right(800);
        return false;
    }
    const QByteArray bytes = readBytes(wav);
    for (qsizetype at = 12; at + 8 <= bytes.size();) {
        const quint32 size = qFromLittleEndian<quint32>(bytes.constData() + at + 4);
        if (bytes.mid(at, 4) == "data") {
            samples = bytes.mid(at + 8, size);
            return true;
        }
        at += 8 + size + (size & 1);
    }
    samples = "no data chunk in " + wav.toUtf8();
    return false;
}
