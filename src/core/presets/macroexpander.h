#pragma once

#include "core/document/doctypes.h"

#include <QHash>
#include <QString>
#include <QStringList>

struct PresetHost;
struct ToolPaths;

// The macro language of preset command lines: "$NAME$" macros replaced by
// tool paths, parts of the document's path, its companion and output files,
// Csound's environment folders, the selection and the clipboard. Holds no
// widget; every dialog and message, the editor and the desktop come
// through the host.
class MacroExpander
{
public:
    enum Kind { Unknown, Tool, Environment, File, Other };

    // The longest line an expansion may produce.
    static constexpr int MaxLineLength = 32767;

    explicit MacroExpander(const PresetHost &host);

    // Replaces every macro of the line in place. False when the run must
    // stop: a macro's value was empty (its message has been shown and the
    // line holds the expansion so far), or the line would grow past
    // MaxLineLength. A value is taken as it is: a "$" inside it (a file
    // named "$CLIP$.csd", a selection holding "$DIR$") starts no macro.
    // File macros whose value holds a blank are put between double quotes. With confirm, companion and output files are confirmed
    // in an Open or save dialog first.
    bool expand(QString &line, bool confirm);

    // A parameter line turned into an argument list: the line is cut into
    // arguments first and each argument is expanded on its own, so a value
    // (a path with blanks, a selection, the clipboard) stays inside the one
    // argument it was written in. Values are not quoted here; an argument
    // that was a macro and expands to blanks only (the score of a unified
    // document) is left out. display receives the line expanded as a whole,
    // with file macros quoted, for the status line and the confirmation box
    // (it reuses the values found for the arguments and asks nothing).
    bool expandArguments(const QString &parameters, bool confirm, QStringList &arguments, QString &display);

    // The kind of a macro name (upper case, without "$" signs).
    static Kind kindOf(const QString &name);
    // The 25 macro names in the order of the preset editor's macro menu.
    static QStringList macroNames();

    // The value of a command that is exactly one tool or folder macro (any
    // letter case, not trimmed) when that value is not empty; any other
    // command unchanged. Never asks, never reads Shift.
    static QString resolveCommandMacro(const QString &command, const ToolPaths &tools);

    // The text "NAME macro returned empty string."
    static QString emptyMessage(const QString &name);

private:
    struct Pass
    {
        bool confirm = false;
        bool quote = true;
        bool replay = false; // take values from m_recorded, ask nothing, never stop
    };
    bool scan(QString &line, const Pass &pass);
    QString value(const QString &name);
    QString confirmMacro(const QString &name, const QString &value);
    void reportEmpty(const QString &name);
    void copyToClipboard();
    // Reads the main window's selection, and its whole text when nothing
    // is selected, once for the expander: whatever window is active, and
    // before the first dialog that a macro shows.
    void readEditorText();
    QString selectedText() const;
    bool mainWindowActive() const;
    QString documentPath() const;
    DocTypes::DocumentType documentType() const;
    QString findCompanion(DocTypes::DocumentType type) const;

    const PresetHost &m_host;
    QHash<QString, QString> m_recorded;
    bool m_editorTextRead = false;
    QString m_selection;
    QString m_wholeText;
};
