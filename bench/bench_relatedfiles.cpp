// The related-files search of an orchestra that heads a diamond of twenty
// levels of includes (two files a level, each including both files of the
// next: a million ways down through forty files), with SSDIR naming a folder
// of 10,000 sound files, against listing the two folders once.

#include "core/csound/relatedfiles.h"
#include "core/settings/settingsstore.h"

#include "benchsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>

#include <cstdio>

namespace {

using BenchSupport::writeFile;

qsizetype listFolder(const QString &folder)
{
    QStringList names;
    QDirIterator it(folder, QDir::Files | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        names << it.fileName();
    }
    return names.size();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    SettingsStore::setInstancePath(dir.filePath(QStringLiteral("settings.ini")));
    const QString doc = dir.filePath(QStringLiteral("doc"));
    const QString sounds = dir.filePath(QStringLiteral("sounds"));
    QDir().mkpath(doc);
    QDir().mkpath(sounds);

    const QByteArray body = "instr 1\n  a1 oscil 0.5, 440, 1\n  outs a1, a1\nendin\n";
    writeFile(doc + QStringLiteral("/song.orc"), "#include \"l1a.orc\"\n#include \"l1b.orc\"\n" + body);
    for (int level = 1; level <= 20; ++level) {
        const QByteArray next = level < 20 ? QStringLiteral("#include \"l%1a.orc\"\n#include \"l%1b.orc\"\n")
                                                 .arg(level + 1)
                                                 .toUtf8()
                                           : QByteArray("a2 diskin2 \"take17.wav\", 1\n");
        for (const char *side : {"a", "b"})
            writeFile(doc + QStringLiteral("/l%1%2.orc").arg(level).arg(QLatin1String(side)), next + body);
    }
    for (int i = 0; i < 10'000; ++i)
        writeFile(sounds + QStringLiteral("/take%1.wav").arg(i), QByteArray());
    // A few files of the sound folder are named like the orchestra.
    for (int i = 0; i < 5; ++i)
        writeFile(sounds + QStringLiteral("/song%1.wav").arg(i), QByteArray());

    QProcessEnvironment env;
    env.insert(QStringLiteral("SSDIR"), sounds);
    const QString song = doc + QStringLiteral("/song.orc");

    qsizetype listed = 0;
    const double listing = BenchSupport::bestMs([&] { listed = listFolder(doc) + listFolder(sounds); }, 9);
    int reads = 0;
    size_t entries = 0;
    const double search = BenchSupport::bestMs([&] {
        RelatedFilesSearch s(env);
        const RelatedFiles r = s.search(song);
        reads = s.filesRead();
        entries = r.relatedFiles.size();
    }, 9);

    std::printf("related files: a 20-level diamond of includes (41 orchestras) and a folder of %lld files\n",
                static_cast<long long>(listed - 41));
    std::printf("  listing the two folders once      %9.2f ms  (%lld files)\n", listing,
                static_cast<long long>(listed));
    std::printf("  the related-files search          %9.2f ms  (%d files read, %zu top-level entries)\n", search,
                reads, entries);
    std::printf("  search / listing                  %9.2f\n", search / listing);
    return 0;
}
