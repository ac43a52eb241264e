#pragma once

#include <QString>

// What the program knows about itself: its title, version, the addresses it
// carries and the folders it reads its data from.
namespace AppInfo {

QString title();                  // the application title, "Kantrel"
int major();
int minor();
int revision();
QString legalCopyright();
// The program's web page and the feedback mail address, carried with the program.
QString webPageAddress();
QString feedbackAddress();

// Folders searched for the program's data (opcodes.txt, flags, images, .csr),
// first match wins: the user's writable data folder, data/ beside the
// program, then <prefix>/share/kantrel.
QStringList dataFolders();
// The first existing file of that name in dataFolders(); empty when none.
QString dataFile(const QString &name);
// Where the program writes data of its own ($XDG_DATA_HOME/kantrel).
QString writableDataFolder();

} // namespace AppInfo
