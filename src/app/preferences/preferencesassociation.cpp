// Associate Extensions and Remove Association of the "Document types" page.
#include "app/preferences/preferencesdialog.h"

#include "core/settings/preferencevalues.h"
#include "core/system/appinfo.h"
#include "core/system/fileassociation.h"
#include "app/widgets/messages.h"

#include <QCoreApplication>
#include <QLineEdit>

namespace {

// Line break used inside the message boxes of this file; two in a row leave a blank line between
// the question or error and what follows it.
const QString CrLf = QStringLiteral("\r\n");

} // namespace

// Works on the three extension boxes as they are typed, so nothing has to be applied first, and
// the typed values are registered even if the dialog is later cancelled. The order is fixed: check
// every box, ask, then write the association for the running executable.
void PreferencesDialog::associateExtensions()
{
    // The extensions as typed, whether or not they are applied.
    const SettingKey keys[] = {SettingKey::OrchestraExtensions, SettingKey::ScoreExtensions,
                               SettingKey::UnifiedExtensions};
    QList<QStringList> lists;
    QString shown;
    for (SettingKey key : keys) {
        const QString text = static_cast<QLineEdit *>(control(key))->text();
        // The first box that fails its check stops everything: showProblem switches to its page
        // and selects its text, and nothing is registered.
        if (const std::optional<PreferenceValues::Problem> problem = PreferenceValues::check(key, text)) {
            showProblem(*problem);
            return;
        }
        // lists gets one entry per key, in the order of keys, so lists[0], lists[1] and lists[2]
        // below are the orchestra, score and unified extensions.
        lists << PreferenceValues::extensions(text);
        // Builds the space-separated list shown in the question, with a trailing blank; the
        // defaults give "orc sco csd ".
        for (const QString &extension : lists.last())
            shown += extension + QLatin1Char(' ');
    }

    const QString title = AppInfo::title();
    const Platform::MessageAnswer answer = Platform::showMessage(
        title + QStringLiteral(" will register the following file extensions: ") + shown + CrLf + CrLf
            + QStringLiteral("You'll be able to use the Run Csound dialog and the Presets directly from the shell "
                             "(really cool!). Do you want to continue?"),
        {Platform::MessageButtons::YesNo}, QStringLiteral("Associate extensions"));
    // Any answer but Yes, closing the box included, leaves the desktop as it was.
    if (answer != Platform::MessageAnswer::Yes)
        return;

    FileAssociation association(QCoreApplication::applicationFilePath());
    QString error;
    // On failure associate() fills error, which is shown after a blank line under the general
    // message.
    if (!association.associate({lists[0], lists[1], lists[2]}, &error)) {
        Platform::showMessage(QStringLiteral("An error has occured while trying to write the file association.") + CrLf
                                  + CrLf + error,
                              Platform::MessageIcon::Critical);
        return;
    }
    Platform::showMessage(QStringLiteral("Extensions have been succesfully associated with ") + title,
                          Platform::MessageIcon::Information);
}

void PreferencesDialog::removeAssociation()
{
    FileAssociation association(QCoreApplication::applicationFilePath());
    const QString title = AppInfo::title();
    // When nothing is associated there is nothing to undo, so the user is told so and not asked to
    // confirm.
    if (!association.isAssociated()) {
        Platform::showMessage(QStringLiteral("The file extensions are not associated with ") + title
                                  + QStringLiteral("."),
                              Platform::MessageIcon::Information);
        return;
    }
    const Platform::MessageAnswer answer = Platform::showMessage(
        QStringLiteral("Remove the association of the Csound file extensions with ") + title
            + QStringLiteral("? The programs that opened them before get them back."),
        {Platform::MessageButtons::YesNo, Platform::MessageIcon::Question}, QStringLiteral("Remove association"));
    if (answer != Platform::MessageAnswer::Yes)
        return;
    QString error;
    // As with associate(), the error text filled by remove() is appended to the message.
    if (!association.remove(&error)) {
        Platform::showMessage(QStringLiteral("The association cannot be removed.") + CrLf + CrLf + error,
                              Platform::MessageIcon::Critical);
        return;
    }
    Platform::showMessage(QStringLiteral("The file extensions are no longer associated with ") + title
                              + QStringLiteral("."),
                          Platform::MessageIcon::Information);
}
