#include "app/outline/opcodebox.h"

#include "app/widgets/controlhelpers.h"

#include "core/csound/opcodelist.h"
#include "editor/editorcontrol.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStringListModel>

namespace {
const QString kLoading = QStringLiteral("loading opcodes list...");
} // namespace

OpcodeBox::OpcodeBox(EditorControl *editor, QWidget *parent) : QComboBox(parent), m_editor(editor)
{
    // A plain list of names: a row of the default model costs an item with
    // its roles for every name.
    m_names = new QStringListModel(this);
    setModel(m_names);
    // The list drops down as the user types, unfiltered, without choosing
    // an entry; the text stays what was typed. The list is given the names
    // once the field has the keyboard: making it costs as much as the rest
    // of the box.
    m_completer = new QCompleter(this);
    m_completer->setCaseSensitivity(Qt::CaseSensitive);
    Code::makeEditable(this, m_completer);
    setToolTip(QStringLiteral("Opcodes (press Enter to insert)"));
    // Enter reaches the box itself, its text field, the list that drops
    // down while typing or the box's own list, whichever has the keyboard.
    // Both lists are made when first needed: the text field has the
    // keyboard before the typing list can drop down, and the box's own
    // list is watched as it first drops down.
    lineEdit()->installEventFilter(this);
    // The box hands its keys to the field directly, past the field's
    // filters: the list gets the names at the first edit, before the field
    // asks it for the names that start with the text.
    connect(lineEdit(), &QLineEdit::textEdited, this, [this] {
        if (count() > 0)
            watchTypingList();
    });
}

void OpcodeBox::setStatusLabel(QLabel *label)
{
    m_status = label;
}

void OpcodeBox::setStatus(const QString &text)
{
    if (m_status)
        m_status->setText(text);
}

QString OpcodeBox::status() const
{
    return m_status ? m_status->text() : QString();
}

void OpcodeBox::watchTypingList()
{
    if (m_watchingPopup)
        return;
    m_watchingPopup = true;
    m_completer->setModel(m_names);
    m_completer->popup()->installEventFilter(this);
}

void OpcodeBox::showPopup()
{
    if (!m_watchingList) {
        m_watchingList = true;
        view()->installEventFilter(this);
    }
    QComboBox::showPopup();
}

bool OpcodeBox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == lineEdit() && (event->type() == QEvent::FocusIn || event->type() == QEvent::KeyPress))
        watchTypingList();
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // The list shown while typing marks the first name that starts
            // with the typed text; the box keeps the typed text until the
            // user moves to an entry, which the box then shows.
            QAbstractItemView *popup = m_completer->popup();
            if (popup->isVisible())
                popup->hide();
            if (m_watchingList && watched == view()) {
                const QModelIndex picked = view()->currentIndex();
                hidePopup();
                if (picked.isValid())
                    setEditText(picked.data().toString());
            }
            insertCurrentText();
            return true;
        }
    }
    return QComboBox::eventFilter(watched, event);
}

void OpcodeBox::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        insertCurrentText();
        return;
    }
    QComboBox::keyPressEvent(event);
}

void OpcodeBox::insertCurrentText()
{
    if (!m_editor)
        return;
    const QString text = currentText();
    const int s = m_editor->selection().start;
    m_editor->replaceSelectedText(text);
    m_editor->setSelection(s, s + int(text.size()));
    m_editor->setFocus();
}

void OpcodeBox::fillOpcodeCombo()
{
    if (m_filling)
        return;
    m_filling = true;
    QPointer<OpcodeBox> self(this);
    // What the status line said (the file information of a document opened
    // at start-up) comes back when the list is in.
    const QString before = status();
    setStatus(kLoading);
    // The band sets the box's width, between its least and greatest: its
    // preferred size is taken while it is empty (and kept from its first
    // showing on), not measured over every name it is about to hold.
    (void)sizeHint();
    QString text;
    if (OpcodeList::readFile(text)) {
        // The event loop is served once while the list loads: the names
        // go in at once, which costs less than one yield.
        QCoreApplication::processEvents();
        if (!self)
            return;
        // Filling chooses no entry: the text field keeps what it shows
        // (empty at first, or what the user is typing).
        const int chosen = currentIndex();
        const QString shown = currentText();
        // The names the program loaded a moment ago from the same file are
        // shared, not made again.
        m_names->setStringList(OpcodeList::hasNamesOf(text) ? OpcodeList::names() : OpcodeList::splitNames(text));
        if (chosen < 0)
            setCurrentIndex(-1);
        setEditText(shown);
        if (status() == kLoading)
            setStatus(before);
    } else {
        setStatus(QStringLiteral("Error loading opcodes list."));
    }
    m_filling = false;
}
