#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// An INI file held in memory: "[section]" headers, each followed by
// "key=value" lines. Section and key names are matched without regard to
// letter case; sections and keys keep the order in which they appear in the
// file or were created. Nothing here touches the disk: parse() takes the
// file's bytes and toBytes() gives them back.
//
// The file is UTF-8 text (an optional byte-order mark at its start is kept).
// A U+FEFF anywhere else is a character: one that starts a key is part of
// the key, and one before a comment or "[section]" header (as left where
// two files with byte-order marks were joined) does not change what the
// line is. Lines end in
// LF, CR LF or CR; the first line break found is the one written back.
//
// Reading:
// - Blank lines and comments (first non-blank character ";" or "#") are kept
//   where they stand and written back unchanged.
// - A key=value line is split at its first "="; the key loses the blanks
//   (spaces, tabs) around it, the value is everything after the "=", kept
//   verbatim (blanks, further "=" and ";" included).
// - Lines read and not changed are written back exactly as they were read.
// - A second header of a section already seen continues that section; a key
//   seen a second time in one section takes the later value in the place of
//   the first, and the later line is dropped when the file is written.
// - The file cannot be parsed (parse() fails, see errorString()) when it
//   holds a NUL byte or text that is not UTF-8, a line that is neither blank,
//   a comment, a "[section]" header nor a key=value line, a header without its
//   closing "]", or a key=value line before the first header. Such a file is
//   most likely not an INI file at all, and a caller must not write over it.
//
// Escaping. Any text can be stored as a section name, a key or a value. Text
// that the plain form cannot hold (a line break or NUL anywhere; for a key
// also "=", blanks at either end or a first character "[", ";" or "#") is
// written in the escaped form: the two characters "\:" followed by the text
// with "\" written as "\\", LF as "\n", CR as "\r" and any other character
// that needs it as "\x" and two hex digits (NUL "\x00", "=" "\x3d", space
// "\x20", tab "\x09"). Text that itself begins with "\:" is written escaped
// too, so reading gives back exactly what was stored. Every other text,
// backslashes included, is written as it is.
class IniFile
{
public:
    IniFile();

    // Replaces the contents with the file in bytes. When the bytes cannot be
    // parsed returns false, leaves the object empty and sets errorString().
    bool parse(const QByteArray &bytes);
    // "line N: what is wrong" for the last failed parse(), else empty.
    QString errorString() const;
    // 1-based line of the last parse error, 0 when none.
    int errorLine() const;

    QByteArray toBytes() const;

    bool isEmpty() const;
    // Section names in file order, as spelled where each was first seen.
    QStringList sections() const;
    bool containsSection(const QString &section) const;
    bool contains(const QString &section, const QString &key) const;
    // The stored value, or def when the section or key is missing.
    QString read(const QString &section, const QString &key, const QString &def = QString()) const;
    // Stores the value, creating the section (at the end of the file) and the
    // key (after the section's last entry or comment) when missing. An
    // existing name keeps its spelling. Returns false when the key already
    // held exactly this value (nothing changed).
    bool write(const QString &section, const QString &key, const QString &value);
    // Removes the key; false when it does not exist.
    bool remove(const QString &section, const QString &key);
    // Removes the section with its keys and comments; false when it does not exist.
    bool removeSection(const QString &section);
    // The section's keys and values in file order; empty for a missing section.
    QList<QPair<QString, QString>> readAll(const QString &section) const;

    // Whether two section or key names name the same thing (letter case
    // does not count).
    static bool sameName(const QString &a, const QString &b);

private:
    // A name as it compares: without regard to letter case (Unicode simple
    // case folding), with no copy of the text made for a look-up.
    struct Name
    {
        QString text;
        bool operator==(const Name &other) const noexcept;
        size_t hash(size_t seed) const noexcept;
        friend size_t qHash(const Name &name, size_t seed = 0) noexcept { return name.hash(seed); }
    };
    struct Line
    {
        QString key;
        QString value;
        QString raw; // the line as read; empty once the entry is changed
        bool entry = false;
    };
    struct Section
    {
        QString name;
        QString rawHeader; // the header line as read; empty for a new section
        QList<Line> lines;
        QHash<Name, qsizetype> index; // key -> position in lines
    };

    bool fail(int line, const QString &what);
    void clear();
    void reindex(Section &section) const;
    const Line *findLine(const QString &section, const QString &key) const;

    QList<Line> m_preamble; // blank and comment lines before the first header
    QList<Section> m_sections;
    QHash<Name, qsizetype> m_sectionIndex;
    QByteArray m_lineBreak = "\n";
    bool m_byteOrderMark = false;
    QString m_error;
    int m_errorLine = 0;
};
