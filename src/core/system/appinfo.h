#pragma once

#include <QString>

// What the program knows about itself: its title, version, the addresses it
// carries and the folders it reads its data from.
namespace AppInfo {

QString Title();                  // the application title, "Kantrel"
int Major();
int Minor();
int Revision();
QString LegalCopyright();
// The program's web page and the feedback mail address, carried with the program.
QString WebPageAddress();
QString FeedbackAddress();

// Folders searched for the program's data (opcodes.txt, flags, images, .csr),
// first match wins: the user's writable data folder, data/ beside the
// program, then <prefix>/share/kantrel.
QStringList DataFolders();
// The first existing file of that name in DataFolders(); empty when none.
QString DataFile(const QString &name);
// Where the program writes data of its own ($XDG_DATA_HOME/kantrel).
QString WritableDataFolder();

} // namespace AppInfo
