// Cost of typing one character at the start and at the end of a 10 MB score,
// in the document editor and, for comparison, in a plain QsciScintilla. Each
// key is a real key event followed by a pass of the event loop, so the
// repaint (and the engine's UI-update notification) is part of the figure.
// An accessible interface exists for each editor, and the document editor's
// accessibility events are built and delivered (to a counting sink: the
// offscreen platform has no accessibility bridge), as with a screen reader
// running.
#include "editor/editoraccessible.h"
#include "editor/editorcontrol.h"

#include <QAccessible>
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QWindow>

#include <cstdio>

namespace {

constexpr qsizetype kTextBytes = 10 * 1024 * 1024;

long g_accessibleEvents = 0;

void countAccessibleEvent(QAccessibleEvent *)
{
    ++g_accessibleEvents;
}

QByteArray scoreText(qsizetype bytes, bool nonAscii)
{
    QByteArray text;
    text.reserve(bytes + 64);
    text += nonAscii ? "; partition \xc3\xa9t\xc3\xa9 \xf0\x9f\x8e\xb5\n" : "; partition\n";
    for (int n = 0; text.size() < bytes; ++n) {
        text += "i";
        text += QByteArray::number(1 + n % 8);
        text += ' ';
        text += QByteArray::number(n * 0.125, 'f', 3);
        text += " 0.250 ";
        text += QByteArray::number(0.1 + (n % 7) * 0.1, 'f', 2);
        text += ' ';
        text += QByteArray::number(220 + (n * 37) % 660);
        text += "   ; note ";
        text += QByteArray::number(n);
        text += '\n';
    }
    return text;
}

void waitExposed(QWidget *w)
{
    for (int i = 0; i < 200; ++i) {
        QCoreApplication::processEvents();
        if (w->windowHandle() && w->windowHandle()->isExposed())
            return;
    }
}

void typeKey(QWidget *w)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    QCoreApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    QCoreApplication::sendEvent(w, &release);
    QCoreApplication::processEvents();
}

struct Figures {
    double startMs = 0;
    double endMs = 0;
    double updatesPerKey = 0;
};

double msPerKey(QsciScintilla *ed, int keys)
{
    for (int i = 0; i < 3; ++i) // move the gap and settle the view first
        typeKey(ed);
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < keys; ++i)
        typeKey(ed);
    return double(timer.nsecsElapsed()) / 1e6 / keys;
}

Figures measure(QsciScintilla *ed, int keys)
{
    Figures f;
    int updates = 0;
    QObject::connect(ed, &QsciScintillaBase::SCN_UPDATEUI, ed, [&updates](int) {
        ++updates;
    });
    ed->SendScintilla(QsciScintillaBase::SCI_DOCUMENTSTART);
    f.startMs = msPerKey(ed, keys);
    ed->SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
    updates = 0;
    f.endMs = msPerKey(ed, keys);
    f.updatesPerKey = double(updates) / (keys + 3);
    return f;
}

void report(const char *what, const Figures &f)
{
    std::printf(
        "%-46s start %8.3f ms/key   end %8.3f ms/key   end/start %6.2f   (UI updates/key %.1f)\n",
        what, f.startMs, f.endMs, f.endMs / f.startMs, f.updatesPerKey);
}

Figures runEditorControl(const QByteArray &text, int keys)
{
    EditorControl ed;
    ed.resize(900, 650);
    QElapsedTimer load;
    load.start();
    ed.setRawText(text);
    const double loadMs = double(load.nsecsElapsed()) / 1e6;
    load.restart();
    const QByteArray back = ed.rawText();
    const double rawMs = double(load.nsecsElapsed()) / 1e6;
    load.restart();
    const qsizetype chars = ed.text().size();
    const double textMs = double(load.nsecsElapsed()) / 1e6;
    std::printf("EditorControl load: setRawText %.1f ms, rawText %.1f ms, text() %.1f ms (%lld "
                "bytes, %lld characters)\n",
                loadMs, rawMs, textMs, static_cast<long long>(back.size()),
                static_cast<long long>(chars));
    ed.show();
    waitExposed(&ed);
    QAccessible::queryAccessibleInterface(&ed);
    return measure(&ed, keys);
}

Figures runPlain(const QByteArray &text, int keys, bool withAccessible)
{
    QsciScintilla ed;
    ed.resize(900, 650);
    ed.setUtf8(true);
    ed.SendScintilla(QsciScintillaBase::SCI_SETTEXT, text.constData());
    ed.show();
    waitExposed(&ed);
    if (withAccessible)
        QAccessible::queryAccessibleInterface(&ed);
    return measure(&ed, keys);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    const QByteArray ascii = scoreText(kTextBytes, false);
    const QByteArray mixed = scoreText(kTextBytes, true);
    std::printf("document: %.1f MB, %lld lines\n", double(ascii.size()) / (1024 * 1024),
                static_cast<long long>(ascii.count('\n')));

    // Without any accessible interface only QsciScintilla's per-edit hook
    // counts characters.
    const Figures bare = runPlain(ascii, 20, false);
    report("plain QsciScintilla, no accessible interface", bare);

    EditorAccessible::setEventSink(countAccessibleEvent);
    const Figures control = runEditorControl(ascii, 300);
    report("EditorControl, ASCII score", control);
    const Figures controlMixed = runEditorControl(mixed, 300);
    report("EditorControl, score with non-ASCII line", controlMixed);
    const Figures plain = runPlain(ascii, 20, true);
    report("plain QsciScintilla, with accessible interface", plain);

    std::printf("accessibility events delivered by EditorControl: %ld\n", g_accessibleEvents);
    const bool met =
        control.endMs <= 2 * control.startMs && controlMixed.endMs <= 2 * controlMixed.startMs;
    std::printf("end costs at most 2x start in EditorControl: %s\n", met ? "yes" : "NO");
    std::fflush(stdout);
    return 0;
}
