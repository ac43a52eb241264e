// Opening and saving a 10 MB Csound score: the document loader and saver
// against a plain read-and-decode and a plain write of the same bytes, and
// the line-ending conversions over the same text.

#include "core/document/documentio.h"
#include "core/base/lineendings.h"
#include "benchsupport.h"

#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

namespace {

// Shared by every timing below and printed at the top of the report, so the header always states
// the run count actually used.
constexpr int runs = 7;

// The best of several runs, in milliseconds.
double bestMs(const std::function<void()> &work)
{
    return BenchSupport::bestMs(work, runs);
}

QByteArray makeScore(qsizetype size, const char *lineBreak, bool latin1)
{
    QByteArray bytes;
    bytes.reserve(size + 128);
    // With `latin1` every line ends in the lone byte 0xE9, which is not valid UTF-8 there, so the
    // file is not a UTF-8 text.
    const QByteArray comment = latin1 ? QByteArray("; note \xE9") : QByteArray("; note");
    for (int n = 0; bytes.size() < size; ++n) {
        bytes += "i1 " + QByteArray::number(n * 0.125, 'f', 3) + " 0.5 0.3 "
               + QByteArray::number(220.0 + (n % 440), 'f', 1) + ' ' + comment + lineBreak;
    }
    return bytes;
}

// True only if the file opened and every byte was written; a short write counts as failure.
bool writePlain(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

void benchCase(const QTemporaryDir &dir, const char *name, const QByteArray &bytes)
{
    const QString path = dir.filePath(QStringLiteral("score.sco"));
    if (!writePlain(path, bytes)) {
        std::printf("cannot write %s\n", qPrintable(path));
        return;
    }

    LoadedText loaded;
    QString error;
    const double load = bestMs([&] {
        if (!DocumentIo::loadDocumentFile(path, loaded, error))
            std::printf("load failed: %s\n", qPrintable(error));
    });
    QString plainText;
    // Always decoded as UTF-8, so in the Latin-1 case the baseline does not decode the bytes the
    // way the loader must.
    const double plainLoad = bestMs([&] {
        QFile f(path);
        if (f.open(QIODevice::ReadOnly))
            plainText = QString::fromUtf8(f.readAll());
    });

    const QString out = dir.filePath(QStringLiteral("saved.sco"));
    const double save = bestMs([&] {
        if (!DocumentIo::saveDocumentFile(out, loaded.text, loaded.encoding, error))
            std::printf("save failed: %s\n", qPrintable(error));
    });
    const QString plainOut = dir.filePath(QStringLiteral("plain.sco"));
    // Writes the original bytes, not the loaded text encoded again.
    const double plainSave = bestMs([&] { writePlain(plainOut, bytes); });
    // The same bytes replaced atomically and durably (temporary file, flush to
    // disk, rename): the part of a save that is the file system's.
    const double atomicSave = bestMs([&] {
        // `commit` runs only after a complete write; otherwise QSaveFile discards the temporary
        // file and the target is left unchanged.
        QSaveFile f(plainOut);
        if (f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size())
            f.commit();
    });

    // Sizes are in MiB (1,048,576 bytes). Each ratio divides the loader's or saver's time by the
    // plain baseline beside it.
    std::printf("%-22s %5.1f MB\n"
                "    open %7.2f ms   plain read+fromUtf8 %7.2f ms   ratio %.2f\n"
                "    save %7.2f ms   plain write %7.2f ms   ratio %.2f   "
                "(QSaveFile of the bytes %7.2f ms, ratio to it %.2f)\n",
                name, bytes.size() / 1048576.0, load, plainLoad, load / plainLoad, save, plainSave,
                save / plainSave, atomicSave, save / atomicSave);
}

} // namespace

int main()
{
    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::printf("no temporary folder\n");
        return 1;
    }
    const qsizetype size = 10 * 1024 * 1024;
    std::printf("best of %d runs each\n", runs);
    benchCase(dir, "UNIX, UTF-8", makeScore(size, "\n", false));
    benchCase(dir, "PC, UTF-8", makeScore(size, "\r\n", false));
    benchCase(dir, "UNIX, Latin-1", makeScore(size, "\n", true));
    benchCase(dir, "MAC, UTF-8 (CR to LF)", makeScore(size, "\r", false));

    // A CRLF text decoded once, outside the timings, so each conversion is timed on its own.
    const QString text = QString::fromUtf8(makeScore(size, "\r\n", false));
    QString result;
    std::printf("conversions of a %.1f MB PC text:", text.size() / 1048576.0);
    std::printf("  ToUnix %.2f ms", bestMs([&] { result = LineEndings::toUnix(text); }));
    std::printf("  ToMac %.2f ms", bestMs([&] { result = LineEndings::toMac(text); }));
    // Prepared ahead, so the ToPC timing starts from LF endings and excludes the ToUnix step.
    const QString unixText = LineEndings::toUnix(text);
    std::printf("  ToPC (from UNIX) %.2f ms", bestMs([&] { result = LineEndings::toPC(unixText); }));
    // The result is discarded; only the time is reported, with four decimals.
    std::printf("  DetectPlatform %.4f ms\n", bestMs([&] { (void)LineEndings::detectPlatform(text); }));
    return 0;
}
