#pragma once

#include <QHash>
#include <QImage>
#include <QString>

// Images the program draws in code (the splash window, the bars' images),
// kept in the user's cache folder so that a later start shows them without
// drawing them again. A cache file belongs to one build of the program and
// one desktop font: any change gives other files, so nothing stale is shown.
namespace DrawnCache {

// The cache file for a set of images (what: "splash", "images"); empty when
// there is no cache folder.
QString file(const QString &what);
// The images a cache file holds by key; empty when it is missing or
// damaged.
QHash<QString, QImage> read(const QString &path);
// The one image under key, its pixels left in the file and shared from the
// system's copy of it rather than read into memory of the program's own;
// null when the file is missing, damaged or has no such image. The file
// stays open while the image (or a copy of it) is alive.
QImage mapped(const QString &path, const QString &key);
// Writes the images, whole or not at all. False when that fails (the images
// are then drawn again next time).
bool write(const QString &path, const QHash<QString, QImage> &images);

} // namespace DrawnCache
