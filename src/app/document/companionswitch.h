#pragma once

#include "core/document/doctypes.h"

#include <QObject>
#include <QString>

#include <functional>

class CommandRegistry;
class Document;
class DocumentController;
class EditorControl;

// View > Orchestra (F7) and View > Score (F8): in a unified document the
// caret goes to the section's opening tag; otherwise the companion orchestra
// or score replaces the document (saved first when "SaveOnSwitch" is set),
// the related-files tree stays as it is, and the caret comes back where the
// user left that file at the previous switch ("RememberCaret").
class CompanionSwitch : public QObject
{
    Q_OBJECT
public:
    struct Host {
        // Opens a file as the document, keeping the related-files tree.
        std::function<bool(const QString &path)> openKeepingRelated;
        // Asks for an existing file as the Open dialog does (the companion
        // search's dialog when it finds nothing).
        std::function<QString(const QString &folder, const QString &filter, const QString &title, int index)>
            chooseFile;
    };

    CompanionSwitch(Document *document, DocumentController *controller, EditorControl *editor,
                    CommandRegistry *commands, Host host, QObject *parent = nullptr);

    // The two commands.
    void switchToOrchestra();
    void switchToScore();

    // The document each command left and its caret then: the orchestra left
    // by Score, the score left by Orchestra.
    QString rememberedOrchestra() const { return m_orchestra.path; }
    int rememberedOrchestraCaret() const { return m_orchestra.caret; }
    QString rememberedScore() const { return m_score.path; }
    int rememberedScoreCaret() const { return m_score.caret; }

private:
    struct Remembered {
        QString path;
        int caret = 0;
    };
    void switchTo(const QString &tag, DocTypes::DocumentType type, Remembered &store, const Remembered &restore);
    // The caret at position, its line at the top of the view.
    void bringToTop(int position);

    Document *m_document;
    DocumentController *m_controller;
    EditorControl *m_editor;
    Host m_host;
    Remembered m_orchestra;
    Remembered m_score;
};
