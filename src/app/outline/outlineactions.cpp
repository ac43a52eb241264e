/*
 * Runs the outline tree's right-click menus: one for instruments, one for include lines and one
 * for the outline as a whole. popupFor remembers the clicked node's key, rebuilds a stale outline
 * and finds the node again before showing the menu. Each menu command looks the key up once more
 * through freshTarget, so it acts on the node as it stands in the current text. Instrument
 * commands work on the text span in the tree's last outline result. Include commands find the
 * named file and pass it to the host's callbacks.
 */
#include "app/outline/outlineactions.h"

#include "app/commands/commandregistry.h"
#include "app/widgets/filedialogs.h"
#include "app/outline/outlinetree.h"
#include "core/document/doctypes.h"
#include "core/document/document.h"
#include "core/settings/settings.h"
#include "core/system/filenames.h"
#include "core/document/textfiles.h"
#include "core/system/files.h"
#include "app/widgets/messages.h"
#include "core/system/pathparts.h"
#include "core/base/numbertext.h"
#include "editor/editorbehaviour.h"
#include "editor/editorcontrol.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QProcessEnvironment>

namespace {

// The included file: the name as written (relative to the current folder),
// else in the document's folder, else in the folder of $INCDIR; only files
// count. Empty when it is nowhere, and for a name no file can have.
QString findIncludedFile(const QString &name, const QString &documentPath)
{
    // A name that cannot be a path is not looked up at all.
    if (!FileNames::canBePath(name))
        return QString();
    const auto isFile = [](const QString &path) { return QFileInfo(path).isFile(); };
    // The name as written, taken relative to the process's current folder, wins over the other
    // places.
    if (isFile(name))
        return QFileInfo(name).absoluteFilePath();
    const QString folders[] = {PathParts::folder(documentPath),
                               QProcessEnvironment::systemEnvironment().value(QStringLiteral("INCDIR"))};
    for (const QString &folder : folders) {
        // An unset INCDIR reads as empty text and is skipped.
        if (folder.isEmpty())
            continue;
        const QString path = QDir(folder).filePath(name);
        if (isFile(path))
            return path;
    }
    return QString();
}

} // namespace

OutlineActions::OutlineActions(OutlineTree *tree, EditorControl *editor, Document *document,
                               CommandRegistry *commands, QWidget *panel, Host host, QObject *parent)
    : QObject(parent)
    , m_tree(tree)
    , m_editor(editor)
    , m_document(document)
    , m_commands(commands)
    , m_panel(panel)
    , m_host(std::move(host))
{
    // popupFor receives each right-clicked node with its screen position.
    connect(tree, &OutlineTree::popupRequested, this, &OutlineActions::popupFor);
}

void OutlineActions::makeMenus()
{
    // Made for the first pop-up: a window whose outline is never
    // right-clicked has no use for them.
    if (m_instrument)
        return;
    // An empty caption adds a separator but still uses up its index. So the index a command
    // receives is the caption's position: Export is 5 and Refresh is 3, as the command switches
    // expect.
    const auto addItems = [this](QMenu *menu, const QStringList &captions, void (OutlineActions::*command)(int)) {
        for (qsizetype i = 0; i < captions.size(); ++i) {
            if (captions[i].isEmpty()) {
                menu->addSeparator();
                continue;
            }
            QAction *item = menu->addAction(captions[i]);
            connect(item, &QAction::triggered, this, [this, command, i] { (this->*command)(int(i)); });
        }
    };
    // The menus are children of the tree. Because m_instrument is made first, it stands for all
    // three in the guard above.
    m_instrument = new QMenu(m_tree);
    addItems(m_instrument, {QStringLiteral("&Select"), QStringLiteral("Cu&t"), QStringLiteral("Copy"),
                            QStringLiteral("&Delete"), QString(), QStringLiteral("&Export...")},
             &OutlineActions::instrumentCommand);
    m_include = new QMenu(m_tree);
    addItems(m_include, {QStringLiteral("&Open file"), QStringLiteral("&Insert file")},
             &OutlineActions::includeCommand);
    m_outline = new QMenu(m_tree);
    addItems(m_outline, {QStringLiteral("E&xpand all"), QStringLiteral("C&ollapse all"), QString(),
                         QStringLiteral("&Refresh")},
             &OutlineActions::outlineCommand);
}

void OutlineActions::popupFor(QTreeWidgetItem *node, const QPoint &globalPos)
{
    const QString key = OutlineTree::keyOf(node);
    // A node without a key gets no menu.
    if (key.isEmpty())
        return;
    m_targetKey = key;
    // The menu that fits the node as it stands in an outline of this text.
    QTreeWidgetItem *target = freshTarget();
    // A node that is gone from the rebuilt outline gets no menu.
    if (!target)
        return;
    m_tree->setCurrentItem(target);
    makeMenus();
    const OutlineNode::Kind kind = OutlineNode::kindOfKey(key);
    // Any kind other than instrument or include gets the outline menu.
    QMenu *menu = kind == OutlineNode::Kind::Instrument ? m_instrument
                  : kind == OutlineNode::Kind::Include  ? m_include
                                                        : m_outline;
    menu->popup(globalPos);
}

QTreeWidgetItem *OutlineActions::freshTarget()
{
    if (m_targetKey.isEmpty())
        return nullptr;
    // The outline is rebuilt only when the tree reports that it is not valid.
    if (!m_tree->isOutlineValid())
        m_tree->buildOutline(m_editor, m_document->type());
    return m_tree->findKey(m_targetKey);
}

void OutlineActions::instrumentCommand(int index)
{
    QTreeWidgetItem *node = freshTarget();
    // A node that holds no value has no span to act on.
    if (!node || !node->data(0, OutlineTree::ValueRole).isValid())
        return;
    const int i = OutlineTree::valueOf(node);
    const OutlineResult &spans = m_tree->lastResult();
    // The value is the instrument's number, counted from 1, so 2 takes the second start and end. A
    // number outside either list does nothing.
    if (i < 1 || i > spans.instrumentStarts.size() || i > spans.instrumentEnds.size())
        return;
    const int start = spans.instrumentStarts[i - 1];
    const int end = spans.instrumentEnds[i - 1];
    switch (index) {
    case 0:
        m_editor->setSelection(start, end);
        break;
    case 1:
        m_editor->setSelection(start, end);
        // Cut and Delete first select the span and then run the registered command. Copy sets the
        // clipboard and leaves the selection as it was.
        m_commands->run(CommandId::Cut);
        break;
    case 2:
        QApplication::clipboard()->setText(m_editor->textRange(start, end));
        break;
    case 3:
        m_editor->setSelection(start, end);
        m_commands->run(CommandId::Delete);
        break;
    case 5:
        exportInstrument(node->text(0), start, end);
        break;
    default:
        break;
    }
}

void OutlineActions::exportInstrument(const QString &nodeText, int start, int end)
{
    // The node text's leading number, to 15 significant digits, names the proposed file. For
    // example, a node starting with 3 proposes "Instr3." followed by the orchestra extension.
    const QString number = QString::number(NumberText::leadingNumber(nodeText), 'g', 15);
    const QString extension = DocTypes::primaryExtension(DocTypes::TypeOrchestra);
    // The filter is the description and the pattern, joined by a null character.
    QString filter = DocTypes::typeName(DocTypes::TypeOrchestra) + QStringLiteral(" Files") + QChar(QChar::Null)
                     + QStringLiteral("*.") + extension;
    qint32 flags = 0;
    const QString path = FileDialogs::saveFileDialog(m_document->path(),
                                                     QStringLiteral("Instr") + number + QLatin1Char('.') + extension,
                                                     QString(), filter, flags);
    // An empty path from the dialog means nothing is written.
    if (path.isEmpty())
        return;
    QString error;
    // The dialog asked before what is at the name is replaced; the
    // instrument is never more open than the document's file as read.
    if (!TextFiles::write(path, m_editor->textRange(start, end), m_document->encoding(), &error,
                          m_document->fileAsRead(), true))
        Platform::showMessage(QStringLiteral("Cannot export the instrument to ") + path + QStringLiteral(".\n\n")
                                  + error,
                              Platform::MessageIcon::Warning);
}

void OutlineActions::includeCommand(int index)
{
    QTreeWidgetItem *node = freshTarget();
    if (!node || !node->data(0, OutlineTree::ValueRole).isValid())
        return;
    // For an include node, the value is a text position on the include line.
    const int position = OutlineTree::valueOf(node);
    const QString name = node->text(0);
    const QString path = findIncludedFile(name, m_document->path());
    // A file that cannot be found is reported through the host's callback when there is one, else
    // in a message box.
    if (path.isEmpty()) {
        if (m_host.tellMissing)
            m_host.tellMissing(name);
        else
            Platform::showMessage(QStringLiteral("Cannot find ") + name, Platform::MessageIcon::Warning);
        return;
    }
    if (index == 0) {
        // Opening is left to the host's callback.
        if (m_host.openKeepingRelated)
            m_host.openKeepingRelated(path);
    } else if (index == 1) {
        // The include line's text, not its line break, gives way to the file's.
        m_editor->setSelection(EditorBehaviour::lineStart(m_editor, position),
                               EditorBehaviour::lineEnd(m_editor, position));
        // The selection is set first, so the inserted file replaces it.
        if (m_host.insertFile)
            m_host.insertFile(path);
    }
}

void OutlineActions::outlineCommand(int index)
{
    QWidget *panel = m_panel ? m_panel : m_tree;
    // The panel is hidden while the tree changes and shown afterwards, so it is drawn once rather
    // than at each step.
    panel->hide();
    // Index 2 is the separator and never arrives here.
    if (index == 0)
        m_tree->expandAll();
    else if (index == 1)
        m_tree->collapseAll();
    else if (index == 3)
        m_tree->buildOutline(m_editor, m_document->type());
    panel->show();
    // The keyboard focus returns to the tree, because the panel was hidden.
    m_tree->setFocus();
}
