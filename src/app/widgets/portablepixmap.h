#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// Pictures the program carries as plain pixels (Netpbm's binary forms), read
// without an image reader: the toolkit's search for image readers loads
// every image plugin on the system, which at start-up would cost more than
// the rest of the window's first showing.
namespace PortablePixmap {

// The image held by a binary pixmap: "P6" (red, green and blue, eight bits
// each), read as an opaque image in the form windows are painted in, or "P7"
// with the tuple type RGB_ALPHA (eight bits each, alpha not premultiplied).
// Null for anything else, or for one cut short.
QImage read(const QByteArray &data);

// One of the program's own pictures: read where it lies when stored unpacked,
// and the pages it lies in then let go (ResourcePages).
QImage fromResource(const QString &path);

} // namespace PortablePixmap
