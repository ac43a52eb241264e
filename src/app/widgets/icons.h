#pragma once

#include <QHash>
#include <QIcon>
#include <QImage>
#include <QString>

class QColor;
class QPainter;
class QRectF;

// The program's own toolbar and menu images, drawn in code on a 16-unit grid
// at 16 and 32 pixels, keyed like the toolbar buttons ("new", "open", ...,
// "play", "pause", "stop", "loop", and the preset editor's "delete", "up",
// "down") and the outline's node kinds ("csd",
// "instr", "label", "macro", "macrocall", "include", "section",
// "namedsection", "table") and the related files' kinds ("orchestra", "score",
// "csd", "sound", "new" for any other file, "notfound"), and the message
// boxes' "information". An unknown key gives an empty icon.
namespace Icons {

QIcon icon(const QString &key);
// The same image dimmed (the save button's mixed state).
QIcon dimmed(const QString &key);
// The program's own icon (the windows' title bars, the About box). It looks
// as the scalable picture does at every size; the sizes a window manager
// takes are read from pictures drawn from it beforehand, so that showing a
// window needs no SVG support loaded.
QIcon programIcon();

// Every image at the size the bars show, and the dimmed save image, drawn
// now and keyed as the program finds them: the build draws them, so that
// the program need not at a first start.
QHash<QString, QImage> drawForBuild();

// Draws the letters some images hold ("<>", "?", "#", ...): bold, at
// pixelSize pixels, placed as QPainter::drawText places one line centred in
// rect (and clipped to rect where they overflow it), so they look as that
// text would, without a font made at each size.
void drawLetters(QPainter &painter, const QRectF &rect, const QString &text, int pixelSize, const QColor &color);

} // namespace Icons
