#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// An INF file as setup reads it: named sections of lines. A line is
// "key = field, field, ..." or, without "=", a list of fields only. ";"
// starts a comment outside double quotes; double quotes around a field are
// removed ("" inside quotes stands for one quote). Section names and keys
// are compared without regard to case; a section named twice holds the lines
// of both, in file order.
class InfFile
{
public:
    struct Line {
        QString key;            // empty for a line without "="
        QStringList fields;     // trimmed, quotes removed; never empty
        QString text;           // all of the line after "=" (or the whole line), trimmed
        int number = 0;         // 1-based line number in the file
    };

    // Reads the file; false with a description in error when it cannot be
    // read or a section header is not closed.
    bool load(const QString &path, QString *error);
    // Parses text; false with a description in error for a section header
    // that is not closed.
    bool parse(const QString &text, QString *error);

    bool hasSection(const QString &section) const;
    QList<Line> lines(const QString &section) const;
    // The fields of the first line of section with that key; empty when none.
    QStringList values(const QString &section, const QString &key) const;
    // The fields of every line of section with that key, in file order.
    QList<QStringList> allValues(const QString &section, const QString &key) const;

private:
    struct Section {
        QString name;
        QList<Line> lines;
    };
    qsizetype indexOf(const QString &section) const;

    QList<Section> m_sections;
};
