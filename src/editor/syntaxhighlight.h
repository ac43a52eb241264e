#pragma once

#include "core/csound/colorizer.h"
#include "core/document/doctypes.h"
#include "core/system/backgroundwork.h"

#include <QColor>
#include <QByteArray>
#include <QString>

#include <array>
#include <exception>
#include <functional>

class EditorControl;
class QWidget;

// Applies the syntax colouring to the document editor: the six character
// formats built from the settings, the whole-document colouring by document
// type and single passes over a range.
class SyntaxHighlight
{
public:
    struct Format {
        QColor color;
        bool automatic = false; // the editor's own text colour
        bool bold = false;
    };

    // Builds the six formats from "SystemColors", "FontColor",
    // "CommentsColor", "OpcodeColor", "MacroColor", "LiteralColor" and
    // "TagColor" of section "Options". A value that cannot be read gives the
    // key's default colour.
    static void syntaxHighlightSettings();
    // The format of a style as last built.
    static Format format(Colorizer::Style style);
    // The editor style number a format is drawn with.
    static int styleNumber(Colorizer::Style style);

    // Writes a status text (the main window's status label).
    using StatusHandler = std::function<void(const QString &)>;
    // Reports a failure that left the text uncoloured (the description of
    // what failed); with none, it goes to the standard error.
    using FailureHandler = std::function<void(const QString &)>;

    // Colours the whole document by its type (other text, orchestra, score
    // or unified) when "SyntaxHighlight" is on, saying "Syntax highlight..."
    // through status first. Styles are no edits: the undo history stays as
    // it was. The styles of a long text are written where it is seen, the
    // rest only when it is needed (see EditorControl::setStylesAsSeen).
    static void performSyntaxHighlight(EditorControl *editor, DocTypes::DocumentType type,
                                       const StatusHandler &status = {}, const FailureHandler &failed = {});

    // The styles of a text worked out ahead, in a thread of their own, while
    // the text goes into the editor (an orchestra, score or unified text when
    // "SyntaxHighlight" is on; otherwise nothing is computed).
    class Ahead
    {
    public:
        Ahead() = default;
        bool isValid() const { return m_styles.isValid(); }

    private:
        friend class SyntaxHighlight;
        QByteArray m_bytes;
        DocTypes::DocumentType m_type = DocTypes::TypeText;
        BackgroundWork<QByteArray> m_styles; // empty where they could not be mapped to bytes
    };
    // text is the same characters decoded as the editor counts them
    // (EditorControl::decode), or null to have them decoded when needed;
    // ascii says the bytes are known to be ASCII.
    static Ahead computeAhead(const QByteArray &utf8, const QString &text, DocTypes::DocumentType type,
                              bool ascii = false);
    // performSyntaxHighlight with the styles worked out ahead, when the
    // editor holds exactly the text they were worked out for.
    static void performSyntaxHighlight(EditorControl *editor, DocTypes::DocumentType type, Ahead ahead,
                                       const StatusHandler &status = {}, const FailureHandler &failed = {});
    // One pass over [start, end); an end of 0 becomes the text's length,
    // written back to end. The editor is hidden meanwhile; focusSink (the
    // status bar) holds the keyboard focus till it is back.
    static void colorize(EditorControl *editor, int &start, int &end, Colorizer::Pass pass,
                         QWidget *focusSink = nullptr, const FailureHandler &failed = {});

private:
    static void definePlainAndStyles(EditorControl *editor);
    // Computes the styles of the editor's text with wide (on the text as a
    // QString) or, for a pure ASCII text, narrow (on the editor's own bytes,
    // without a copy) and writes them to the editor.
    static void runPass(EditorControl *editor, const std::function<QByteArray(QStringView)> &wide,
                        const std::function<QByteArray(QLatin1StringView)> &narrow, QWidget *focusSink,
                        const FailureHandler &failed);
    static void reportFailure(const FailureHandler &failed, const std::exception &ex);
};
