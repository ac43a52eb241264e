#pragma once
// What the tests over the Csound manual's examples share.

#include "core/system/files.h"

#include <QByteArray>
#include <QString>

namespace CorpusSupport {

// The examples folder of the csound-doc package (absent when not installed).
inline const char *const kExamples = "/usr/share/doc/csound-doc/html/examples";

// A file's text as the program reads it; empty when it cannot be read.
inline QString readText(const QString &path)
{
    QByteArray bytes;
    QString error;
    if (!Files::readFileBytes(path, bytes, &error))
        return QString();
    return Files::decodeText(bytes);
}

} // namespace CorpusSupport
