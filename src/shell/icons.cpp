// The program's images (see icons.h). Each is drawn on a 24 x 24 grid and
// scaled to the size asked for.
#include "shell/icons.h"

#include <cmath>

#include <QFont>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <functional>
#include <map>

namespace tallyra {

namespace {

using Draw = std::function<void(QPainter&)>;

// Shared palette for every picture below. Helpers usually fill with one of these and outline with
// the same colour made darker, so each shape keeps an edge of its own hue.
const QColor kBlue(47, 109, 181);
const QColor kLightBlue(120, 170, 225);
const QColor kGreen(46, 157, 79);
const QColor kRed(208, 52, 44);
const QColor kOrange(232, 145, 45);
const QColor kGold(230, 180, 34);
const QColor kGrey(107, 114, 128);
const QColor kDark(55, 65, 81);
const QColor kBrown(146, 96, 54);
const QColor kPaper(252, 252, 250);

// Every stroke in this file uses round caps and joins. The width is in grid units, not pixels,
// because the painter is scaled before any picture runs: the default 1.5 becomes 1 pixel at 16
// pixels and 2 pixels at 32.
QPen pen(const QColor& c, double w = 1.5) { return QPen(c, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin); }

// A filled circle outlined in its own colour passed through darker(130). The defaults give the
// full round badge, radius 10 around the grid centre with a margin of 2 units to each edge;
// "regularizar", "procesos" and "licencia" pass a smaller centre and radius instead.
void disc(QPainter& p, const QColor& c, QPointF centre = {12, 12}, double r = 10) {
    p.setPen(pen(c.darker(130), 1));
    p.setBrush(c);
    p.drawEllipse(centre, r, r);
}

// A glyph (a letter, "%", "€") centred in a rectangle.
void glyph(QPainter& p, const QString& text, const QRectF& r, const QColor& c, double size = 14) {
    // The family is asked for by name, and Qt picks the closest installed font when it is missing.
    // The pixel size is in grid units too, so 15 fills 15/24 of the icon's height at any size.
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setBold(true);
    // setPixelSize takes an int, so a fractional size is truncated: 13.9 would become 13.
    f.setPixelSize(static_cast<int>(size));
    p.setFont(f);
    // Text is drawn with the pen's colour, not the brush, so the colour goes on the pen and any
    // brush left by earlier calls plays no part.
    p.setPen(c);
    p.drawText(r, Qt::AlignCenter, text);
}

// A sheet of paper with a folded corner.
void page(QPainter& p, const QRectF& r = {4, 2, 16, 20}, const QColor& fill = kPaper) {
    // The outline starts at the top-left and cuts a 5 by 5 corner off the top-right. With the
    // default rectangle (right edge 20, top 2, bottom 22) the cut runs from (15, 2) to (20, 7).
    QPainterPath path;
    path.moveTo(r.left(), r.top());
    path.lineTo(r.right() - 5, r.top());
    path.lineTo(r.right(), r.top() + 5);
    path.lineTo(r.right(), r.bottom());
    path.lineTo(r.left(), r.bottom());
    path.closeSubpath();
    p.setPen(pen(kGrey, 1));
    p.setBrush(fill);
    p.drawPath(path);
    // These two strokes come after the filled path so they sit on top of it. They draw the crease
    // from (15, 2) down to (15, 7) and across to (20, 7), which with the cut edge forms the folded
    // flap.
    p.drawLine(QPointF(r.right() - 5, r.top()), QPointF(r.right() - 5, r.top() + 5));
    p.drawLine(QPointF(r.right() - 5, r.top() + 5), QPointF(r.right(), r.top() + 5));
}

// n strokes 3.5 units apart from y downward: "documento" passes y 8 and n 4, giving rows at 8,
// 11.5, 15 and 18.5.
void lines(QPainter& p, double x1, double x2, double y, int n, const QColor& c = kLightBlue) {
    p.setPen(pen(c, 1.5));
    for (int i = 0; i < n; ++i) p.drawLine(QPointF(x1, y + i * 3.5), QPointF(x2, y + i * 3.5));
}

// The handle goes first, so the lens drawn after it hides the handle's inner end. It runs along
// the diagonal from 0.7 r to 1.8 r beyond the centre: for "buscar" (centre 10, 10 and r 6.5) that
// is from (14.55, 14.55) to (21.7, 21.7).
void magnifier(QPainter& p, QPointF c, double r) {
    p.setPen(pen(kDark, 2.5));
    p.drawLine(c + QPointF(r * 0.7, r * 0.7), c + QPointF(r * 1.8, r * 1.8));
    p.setPen(pen(kDark, 2));
    p.setBrush(QColor(220, 235, 250));
    p.drawEllipse(c, r, r);
}

void person(QPainter& p, QPointF at, double s, const QColor& c) {
    p.setPen(pen(c.darker(130), 1));
    p.setBrush(c);
    p.drawEllipse(at + QPointF(0, -s * 0.55), s * 0.32, s * 0.32);
    QPainterPath body;
    body.moveTo(at + QPointF(-s * 0.55, s * 0.6));
    body.cubicTo(at + QPointF(-s * 0.55, s * 0.05), at + QPointF(s * 0.55, s * 0.05), at + QPointF(s * 0.55, s * 0.6));
    body.closeSubpath();
    p.drawPath(body);
}

// Windows are 2.5-unit squares on a 4-unit pitch, starting 2 units in from the left and top. A row
// is drawn only while y + 3 is below bottom - 3, and a column only while x + 2.5 reaches no
// further than right - 1. For "empresa" (5, 3, 14 by 19) that gives rows at 5, 9 and 13 and
// columns at 7, 11 and 15: nine windows.
void building(QPainter& p, const QRectF& r, const QColor& c) {
    p.setPen(pen(c.darker(140), 1));
    p.setBrush(c);
    p.drawRect(r);
    // Windows have no outline. The NoPen set here stays on the painter afterwards, so whatever
    // draws next must set its own pen.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 243, 190));
    for (double y = r.top() + 2; y + 3 < r.bottom() - 3; y += 4)
        for (double x = r.left() + 2; x + 2.5 <= r.right() - 1; x += 4) p.drawRect(QRectF(x, y, 2.5, 2.5));
}

// Sixteen points alternate between the full radius and 0.75 of it every π/8 radians, giving eight
// pointed teeth. For "config" (r 10 at the centre) the tips reach 2 and 22 on each axis, and the
// hub hole of radius 3.2 is then painted in paper colour with the gear's outline pen.
void gear(QPainter& p, QPointF c, double r, const QColor& col) {
    QPainterPath path;
    const int teeth = 8;
    for (int i = 0; i < teeth * 2; ++i) {
        double a = i * M_PI / teeth;
        double rr = (i % 2 == 0) ? r : r * 0.75;
        QPointF pt = c + QPointF(rr * std::cos(a), rr * std::sin(a));
        if (i == 0)
            path.moveTo(pt);
        else
            path.lineTo(pt);
    }
    path.closeSubpath();
    p.setPen(pen(col.darker(140), 1));
    p.setBrush(col);
    p.drawPath(path);
    p.setBrush(kPaper);
    p.drawEllipse(c, r * 0.32, r * 0.32);
}

// The shaft is drawn first at the given width. For the head, l runs from the tip back to the tail;
// each copy keeps the tip as its first point, is cut to 6 units and turned 35 degrees to either
// side. The two barbs therefore open backwards from the tip whatever the arrow's direction, and
// both reuse the shaft's pen.
void arrow(QPainter& p, QPointF from, QPointF to, const QColor& c, double w = 3) {
    p.setPen(pen(c, w));
    p.drawLine(from, to);
    QLineF l(to, from);
    QLineF a = l;
    a.setLength(6);
    a.setAngle(l.angle() + 35);
    QLineF b = l;
    b.setLength(6);
    b.setAngle(l.angle() - 35);
    p.drawLine(a);
    p.drawLine(b);
}

// A circle of an arrow going round (refresh, update).
void circleArrow(QPainter& p, const QColor& c) {
    // Arc angles are in sixteenths of a degree, counted anticlockwise from three o'clock. The ring
    // starts at 60 degrees and sweeps 280, leaving an 80-degree gap on the upper right. The arc's
    // start, at about (16, 5), falls inside the arrowhead drawn next.
    p.setPen(pen(c, 3));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(4, 4, 16, 16), 60 * 16, 280 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawPolygon(QPolygonF({QPointF(13, 1.5), QPointF(20, 5), QPointF(13, 9.5)}));
}

// A cover with rounded corners, a paper strip along its right edge for the page block, and two
// pale lines across the top. The lines stop at x 14, which leaves the lower half free for the
// glyph that "cuentas" lays over it.
void book(QPainter& p, const QColor& c) {
    p.setPen(pen(c.darker(150), 1));
    p.setBrush(c);
    p.drawRoundedRect(QRectF(5, 2, 15, 20), 2, 2);
    p.setBrush(kPaper);
    p.drawRect(QRectF(17, 4, 3, 17));
    p.setPen(pen(kPaper, 1.5));
    p.drawLine(QPointF(8, 7), QPointF(14, 7));
    p.drawLine(QPointF(8, 10), QPointF(14, 10));
}

// The table of pictures is a function-local static, built on the first call and shared after that.
// std::less<> lets find and count take a string_view without building a std::string. Because it is
// a std::map, names come out in sorted byte order. Each lambda draws on the 24-unit grid and
// relies on the painter being scaled already.
const std::map<std::string, Draw, std::less<>>& pictures() {
    static const std::map<std::string, Draw, std::less<>> all = {
        // Explorer bar ---------------------------------------------------------
        {"anadir",
         [](QPainter& p) {
             disc(p, kGreen);
             // A white pen of width 3 over the disc. The cross spans 11 units each way, which
             // keeps it inside the disc's radius of 10.
             p.setPen(pen(Qt::white, 3));
             p.drawLine(QPointF(12, 6.5), QPointF(12, 17.5));
             p.drawLine(QPointF(6.5, 12), QPointF(17.5, 12));
         }},
        {"editar",
         [](QPainter& p) {
             // The pencil shaft is one slanted polygon. The band at the top right and the dark
             // point at the bottom left are drawn after it so they cover its ends.
             QPainterPath body;
             body.moveTo(4, 20);
             body.lineTo(5.5, 14.5);
             body.lineTo(16, 4);
             body.lineTo(20, 8);
             body.lineTo(9.5, 18.5);
             body.closeSubpath();
             p.setPen(pen(kBrown, 1));
             p.setBrush(kGold);
             p.drawPath(body);
             p.setBrush(QColor(240, 150, 160));
             p.drawPolygon(QPolygonF({QPointF(16, 4), QPointF(20, 8), QPointF(21.5, 6.5), QPointF(17.5, 2.5)}));
             p.setBrush(kDark);
             p.drawPolygon(QPolygonF({QPointF(4, 20), QPointF(4.8, 17), QPointF(7, 19.2)}));
         }},
        {"suprimir",
         [](QPainter& p) {
             disc(p, kRed);
             p.setPen(pen(Qt::white, 3));
             p.drawLine(QPointF(8, 8), QPointF(16, 16));
             p.drawLine(QPointF(16, 8), QPointF(8, 16));
         }},
        {"buscar", [](QPainter& p) { magnifier(p, {10, 10}, 6.5); }},
        {"primero",
         [](QPainter& p) {
             // A bar and a triangle whose point faces the bar; "ultimo" draws the same figure
             // mirrored.
             p.setPen(Qt::NoPen);
             p.setBrush(kBlue);
             p.drawRect(QRectF(4, 5, 3, 14));
             p.drawPolygon(QPolygonF({QPointF(20, 5), QPointF(20, 19), QPointF(8, 12)}));
         }},
        {"ultimo",
         [](QPainter& p) {
             p.setPen(Qt::NoPen);
             p.setBrush(kBlue);
             p.drawRect(QRectF(17, 5, 3, 14));
             p.drawPolygon(QPolygonF({QPointF(4, 5), QPointF(4, 19), QPointF(16, 12)}));
         }},
        {"imprimir",
         [](QPainter& p) {
             // Order matters here. The sheet at the top goes in first so the printer body hides
             // its lower edge, and the sheet coming out is drawn after the body so it sits in
             // front.
             p.setPen(pen(kGrey, 1));
             p.setBrush(kPaper);
             p.drawRect(QRectF(7, 3, 10, 7));
             p.setBrush(QColor(150, 158, 170));
             p.drawRoundedRect(QRectF(3, 9, 18, 8), 2, 2);
             p.setBrush(kPaper);
             p.drawRect(QRectF(7, 14, 10, 7));
             lines(p, 9, 15, 17, 2, kGrey);
             p.setPen(Qt::NoPen);
             p.setBrush(kGreen);
             p.drawEllipse(QPointF(18, 11.5), 1, 1);
         }},
        {"previsualizar",
         [](QPainter& p) {
             page(p, {3, 2, 14, 19});
             lines(p, 6, 13, 8, 3);
             magnifier(p, {15, 14}, 4.5);
         }},
        {"excel",
         [](QPainter& p) {
             p.setPen(pen(kGreen.darker(140), 1));
             p.setBrush(kPaper);
             p.drawRect(QRectF(3, 3, 18, 18));
             p.setBrush(kGreen);
             p.drawRect(QRectF(3, 3, 18, 5));
             p.setPen(pen(kGreen, 1));
             for (double x : {9.0, 15.0}) p.drawLine(QPointF(x, 8), QPointF(x, 21));
             for (double y : {12.5, 17.0}) p.drawLine(QPointF(3, y), QPointF(21, y));
         }},
        {"defecto",
         [](QPainter& p) {
             QPolygonF star;
             for (int i = 0; i < 10; ++i) {
                 // Ten points, starting straight up (-π/2, since y grows downward) and stepping 36
                 // degrees, alternate between radius 10 and 4.2. They give a five-pointed star
                 // centred half a unit below the grid centre.
                 double a = -M_PI / 2 + i * M_PI / 5;
                 double r = i % 2 == 0 ? 10 : 4.2;
                 star << QPointF(12 + r * std::cos(a), 12.5 + r * std::sin(a));
             }
             p.setPen(pen(kOrange.darker(130), 1));
             p.setBrush(kGold);
             p.drawPolygon(star);
         }},
        {"refrescar",
         [](QPainter& p) { circleArrow(p, kGreen); }},
        {"ayuda",
         [](QPainter& p) {
             disc(p, kBlue);
             glyph(p, QStringLiteral("?"), {2, 2, 20, 20}, Qt::white, 15);
         }},
        {"cerrar",
         [](QPainter& p) {
             p.setPen(pen(kGrey, 1));
             p.setBrush(QColor(230, 233, 238));
             p.drawRoundedRect(QRectF(3, 5, 18, 15), 2, 2);
             p.setBrush(kLightBlue);
             p.drawRect(QRectF(3, 5, 10, 4));
             p.setPen(pen(kRed, 2.5));
             p.drawLine(QPointF(9, 11), QPointF(15, 17));
             p.drawLine(QPointF(15, 11), QPointF(9, 17));
         }},
        // Menus and tool bars -------------------------------------------------------
        {"salir",
         [](QPainter& p) {
             p.setPen(pen(kBrown.darker(130), 1));
             p.setBrush(kBrown);
             p.drawRect(QRectF(4, 3, 10, 18));
             p.setBrush(kGold);
             p.drawEllipse(QPointF(11.5, 12.5), 1, 1);
             // The door is drawn before the arrow, so the arrow's shaft, from x 11 to 21, starts
             // over the knob.
             arrow(p, {11, 12}, {21, 12}, kRed, 2.5);
         }},
        {"empresa", [](QPainter& p) { building(p, {5, 3, 14, 19}, kBlue); }},
        {"empresas",
         [](QPainter& p) {
             building(p, {2, 8, 10, 14}, kLightBlue.darker(110));
             building(p, {11, 2, 11, 20}, kBlue);
         }},
        {"calendario",
         [](QPainter& p) {
             p.setPen(pen(kGrey, 1));
             p.setBrush(kPaper);
             p.drawRoundedRect(QRectF(3, 4, 18, 17), 2, 2);
             p.setBrush(kRed);
             p.drawRect(QRectF(3, 4, 18, 5));
             p.setPen(Qt::NoPen);
             p.setBrush(kGrey);
             // Two rows of four 2-unit squares, each centred on its x.
             for (double y : {12.0, 16.0})
                 for (double x : {6.0, 10.0, 14.0, 18.0}) p.drawRect(QRectF(x - 1, y, 2, 2));
         }},
        {"tablas",
         [](QPainter& p) {
             p.setPen(pen(kBlue.darker(130), 1));
             p.setBrush(kPaper);
             p.drawRect(QRectF(3, 4, 18, 16));
             p.setBrush(kBlue);
             p.drawRect(QRectF(3, 4, 18, 4));
             p.setPen(pen(kLightBlue, 1));
             p.drawLine(QPointF(9, 8), QPointF(9, 20));
             for (double y : {12.0, 16.0}) p.drawLine(QPointF(3, y), QPointF(21, y));
         }},
        {"agrupacion",
         [](QPainter& p) {
             p.setPen(pen(kGrey, 1.5));
             p.drawLine(QPointF(7, 8), QPointF(7, 18));
             p.drawLine(QPointF(7, 12), QPointF(12, 12));
             p.drawLine(QPointF(7, 18), QPointF(12, 18));
             p.setPen(pen(kBlue.darker(130), 1));
             p.setBrush(kBlue);
             p.drawRect(QRectF(3, 3, 8, 5));
             p.setBrush(kLightBlue);
             p.drawRect(QRectF(12, 10, 9, 4));
             p.drawRect(QRectF(12, 16, 9, 4));
         }},
        {"cuentas",
         [](QPainter& p) {
             book(p, kGreen);
             glyph(p, QStringLiteral("#"), {5, 10, 12, 11}, Qt::white, 9);
         }},
        {"iva",
         [](QPainter& p) {
             disc(p, kOrange);
             glyph(p, QStringLiteral("%"), {2, 2, 20, 20}, Qt::white, 13);
         }},
        {"terceros",
         [](QPainter& p) {
             person(p, {15.5, 12}, 10, kLightBlue.darker(115));
             person(p, {9, 13.5}, 11, kBlue);
         }},
        {"bancos",
         [](QPainter& p) {
             p.setPen(pen(kDark, 1));
             p.setBrush(kGrey);
             // Roof, base and four columns. The columns are 2.5 wide at a 4.5-unit pitch and stand
             // between the roof's base at 9 and the floor at 19.
             p.drawPolygon(QPolygonF({QPointF(2, 9), QPointF(12, 3), QPointF(22, 9)}));
             p.drawRect(QRectF(3, 19, 18, 2.5));
             p.setBrush(QColor(200, 205, 212));
             for (double x : {4.0, 8.5, 13.0, 17.5}) p.drawRect(QRectF(x, 10, 2.5, 8.5));
         }},
        {"automatismo",
         [](QPainter& p) {
             gear(p, {10, 12}, 8, kGrey);
             p.setPen(pen(kOrange.darker(130), 1));
             p.setBrush(kGold);
             // The bolt is drawn after the gear so it lies over the gear's right side.
             p.drawPolygon(QPolygonF({QPointF(17, 2), QPointF(13, 12), QPointF(17, 12), QPointF(15, 22),
                                      QPointF(22, 9), QPointF(18, 9), QPointF(21, 2)}));
         }},
        {"aeat",
         [](QPainter& p) {
             page(p);
             p.setPen(Qt::NoPen);
             p.setBrush(kRed);
             p.drawRect(QRectF(4, 7, 16, 4));
             lines(p, 7, 17, 14, 2);
         }},
        {"etiqueta",
         [](QPainter& p) {
             QPainterPath tag;
             tag.moveTo(3, 12);
             tag.lineTo(10, 4);
             tag.lineTo(21, 4);
             tag.lineTo(21, 20);
             tag.lineTo(10, 20);
             tag.closeSubpath();
             p.setPen(pen(kOrange.darker(140), 1));
             p.setBrush(kOrange);
             p.drawPath(tag);
             p.setBrush(kPaper);
             p.drawEllipse(QPointF(9.5, 12), 1.8, 1.8);
         }},
        {"conceptos",
         [](QPainter& p) {
             p.setPen(pen(kGold.darker(140), 1));
             p.setBrush(QColor(255, 236, 140));
             p.drawRect(QRectF(3, 3, 18, 18));
             lines(p, 6, 18, 8, 4, kBrown);
         }},
        {"diario", [](QPainter& p) { book(p, kBlue); }},
        {"manual", [](QPainter& p) { book(p, kRed); }},
        {"activos",
         [](QPainter& p) {
             p.setPen(pen(kBrown.darker(140), 1));
             p.setBrush(kBrown.lighter(130));
             p.drawPolygon(QPolygonF({QPointF(3, 8), QPointF(12, 4), QPointF(21, 8), QPointF(12, 12)}));
             p.setBrush(kBrown);
             p.drawPolygon(QPolygonF({QPointF(3, 8), QPointF(12, 12), QPointF(12, 21), QPointF(3, 17)}));
             p.setBrush(kBrown.darker(120));
             p.drawPolygon(QPolygonF({QPointF(21, 8), QPointF(12, 12), QPointF(12, 21), QPointF(21, 17)}));
         }},
        {"formapago",
         [](QPainter& p) {
             p.setPen(pen(kBlue.darker(140), 1));
             p.setBrush(kBlue);
             p.drawRoundedRect(QRectF(2, 5, 20, 14), 2, 2);
             p.setPen(Qt::NoPen);
             p.setBrush(kDark);
             p.drawRect(QRectF(2, 8, 20, 3));
             p.setBrush(kGold);
             p.drawRect(QRectF(5, 13, 5, 3));
         }},
        {"usuarios",
         [](QPainter& p) {
             person(p, {10, 12}, 12, kBlue);
             p.setPen(pen(kGold.darker(140), 1));
             p.setBrush(kGold);
             p.drawEllipse(QPointF(18, 15), 3, 3);
             p.drawRect(QRectF(17, 17.5, 2, 5));
         }},
        {"config", [](QPainter& p) { gear(p, {12, 12}, 10, kGrey); }},
        {"factura",
         [](QPainter& p) {
             page(p);
             // The glyph box starts 3 units below the page's top, which keeps the character clear
             // of the folded corner.
             glyph(p, QString(QChar(0x20AC)), {4, 5, 16, 16}, kGreen.darker(120), 13);
         }},
        {"retencion",
         [](QPainter& p) {
             page(p);
             glyph(p, QStringLiteral("%"), {4, 5, 16, 16}, kRed, 12);
         }},
        {"cartera",
         [](QPainter& p) {
             p.setPen(pen(kBrown.darker(140), 1));
             p.setBrush(kBrown);
             p.drawRoundedRect(QRectF(2, 6, 20, 14), 3, 3);
             p.setBrush(kBrown.lighter(130));
             p.drawRoundedRect(QRectF(13, 10, 9, 6), 2, 2);
             p.setBrush(kGold);
             p.drawEllipse(QPointF(16, 13), 1.4, 1.4);
         }},
        {"remesa",
         [](QPainter& p) {
             // Sheets are drawn from the back (i = 2) to the front (i = 0). The back one sits
             // highest and furthest right, each step forward moves 2.5 left and 3 down, and only
             // the front one gets the paper colour.
             for (int i = 2; i >= 0; --i) {
                 p.setPen(pen(kGrey, 1));
                 p.setBrush(i == 0 ? kPaper : QColor(225, 230, 236));
                 p.drawRect(QRectF(3 + i * 2.5, 10 - i * 3, 14, 10));
             }
             lines(p, 5, 14, 14, 2);
         }},
        {"sesion",
         [](QPainter& p) {
             disc(p, kPaper.darker(105));
             p.setPen(pen(kBlue, 1.5));
             p.setBrush(Qt::NoBrush);
             p.drawEllipse(QPointF(12, 12), 9, 9);
             p.setPen(pen(kDark, 2));
             p.drawLine(QPointF(12, 12), QPointF(12, 6));
             p.drawLine(QPointF(12, 12), QPointF(16, 14));
         }},
        {"extracto",
         [](QPainter& p) {
             page(p);
             p.setPen(Qt::NoPen);
             p.setBrush(kBlue);
             p.drawRect(QRectF(6, 6, 8, 2.5));
             lines(p, 7, 17, 11.5, 3);
         }},
        {"pyg",
         [](QPainter& p) {
             p.setPen(pen(kDark, 1));
             p.drawLine(QPointF(3, 13), QPointF(21, 13));
             p.setPen(Qt::NoPen);
             p.setBrush(kGreen);
             p.drawRect(QRectF(5, 4, 4, 9));
             p.drawRect(QRectF(15, 7, 4, 6));
             p.setBrush(kRed);
             p.drawRect(QRectF(10, 13, 4, 7));
         }},
        {"balance",
         [](QPainter& p) {
             p.setPen(pen(kDark, 1.5));
             p.drawLine(QPointF(12, 4), QPointF(12, 20));
             p.drawLine(QPointF(7, 20), QPointF(17, 20));
             p.drawLine(QPointF(4, 7), QPointF(20, 7));
             p.setPen(pen(kGold.darker(140), 1));
             p.setBrush(kGold);
             // Chords that start at 180 degrees and sweep 180 fill the lower halves of two
             // circles. These are the pans, hung from the beam's ends by the strings drawn next.
             p.drawChord(QRectF(1, 8, 8, 8), 180 * 16, 180 * 16);
             p.drawChord(QRectF(15, 8, 8, 8), 180 * 16, 180 * 16);
             p.setPen(pen(kGrey, 1));
             p.drawLine(QPointF(4, 7), QPointF(1.5, 12));
             p.drawLine(QPointF(4, 7), QPointF(8.5, 12));
             p.drawLine(QPointF(20, 7), QPointF(15.5, 12));
             p.drawLine(QPointF(20, 7), QPointF(22.5, 12));
         }},
        {"sumas",
         [](QPainter& p) {
             p.setPen(pen(kBlue.darker(130), 1));
             p.setBrush(kPaper);
             p.drawRect(QRectF(3, 3, 18, 18));
             glyph(p, QString(QChar(0x03A3)), {3, 3, 18, 18}, kBlue, 15);
         }},
        {"grafico",
         [](QPainter& p) {
             p.setPen(pen(Qt::white, 1));
             p.setBrush(kBlue);
             // The blue and orange slices share one rectangle and together cover 300 degrees. The
             // green one uses a rectangle moved 2 right and 2 up, so it stands out of the pie into
             // the 60-degree gap the others leave.
             p.drawPie(QRectF(2, 3, 18, 18), 90 * 16, 200 * 16);
             p.setBrush(kOrange);
             p.drawPie(QRectF(2, 3, 18, 18), 290 * 16, 100 * 16);
             p.setBrush(kGreen);
             p.drawPie(QRectF(4, 1, 18, 18), 30 * 16, 60 * 16);
         }},
        {"regularizar",
         [](QPainter& p) {
             arrow(p, {3, 7}, {12, 12}, kGreen, 2.5);
             arrow(p, {3, 17}, {12, 12}, kRed, 2.5);
             disc(p, kBlue, {17, 12}, 4.5);
         }},
        {"deshacer",
         [](QPainter& p) {
             p.setPen(pen(kOrange, 3));
             p.setBrush(Qt::NoBrush);
             // An open arc from 0 to 200 degrees. Its end, at about (5.5, 15.4), falls inside the
             // downward triangle drawn next.
             p.drawArc(QRectF(5, 6, 15, 14), 0, 200 * 16);
             p.setPen(Qt::NoPen);
             p.setBrush(kOrange);
             p.drawPolygon(QPolygonF({QPointF(1, 13), QPointF(9, 13), QPointF(5, 19)}));
         }},
        {"cierre",
         [](QPainter& p) {
             p.setPen(pen(kGrey, 2.5));
             p.setBrush(Qt::NoBrush);
             // The upper half of an ellipse plus two short legs makes the shackle. The body drawn
             // after it covers the legs' lower ends.
             p.drawArc(QRectF(7, 3, 10, 12), 0, 180 * 16);
             p.drawLine(QPointF(7, 9), QPointF(7, 11));
             p.drawLine(QPointF(17, 9), QPointF(17, 11));
             p.setPen(pen(kGold.darker(150), 1));
             p.setBrush(kGold);
             p.drawRoundedRect(QRectF(4, 10, 16, 11), 2, 2);
             p.setBrush(kDark);
             p.drawEllipse(QPointF(12, 15), 1.5, 1.5);
         }},
        {"procesos",
         [](QPainter& p) {
             page(p, {3, 2, 16, 20});
             lines(p, 6, 14, 7, 3);
             disc(p, kGreen, {17, 17}, 5.5);
             p.setPen(Qt::NoPen);
             p.setBrush(Qt::white);
             // A white triangle pointing right, inside the small green disc.
             p.drawPolygon(QPolygonF({QPointF(15.5, 14), QPointF(15.5, 20), QPointF(20, 17)}));
         }},
        {"importar",
         [](QPainter& p) {
             p.setPen(pen(kGrey, 2));
             p.setBrush(Qt::NoBrush);
             p.drawPolyline(QPolygonF({QPointF(3, 14), QPointF(3, 20), QPointF(21, 20), QPointF(21, 14)}));
             arrow(p, {12, 2}, {12, 16}, kGreen, 3);
         }},
        {"email",
         [](QPainter& p) {
             p.setPen(pen(kBlue.darker(130), 1));
             p.setBrush(kPaper);
             p.drawRect(QRectF(2, 5, 20, 14));
             p.setPen(pen(kBlue, 1.5));
             p.drawPolyline(QPolygonF({QPointF(2, 5), QPointF(12, 13), QPointF(22, 5)}));
         }},
        {"copia",
         [](QPainter& p) {
             page(p, {8, 6, 13, 16}, QColor(225, 230, 236));
             page(p, {3, 2, 13, 16});
             lines(p, 5, 13, 8, 3);
         }},
        {"verificar",
         [](QPainter& p) {
             disc(p, kGreen);
             p.setPen(pen(Qt::white, 3));
             p.drawPolyline(QPolygonF({QPointF(6.5, 12.5), QPointF(10.5, 16.5), QPointF(17.5, 8)}));
         }},
        {"herramientas",
         [](QPainter& p) {
             p.setPen(pen(kGrey, 4));
             p.drawLine(QPointF(5, 19), QPointF(14, 10));
             p.setPen(pen(kGrey.darker(120), 1));
             p.setBrush(kGrey);
             p.drawEllipse(QPointF(16, 8), 5, 5);
             p.setBrush(kPaper);
             p.setPen(Qt::NoPen);
             p.drawRect(QRectF(16, 2, 3, 6));
         }},
        {"reasignar",
         [](QPainter& p) {
             arrow(p, {3, 8}, {21, 8}, kBlue, 2.5);
             arrow(p, {21, 16}, {3, 16}, kOrange, 2.5);
         }},
        {"actualizar",
         [](QPainter& p) { circleArrow(p, kBlue); }},
        {"calculadora",
         [](QPainter& p) {
             p.setPen(pen(kDark, 1));
             p.setBrush(kGrey);
             p.drawRoundedRect(QRectF(5, 2, 14, 20), 2, 2);
             p.setBrush(QColor(200, 230, 200));
             p.drawRect(QRectF(7, 4, 10, 4));
             p.setPen(Qt::NoPen);
             p.setBrush(kPaper);
             for (double y : {10.5, 14.0, 17.5})
                 for (double x : {7.0, 10.75, 14.5}) p.drawRect(QRectF(x, y, 2.5, 2.5));
         }},
        {"licencia",
         [](QPainter& p) {
             page(p);
             lines(p, 7, 17, 6, 2);
             disc(p, kRed, {14, 15}, 3.5);
             p.setPen(pen(kRed, 2));
             p.drawLine(QPointF(12.5, 18), QPointF(11.5, 22));
             p.drawLine(QPointF(15.5, 18), QPointF(16.5, 22));
         }},
        {"soporte",
         [](QPainter& p) {
             p.setPen(pen(kRed, 4.5));
             p.setBrush(Qt::NoBrush);
             p.drawEllipse(QPointF(12, 12), 7.5, 7.5);
             p.setPen(pen(Qt::white, 4.5));
             // Four white arcs of 25 degrees, 90 apart, cut the red ring into four segments. They
             // use the same pen width and the same radius of 7.5 around the same centre, so they
             // lie exactly over the ring.
             for (int a : {20, 110, 200, 290}) p.drawArc(QRectF(4.5, 4.5, 15, 15), a * 16, 25 * 16);
         }},
        {"acerca",
         [](QPainter& p) {
             disc(p, kBlue);
             glyph(p, QStringLiteral("i"), {2, 2, 20, 20}, Qt::white, 15);
         }},
        {"internal",
         [](QPainter& p) {
             p.setPen(pen(kDark, 1.5));
             for (double y : {9.0, 13.0, 17.0}) p.drawLine(QPointF(3, y), QPointF(21, y));
             p.setPen(pen(kDark, 1));
             p.setBrush(kRed);
             p.drawEllipse(QRectF(6, 5, 12, 16));
             p.setBrush(kDark);
             p.drawEllipse(QPointF(12, 5), 3, 3);
             p.setPen(pen(kDark, 1));
             p.drawLine(QPointF(12, 8), QPointF(12, 21));
         }},
        {"documento", [](QPainter& p) { page(p); lines(p, 7, 17, 8, 4); }},
    };
    return all;
}

// Draws its picture at each size asked for, so it stays sharp everywhere.
class PictureEngine : public QIconEngine {
public:
    // Holds its own copy of the drawing function, and clone gives a new engine the same function.
    // Each copy of an icon therefore owns a working engine.
    explicit PictureEngine(Draw draw) : draw_(std::move(draw)) {}
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
        // save and restore bracket the call, so the transform, hints and opacity set here do not
        // stay on a painter the caller goes on using.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setRenderHint(QPainter::TextAntialiasing);
        // Move the origin to the rectangle's corner, then scale so 24 units span its width and
        // height. A 32 by 32 rectangle gives 4/3 both ways. A rectangle that is not square
        // stretches the picture: 32 by 16 gives 4/3 across and 2/3 down.
        painter->translate(rect.topLeft());
        painter->scale(rect.width() / 24.0, rect.height() / 24.0);
        // Only the disabled mode changes the look, fading the picture to 40%. Every other mode,
        // and any state, draws it unchanged.
        if (mode == QIcon::Disabled) painter->setOpacity(0.4);
        draw_(*painter);
        painter->restore();
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        // A new QPixmap's pixels are undefined, so it is cleared to transparent first; paint then
        // draws over the whole pixmap.
        QPixmap pm(size);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        paint(&p, QRect(QPoint(0, 0), size), mode, state);
        return pm;
    }
    QIconEngine* clone() const override { return new PictureEngine(draw_); }
    // The key names this kind of engine and is the same for every picture.
    QString key() const override { return QStringLiteral("tallyra"); }

private:
    Draw draw_;
};

}  // namespace

// Unknown names fall back to the "documento" entry. The table holds that entry, so the second find
// always succeeds. Each call makes a new engine, and the QIcon takes ownership of it.
QIcon programIcon(std::string_view name) {
    const auto& all = pictures();
    auto it = all.find(name);
    if (it == all.end()) it = all.find("documento");
    return QIcon(new PictureEngine(it->second));
}

// count on a map is 0 or 1. There is no fallback here, unlike programIcon, so any name missing
// from the table gives false.
bool hasProgramIcon(std::string_view name) { return pictures().count(name) > 0; }

std::vector<std::string> programIconNames() {
    // Names come in the map's sorted order, and the vector is built fresh on each call.
    std::vector<std::string> out;
    for (const auto& [name, draw] : pictures()) out.push_back(name);
    return out;
}

}  // namespace tallyra
