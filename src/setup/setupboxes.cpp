/*
 * Shows setup's confirmation, start-failure and final report boxes, turning the report into the
 * process's exit code.
 */
#include "setup/setupboxes.h"

#include <QMessageBox>

bool SetupBoxes::confirmInstall()
{
    QMessageBox box(QMessageBox::Information, QStringLiteral("Setup"),
                    QStringLiteral("This will install Kantrel. Do you wish to continue?"),
                    QMessageBox::Yes | QMessageBox::No);
    // Enter accepts and Escape declines; only Yes counts as consent.
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

void SetupBoxes::reportStartFailure()
{
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Setup error"),
                    QStringLiteral("Unable to start setup. Please, right-click on the file 'setup.inf' and choose Install."),
                    QMessageBox::Ok);
    box.exec();
}

int SetupBoxes::showReport(const SetupInstaller::Report &report)
{
    // A refusal is checked first, so its message wins over any failure list; refusal and failures
    // both give exit code 1.
    if (report.refused) {
        QMessageBox box(QMessageBox::Critical, QStringLiteral("Setup error"),
                        report.message + QStringLiteral("\n\nNothing was installed."), QMessageBox::Ok);
        box.exec();
        return 1;
    }
    if (!report.failures.isEmpty()) {
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Setup"),
                        QStringLiteral("Kantrel could not be installed completely. These files could not be written:"),
                        QMessageBox::Ok);
        // The files that could not be written go in the details, one per line.
        box.setInformativeText(report.failures.join(QLatin1Char('\n')));
        box.exec();
        return 1;
    }
    QMessageBox box(QMessageBox::Information, QStringLiteral("Setup"),
                    QStringLiteral("Kantrel has been installed."), QMessageBox::Ok);
    // Kept files, if there are any, are described under the success message.
    if (!report.kept.isEmpty())
        box.setInformativeText(SetupInstaller::keptText(report.kept));
    box.exec();
    return 0;
}
