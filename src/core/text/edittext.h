#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

// The text rules of the small editing commands, free of widgets.
class EditText
{
public:
    // The code part of a Csound line: everything before its ";" comment
    // (a ";" in a string is no comment).
    static QString codePart(const QString &line);
    // TAB, LF and CR made blanks, trimmed, every run of blanks one blank.
    static QString normalizeBlanks(QString &text);
    // The changes of letter case; in capitalised text a word begins at the
    // start and after NUL, TAB, LF, VT, FF, CR or a blank.
    enum class Case { Upper, Lower, Capitalized };
    static QString changeCase(const QString &text, Case to);
    // The same on pure ASCII bytes (equal to changeCase of their text).
    static QByteArray changeCaseAscii(QByteArrayView text, Case to);

    // The stretch where two UTF-8 texts differ: *prefix bytes at the start
    // and *suffix bytes at the end are the same in both, both on character
    // boundaries and not overlapping.
    static void changedStretch(QByteArrayView before, QByteArrayView after, qsizetype *prefix,
                               qsizetype *suffix);

    // A run of text a change carries over as it was: `length` units at
    // `from` in the text before the change stand at `to` in the text after
    // it.
    struct KeptRun {
        qsizetype from = 0;
        qsizetype to = 0;
        qsizetype length = 0;
        bool operator==(const KeptRun &) const = default;
    };
    // The runs of bytes that a change of blanks alone (blanks, tabs and line
    // breaks put in or taken out) keeps from before in after, in order.
    // Where the texts differ otherwise the runs end there.
    static QList<KeptRun> keptAroundBlanks(QByteArrayView before, QByteArrayView after);

    enum class GoTo { Nothing, Invalid, Line };
    // The answer of the Go to line box: a leading "+" or "-" moves from
    // current (1-based), otherwise the number is the line; halves round to
    // even. Nothing for an empty answer or a leading number of 0; Invalid
    // for a target outside 1 to total; otherwise *target is the 1-based line.
    static GoTo goToTarget(const QString &answer, int current, int total, int *target);

    // The text of a separator line without its ";" and line break: the style
    // character (a blank for an empty style) width times; with a label, the
    // label between blanks framed by style characters.
    static QString separatorText(const QString &style, int width, const QString &label = QString());

    // The name Insert > Filename inserts for a chosen file: relative to the
    // document's folder when the file lies in it or below (paths compared
    // exactly, letter case and all), else the full path; "\" made "/".
    static QString insertedFileName(const QString &documentFolder, const QString &chosen);

};
