/*
 * Draws the program's images in code and hands them out as icons whose pixels are made only when a
 * size is first asked for. Each painter in the table draws on a 16-unit square that render scales
 * to the pixel size. icon and dimmed wrap a painter in PaintedIconEngine, which looks an image up
 * in its own per-size cache, then in DrawnImages (the build's images, then the cache file of
 * earlier starts). It draws the image only when both lack it, and queues the new image for
 * writing. drawForBuild makes the build's set under the same keys, and ProgramIconEngine serves
 * the program's own icon from prepared pictures or its SVG.
 */
#include "app/widgets/icons.h"
#include "app/widgets/portablepixmap.h"

#include "app/widgets/drawncache.h"
#include "app/widgets/resourcepages.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGlyphRun>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QRawFont>
#include <QResource>
#include <QStyle>
#include <QStyleOption>
#include <functional>

namespace Icons {

namespace {

// The palette every painter draws with; other shades come from darker and lighter of these.
const QColor kInk(0x3b, 0x44, 0x52);
const QColor kPaper(0xfd, 0xfd, 0xfb);
const QColor kBlue(0x2f, 0x6f, 0xb8);
const QColor kGreen(0x2e, 0x8b, 0x4e);
const QColor kRed(0xc0, 0x39, 0x2b);
const QColor kAmber(0xe0, 0xa3, 0x2e);
const QColor kViolet(0x7a, 0x4e, 0xb0);

// A pen of width w in the 16-unit drawing space, with round joins and caps so strokes stay soft
// when scaled down.
QPen ink(qreal w = 1.0, const QColor &c = kInk)
{
    QPen p(c, w);
    p.setJoinStyle(Qt::RoundJoin);
    p.setCapStyle(Qt::RoundCap);
    return p;
}

// A sheet of paper with its top-right corner folded: the outline cuts a 3-unit corner and the two
// lines draw the fold's edges. With the defaults the sheet spans 3.5 to 12.5 across and 1.5 to
// 14.5 down.
void page(QPainter &p, qreal x = 3.5, qreal y = 1.5, qreal w = 9, qreal h = 13)
{
    QPainterPath path;
    path.moveTo(x, y);
    path.lineTo(x + w - 3, y);
    path.lineTo(x + w, y + 3);
    path.lineTo(x + w, y + h);
    path.lineTo(x, y + h);
    path.closeSubpath();
    p.setPen(ink());
    p.setBrush(kPaper);
    p.drawPath(path);
    p.drawLine(QPointF(x + w - 3, y), QPointF(x + w - 3, y + 3));
    p.drawLine(QPointF(x + w - 3, y + 3), QPointF(x + w, y + 3));
}

// Draws n horizontal lines of width w, 2 units apart, starting at (x, y); for example n 3 at y 9
// draws lines at 9, 11 and 13.
void lines(QPainter &p, qreal x, qreal y, int n, qreal w, const QColor &c = kBlue)
{
    p.setPen(ink(1, c));
    for (int i = 0; i < n; ++i)
        p.drawLine(QPointF(x, y + i * 2), QPointF(x + w, y + i * 2));
}

// A block arrow with its tip at x 2 (left) or x 14 (right) and a shaft 5 units high; the outline
// is a darker shade of the fill.
void arrow(QPainter &p, bool left, const QColor &c)
{
    QPainterPath a;
    if (left) {
        a.moveTo(2, 8); a.lineTo(8, 2.5); a.lineTo(8, 5.5); a.lineTo(14, 5.5);
        a.lineTo(14, 10.5); a.lineTo(8, 10.5); a.lineTo(8, 13.5); a.closeSubpath();
    } else {
        a.moveTo(14, 8); a.lineTo(8, 2.5); a.lineTo(8, 5.5); a.lineTo(2, 5.5);
        a.lineTo(2, 10.5); a.lineTo(8, 10.5); a.lineTo(8, 13.5); a.closeSubpath();
    }
    p.setPen(ink(1, c.darker(130)));
    p.setBrush(c);
    p.drawPath(a);
}

// A thick open curve ending in a solid triangular head; left and right are mirror images about x
// 8.
void curvedArrow(QPainter &p, bool left)
{
    QPainterPath arc;
    if (left) {
        arc.moveTo(4, 7);
        arc.cubicTo(6, 3, 13, 3, 13, 8.5);
        arc.cubicTo(13, 11.5, 11, 13, 8, 13);
    } else {
        arc.moveTo(12, 7);
        arc.cubicTo(10, 3, 3, 3, 3, 8.5);
        arc.cubicTo(3, 11.5, 5, 13, 8, 13);
    }
    p.setPen(ink(1.8, kBlue));
    p.setBrush(Qt::NoBrush);
    p.drawPath(arc);
    QPainterPath head;
    if (left) {
        head.moveTo(1.5, 8.5); head.lineTo(3, 3); head.lineTo(7.5, 6.5);
    } else {
        head.moveTo(14.5, 8.5); head.lineTo(13, 3); head.lineTo(8.5, 6.5);
    }
    head.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    p.drawPath(head);
}

// size is scaled by 1.33 and rounded to a whole pixel size of at least 1: size 9 gives 12, size 6
// gives 8.
void letter(QPainter &p, const QRectF &r, const QString &text, qreal size, const QColor &c)
{
    drawLetters(p, r, text, qMax(1, qRound(size * 1.33)), c);
}

using Painter = std::function<void(QPainter &)>;

// The opacity of a dimmed image.
constexpr qreal kDimmed = 0.4;

// Built once, on the first call, and kept for the program's run; each entry draws one named image
// in 16-unit coordinates.
const QHash<QString, Painter> &painters()
{
    static const QHash<QString, Painter> table = {
        {QStringLiteral("new"), [](QPainter &p) {
             page(p);
             p.setPen(ink(1.4, kAmber));
             p.drawLine(QPointF(12, 10), QPointF(12, 15));
             p.drawLine(QPointF(9.5, 12.5), QPointF(14.5, 12.5));
         }},
        {QStringLiteral("open"), [](QPainter &p) {
             QPainterPath back;
             back.moveTo(1.5, 3.5); back.lineTo(6, 3.5); back.lineTo(7.5, 5); back.lineTo(13.5, 5);
             back.lineTo(13.5, 13.5); back.lineTo(1.5, 13.5); back.closeSubpath();
             p.setPen(ink()); p.setBrush(kAmber.darker(115)); p.drawPath(back);
             QPainterPath front;
             front.moveTo(1.5, 13.5); front.lineTo(4, 7.5); front.lineTo(15.5, 7.5); front.lineTo(13.5, 13.5);
             front.closeSubpath();
             p.setBrush(kAmber.lighter(120)); p.drawPath(front);
         }},
        {QStringLiteral("save"), [](QPainter &p) {
             QPainterPath disk;
             disk.moveTo(2.5, 2.5); disk.lineTo(12, 2.5); disk.lineTo(13.5, 4); disk.lineTo(13.5, 13.5);
             disk.lineTo(2.5, 13.5); disk.closeSubpath();
             p.setPen(ink()); p.setBrush(kBlue); p.drawPath(disk);
             p.setBrush(kPaper); p.drawRect(QRectF(4.5, 2.5, 7, 4.5));
             p.setBrush(kInk.lighter(180)); p.drawRect(QRectF(5, 9.5, 6, 4));
         }},
        {QStringLiteral("cut"), [](QPainter &p) {
             p.setPen(ink(1.2));
             p.drawLine(QPointF(5, 1.5), QPointF(10, 10));
             p.drawLine(QPointF(11, 1.5), QPointF(6, 10));
             p.setPen(ink(1.3, kRed)); p.setBrush(Qt::NoBrush);
             p.drawEllipse(QPointF(4.8, 12), 2.3, 2.3);
             p.drawEllipse(QPointF(11.2, 12), 2.3, 2.3);
         }},
        {QStringLiteral("copy"), [](QPainter &p) {
             // Two overlapping sheets; the second is drawn later, so it covers the first, and text
             // lines go on it.
             page(p, 1.5, 1.5, 8, 10);
             page(p, 6.5, 4.5, 8, 10);
             lines(p, 8.5, 9, 3, 4);
         }},
        {QStringLiteral("paste"), [](QPainter &p) {
             p.setPen(ink()); p.setBrush(kAmber.darker(110));
             p.drawRoundedRect(QRectF(2.5, 2.5, 9, 12), 1, 1);
             p.setBrush(kInk.lighter(170)); p.drawRect(QRectF(5, 1.5, 4, 2.5));
             page(p, 7.5, 6.5, 7, 8.5);
             lines(p, 9, 10.5, 2, 4);
         }},
        {QStringLiteral("comment"), [](QPainter &p) {
             page(p);
             letter(p, QRectF(3, 2, 10, 13), QStringLiteral(";"), 9, kGreen);
         }},
        {QStringLiteral("find"), [](QPainter &p) {
             p.setPen(ink(1.4)); p.setBrush(QColor(0xd6, 0xe8, 0xf7));
             p.drawEllipse(QPointF(6.5, 6.5), 4.2, 4.2);
             p.setPen(ink(2.4, kInk)); p.drawLine(QPointF(9.8, 9.8), QPointF(14, 14));
         }},
        {QStringLiteral("undo"), [](QPainter &p) { curvedArrow(p, true); }},
        {QStringLiteral("redo"), [](QPainter &p) { curvedArrow(p, false); }},
        {QStringLiteral("back"), [](QPainter &p) { arrow(p, true, kGreen); }},
        {QStringLiteral("next"), [](QPainter &p) { arrow(p, false, kGreen); }},
        {QStringLiteral("orchestra"), [](QPainter &p) {
             page(p);
             QPainterPath wave;
             wave.moveTo(4.5, 9.5);
             wave.cubicTo(6, 5, 7, 5, 8, 9.5);
             wave.cubicTo(9, 14, 10, 14, 11.5, 9.5);
             p.setPen(ink(1.3, kViolet)); p.setBrush(Qt::NoBrush); p.drawPath(wave);
         }},
        {QStringLiteral("score"), [](QPainter &p) {
             page(p);
             lines(p, 5, 6, 4, 6, kInk.lighter(160));
             p.setPen(Qt::NoPen); p.setBrush(kViolet);
             p.drawEllipse(QPointF(7, 11), 1.4, 1.1);
             p.setPen(ink(1, kViolet)); p.drawLine(QPointF(8.3, 11), QPointF(8.3, 5.5));
         }},
        {QStringLiteral("csd"), [](QPainter &p) {
             page(p);
             letter(p, QRectF(3, 3, 10, 11), QStringLiteral("<>"), 6, kBlue);
         }},
        {QStringLiteral("sound"), [](QPainter &p) {
             page(p);
             p.setPen(ink(1.3, kGreen.darker(120)));
             const qreal heights[] = {4, 8, 5};
             for (int i = 0; i < 3; ++i) {
                 const qreal x = 5.5 + i * 2.5;
                 p.drawLine(QPointF(x, 9 - heights[i] / 2), QPointF(x, 9 + heights[i] / 2));
             }
         }},
        {QStringLiteral("notfound"), [](QPainter &p) {
             QPainterPath outline;
             outline.moveTo(3.5, 1.5); outline.lineTo(9.5, 1.5); outline.lineTo(12.5, 4.5);
             outline.lineTo(12.5, 14.5); outline.lineTo(3.5, 14.5); outline.closeSubpath();
             QPen dashed = ink(1, kInk.lighter(200));
             // Dash lengths are in pen widths: 2 on, 1.5 off.
             dashed.setDashPattern({2, 1.5});
             p.setPen(dashed); p.setBrush(Qt::NoBrush); p.drawPath(outline);
             letter(p, QRectF(3, 3, 10, 11), QStringLiteral("?"), 7, kRed);
         }},
        {QStringLiteral("instr"), [](QPainter &p) {
             p.setPen(ink(1, kGreen.darker(140))); p.setBrush(QColor(0xe4, 0xf3, 0xe8));
             p.drawRoundedRect(QRectF(1.5, 3.5, 13, 9), 2, 2);
             QPainterPath wave;
             wave.moveTo(3.5, 8);
             wave.cubicTo(5, 3.5, 6.5, 3.5, 8, 8);
             wave.cubicTo(9.5, 12.5, 11, 12.5, 12.5, 8);
             p.setPen(ink(1.4, kGreen)); p.setBrush(Qt::NoBrush); p.drawPath(wave);
         }},
        {QStringLiteral("macro"), [](QPainter &p) {
             p.setPen(ink(1, kViolet.darker(130))); p.setBrush(kViolet.lighter(170));
             p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 2, 2);
             letter(p, QRectF(1.5, 1.5, 13, 13), QStringLiteral("#"), 8, kViolet.darker(120));
         }},
        {QStringLiteral("macrocall"), [](QPainter &p) {
             p.setPen(ink(1, kViolet)); p.setBrush(Qt::NoBrush);
             p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
             letter(p, QRectF(1.5, 1.5, 13, 13), QStringLiteral("$"), 7.5, kViolet);
         }},
        {QStringLiteral("include"), [](QPainter &p) {
             page(p, 5.5, 1.5, 9, 13);
             lines(p, 7.5, 6, 4, 5, kInk.lighter(160));
             QPainterPath a;
             a.moveTo(0.5, 6.5); a.lineTo(4.5, 6.5); a.lineTo(4.5, 4); a.lineTo(9, 8.5);
             a.lineTo(4.5, 13); a.lineTo(4.5, 10.5); a.lineTo(0.5, 10.5); a.closeSubpath();
             p.setPen(ink(1, kBlue.darker(130))); p.setBrush(kBlue); p.drawPath(a);
         }},
        {QStringLiteral("label"), [](QPainter &p) {
             QPainterPath tag;
             tag.moveTo(1.5, 4.5); tag.lineTo(10.5, 4.5); tag.lineTo(14.5, 8); tag.lineTo(10.5, 11.5);
             tag.lineTo(1.5, 11.5); tag.closeSubpath();
             p.setPen(ink(1, kAmber.darker(150))); p.setBrush(kAmber); p.drawPath(tag);
             p.setBrush(kPaper); p.drawEllipse(QPointF(10.5, 8), 1.2, 1.2);
         }},
        {QStringLiteral("section"), [](QPainter &p) {
             lines(p, 1.5, 4, 5, 13, kInk.lighter(160));
             p.setPen(ink(1, kInk)); p.drawLine(QPointF(10.5, 3.5), QPointF(10.5, 12.5));
             p.setPen(ink(2, kInk)); p.drawLine(QPointF(13, 3.5), QPointF(13, 12.5));
             p.setPen(Qt::NoPen); p.setBrush(kBlue);
             p.drawEllipse(QPointF(5, 9), 1.6, 1.2);
         }},
        {QStringLiteral("namedsection"), [](QPainter &p) {
             lines(p, 1.5, 4, 5, 13, kInk.lighter(160));
             QPainterPath mark;
             mark.moveTo(7.5, 0.5); mark.lineTo(13.5, 0.5); mark.lineTo(13.5, 15.5); mark.lineTo(10.5, 12.5);
             mark.lineTo(7.5, 15.5); mark.closeSubpath();
             p.setPen(ink(1, kRed.darker(130))); p.setBrush(kRed); p.drawPath(mark);
         }},
        {QStringLiteral("table"), [](QPainter &p) {
             p.setPen(ink()); p.setBrush(kPaper);
             p.drawRect(QRectF(1.5, 1.5, 13, 13));
             p.setPen(ink(1, kInk.lighter(180)));
             for (qreal x : {5.5, 9.5})
                 p.drawLine(QPointF(x, 2), QPointF(x, 14));
             p.drawLine(QPointF(2, 8), QPointF(14, 8));
             QPainterPath curve;
             curve.moveTo(2.5, 12.5);
             curve.cubicTo(5, 12.5, 6, 3, 8, 3);
             curve.cubicTo(10, 3, 11, 12.5, 13.5, 12.5);
             p.setPen(ink(1.4, kRed)); p.setBrush(Qt::NoBrush); p.drawPath(curve);
         }},
        {QStringLiteral("fontsize"), [](QPainter &p) {
             letter(p, QRectF(0, 0, 11, 16), QStringLiteral("A"), 10, kInk);
             letter(p, QRectF(9, 5, 7, 11), QStringLiteral("a"), 6, kBlue);
         }},
        {QStringLiteral("browse"), [](QPainter &p) {
             p.setPen(ink());
             p.drawLine(QPointF(4, 4), QPointF(4, 12.5));
             p.drawLine(QPointF(4, 8), QPointF(8, 8));
             p.drawLine(QPointF(4, 12.5), QPointF(8, 12.5));
             p.setBrush(kBlue); p.drawRect(QRectF(2, 1.5, 4, 3));
             p.setBrush(kGreen); p.drawRect(QRectF(8.5, 6.5, 6, 3));
             p.setBrush(kAmber); p.drawRect(QRectF(8.5, 11, 6, 3));
         }},
        {QStringLiteral("related"), [](QPainter &p) {
             page(p, 1.5, 1.5, 7, 9);
             page(p, 7.5, 5.5, 7, 9);
             p.setPen(ink(1.4, kRed)); p.setBrush(Qt::NoBrush);
             // Angles are in sixteenths of a degree: the arc starts at 180 degrees and runs a
             // quarter turn.
             p.drawArc(QRectF(4, 8, 6, 6), 180 * 16, 90 * 16);
         }},
        {QStringLiteral("runcsound"), [](QPainter &p) {
             p.setPen(ink(1, kGreen.darker(140))); p.setBrush(kGreen);
             p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
             QPainterPath tri;
             tri.moveTo(6, 4.5); tri.lineTo(11.5, 8); tri.lineTo(6, 11.5); tri.closeSubpath();
             p.setPen(Qt::NoPen); p.setBrush(Qt::white); p.drawPath(tri);
         }},
        {QStringLiteral("code"), [](QPainter &p) {
             p.setPen(ink()); p.setBrush(kAmber.lighter(130));
             p.drawRect(QRectF(1.5, 5.5, 13, 9));
             p.setBrush(kAmber); p.drawRect(QRectF(1.5, 3.5, 13, 2.5));
             letter(p, QRectF(1.5, 6, 13, 8.5), QStringLiteral("{}"), 6.5, kInk);
         }},
        {QStringLiteral("slider"), [](QPainter &p) {
             p.setPen(ink(1.2, kInk.lighter(150)));
             for (int i = 0; i < 3; ++i)
                 p.drawLine(QPointF(3 + i * 5, 2), QPointF(3 + i * 5, 14));
             p.setPen(ink()); p.setBrush(kBlue);
             p.drawRect(QRectF(1.5, 9, 3, 2.5));
             p.drawRect(QRectF(6.5, 4, 3, 2.5));
             p.drawRect(QRectF(11.5, 7, 3, 2.5));
         }},
        {QStringLiteral("cshelp"), [](QPainter &p) {
             p.setPen(ink(1, kBlue.darker(130))); p.setBrush(kBlue);
             p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
             letter(p, QRectF(1.5, 1.5, 13, 13), QStringLiteral("?"), 8, Qt::white);
         }},
        {QStringLiteral("information"), [](QPainter &p) {
             p.setPen(ink(1, kBlue.darker(130))); p.setBrush(kBlue);
             p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
             letter(p, QRectF(1.5, 1.5, 13, 13), QStringLiteral("i"), 8, Qt::white);
         }},
        {QStringLiteral("play"), [](QPainter &p) {
             QPainterPath tri;
             tri.moveTo(4, 2.5); tri.lineTo(13, 8); tri.lineTo(4, 13.5); tri.closeSubpath();
             p.setPen(ink(1, kGreen.darker(140))); p.setBrush(kGreen); p.drawPath(tri);
         }},
        {QStringLiteral("pause"), [](QPainter &p) {
             p.setPen(ink(1, kInk)); p.setBrush(kInk.lighter(150));
             p.drawRect(QRectF(3.5, 3, 3, 10)); p.drawRect(QRectF(9.5, 3, 3, 10));
         }},
        {QStringLiteral("stop"), [](QPainter &p) {
             p.setPen(ink(1, kRed.darker(130))); p.setBrush(kRed);
             p.drawRect(QRectF(3.5, 3.5, 9, 9));
         }},
        {QStringLiteral("delete"), [](QPainter &p) {
             p.setPen(ink(2.6, kRed));
             p.drawLine(QPointF(4, 4), QPointF(12, 12));
             p.drawLine(QPointF(12, 4), QPointF(4, 12));
         }},
        {QStringLiteral("up"), [](QPainter &p) {
             QPainterPath a;
             a.moveTo(8, 2); a.lineTo(13.5, 8); a.lineTo(10.5, 8); a.lineTo(10.5, 14); a.lineTo(5.5, 14);
             a.lineTo(5.5, 8); a.lineTo(2.5, 8); a.closeSubpath();
             p.setPen(ink(1, kBlue.darker(130))); p.setBrush(kBlue); p.drawPath(a);
         }},
        {QStringLiteral("down"), [](QPainter &p) {
             QPainterPath a;
             a.moveTo(8, 14); a.lineTo(13.5, 8); a.lineTo(10.5, 8); a.lineTo(10.5, 2); a.lineTo(5.5, 2);
             a.lineTo(5.5, 8); a.lineTo(2.5, 8); a.closeSubpath();
             p.setPen(ink(1, kBlue.darker(130))); p.setBrush(kBlue); p.drawPath(a);
         }},
        {QStringLiteral("loop"), [](QPainter &p) {
             p.setPen(ink(1.6, kBlue)); p.setBrush(Qt::NoBrush);
             // The ring runs from 30 degrees through 300 degrees, leaving a 60-degree gap at the
             // upper right where the head is drawn.
             p.drawArc(QRectF(2.5, 3.5, 11, 9), 30 * 16, 300 * 16);
             QPainterPath head;
             head.moveTo(15, 4); head.lineTo(13.5, 9); head.lineTo(9.5, 5.5); head.closeSubpath();
             p.setPen(Qt::NoPen); p.setBrush(kBlue); p.drawPath(head);
         }},
        // The instrument dialogs' buttons.
        {QStringLiteral("delete"), [](QPainter &p) {
             p.setPen(ink(2.2, kRed));
             p.drawLine(QPointF(4, 4), QPointF(12, 12));
             p.drawLine(QPointF(12, 4), QPointF(4, 12));
         }},
        {QStringLiteral("up"), [](QPainter &p) {
             QPainterPath a;
             a.moveTo(8, 2.5); a.lineTo(13.5, 8.5); a.lineTo(10, 8.5); a.lineTo(10, 13.5);
             a.lineTo(6, 13.5); a.lineTo(6, 8.5); a.lineTo(2.5, 8.5); a.closeSubpath();
             p.setPen(ink(1, kBlue.darker(130))); p.setBrush(kBlue); p.drawPath(a);
         }},
        {QStringLiteral("down"), [](QPainter &p) {
             QPainterPath a;
             a.moveTo(8, 13.5); a.lineTo(13.5, 7.5); a.lineTo(10, 7.5); a.lineTo(10, 2.5);
             a.lineTo(6, 2.5); a.lineTo(6, 7.5); a.lineTo(2.5, 7.5); a.closeSubpath();
             p.setPen(ink(1, kBlue.darker(130))); p.setBrush(kBlue); p.drawPath(a);
         }},
        {QStringLiteral("sort"), [](QPainter &p) {
             p.setPen(ink()); p.setBrush(kPaper);
             p.drawRect(QRectF(1.5, 2.5, 13, 11));
             lines(p, 4, 5, 4, 8);
         }},
        {QStringLiteral("ok"), [](QPainter &p) {
             QPainterPath tick;
             tick.moveTo(2.5, 8.5); tick.lineTo(6.5, 12.5); tick.lineTo(13.5, 3.5);
             p.setPen(ink(2.2, kGreen)); p.setBrush(Qt::NoBrush); p.drawPath(tick);
         }},
        // The Code Repository window's own toolbar buttons.
        {QStringLiteral("rename"), [](QPainter &p) {
             p.setPen(ink()); p.setBrush(kPaper);
             p.drawRect(QRectF(1.5, 4.5, 13, 7));
             letter(p, QRectF(1.5, 4.5, 9, 7), QStringLiteral("ab"), 5.5, kBlue);
             p.setPen(ink(1.2)); p.drawLine(QPointF(12, 2.5), QPointF(12, 13.5));
             p.drawLine(QPointF(10.5, 2.5), QPointF(13.5, 2.5));
             p.drawLine(QPointF(10.5, 13.5), QPointF(13.5, 13.5));
         }},
        {QStringLiteral("singlesel"), [](QPainter &p) {
             p.setPen(ink()); p.setBrush(Qt::NoBrush);
             p.drawRect(QRectF(1.5, 1.5, 4, 4));
             p.drawLine(QPointF(3.5, 5.5), QPointF(3.5, 12.5));
             p.drawLine(QPointF(3.5, 8.5), QPointF(7, 8.5));
             p.drawLine(QPointF(3.5, 12.5), QPointF(7, 12.5));
             p.setBrush(kBlue); p.drawRect(QRectF(7.5, 6.5, 7, 4));
             p.setBrush(kPaper); p.drawRect(QRectF(7.5, 10.5, 7, 4));
         }},
    };
    return table;
}

// Makes a px-square transparent pixmap with the painter's 16 units scaled to fill it, so at 32
// pixels each unit is 2 pixels. The opacity applies to everything drawn, so dimming needs no
// change to the painters.
QPixmap render(const Painter &paint, int px, qreal opacity)
{
    QPixmap pm(px, px);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setOpacity(opacity);
    p.scale(px / 16.0, px / 16.0);
    paint(p);
    return pm;
}

// An image's key in the build's images and the cache: its name, size and
// opacity.
QString imageKey(const QString &name, int px, qreal opacity)
{
    // QString::number drops a trailing .0, so save at 16 pixels has the key "save/16/1" and dimmed
    // "save/16/0.4". drawForBuild and drawn build keys the same way, so their keys match.
    return name + QLatin1Char('/') + QString::number(px) + QLatin1Char('/') + QString::number(opacity);
}

// The sizes the build draws: what a screen at its usual scale shows.
constexpr int kBuiltSize = 16;

// The images the build drew (every image at its usual size), those drawn at
// earlier starts (read when an image the build lacks is first asked for) and
// those drawn since, written to the cache once the program is idle.
class DrawnImages
{
public:
    // One store for the whole program, shared by every painted icon engine.
    static DrawnImages &instance()
    {
        static DrawnImages images;
        return images;
    }

    QImage find(const QString &key)
    {
        // The build's images are read on the first lookup of any image, not at start-up.
        if (!m_builtRead) {
            m_builtRead = true;
            const QString path = QStringLiteral(":/built/images.bin");
            m_built = DrawnCache::read(path);
            ResourcePages::release(QResource(path));
        }
        // An image the build holds is answered without touching the cache file.
        const auto built = m_built.constFind(key);
        if (built != m_built.constEnd())
            return *built;
        // The cache file is read only the first time a key misses the build's images; its path is
        // kept so add can write back to it.
        if (!m_read) {
            m_read = true;
            m_path = DrawnCache::file(QStringLiteral("images"));
            m_images = DrawnCache::read(m_path);
        }
        // A null image when neither holds the key; drawn then sees the wrong size and draws anew.
        return m_images.value(key);
    }

    // Keeps a newly drawn image and schedules one write of all kept images.
    void add(const QString &key, const QImage &image)
    {
        m_images.insert(key, image);
        // Writes are coalesced: while one is queued, further images only join the hash. Without a
        // cache path or an application object, the image stays in memory only.
        if (m_writeQueued || m_path.isEmpty() || !QCoreApplication::instance())
            return;
        m_writeQueued = true;
        // The queued call runs from the event loop, after the current burst of drawing, and writes
        // every image drawn so far in one go. It captures this, the function-local static
        // instance.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [this] {
                // Cleared first so that an image added after this write queues another.
                m_writeQueued = false;
                DrawnCache::write(m_path, m_images);
            },
            Qt::QueuedConnection);
    }

private:
    // Whether the build's images have been read, and those images.
    bool m_builtRead = false;
    QHash<QString, QImage> m_built;
    // Whether the cache file has been read. m_path and m_images come from it, and m_images also
    // takes each image drawn since.
    bool m_read = false;
    bool m_writeQueued = false;
    QString m_path;
    QHash<QString, QImage> m_images;
};

// Draws an image when a size of it is first asked for, so that the images
// of menus and bars nobody has opened cost nothing at start-up; an image
// drawn at an earlier start is read back rather than drawn.
class PaintedIconEngine : public QIconEngine
{
public:
    // The opacity is fixed for the engine; together with the name it forms the image key.
    PaintedIconEngine(QString name, Painter paint, qreal opacity)
        : m_name(std::move(name)), m_paint(std::move(paint)), m_opacity(opacity)
    {
    }

    // Draws the pixmap for the rect's own size; the device pixel ratio is not applied here.
    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        painter->drawPixmap(rect, pixmap(rect.size(), mode, state));
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State) override
    {
        // Images are square, so a non-square request takes its shorter side: 16 by 24 draws at 16.
        const int px = qMax(1, qMin(size.width(), size.height()));
        // One cache slot per size and mode. Mode is 0 to 3, so multiplying by 8 keeps keys apart:
        // 16 pixels Disabled is 129. The state is ignored.
        const qint64 key = qint64(px) * 8 + int(mode);
        const auto found = m_cache.constFind(key);
        if (found != m_cache.constEnd())
            return *found;
        QPixmap pm = drawn(px);
        // Disabled and Selected images are derived by the style from the drawn one; Active is
        // shown as Normal. Only the plain drawing goes to DrawnImages.
        if (mode == QIcon::Disabled || mode == QIcon::Selected) {
            QStyleOption option;
            option.palette = QApplication::palette();
            pm = QApplication::style()->generatedIconPixmap(mode, pm, &option);
        }
        m_cache.insert(key, pm);
        return pm;
    }

    // Any size is given as asked, since every size can be drawn.
    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override { return size; }
    // Lists 16 and 32, though pixmap draws any size.
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override { return {QSize(16, 16), QSize(32, 32)}; }
    // The copy starts with an empty per-size cache; drawn images stay shared through DrawnImages.
    QIconEngine *clone() const override { return new PaintedIconEngine(m_name, m_paint, m_opacity); }
    QString key() const override { return QStringLiteral("KantrelPainted"); }
    bool isNull() override { return false; }

private:
    // The image at px pixels as drawn, from the cache when it holds it.
    QPixmap drawn(int px)
    {
        const QString key = imageKey(m_name, px, m_opacity);
        const QImage kept = DrawnImages::instance().find(key);
        // A kept image is used only at exactly the asked size; a null one has size 0 and fails
        // this.
        if (kept.width() == px && kept.height() == px)
            return QPixmap::fromImage(kept);
        // Drawn once, stored as an image for the cache file, and returned as a pixmap.
        QPixmap pm = render(m_paint, px, m_opacity);
        DrawnImages::instance().add(key, pm.toImage());
        return pm;
    }

    QString m_name;
    Painter m_paint;
    qreal m_opacity;
    QHash<qint64, QPixmap> m_cache;
};

// Gives a null icon for a name no painter has.
QIcon paintedIcon(const QString &key, qreal opacity)
{
    const auto paint = painters().constFind(key);
    if (paint == painters().constEnd())
        return QIcon();
    return QIcon(new PaintedIconEngine(key, *paint, opacity));
}

// The program's icon: the sizes a window manager is given (16 to 128
// pixels, Normal) from pictures drawn from the SVG beforehand; any other
// size or mode from the SVG itself, loaded when first asked for.
class ProgramIconEngine : public QIconEngine
{
public:
    // Asks in device pixels, so on a 2x screen a 16-pixel rect draws the 32-pixel picture.
    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        QSize size = rect.size();
        if (painter->device())
            size *= painter->device()->devicePixelRatio();
        painter->drawPixmap(rect, pixmap(size, mode, state));
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        // Only a plain, square request can use a prepared picture; any other goes to the SVG.
        if (mode == QIcon::Normal && state == QIcon::Off && size.width() == size.height()) {
            const int px = size.width();
            // The sizes a window manager is given, kept as plain pixels:
            // every window's creation asks for them.
            if (px == 16 || px == 32 || px == 64 || px == 128) {
                const QImage kept = PortablePixmap::fromResource(QStringLiteral(":/images/kantrel-%1.pam").arg(px));
                // A missing or unreadable picture falls through to the SVG.
                if (!kept.isNull())
                    return QPixmap::fromImage(kept);
            }
        }
        // size is already in device pixels here, hence the ratio of 1.
        return scalable().pixmap(size, 1.0, mode, state);
    }

    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        // The picture is square.
        if (size.width() == size.height())
            return size;
        // Other shapes are sized as the SVG icon reports them.
        return scalable().actualSize(size, mode, state);
    }

    // None, as for the SVG: a window manager is given its usual sizes.
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override { return {}; }
    QIconEngine *clone() const override { return new ProgramIconEngine; }
    QString key() const override { return QStringLiteral("KantrelProgram"); }
    bool isNull() override { return false; }

private:
    // The SVG is loaded on first need, so a start that uses only prepared sizes never opens it;
    // each engine copy loads its own.
    QIcon scalable()
    {
        if (m_scalable.isNull())
            m_scalable = QIcon(QStringLiteral(":/images/kantrel.svg"));
        return m_scalable;
    }

    // Null until scalable first runs.
    QIcon m_scalable;
};

} // namespace

// Draws text centred in rect at pixelSize, in a bold face.
void drawLetters(QPainter &painter, const QRectF &rect, const QString &text, int pixelSize, const QColor &color)
{
    // One bold face, opened once at one size and scaled to each size from
    // there: a font asked for at each size costs a search of the font
    // configuration per size, a good part of a first start (when no image
    // drawn earlier is kept).
    constexpr int kFacePixels = 12;
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(kFacePixels);
    font.setBold(true);
    // fromFont opens the face at 12 pixels; setPixelSize then scales this one raw font instead of
    // opening a font per size.
    QRawFont face = QRawFont::fromFont(font);
    face.setPixelSize(pixelSize);
    const QList<quint32> glyphs = face.isValid() ? face.glyphIndexesForString(text) : QList<quint32>();
    painter.setPen(color);
    // An empty glyph list comes from an invalid face or empty text, and glyph index 0 marks a
    // character the face lacks. Either way the text is drawn through QPainter, which can take it
    // from another font.
    if (glyphs.isEmpty() || glyphs.contains(0u)) {
        // A letter the face lacks: drawn as text, from a font that has it.
        font.setPixelSize(pixelSize);
        painter.setFont(font);
        painter.drawText(rect, Qt::AlignCenter, text);
        return;
    }
    QList<QPointF> positions;
    qreal width = 0;
    // Each glyph sits where the advances of those before it end: for "<>" the second glyph starts
    // at the first one's advance, and width ends as their sum.
    for (const QPointF &advance : face.advancesForGlyphIndexes(glyphs)) {
        positions.append(QPointF(width, 0));
        width += advance.x();
    }
    // The box is one line high, ascent plus descent, and is centred in rect together with the
    // glyphs' width.
    const qreal height = face.ascent() + face.descent();
    const QRectF bounds(rect.x() + (rect.width() - width) / 2, rect.y() + (rect.height() - height) / 2, width,
                        height);
    QGlyphRun run;
    run.setRawFont(face);
    run.setGlyphIndexes(glyphs);
    run.setPositions(positions);
    painter.save();
    // Text wider or taller than rect is clipped to it; save and restore keep that clip from
    // reaching later drawing.
    if (!rect.contains(bounds))
        painter.setClipRect(rect, Qt::IntersectClip);
    // A glyph run is placed by its baseline, one ascent below the box's top.
    painter.drawGlyphRun(QPointF(bounds.x(), bounds.y() + face.ascent()), run);
    painter.restore();
}

// Each call makes a new engine, which loads its own SVG when needed.
QIcon programIcon()
{
    return QIcon(new ProgramIconEngine);
}

// One icon per name for the program's run; a name with no painter is kept too, as a null icon.
QIcon icon(const QString &key)
{
    static QHash<QString, QIcon> cache;
    const auto found = cache.constFind(key);
    if (found != cache.constEnd())
        return *found;
    const QIcon made = paintedIcon(key, 1.0);
    cache.insert(key, made);
    return made;
}

// Not cached: each call makes a new engine, though images drawn at a size are shared through
// DrawnImages.
QIcon dimmed(const QString &key)
{
    return paintedIcon(key, kDimmed);
}

// The build's images: every painter at 16 pixels and full opacity, keyed as drawn looks them up.
// At 16 pixels a normal image is therefore read, not drawn.
QHash<QString, QImage> drawForBuild()
{
    QHash<QString, QImage> images;
    for (auto it = painters().cbegin(); it != painters().cend(); ++it)
        images.insert(imageKey(it.key(), kBuiltSize, 1.0), render(it.value(), kBuiltSize, 1.0).toImage());
    // The one image shown dimmed.
    const QString save = QStringLiteral("save");
    // Its key, with opacity 0.4, matches what dimmed asks for at 16 pixels; other names shown
    // dimmed are drawn at run time.
    images.insert(imageKey(save, kBuiltSize, kDimmed), render(painters().value(save), kBuiltSize, kDimmed).toImage());
    return images;
}

} // namespace Icons
