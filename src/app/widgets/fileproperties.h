#pragma once

#include <QString>

class QWidget;

// The desktop's own properties window of a file, asked of the file manager
// over the session bus (org.freedesktop.FileManager1). Where no file manager
// answers, the user is told so in a box.
namespace FileProperties {

void show(QWidget *owner, const QString &path);

} // namespace FileProperties
