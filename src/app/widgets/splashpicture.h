#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QStringList>

// What the splash window shows: the splash picture (the title and a waveform
// over a gradient) in a thin dark frame, with the version, the legal notice
// and the web page address below it, right-aligned. All of it is of the
// build, so the build draws it once (at one pixel per unit) and the program
// shows that copy; at another screen scale the program draws it itself.
namespace SplashPicture {

// The window's size in units.
QSize windowSize();
// Its three lines of text, from the top: the version, the legal notice and
// the web page address.
QStringList lines();
// The picture alone, an image of the program. Null when it cannot be read.
QImage picture();
// The whole window, drawn now at ratio pixels per unit.
QImage draw(qreal ratio);
// The whole window as the build drew it, at one pixel per unit; null when
// the program carries none. The build's pixels, in the form windows are
// painted in, kept by the program only while the image lives.
QImage built();
// Those pixels, as the build writes them.
QByteArray builtForm(const QImage &window);

} // namespace SplashPicture
