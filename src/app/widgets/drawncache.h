#pragma once

#include <QHash>
#include <QImage>
#include <QString>

// Images the program draws in code (the bars' images at sizes the build has
// not drawn), kept in the user's cache folder so that a later start shows
// them without drawing them again; the build's own drawn images are kept in
// the same form. A cache file belongs to one build of the program and
// one desktop font: any change gives other files, so nothing stale is shown.
namespace DrawnCache {

// The cache file for a set of images (what: "images"); empty when
// there is no cache folder.
QString file(const QString &what);
// The images a cache file holds by key; empty when it is missing or
// damaged.
QHash<QString, QImage> read(const QString &path);
// Writes the images, whole or not at all. False when that fails (the images
// are then drawn again next time).
bool write(const QString &path, const QHash<QString, QImage> &images);

} // namespace DrawnCache
