/*
 * Draws the program's icons, button pictures and window backgrounds in code with QPainter. Small
 * pictures are lambdas over a 64 × 64 design space: a public function picks one, and cached()
 * renders it through render() once per key and size into a hash that lives for the whole run. The
 * shape helpers set their own pen and brush and pass state only through the painter, so a later
 * step must reset what an earlier one left behind; for example, sheet() ends with no pen. The
 * navigation background and the about picture are painted at pixel scale instead, with parts
 * placed through px() and the tab list from commands::navigationTabs().
 */
#include "core/ui/Pictures.h"

#include "core/Commands.h"
#include "core/ui/FormLayout.h"

#include <QHash>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <functional>

namespace vrmx::ui::pictures {

namespace {

// Every icon is drawn in a 64 × 64 design space, scaled into the middle of
// the picture.
using Drawing = std::function<void(QPainter&)>;

// Renders one drawing into a new transparent pixmap: the largest centred square that fits the
// picture receives the 64-unit design space. For an 80 × 48 picture the side is 48, the origin
// moves to (16, 0) and the scale is 0.75, so design point (64, 64) lands at pixel (64, 48).
QPixmap render(const QSize& size, const Drawing& draw)
{
    QPixmap pm(size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal side = qMin(size.width(), size.height());
    p.translate((size.width() - side) / 2.0, (size.height() - side) / 2.0);
    p.scale(side / 64.0, side / 64.0);
    draw(p);
    return pm;
}

// Returns the pixmap for key at size, rendering only on the first request. The cache key is
// key@WxH, e.g. "tb3@32x32", so each size is drawn once. The drawing itself is not part of the
// key, so a caller must put everything that changes the picture into key; otherwise a later call
// with a different drawing gets the earlier picture.
QPixmap cached(const QString& key, const QSize& size, const Drawing& draw)
{
    static QHash<QString, QPixmap> cache;
    const QString k = key + QLatin1Char('@') + QString::number(size.width()) + QLatin1Char('x') +
                      QString::number(size.height());
    auto it = cache.find(k);
    if (it == cache.end())
        it = cache.insert(k, render(size, draw));
    return *it;
}

// Shared palette; kOutline is the usual stroke colour and kCarton the cardboard colour used by
// box().
const QColor kOutline(40, 48, 60);
const QColor kGreen(46, 160, 67);
const QColor kRed(214, 60, 48);
const QColor kBlue(40, 110, 200);
const QColor kOrange(235, 150, 40);
const QColor kCarton(205, 160, 100);

// Sets only the pen. Round caps and joins keep thick strokes such as arrows and the roof line from
// ending in square corners, and the width defaults to 2 design units.
void pen(QPainter& p, const QColor& c, qreal w = 2)
{
    p.setPen(QPen(c, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
}

// Sets only the brush: a vertical gradient from the colour lightened by 30% at r's top edge to the
// plain colour at its bottom. The caller draws the shape afterwards, and the gradient follows r,
// not the shape.
void fill(QPainter& p, const QColor& top, const QRectF& r)
{
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, top.lighter(130));
    g.setColorAt(1, top);
    p.setBrush(g);
}

// Draws a gabled building in r with its eaves at 38% of the height, so for r = (4, 20, 34, 38) the
// eaves are at y ≈ 34.4 and the ridge at y = 20. The roof is a separate, wider stroke 2 units
// outside the wall outline and is painted afterwards, so its colour covers the wall's top edges.
void warehouse(QPainter& p, const QRectF& r, const QColor& roof)
{
    QPainterPath path;
    path.moveTo(r.left(), r.top() + r.height() * 0.38);
    path.lineTo(r.center().x(), r.top());
    path.lineTo(r.right(), r.top() + r.height() * 0.38);
    path.lineTo(r.right(), r.bottom());
    path.lineTo(r.left(), r.bottom());
    path.closeSubpath();
    pen(p, kOutline);
    fill(p, QColor(236, 232, 220), r);
    p.drawPath(path);
    QPainterPath top;
    top.moveTo(r.left() - 2, r.top() + r.height() * 0.40);
    top.lineTo(r.center().x(), r.top() - 2);
    top.lineTo(r.right() + 2, r.top() + r.height() * 0.40);
    pen(p, roof, 4);
    // NoBrush is needed because the roof path is open; a brush would fill the triangle under it.
    p.setBrush(Qt::NoBrush);
    p.drawPath(top);
    // The door is centred, 40% of the width and the lower 45% of the height, with three slats at
    // its quarter heights.
    const QRectF door(r.center().x() - r.width() * 0.2, r.top() + r.height() * 0.55, r.width() * 0.4,
                      r.height() * 0.45);
    pen(p, kOutline, 1.5);
    p.setBrush(QColor(150, 160, 175));
    p.drawRect(door);
    for (int i = 1; i < 4; ++i)
        p.drawLine(QPointF(door.left(), door.top() + door.height() * i / 4),
                   QPointF(door.right(), door.top() + door.height() * i / 4));
}

// Draws a filled arrow as one outline: a shaft w wide that stops 1.6·w before the tip, then a head
// 2.6·w wide. n is the unit normal to the direction, so offsets along n widen the shape on both
// sides. With w = 6 the head starts 9.6 units from to and reaches 7.8 units to each side.
void arrow(QPainter& p, QPointF from, QPointF to, const QColor& c, qreal w = 6)
{
    const QLineF line(from, to);
    const QLineF unit = line.unitVector();
    const QPointF d(unit.dx(), unit.dy());
    const QPointF n(-d.y(), d.x());
    const QPointF base = to - d * (w * 1.6);
    pen(p, c.darker(130), 1);
    p.setBrush(c);
    QPainterPath path;
    path.moveTo(from + n * (w / 2));
    path.lineTo(base + n * (w / 2));
    path.lineTo(base + n * w * 1.3);
    path.lineTo(to);
    path.lineTo(base - n * w * 1.3);
    path.lineTo(base - n * (w / 2));
    path.lineTo(from - n * (w / 2));
    path.closeSubpath();
    p.drawPath(path);
}

// Draws a carton in r in oblique projection. d, a quarter of the width, is the depth offset,
// giving a light top parallelogram, a dark right side and a front face of (width − d) × (height −
// d) in the lower left. For an 18-unit box d is 4.5. It ends with the tape pen set, so callers
// that stroke afterwards must set their own pen.
void box(QPainter& p, const QRectF& r)
{
    pen(p, kOutline, 1.5);
    const qreal d = r.width() * 0.25;
    QPolygonF top{{r.left(), r.top() + d}, {r.left() + d, r.top()}, {r.right(), r.top()}, {r.right() - d, r.top() + d}};
    QPolygonF side{{r.right() - d, r.top() + d}, {r.right(), r.top()}, {r.right(), r.bottom() - d},
                   {r.right() - d, r.bottom()}};
    p.setBrush(kCarton.lighter(120));
    p.drawPolygon(top);
    p.setBrush(kCarton.darker(115));
    p.drawPolygon(side);
    const QRectF front(r.left(), r.top() + d, r.width() - d, r.height() - d);
    p.setBrush(kCarton);
    p.drawRect(front);
    // Tape line down the middle of the front, reaching 35% of its height from the top.
    pen(p, QColor(160, 110, 60), 2);
    p.drawLine(QPointF(front.center().x(), front.top()), QPointF(front.center().x(), front.top() + front.height() * 0.35));
}

// Draws a page whose top-right corner is folded down by f, a quarter of the width, with a coloured
// heading band below the top edge. It leaves the painter with no pen, so anything drawn afterwards
// must set its own pen, as tableLines, bars and the other signs do.
void sheet(QPainter& p, const QRectF& r, const QColor& band)
{
    const qreal f = r.width() * 0.25;
    QPainterPath path;
    path.moveTo(r.topLeft());
    path.lineTo(r.right() - f, r.top());
    path.lineTo(r.right(), r.top() + f);
    path.lineTo(r.bottomRight());
    path.lineTo(r.bottomLeft());
    path.closeSubpath();
    pen(p, kOutline, 1.5);
    p.setBrush(Qt::white);
    p.drawPath(path);
    p.setBrush(QColor(220, 226, 235));
    p.drawPolygon(QPolygonF{{r.right() - f, r.top()}, {r.right() - f, r.top() + f}, {r.right(), r.top() + f}});
    p.setPen(Qt::NoPen);
    p.setBrush(band);
    // The band starts 1 unit inside the left edge and stops 1 unit short of the fold, so it does
    // not cover the outline.
    p.drawRect(QRectF(r.left() + 1, r.top() + f * 0.4, r.width() - f - 2, f * 0.5));
}

// Four rows spaced h/3.5 apart, so the last lies at about 86% of the height and the area stays
// open below it; for a height of 28 they fall at 0, 8, 16 and 24. One column divider sits at 35%
// of the width.
void tableLines(QPainter& p, const QRectF& r)
{
    pen(p, QColor(120, 130, 145), 1.5);
    for (int i = 0; i < 4; ++i) {
        const qreal y = r.top() + i * r.height() / 3.5;
        p.drawLine(QPointF(r.left(), y), QPointF(r.right(), y));
    }
    p.drawLine(QPointF(r.left() + r.width() * 0.35, r.top()), QPointF(r.left() + r.width() * 0.35, r.bottom()));
}

// Four bottom-aligned bars, each a fifth of the width, spaced 1.3 widths apart, with the fixed
// height fractions below. For a width of 30 the bars are 6 wide and start at 0, 7.8, 15.6 and
// 23.4, and the last ends at 29.4, just inside r.
void bars(QPainter& p, const QRectF& r, const QColor& c)
{
    const qreal heights[] = {0.45, 0.8, 0.6, 1.0};
    const qreal w = r.width() / 5.0;
    pen(p, c.darker(140), 1);
    for (int i = 0; i < 4; ++i) {
        const QRectF bar(r.left() + i * w * 1.3, r.bottom() - r.height() * heights[i], w, r.height() * heights[i]);
        // Each bar gets its own gradient, so the shading runs over that bar's height rather than
        // over r.
        fill(p, c, bar);
        p.drawRect(bar);
    }
}

// Draws a bust: a head of radius 0.55·s around head, and shoulders as a closed cubic arch between
// (x ± s, y + 2.2·s). The arch's highest point is at y + s, leaving a gap of 0.45·s under the
// head.
void person(QPainter& p, QPointF head, qreal s, const QColor& c)
{
    pen(p, c.darker(150), 1.2);
    QRadialGradient g(head, s);
    g.setColorAt(0, QColor(255, 225, 190));
    g.setColorAt(1, QColor(225, 180, 140));
    p.setBrush(g);
    p.drawEllipse(head, s * 0.55, s * 0.55);
    QPainterPath body;
    body.moveTo(head.x() - s, head.y() + s * 2.2);
    body.cubicTo(head.x() - s, head.y() + s * 0.6, head.x() + s, head.y() + s * 0.6, head.x() + s, head.y() + s * 2.2);
    body.closeSubpath();
    p.setBrush(c);
    p.drawPath(body);
}

// Draws a lorry side-on: a blue load box over the left 62% and an orange cab from 64% with a
// sloped front, both down to 70% of the height. The wheels have radius 0.16·h and are centred wr
// above the bottom, so they touch r's bottom edge and slightly overlap the body.
void truck(QPainter& p, const QRectF& r)
{
    pen(p, kOutline, 1.2);
    p.setBrush(kBlue);
    p.drawRect(QRectF(r.left(), r.top(), r.width() * 0.62, r.height() * 0.7));
    p.setBrush(kOrange);
    QPolygonF cab{{r.left() + r.width() * 0.64, r.top() + r.height() * 0.2},
                  {r.right() - r.width() * 0.1, r.top() + r.height() * 0.2},
                  {r.right(), r.top() + r.height() * 0.45},
                  {r.right(), r.top() + r.height() * 0.7},
                  {r.left() + r.width() * 0.64, r.top() + r.height() * 0.7}};
    p.drawPolygon(cab);
    p.setBrush(QColor(50, 50, 50));
    const qreal wr = r.height() * 0.16;
    p.drawEllipse(QPointF(r.left() + r.width() * 0.2, r.bottom() - wr), wr, wr);
    p.drawEllipse(QPointF(r.left() + r.width() * 0.82, r.bottom() - wr), wr, wr);
}

// One polygon gives the building a two-tooth sawtooth roof and a chimney over the right 15% under
// a single outline; three windows follow at 8%, 36% and 64% of the width.
void factory(QPainter& p, const QRectF& r)
{
    pen(p, kOutline, 1.2);
    p.setBrush(QColor(170, 120, 90));
    QPolygonF f{{r.left(), r.bottom()},
                {r.left(), r.top() + r.height() * 0.45},
                {r.left() + r.width() * 0.3, r.top() + r.height() * 0.25},
                {r.left() + r.width() * 0.3, r.top() + r.height() * 0.45},
                {r.left() + r.width() * 0.6, r.top() + r.height() * 0.25},
                {r.left() + r.width() * 0.6, r.top() + r.height() * 0.45},
                {r.right() - r.width() * 0.15, r.top() + r.height() * 0.45},
                {r.right() - r.width() * 0.15, r.top()},
                {r.right(), r.top()},
                {r.right(), r.bottom()}};
    p.drawPolygon(f);
    p.setBrush(QColor(255, 230, 120));
    for (int i = 0; i < 3; ++i)
        p.drawRect(QRectF(r.left() + r.width() * (0.08 + i * 0.28), r.top() + r.height() * 0.62, r.width() * 0.14,
                          r.height() * 0.18));
}

// The path climbs the right edge to 40% of the height, then arcs 180° counter-clockwise over the
// top. The arc's rectangle is 80% of the height, so its centre sits at that same 40% and the arc
// starts exactly where the line ended. A downward arrow finishes the left leg from half height to
// the bottom.
void uturn(QPainter& p, const QRectF& r, const QColor& c)
{
    pen(p, c, 5);
    p.setBrush(Qt::NoBrush);
    QPainterPath path;
    path.moveTo(r.right(), r.bottom());
    path.lineTo(r.right(), r.top() + r.height() * 0.4);
    path.arcTo(QRectF(r.left(), r.top(), r.width(), r.height() * 0.8), 0, 180);
    path.lineTo(r.left(), r.top() + r.height() * 0.55);
    p.drawPath(path);
    arrow(p, QPointF(r.left(), r.top() + r.height() * 0.5), QPointF(r.left(), r.bottom()), c, 4);
}

// Two people side by side, the second darker, each sized by a fifth of r's width.
void hand(QPainter& p, const QRectF& r, const QColor& c)
{
    person(p, QPointF(r.left() + r.width() * 0.3, r.top() + r.height() * 0.2), r.width() * 0.2, c);
    person(p, QPointF(r.left() + r.width() * 0.75, r.top() + r.height() * 0.2), r.width() * 0.2, c.darker(130));
}

// Coin of radius r with its highlight shifted up and left by r/3, and a currency sign set at 1.3·r
// pixels, 13 for r = 10, centred in the coin's bounding square. It leaves the pen set to the text
// colour.
void coin(QPainter& p, QPointF c, qreal r)
{
    pen(p, QColor(160, 110, 0), 1.5);
    QRadialGradient g(c - QPointF(r / 3, r / 3), r * 1.4);
    g.setColorAt(0, QColor(255, 240, 150));
    g.setColorAt(1, QColor(230, 170, 20));
    p.setBrush(g);
    p.drawEllipse(c, r, r);
    QFont f = uiFont();
    f.setPixelSize(int(r * 1.3));
    f.setBold(true);
    p.setFont(f);
    p.setPen(QColor(150, 90, 0));
    p.drawText(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), Qt::AlignCenter, QStringLiteral("¥"));
}

// A page with a red header over the top 28% and a 3 × 4 grid of day cells below it, each cell 12%
// wide and 11% high.
void calendar(QPainter& p, const QRectF& r)
{
    pen(p, kOutline, 1.5);
    p.setBrush(Qt::white);
    p.drawRoundedRect(r, 3, 3);
    p.setBrush(kRed);
    p.drawRect(QRectF(r.left(), r.top(), r.width(), r.height() * 0.28));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(120, 130, 145));
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 4; ++col)
            p.drawRect(QRectF(r.left() + r.width() * (0.1 + col * 0.22), r.top() + r.height() * (0.4 + row * 0.19),
                              r.width() * 0.12, r.height() * 0.11));
}

// The handle is drawn first so the translucent lens, drawn over it, hides its inner end; the
// handle and rim widths scale with r, at 45% and 22% of it.
void magnifier(QPainter& p, QPointF c, qreal r)
{
    pen(p, QColor(90, 60, 30), r * 0.45);
    p.drawLine(c + QPointF(r * 0.7, r * 0.7), c + QPointF(r * 1.7, r * 1.7));
    pen(p, kOutline, r * 0.22);
    QRadialGradient g(c, r);
    g.setColorAt(0, QColor(230, 245, 255, 230));
    g.setColorAt(1, QColor(160, 200, 240, 230));
    p.setBrush(g);
    p.drawEllipse(c, r, r);
}

// The outline alternates between radius 0.78·r and r every π/8 over 16 vertices, so the eight odd
// vertices are tooth tips. The centre circle is added to the same path, and under the path's
// default odd-even fill it stays empty as the axle hole.
void gear(QPainter& p, QPointF c, qreal r, const QColor& col)
{
    QPainterPath path;
    const int teeth = 8;
    for (int i = 0; i < teeth * 2; ++i) {
        const qreal a = i * M_PI / teeth;
        const qreal rr = (i % 2) ? r : r * 0.78;
        const QPointF pt(c.x() + rr * std::cos(a), c.y() + rr * std::sin(a));
        // The first point starts the subpath; every later one extends it.
        i ? path.lineTo(pt) : path.moveTo(pt);
    }
    path.closeSubpath();
    path.addEllipse(c, r * 0.3, r * 0.3);
    pen(p, col.darker(150), 1);
    p.setBrush(col);
    p.drawPath(path);
}

// A board with a white sheet inset 10% at the sides and top and 6% at the bottom, a clip reaching
// 3 units above the top edge, and three rows, each a green tick followed by a grey line.
void clipboard(QPainter& p, const QRectF& r)
{
    pen(p, kOutline, 1.5);
    p.setBrush(QColor(170, 120, 70));
    p.drawRoundedRect(r, 3, 3);
    p.setBrush(Qt::white);
    p.drawRect(r.adjusted(r.width() * 0.1, r.height() * 0.1, -r.width() * 0.1, -r.height() * 0.06));
    p.setBrush(QColor(180, 180, 190));
    p.drawRoundedRect(QRectF(r.center().x() - r.width() * 0.2, r.top() - 3, r.width() * 0.4, r.height() * 0.12), 2, 2);
    for (int i = 0; i < 3; ++i) {
        const qreal y = r.top() + r.height() * (0.32 + i * 0.2);
        pen(p, kGreen, 2.5);
        // The tick's rise of ±4 units is fixed in design units and does not scale with r.
        p.drawPolyline(QPolygonF{{r.left() + r.width() * 0.2, y},
                                 {r.left() + r.width() * 0.28, y + 4},
                                 {r.left() + r.width() * 0.4, y - 4}});
        pen(p, QColor(120, 130, 145), 1.5);
        p.drawLine(QPointF(r.left() + r.width() * 0.48, y), QPointF(r.right() - r.width() * 0.18, y));
    }
}

// Two mirrored cubic halves meet at the top centre to form the bell, shaded by a horizontal
// gradient, with a red clapper at the bottom.
void bell(QPainter& p, const QRectF& r)
{
    pen(p, QColor(150, 100, 0), 1.5);
    QLinearGradient g(r.topLeft(), r.topRight());
    g.setColorAt(0, QColor(255, 220, 90));
    g.setColorAt(1, QColor(220, 160, 20));
    p.setBrush(g);
    QPainterPath path;
    path.moveTo(r.left(), r.bottom() - r.height() * 0.15);
    path.cubicTo(r.left() + r.width() * 0.2, r.bottom() - r.height() * 0.3, r.left() + r.width() * 0.1, r.top(),
                 r.center().x(), r.top());
    path.cubicTo(r.right() - r.width() * 0.1, r.top(), r.right() - r.width() * 0.2, r.bottom() - r.height() * 0.3,
                 r.right(), r.bottom() - r.height() * 0.15);
    path.closeSubpath();
    p.drawPath(path);
    p.setBrush(kRed);
    p.drawEllipse(QPointF(r.center().x(), r.bottom() - r.height() * 0.08), r.width() * 0.1, r.width() * 0.1);
}

// A body with a green display across the top 22% and a 4 × 3 key grid from 34% downward in steps
// of 16%; only the bottom-right key is orange.
void calculator(QPainter& p, const QRectF& r)
{
    pen(p, kOutline, 1.5);
    fill(p, QColor(90, 100, 120), r);
    p.drawRoundedRect(r, 4, 4);
    p.setBrush(QColor(200, 230, 200));
    p.drawRect(QRectF(r.left() + 4, r.top() + 4, r.width() - 8, r.height() * 0.22));
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 3; ++col) {
            p.setBrush(row == 3 && col == 2 ? kOrange : QColor(235, 235, 240));
            // Each key is a third of the inner width, less a 3-unit gap.
            p.drawRect(QRectF(r.left() + 5 + col * (r.width() - 10) / 3.0, r.top() + r.height() * (0.34 + row * 0.16),
                              (r.width() - 10) / 3.0 - 3, r.height() * 0.12));
        }
}

// Draws a pencil with its point at tip, pointing down and to the left. The shape is built along +x
// from the origin and then rotated by −45°, which on the y-down canvas turns +x up and to the
// right. save and restore keep the transform from reaching later drawing; the first 20% of len is
// the point.
void pencil(QPainter& p, QPointF tip, qreal len)
{
    p.save();
    p.translate(tip);
    p.rotate(-45);
    pen(p, kOutline, 1);
    p.setBrush(kOrange);
    p.drawRect(QRectF(len * 0.2, -len * 0.08, len * 0.8, len * 0.16));
    p.setBrush(QColor(240, 210, 160));
    p.drawPolygon(QPolygonF{{0, 0}, {len * 0.2, -len * 0.08}, {len * 0.2, len * 0.08}});
    p.restore();
}

// A dial with a red needle pointing up and a blue one pointing down, each reaching 85% of the
// radius.
void compass(QPainter& p, QPointF c, qreal r)
{
    pen(p, kOutline, 1.5);
    QRadialGradient g(c, r);
    g.setColorAt(0, Qt::white);
    g.setColorAt(1, QColor(190, 215, 240));
    p.setBrush(g);
    p.drawEllipse(c, r, r);
    p.setPen(Qt::NoPen);
    p.setBrush(kRed);
    p.drawPolygon(QPolygonF{c + QPointF(0, -r * 0.85), c + QPointF(r * 0.22, 0), c + QPointF(-r * 0.22, 0)});
    p.setBrush(kBlue);
    p.drawPolygon(QPolygonF{c + QPointF(0, r * 0.85), c + QPointF(r * 0.22, 0), c + QPointF(-r * 0.22, 0)});
}

// Two uprights and three boards at 33%, 66% and 99% of the height, each with a box standing on it,
// alternately near the left edge and further right. The outline pen is set again on each pass
// because box() leaves its tape pen behind.
void shelves(QPainter& p, const QRectF& r)
{
    pen(p, kOutline, 2);
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.drawLine(r.topRight(), r.bottomRight());
    for (int i = 0; i < 3; ++i) {
        const qreal y = r.top() + r.height() * (0.33 + i * 0.33);
        pen(p, kOutline, 2);
        p.drawLine(QPointF(r.left(), y), QPointF(r.right(), y));
        box(p, QRectF(r.left() + 3 + (i % 2) * r.width() * 0.45, y - r.height() * 0.26, r.width() * 0.36,
                      r.height() * 0.25));
    }
}

// Plain door whose knob has a fixed radius of 2.2 units, placed a fifth of the width in from the
// right edge.
void door(QPainter& p, const QRectF& r)
{
    pen(p, kOutline, 1.5);
    p.setBrush(QColor(150, 100, 60));
    p.drawRect(r);
    p.setBrush(QColor(255, 210, 80));
    p.drawEllipse(QPointF(r.right() - r.width() * 0.2, r.center().y()), 2.2, 2.2);
}

// A server: a tower with its drive bays and lights.
void server(QPainter& p, const QRectF& r)
{
    pen(p, kOutline, 1.5);
    fill(p, QColor(120, 130, 145), r);
    p.drawRoundedRect(r, 3, 3);
    for (int i = 0; i < 3; ++i) {
        // Three bays spaced 20% of the height apart, starting 6 units down; the first light is
        // green and the rest are orange.
        const QRectF bay(r.left() + 4, r.top() + 6 + i * r.height() * 0.2, r.width() - 8, r.height() * 0.12);
        p.setBrush(QColor(60, 66, 78));
        p.drawRect(bay);
        p.setBrush(i == 0 ? kGreen : kOrange);
        p.drawEllipse(QPointF(bay.right() - 4, bay.center().y()), 1.6, 1.6);
    }
}

// A client: a screen on its stand.
void screen(QPainter& p, const QRectF& r)
{
    // A frame over the top 72% of r holds a gradient screen inset 3 units, then a 6-unit neck and
    // a base along the bottom 12%.
    pen(p, kOutline, 1.5);
    p.setBrush(QColor(70, 76, 90));
    p.drawRoundedRect(QRectF(r.left(), r.top(), r.width(), r.height() * 0.72), 2, 2);
    QLinearGradient g(r.topLeft(), r.bottomRight());
    g.setColorAt(0, QColor(150, 200, 250));
    g.setColorAt(1, kBlue);
    p.setBrush(g);
    p.drawRect(QRectF(r.left() + 3, r.top() + 3, r.width() - 6, r.height() * 0.72 - 6));
    p.setBrush(QColor(110, 116, 130));
    p.drawRect(QRectF(r.center().x() - 3, r.top() + r.height() * 0.72, 6, r.height() * 0.16));
    p.drawRoundedRect(QRectF(r.center().x() - r.width() * 0.25, r.bottom() - r.height() * 0.12, r.width() * 0.5,
                             r.height() * 0.12),
                      2, 2);
}

// A document moving goods: the warehouse, an arrow in or out, and a sign of
// the kind of movement.
Drawing movement(bool in, const std::function<void(QPainter&)>& sign)
{
    // The warehouse stays on the left. An incoming movement gets a green roof and a green arrow
    // from the top right into it; an outgoing one gets a red roof and a red arrow leaving it
    // towards the top right. sign is painted last, over whatever lies beneath it.
    return [in, sign](QPainter& p) {
        warehouse(p, QRectF(4, 20, 34, 38), in ? kGreen : kRed);
        if (in)
            arrow(p, QPointF(60, 16), QPointF(32, 34), kGreen);
        else
            arrow(p, QPointF(26, 36), QPointF(60, 18), kRed);
        sign(p);
    };
}

// A report: a sheet with its heading band in the page's colour and a sign.
Drawing report(const QColor& band, const std::function<void(QPainter&)>& sign)
{
    // The sheet fills x 10–50 and y 4–58 of the design space, and the sign is painted over it.
    return [band, sign](QPainter& p) {
        sheet(p, QRectF(10, 4, 40, 54), band);
        sign(p);
    };
}

// Heading colour of a report page. The index is clamped, so a page below 0 gets the first colour
// and one above 5 the last; page 7 draws like page 5.
QColor pageColour(int page)
{
    static const QColor colours[] = {{20, 110, 120}, {30, 80, 160}, {150, 40, 40},
                                     {40, 120, 50},  {170, 90, 30}, {110, 50, 140}};
    return colours[qBound(0, page, 5)];
}

// Picks the drawing for a navigation control by its name. A summary shows bars in the band colour
// and a detail shows table lines; the darker-band variants pair with the plain ones of the same
// page colour. The table is built once, on the first call.
Drawing navigationDrawing(const QString& control)
{
    const auto summary = [](const QColor& c) {
        return report(c, [c](QPainter& p) { bars(p, QRectF(15, 26, 30, 26), c); });
    };
    const auto detail = [](const QColor& c) {
        return report(c, [](QPainter& p) { tableLines(p, QRectF(15, 24, 30, 28)); });
    };
    static const QHash<QString, Drawing> drawings{
        {QStringLiteral("Picture17"),
         [](QPainter& p) {
             box(p, QRectF(2, 4, 18, 18));
             box(p, QRectF(2, 26, 18, 18));
             arrow(p, QPointF(22, 24), QPointF(34, 30), kGreen, 4);
             box(p, QRectF(34, 18, 28, 28));
             gear(p, QPointF(14, 54), 8, QColor(120, 130, 150));
         }},
        {QStringLiteral("Picture18"),
         [](QPainter& p) {
             box(p, QRectF(2, 18, 28, 28));
             arrow(p, QPointF(30, 30), QPointF(42, 24), kRed, 4);
             box(p, QRectF(44, 4, 18, 18));
             box(p, QRectF(44, 28, 18, 18));
             gear(p, QPointF(50, 56), 7, QColor(120, 130, 150));
         }},
        {QStringLiteral("Picture19"),
         [](QPainter& p) {
             warehouse(p, QRectF(2, 24, 24, 30), kBlue);
             warehouse(p, QRectF(38, 24, 24, 30), kGreen);
             arrow(p, QPointF(14, 14), QPointF(52, 14), kOrange, 5);
         }},
        {QStringLiteral("Picture20"), [](QPainter& p) { clipboard(p, QRectF(12, 6, 40, 54)); }},
        {QStringLiteral("Picture2"), movement(true, [](QPainter& p) { truck(p, QRectF(36, 40, 26, 20)); })},
        {QStringLiteral("Picture3"), movement(true, [](QPainter& p) { uturn(p, QRectF(42, 38, 18, 22), kOrange); })},
        {QStringLiteral("Picture4"), movement(true, [](QPainter& p) { factory(p, QRectF(38, 38, 24, 22)); })},
        {QStringLiteral("Picture5"),
         movement(true,
                  [](QPainter& p) {
                      box(p, QRectF(40, 42, 14, 14));
                      uturn(p, QRectF(50, 36, 12, 16), kOrange);
                  })},
        {QStringLiteral("Picture7"), movement(true, [](QPainter& p) { hand(p, QRectF(36, 38, 26, 22), kBlue); })},
        {QStringLiteral("Picture6"), movement(true, [](QPainter& p) { hand(p, QRectF(36, 38, 26, 22), kOrange); })},
        {QStringLiteral("Picture12"), movement(false, [](QPainter& p) { truck(p, QRectF(36, 40, 26, 20)); })},
        {QStringLiteral("Picture13"), movement(false, [](QPainter& p) { coin(p, QPointF(50, 50), 10); })},
        {QStringLiteral("Picture14"), movement(false, [](QPainter& p) { person(p, QPointF(50, 40), 7, kBlue); })},
        {QStringLiteral("Picture15"), movement(false, [](QPainter& p) { hand(p, QRectF(36, 38, 26, 22), kBlue); })},
        {QStringLiteral("Picture16"), movement(false, [](QPainter& p) { hand(p, QRectF(36, 38, 26, 22), kOrange); })},
        {QStringLiteral("Picture21"), summary(pageColour(3))},
        {QStringLiteral("Picture22"), detail(pageColour(3))},
        {QStringLiteral("Picture23"), summary(pageColour(3).darker(130))},
        {QStringLiteral("Picture24"), detail(pageColour(3).darker(130))},
        {QStringLiteral("Picture25"), summary(pageColour(4))},
        {QStringLiteral("Picture26"), detail(pageColour(4))},
        {QStringLiteral("Picture27"), summary(pageColour(4).darker(130))},
        {QStringLiteral("Picture28"), detail(pageColour(4).darker(130))},
        {QStringLiteral("Picture29"),
         report(pageColour(4),
                [](QPainter& p) {
                    bars(p, QRectF(15, 30, 24, 22), pageColour(4));
                    coin(p, QPointF(48, 48), 10);
                })},
        {QStringLiteral("Picture30"),
         report(pageColour(4).darker(130),
                [](QPainter& p) {
                    box(p, QRectF(14, 30, 20, 20));
                    coin(p, QPointF(48, 48), 10);
                })},
        {QStringLiteral("Picture31"),
         report(pageColour(4),
                [](QPainter& p) {
                    tableLines(p, QRectF(15, 24, 30, 28));
                    coin(p, QPointF(48, 50), 9);
                })},
        {QStringLiteral("Picture32"),
         report(pageColour(4), [](QPainter& p) { calendar(p, QRectF(20, 26, 36, 32)); })},
        {QStringLiteral("Picture33"), summary(pageColour(5))},
        {QStringLiteral("Picture34"), detail(pageColour(5))},
        {QStringLiteral("Picture35"), summary(pageColour(5).darker(130))},
        {QStringLiteral("Picture36"), detail(pageColour(5).darker(130))},
        {QStringLiteral("Picture37"), summary(pageColour(0))},
        {QStringLiteral("Picture38"), detail(pageColour(0))},
        {QStringLiteral("Picture39"), summary(pageColour(0).darker(130))},
        {QStringLiteral("Picture40"), detail(pageColour(0).darker(130))},
        {QStringLiteral("Picture8"), [](QPainter& p) { box(p, QRectF(8, 12, 48, 46)); }},
        {QStringLiteral("Picture9"),
         [](QPainter& p) {
             warehouse(p, QRectF(30, 14, 30, 40), kBlue);
             person(p, QPointF(16, 24), 10, kGreen);
         }},
        {QStringLiteral("Picture10"),
         [](QPainter& p) {
             person(p, QPointF(18, 18), 10, kBlue);
             person(p, QPointF(46, 30), 10, kGreen);
             arrow(p, QPointF(30, 12), QPointF(46, 12), kOrange, 4);
             arrow(p, QPointF(34, 58), QPointF(18, 58), kOrange, 4);
         }},
        {QStringLiteral("Picture11"),
         [](QPainter& p) {
             sheet(p, QRectF(6, 4, 38, 50), kBlue);
             tableLines(p, QRectF(11, 22, 26, 24));
             magnifier(p, QPointF(40, 38), 11);
         }},
    };
    static const Drawing plainBox = [](QPainter& p) { box(p, QRectF(8, 12, 48, 46)); };
    // A name missing from the table gets plainBox, the same picture as Picture8.
    return drawings.value(control, plainBox);
}

// Drawing for a toolbar button number. Any number not listed, 9 included, falls to the default
// box, the same picture as 12. Each case builds a fresh lambda on every call, even when toolbar()
// then finds the picture cached.
Drawing toolbarDrawing(int number)
{
    switch (number) {
    case 1:
        return [](QPainter& p) {
            sheet(p, QRectF(8, 4, 40, 54), QColor(100, 150, 220));
            tableLines(p, QRectF(13, 22, 28, 26));
            pencil(p, QPointF(38, 58), 30);
        };
    case 2:
        return [](QPainter& p) { calculator(p, QRectF(12, 4, 40, 56)); };
    case 3:
        return [](QPainter& p) { compass(p, QPointF(32, 32), 26); };
    case 4:
        return [](QPainter& p) { bars(p, QRectF(6, 8, 52, 50), kBlue); };
    case 5:
        return [](QPainter& p) {
            sheet(p, QRectF(8, 4, 44, 56), kGreen);
            tableLines(p, QRectF(13, 22, 32, 30));
        };
    case 6:
        return [](QPainter& p) { shelves(p, QRectF(6, 4, 52, 56)); };
    case 7:
        return [](QPainter& p) {
            warehouse(p, QRectF(2, 22, 28, 36), kBlue);
            warehouse(p, QRectF(34, 14, 28, 44), kGreen);
        };
    case 8:
        return [](QPainter& p) { bell(p, QRectF(8, 6, 48, 52)); };
    case 10:
        return [](QPainter& p) {
            person(p, QPointF(20, 16), 11, kBlue);
            person(p, QPointF(44, 28), 11, kGreen);
        };
    case 11:
        return [](QPainter& p) {
            door(p, QRectF(8, 6, 28, 52));
            arrow(p, QPointF(30, 32), QPointF(62, 32), kRed, 7);
        };
    case 12:
    default:
        return [](QPainter& p) { box(p, QRectF(6, 10, 52, 48)); };
    }
}

// The colour scheme of the navigation panel's background for each tab.
QColor schemeColour(int tab)
{
    static const QColor colours[] = {{24, 92, 110}, {32, 70, 140}, {120, 40, 60},
                                     {36, 100, 60}, {140, 80, 30}, {80, 50, 120}};
    return colours[qBound(0, tab, 5)];
}

// Draws one of the title bar's square marks. Kind 3 gets a red face and the others a lighter tint
// of scheme; the white symbol is a question mark for 0, a bottom line for 1, a square for 2 and a
// cross for anything else, each inset 6 pixels.
void titleMark(QPainter& p, const QRect& r, const QColor& scheme, int kind)
{
    p.setPen(QPen(scheme.darker(160), 1));
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, kind == 3 ? QColor(235, 110, 90) : scheme.lighter(170));
    g.setColorAt(1, kind == 3 ? QColor(190, 50, 40) : scheme.lighter(120));
    p.setBrush(g);
    p.drawRoundedRect(r, 3, 3);
    p.setPen(QPen(Qt::white, 2));
    const QRect in = r.adjusted(6, 6, -6, -6);
    switch (kind) {
    case 0: {
        QFont f = uiFont();
        f.setBold(true);
        f.setPixelSize(13);
        p.setFont(f);
        p.drawText(r, Qt::AlignCenter, QStringLiteral("?"));
        break;
    }
    case 1:
        p.drawLine(in.bottomLeft(), in.bottomRight());
        break;
    case 2:
        p.setBrush(Qt::NoBrush);
        p.drawRect(in);
        break;
    default:
        p.drawLine(in.topLeft(), in.bottomRight());
        p.drawLine(in.topRight(), in.bottomLeft());
        break;
    }
}

} // namespace

// Toolbar pictures are square, and the key carries the number, so each number and size is drawn
// once; number 4 at 24 pixels becomes "tb4@24x24".
QPixmap toolbar(int number, int size)
{
    return cached(QStringLiteral("tb%1").arg(number), QSize(size, size), toolbarDrawing(number));
}

// The control name is part of the key, so two controls that share a drawing still get separate
// cache entries.
QPixmap navigationButton(const QString& control, const QSize& size)
{
    return cached(QStringLiteral("nav-") + control, size, navigationDrawing(control));
}

// Paints the navigation window's whole 638 × 454 background for a tab and keeps it by tab number
// for the rest of the run. No transparent fill is needed because the body gradient covers every
// pixel. Tab numbers past the last colour share its scheme but are cached under their own number.
QPixmap navigationBackground(int tab)
{
    static QHash<int, QPixmap> cache;
    if (cache.contains(tab))
        return cache.value(tab);
    const QSize size(638, 454);
    QPixmap pm(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor scheme = schemeColour(tab);

    QLinearGradient body(0, 0, 0, size.height());
    body.setColorAt(0, scheme.lighter(190));
    body.setColorAt(1, scheme.lighter(150));
    p.fillRect(pm.rect(), body);
    p.setPen(QPen(scheme.darker(150), 2));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRect(1, 1, size.width() - 2, size.height() - 2));

    // Title bar with its marks; only the close mark is live (a click area lies over it).
    QLinearGradient title(0, 0, 0, 30);
    title.setColorAt(0, scheme.lighter(140));
    title.setColorAt(1, scheme);
    p.fillRect(QRect(2, 2, size.width() - 4, 28), title);
    // The close mark's rectangle comes from px(). The four marks sit in a row 24 pixels apart:
    // kind 3 at this rectangle, and kinds 2, 1 and 0 at 24, 48 and 72 pixels to its left.
    const QRect close = px(QRect(9165, 105, 300, 300));
    for (int kind = 0; kind < 4; ++kind)
        titleMark(p, close.translated((kind - 3) * 24, 0), scheme, kind);

    // The tab strips down the left side, the current one light.
    const auto tabs = commands::navigationTabs();
    // Each strip is 128 pixels wide at x = 8 and reaches 10 pixels above and below its tab's
    // label. Only the strip whose index equals tab is lit, so a tab number past the list lights
    // none.
    for (int i = 0; i < int(tabs.size()); ++i) {
        const QRect label = px(tabs[size_t(i)].label);
        const QRect strip(8, label.top() - 10, 128, label.height() + 20);
        QLinearGradient g(strip.topLeft(), strip.topRight());
        if (i == tab) {
            g.setColorAt(0, Qt::white);
            g.setColorAt(1, scheme.lighter(200));
        } else {
            g.setColorAt(0, scheme.darker(120));
            g.setColorAt(1, scheme);
        }
        p.setPen(QPen(scheme.darker(170), 1));
        p.setBrush(g);
        p.drawRoundedRect(strip, 6, 6);
    }

    // The white area behind the pages and the frame of the bottom row.
    // It ends inside the window's frame, which it would otherwise cover.
    QRect pages = px(QRect(2040, 1320, 7455, 3840)).adjusted(-6, -6, 6, 6);
    // With the picture 638 pixels wide, the right edge is held at 633 at most.
    pages.setRight(std::min(pages.right(), size.width() - 5));
    p.setPen(QPen(scheme.darker(140), 1));
    p.setBrush(Qt::white);
    p.drawRoundedRect(pages, 6, 6);
    // The bottom row starts 8 pixels under the pages and its height is chosen so it ends about 10
    // pixels above the picture's bottom; its width leaves 12 pixels on the right.
    const QRect bottom(150, pages.bottom() + 8, size.width() - 162, size.height() - pages.bottom() - 18);
    p.setBrush(scheme.lighter(205));
    p.drawRoundedRect(bottom, 8, 8);
    // The painter is ended before the pixmap is stored, so the stored copy holds the finished
    // painting.
    p.end();
    cache.insert(tab, pm);
    return pm;
}

// Draws the about picture at the requested size, anew on each call. The diagonal gradient covers
// the whole pixmap, so no transparent fill is needed.
QPixmap about(const QSize& size)
{
    QPixmap pm(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, size.width(), size.height());
    g.setColorAt(0, QColor(16, 52, 98));
    g.setColorAt(1, QColor(18, 120, 130));
    p.fillRect(pm.rect(), g);

    // Shelves of boxes along the bottom edge.
    p.save();
    // Eight boxes at 56-pixel steps, each scaled to 80%, so a 52-unit box becomes 41.6 pixels
    // wide. The row covers x 8 to about 442, and a wider picture stays empty beyond that.
    p.translate(0, size.height() - 70);
    for (int i = 0; i < 8; ++i) {
        // Each box gets its own save and restore, so the translation and scale do not build up
        // across the loop.
        p.save();
        p.translate(8 + i * 56, 8);
        p.scale(0.8, 0.8);
        box(p, QRectF(0, 10, 52, 52));
        p.restore();
    }
    p.restore();

    QFont title = uiFont();
    title.setPixelSize(34);
    title.setBold(true);
    p.setFont(title);
    p.setPen(Qt::white);
    // Title and subtitle are centred across the full width in bands starting at y 22 and y 70.
    p.drawText(QRect(0, 22, size.width(), 48), Qt::AlignCenter, QStringLiteral("Velmora库管"));
    QFont sub = uiFont();
    sub.setPixelSize(16);
    p.setFont(sub);
    p.setPen(QColor(200, 230, 240));
    p.drawText(QRect(0, 70, size.width(), 24), Qt::AlignCenter, QStringLiteral("仓库管理系统"));

    // A light panel behind the edition and version labels.
    const QRect panel = px(QRect(2235, 1590, 2565, 1140)).adjusted(-10, -8, 10, 8);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 230));
    // The panel is the px() rectangle grown by 10 pixels sideways and 8 vertically, filled almost
    // opaque white with no outline.
    p.drawRoundedRect(panel, 8, 8);
    p.end();
    return pm;
}

// A person on the left and a key rotated 30° counter-clockwise around (40, 40): a ring of radius 9
// with an 18-unit shaft along the rotated x axis. save and restore keep the rotation to the key.
QPixmap loginIcon(int size)
{
    return cached(QStringLiteral("login"), QSize(size, size), [](QPainter& p) {
        person(p, QPointF(26, 16), 14, kBlue);
        p.save();
        p.translate(40, 40);
        p.rotate(-30);
        pen(p, QColor(150, 100, 0), 2);
        p.setBrush(QColor(250, 200, 60));
        p.drawEllipse(QPointF(0, 0), 9, 9);
        p.drawRect(QRectF(8, -3, 18, 6));
        p.restore();
    });
}

// One person filling the icon, sized 20 units.
QPixmap userIcon(int size)
{
    return cached(QStringLiteral("user"), QSize(size, size), [](QPainter& p) { person(p, QPointF(32, 18), 20, kBlue); });
}

// A ring at (18, 32) with a shaft out to x = 60 and a single tooth below it, all in one gold fill.
QPixmap keyIcon(int size)
{
    return cached(QStringLiteral("key"), QSize(size, size), [](QPainter& p) {
        pen(p, QColor(150, 100, 0), 3);
        p.setBrush(QColor(250, 200, 60));
        p.drawEllipse(QPointF(18, 32), 14, 14);
        p.drawRect(QRectF(30, 28, 30, 8));
        p.drawRect(QRectF(48, 36, 6, 10));
    });
}

// Three launcher pictures chosen by index. The index is clamped to 0–2 for the drawing but not for
// the key, so index 5 draws like 2 yet is cached as "launcher5".
QPixmap launcherButton(int index, int size)
{
    static const Drawing drawings[] = {
        [](QPainter& p) {
            warehouse(p, QRectF(4, 12, 46, 46), kBlue);
            box(p, QRectF(36, 36, 24, 24));
        },
        [](QPainter& p) {
            gear(p, QPointF(24, 26), 18, QColor(150, 160, 175));
            gear(p, QPointF(46, 44), 13, kOrange);
        },
        [](QPainter& p) {
            door(p, QRectF(8, 6, 28, 52));
            arrow(p, QPointF(30, 32), QPointF(62, 32), kRed, 7);
        },
    };
    return cached(QStringLiteral("launcher%1").arg(index), QSize(size, size), drawings[qBound(0, index, 2)]);
}

// Follows the same scheme as launcherButton, with the same clamping: a server alone, a server
// cabled to a screen, and the door-and-arrow picture also used by toolbar 11 and launcher 2.
QPixmap dataPathButton(int index, int size)
{
    static const Drawing drawings[] = {
        [](QPainter& p) {
            server(p, QRectF(18, 4, 28, 56));
        },
        [](QPainter& p) {
            server(p, QRectF(4, 10, 18, 44));
            pen(p, kOutline, 2);
            p.drawLine(QPointF(22, 40), QPointF(32, 40));
            screen(p, QRectF(30, 18, 32, 40));
        },
        [](QPainter& p) {
            door(p, QRectF(8, 6, 28, 52));
            arrow(p, QPointF(30, 32), QPointF(62, 32), kRed, 7);
        },
    };
    return cached(QStringLiteral("datapath%1").arg(index), QSize(size, size), drawings[qBound(0, index, 2)]);
}

// A warehouse with a box standing in front of its lower part.
QPixmap appIcon(int size)
{
    return cached(QStringLiteral("app"), QSize(size, size), [](QPainter& p) {
        warehouse(p, QRectF(6, 8, 52, 52), kBlue);
        box(p, QRectF(22, 40, 20, 20));
    });
}

} // namespace vrmx::ui::pictures
