#include "core/sound/soundplayback.h"

#include "core/base/messagetext.h"

#include "core/system/appinfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

namespace {

const QString kLibraryName = QStringLiteral("libkantrel_sound.so");

// Where the sound library may be: beside the program (a build), in the
// library folder of its installation, in the data folders (an installation
// by setup).
QStringList candidates()
{
    QStringList paths;
    if (QCoreApplication::instance()) {
        const QString appDir = QCoreApplication::applicationDirPath();
        paths << appDir + QLatin1Char('/') + kLibraryName
              << QDir::cleanPath(appDir + QStringLiteral("/../lib/kantrel/") + kLibraryName);
    }
    for (const QString &folder : AppInfo::dataFolders())
        paths << folder + QStringLiteral("/lib/") + kLibraryName;
    return paths;
}

using Create = SoundPlayback *(*)();

} // namespace

SoundPlayback *SoundPlayback::create(QString &error)
{
    // Loaded once and kept for the rest of the run.
    static Create create = nullptr;
    static QString failure;
    if (!create && failure.isEmpty()) {
        for (const QString &path : candidates()) {
            if (!QFileInfo::exists(path))
                continue;
            QLibrary library(path);
            // Never unloaded, not even at the program's end: the sound
            // server's client and the sinks it made live on in the library's
            // code until the last of them is gone.
            library.setLoadHints(QLibrary::PreventUnloadHint);
            create = reinterpret_cast<Create>(library.resolve("kantrelCreateSoundPlayback"));
            if (create)
                break;
            failure = library.errorString();
        }
        if (!create && failure.isEmpty())
            failure = QStringLiteral("%1 is not installed.").arg(kLibraryName);
    }
    if (!create) {
        error = QStringLiteral("The sound output cannot be loaded: %1.").arg(MessageText::clause(failure));
        return nullptr;
    }
    return create();
}
