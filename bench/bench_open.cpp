// Opening a 10 MB score (read, decode, into the editor, up to where the
// colouring starts) against QsciScintilla::setText of the same text, and
// saving it against a plain write of its bytes; measured in one run.
#include "core/document/documentio.h"
#include "editor/editorcontrol.h"

#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace {
// With the seven samples each list gets, v.size() / 2 is 3, so this returns the fourth smallest; v
// is a copy, so the caller's vectors stay in run order.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

QByteArray makeScore(qsizetype bytes)
{
    QByteArray s;
    s.reserve(bytes + 100);
    int n = 0;
    // Whole lines are appended until the size reaches the target, so the result can run past it by
    // at most one line, which the extra 100 reserved bytes cover; for n = 5 the line is "i1 1.250
    // 0.5 0.3 225.0 ; note 5\n".
    while (s.size() < bytes) {
        s += "i1 " + QByteArray::number(n * 0.25, 'f', 3) + " 0.5 0.3 " + QByteArray::number(220 + n % 440)
            + ".0 ; note " + QByteArray::number(n) + "\n";
        ++n;
    }
    return s;
}
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.sco"));
    const QByteArray bytes = makeScore(10 * 1024 * 1024);
    {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
    }
    // Decoded once, outside the rounds, so the setText timing holds no UTF-8 decoding.
    const QString text = QString::fromUtf8(bytes);

    std::vector<double> setText, open, save, plainWrite, plainWriteSync;
    for (int round = 0; round < 7; ++round) {
        {
            // Each editor lives in its own scope and its timer is read before the scope closes, so
            // destruction is never timed.
            QsciScintilla plain;
            QElapsedTimer t;
            t.start();
            plain.setText(text);
            setText.push_back(t.nsecsElapsed() / 1e6);
        }
        {
            EditorControl editor;
            QElapsedTimer t;
            t.start();
            LoadedText loaded;
            QString error;
            // The open time runs from the file read to the editor holding the text, whichever
            // branch below is taken.
            DocumentIo::loadDocumentBytes(path, loaded, error);
            if (!loaded.utf8.isEmpty())
                editor.setRawText(loaded.utf8);
            else
                editor.setText(loaded.text);
            open.push_back(t.nsecsElapsed() / 1e6);

            const QString out = dir.filePath(QStringLiteral("out.sco"));
            t.restart();
            // The save writes the editor's own byte view, so no QString conversion falls inside
            // the timing.
            DocumentIo::saveDocumentBytes(out, editor.rawTextView(), error);
            save.push_back(t.nsecsElapsed() / 1e6);
        }
        {
            const QString out = dir.filePath(QStringLiteral("plain.sco"));
            QElapsedTimer t;
            t.start();
            QFile f(out);
            f.open(QIODevice::WriteOnly | QIODevice::Truncate);
            f.write(bytes);
            f.close();
            plainWrite.push_back(t.nsecsElapsed() / 1e6);
            t.restart();
            QFile g(out);
            g.open(QIODevice::WriteOnly | QIODevice::Truncate);
            g.write(bytes);
            // Flushing before fsync hands Qt's buffered bytes to the descriptor, so the sync
            // covers the whole write.
            g.flush();
            ::fsync(g.handle());
            g.close();
            plainWriteSync.push_back(t.nsecsElapsed() / 1e6);
        }
    }
    const double st = median(setText), op = median(open), sv = median(save), pw = median(plainWrite),
                 pws = median(plainWriteSync);
    std::printf("10 MB score, medians of 7\n");
    std::printf("open (read, decode, editor): %.1f ms; QsciScintilla::setText: %.1f ms; ratio %.2f\n", op, st, op / st);
    std::printf("save (from the editor's own buffer: temporary file, fsync, rename): %.1f ms\n", sv);
    std::printf("plain write of the bytes: %.1f ms (ratio %.2f); plain write + fsync: %.1f ms (ratio %.2f)\n", pw,
                sv / pw, pws, sv / pws);
    return 0;
}
