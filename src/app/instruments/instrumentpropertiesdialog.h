#pragma once

#include "core/csound/instrument.h"

#include <QDialog>
#include <QList>
#include <QStringList>

class DocumentDataStore;
class QAction;
class QComboBox;
class QLineEdit;
class QPushButton;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;

// "Instrument Properties": the document's instruments and their p-fields in
// a tree, the fields of the selected node beside it. What is typed reaches
// an instrument or p-field when its node is left (and is checked then); OK
// stores the whole list in the document's data, Cancel keeps nothing.
class InstrumentPropertiesDialog : public QDialog
{
    Q_OBJECT
public:
    // Loads the instruments stored in the document.
    InstrumentPropertiesDialog(DocumentDataStore *store, QWidget *parent = nullptr);

    // Why the stored data could not be read, or empty. Such a dialog is
    // never shown: exec() tells the reason and gives Rejected, and nothing
    // is stored over data that could not be read.
    const QString &unreadable() const { return m_unreadable; }
    int exec() override;

    QTreeWidget *tree() const { return m_tree; }
    QToolBar *toolBar() const { return m_toolBar; }
    QAction *toolAction(const QString &key) const;
    QPushButton *okButton() const { return m_ok; }
    QPushButton *cancelButton() const { return m_cancel; }
    QWidget *instrumentFields() const { return m_instrumentFrame; }
    QWidget *fieldFields() const { return m_fieldFrame; }
    // The boxes by their labels' texts without "&" ("Name", "Number",
    // "Group", "Min", "Format", ...) in the frame that is shown.
    QWidget *box(const QString &label) const;
    const QList<Instrument> &instruments() const { return m_instruments; }

    // The commands.
    void newInstrument();
    void newField();
    void deleteItem();
    void moveField(bool up);
    // Leaves the node shown and stores the list; closes once it is stored.
    void store();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildInstrumentFrame();
    QWidget *buildFieldFrame();
    void fillTree();
    void fillGroups();
    // Shows the node after leaving the current one; false (the current node
    // selected again) when the current node may not be left.
    bool showNode(QTreeWidgetItem *node);
    bool saveNode(const QString &key);
    void showFields(int frame);
    void selectAndShow(const QString &key);
    QTreeWidgetItem *nodeByKey(const QString &key) const;
    Instrument *instrumentByKey(const QString &key);
    void currentNodeChanged(QTreeWidgetItem *node);

    DocumentDataStore *m_store;
    QList<Instrument> m_instruments;
    // Stored instruments that could not be read, written back as they were.
    QStringList m_kept;
    QString m_unreadable;
    QString m_currentKey;
    bool m_rebuilding = false;

    QToolBar *m_toolBar = nullptr;
    QTreeWidget *m_tree = nullptr;
    QWidget *m_instrumentFrame = nullptr;
    QWidget *m_fieldFrame = nullptr;
    QLineEdit *m_instrumentName = nullptr;
    QLineEdit *m_instrumentDescription = nullptr;
    QLineEdit *m_instrumentNumber = nullptr;
    QLineEdit *m_fieldName = nullptr;
    QLineEdit *m_fieldDescription = nullptr;
    QComboBox *m_group = nullptr;
    QLineEdit *m_minimum = nullptr;
    QLineEdit *m_maximum = nullptr;
    QComboBox *m_format = nullptr;
    QComboBox *m_unit = nullptr;
    QLineEdit *m_variable = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
};
