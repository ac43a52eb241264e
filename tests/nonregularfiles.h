#pragma once
// What may stand where the program reads a file on its own, and is no
// regular file: a named pipe that no writer ever opens (an open or a read
// that waits for one never ends), a link to such a pipe, a folder, and a
// link to a device whose data never ends (/dev/zero).
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QtTest>

#include <sys/stat.h>

namespace NonRegularFiles {

enum Shape { Pipe, LinkToPipe, Folder, LinkToDevice };

// What a refusal says the shape is.
inline QString kind(int shape)
{
    switch (Shape(shape)) {
    case Pipe:
    case LinkToPipe:
        return QStringLiteral("a named pipe, not a file");
    case Folder:
        return QStringLiteral("a folder, not a file");
    case LinkToDevice:
        return QStringLiteral("a device, not a file");
    }
    return QString();
}

// Puts the shape at path (its folder made where missing); the pipe a link
// leads to lies in a folder of its own beside it, "<path>.target/pipe".
inline bool make(int shape, const QString &path)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    const auto pipe = [](const QString &at) { return ::mkfifo(QFile::encodeName(at).constData(), 0600) == 0; };
    switch (Shape(shape)) {
    case Pipe:
        return pipe(path);
    case LinkToPipe: {
        const QString target = path + QStringLiteral(".target/pipe");
        return QDir().mkpath(path + QStringLiteral(".target")) && pipe(target) && QFile::link(target, path);
    }
    case Folder:
        return QDir().mkdir(path);
    case LinkToDevice:
        return QFile::link(QStringLiteral("/dev/zero"), path);
    }
    return false;
}

// One row per shape in the current table, in the column "shape" (int),
// named after the shape with the prefix before it.
inline void addRows(const QString &prefix = QString())
{
    const QStringList names{QStringLiteral("named pipe"), QStringLiteral("link to a named pipe"),
                            QStringLiteral("folder"), QStringLiteral("link to /dev/zero")};
    for (int shape = Pipe; shape <= LinkToDevice; ++shape)
        QTest::newRow(qPrintable(prefix + names[shape])) << shape;
}

} // namespace NonRegularFiles
