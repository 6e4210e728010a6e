/*
 * Draws the skin's small symbols as vector shapes fitted into the rectangle the caller passes.
 * Each icon function creates a local guard object that saves the painter and sets up the pen,
 * paints its shapes, and gets the caller's painter state back when the guard goes out of scope.
 * Positions are mostly fractions of the rectangle, with y growing downwards, but some insets and
 * stroke widths are fixed pixels, so very small rectangles look crowded. Later shapes cover
 * earlier ones, which makes the order of the calls part of many pictures. Nothing is remembered
 * from one call to the next.
 */
#include "SkinIcons.h"

#include <cmath>
#include <utility>

#include <QLinearGradient>
#include <QPainterPath>
#include <QPolygonF>
#include <QRadialGradient>

#include "SkinPainter.h"
#include "SkinTheme.h"

namespace skingen {

namespace {

// Every icon draws antialiased with round strokes and restores the painter.
class IconPainter
{
public:
    // The save must come before any change, or the restore would bring back the icon's own
    // settings. The brush is cleared so that outline icons are not filled with whatever the caller
    // last used. Give the object a name in the function: an unnamed temporary would restore the
    // painter before anything is drawn.
    IconPainter(QPainter &painter, const QColor &color, qreal width)
        : m_painter(painter)
    {
        m_painter.save();
        m_painter.setRenderHint(QPainter::Antialiasing);
        m_painter.setPen(QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        m_painter.setBrush(Qt::NoBrush);
    }
    ~IconPainter() { m_painter.restore(); }
    // A copy would call restore a second time and upset the painter's stack of saved states.
    IconPainter(const IconPainter &) = delete;
    IconPainter &operator=(const IconPainter &) = delete;

private:
    // Held by reference and not owned, so the painter must outlive this object.
    QPainter &m_painter;
};

// Cuts out a sub-rectangle given by left, top, width and height as fractions. From a 40 by 40
// rectangle at (10, 20), the fractions 0.5, 0.25, 0.5, 0.5 give a 20 by 20 one at (30, 30).
QRectF part(const QRectF &r, qreal fx, qreal fy, qreal fw, qreal fh)
{
    return QRectF(r.left() + r.width() * fx, r.top() + r.height() * fy, r.width() * fw, r.height() * fh);
}

// A twelfth of the shorter side, but at least 1.2 so that small icons stay visible: 24 pixels give
// 2, while 12 pixels would give 1 and get 1.2.
qreal strokeFor(const QRectF &r)
{
    return qMax<qreal>(1.2, qMin(r.width(), r.height()) / 12.0);
}

} // namespace

void iconPerson(QPainter &painter, const QRectF &r, const QColor &color)
{
    IconPainter icon(painter, color, strokeFor(r));
    painter.drawEllipse(part(r, 0.32, 0.08, 0.36, 0.36));
    // The shoulders are an open curve whose highest point is near 0.65 of the height, clear of the
    // head, which ends at 0.44.
    QPainterPath body;
    body.moveTo(at(r, 0.12, 0.94));
    body.cubicTo(at(r, 0.14, 0.55), at(r, 0.86, 0.55), at(r, 0.88, 0.94));
    painter.drawPath(body);
}

void iconShop(QPainter &painter, const QRectF &r, const QColor &color)
{
    IconPainter icon(painter, color, strokeFor(r));
    painter.drawRoundedRect(part(r, 0.14, 0.34, 0.72, 0.58), 2, 2);
    QPainterPath handle;
    // Both ends of the handle lie at 0.44, below the bag's top edge at 0.34, so it seems to be
    // fixed to the front.
    handle.moveTo(at(r, 0.34, 0.44));
    handle.lineTo(at(r, 0.34, 0.24));
    handle.cubicTo(at(r, 0.34, 0.02), at(r, 0.66, 0.02), at(r, 0.66, 0.24));
    handle.lineTo(at(r, 0.66, 0.44));
    painter.drawPath(handle);
}

void iconPersonalPage(QPainter &painter, const QRectF &r, const QColor &color)
{
    // The figure is drawn before the guard below exists, since it saves and restores the painter
    // itself. Its stroke follows its own smaller rectangle, so it can differ from that of the
    // balloon.
    iconPerson(painter, part(r, 0.0, 0.12, 0.7, 0.88), color);
    IconPainter icon(painter, color, strokeFor(r) * 0.85);
    painter.drawRoundedRect(part(r, 0.56, 0.04, 0.4, 0.3), 2, 2);
    painter.drawLine(at(r, 0.64, 0.34), at(r, 0.6, 0.44));
}

void iconShare(QPainter &painter, const QRectF &r, const QColor &color)
{
    IconPainter icon(painter, color, strokeFor(r));
    const QPointF a = at(r, 0.74, 0.2);
    const QPointF b = at(r, 0.26, 0.5);
    const QPointF c = at(r, 0.74, 0.8);
    painter.drawLine(a, b);
    painter.drawLine(b, c);
    // The brush is set only now because the lines do not use it. Drawing the dots last lets them
    // cover the line ends.
    painter.setBrush(color);
    const qreal d = r.width() * 0.12;
    for (const QPointF &p : {a, b, c})
        painter.drawEllipse(p, d, d);
}

void iconBell(QPainter &painter, const QRectF &r, const QColor &color)
{
    IconPainter icon(painter, color, strokeFor(r));
    QPainterPath bell;
    bell.moveTo(at(r, 0.2, 0.74));
    bell.lineTo(at(r, 0.28, 0.62));
    bell.lineTo(at(r, 0.28, 0.42));
    bell.cubicTo(at(r, 0.28, 0.12), at(r, 0.72, 0.12), at(r, 0.72, 0.42));
    bell.lineTo(at(r, 0.72, 0.62));
    bell.lineTo(at(r, 0.8, 0.74));
    bell.closeSubpath();
    painter.drawPath(bell);
    painter.drawLine(at(r, 0.5, 0.1), at(r, 0.5, 0.16));
    // Arc angles are in sixteenths of a degree and run counter-clockwise from three o'clock.
    // Starting at 180 degrees and spanning 180 draws the lower half, the clapper under the bell.
    painter.drawArc(part(r, 0.42, 0.72, 0.16, 0.14), 180 * 16, 180 * 16);
}

void iconGear(QPainter &painter, const QRectF &r, const QColor &color)
{
    IconPainter icon(painter, color, strokeFor(r));
    const QPointF c = r.center();
    const qreal outer = qMin(r.width(), r.height()) * 0.5;
    const qreal inner = outer * 0.7;
    QPolygonF teeth;
    const int count = 6;
    for (int i = 0; i < count; ++i) {
        // Each tooth owns 60 degrees and half is 30. The outer corners lie at -13.5 and +13.5
        // degrees from the tooth's middle, the inner ones at +22.5 and +37.5. The next tooth
        // begins at 46.5, so both flanks span 9 degrees and the gear is even all round.
        const qreal base = i * 2 * M_PI / count;
        const qreal half = M_PI / count;
        for (const auto &[angle, radius] : {std::pair<qreal, qreal> {base - half * 0.45, outer},
                                            {base + half * 0.45, outer},
                                            {base + half * 0.75, inner},
                                            {base + half * 1.25, inner}}) {
            teeth << QPointF(c.x() + radius * std::cos(angle), c.y() + radius * std::sin(angle));
        }
    }
    QPainterPath gear;
    gear.addPolygon(teeth);
    gear.closeSubpath();
    QPainterPath hole;
    hole.addEllipse(c, outer * 0.3, outer * 0.3);
    painter.setPen(Qt::NoPen);
    // The hole is cut out of the path rather than painted over, so whatever lies behind the icon
    // shows through it.
    painter.fillPath(gear.subtracted(hole), color);
}

void iconQuestion(QPainter &painter, const QRectF &r, const QColor &color, const QColor &fill)
{
    IconPainter icon(painter, color, strokeFor(r));
    painter.setBrush(fill);
    painter.drawEllipse(r.adjusted(1, 1, -1, -1));
    drawLabel(painter, r, QStringLiteral("?"), static_cast<int>(r.height() * 0.7), color, true);
}

void iconInfo(QPainter &painter, const QRectF &r)
{
    IconPainter icon(painter, theme::accentLight, 1.5);
    // The centre of the gradient is moved up and left to suggest light from that side. Parts of
    // the disc beyond its radius simply keep the dark end colour.
    QRadialGradient fill(r.center() - QPointF(r.width() * 0.15, r.height() * 0.15), r.width() * 0.6);
    fill.setColorAt(0, theme::accentLight);
    fill.setColorAt(1, theme::accentDark);
    painter.setBrush(fill);
    painter.drawEllipse(r.adjusted(1.5, 1.5, -1.5, -1.5));
    // The outline pen is dropped before the dot and stem of the letter, which would otherwise get
    // a border and look thicker.
    painter.setPen(Qt::NoPen);
    painter.setBrush(theme::glyphBright);
    painter.drawEllipse(at(r, 0.5, 0.28), r.width() * 0.07, r.width() * 0.07);
    painter.drawRoundedRect(part(r, 0.43, 0.42, 0.14, 0.36), 1.5, 1.5);
}

void iconCamera(QPainter &painter, const QRectF &r, const QColor &color)
{
    IconPainter icon(painter, color, strokeFor(r));
    painter.drawRoundedRect(part(r, 0.08, 0.3, 0.84, 0.56), 2.5, 2.5);
    // The three lines form the hump, starting and ending on the body's top edge at 0.3.
    painter.drawLine(at(r, 0.34, 0.3), at(r, 0.4, 0.18));
    painter.drawLine(at(r, 0.4, 0.18), at(r, 0.6, 0.18));
    painter.drawLine(at(r, 0.6, 0.18), at(r, 0.66, 0.3));
    painter.drawEllipse(at(r, 0.5, 0.58), r.width() * 0.16, r.width() * 0.16);
}

void iconCandles(QPainter &painter, const QRectF &r, const QColor &color)
{
    IconPainter icon(painter, color, 1.2);
    struct Candle
    {
        // All values are fractions of the icon. Since y grows downwards they must satisfy top <
        // bodyTop < bodyBottom < bottom, so that the wick sticks out at both ends.
        qreal x, top, bodyTop, bodyBottom, bottom;
        bool hollow;
    };
    const Candle candles[] = {{0.22, 0.30, 0.42, 0.70, 0.84, false},
                              {0.5, 0.14, 0.24, 0.54, 0.66, true},
                              {0.78, 0.36, 0.46, 0.64, 0.86, false}};
    for (const Candle &c : candles) {
        painter.drawLine(at(r, c.x, c.top), at(r, c.x, c.bottom));
        const QRectF body(at(r, c.x - 0.1, c.bodyTop), at(r, c.x + 0.1, c.bodyBottom));
        // The body is painted over the wick. A hollow candle is filled with the background tone
        // instead of left unfilled, because otherwise the wick would show through it.
        painter.setBrush(c.hollow ? QBrush(theme::inset) : QBrush(color));
        painter.drawRect(body);
    }
}

void iconIntradayLine(QPainter &painter, const QRectF &r, const QColor &color)
{
    IconPainter icon(painter, color, 1.5);
    painter.drawPolyline(QPolygonF({at(r, 0.08, 0.66), at(r, 0.26, 0.48), at(r, 0.42, 0.58), at(r, 0.6, 0.26),
                                    at(r, 0.76, 0.4), at(r, 0.92, 0.2)}));
    painter.setPen(QPen(color, 1, Qt::DotLine));
    painter.drawLine(at(r, 0.06, 0.5), at(r, 0.94, 0.5));
    painter.setPen(QPen(color, 1.2));
    for (int i = 0; i < 6; ++i) {
        const qreal x = 0.14 + i * 0.14;
        // The term (i * 3) % 4 + 1 gives 1, 4, 3, 2, 1, 4 for the six bars, so they look irregular
        // yet come out the same each time. The tallest is 4 * 0.05, or 0.2 of the height.
        painter.drawLine(at(r, x, 0.9), at(r, x, 0.9 - 0.05 * ((i * 3) % 4 + 1)));
    }
}

void iconMinuteBars(QPainter &painter, const QRectF &r, const QColor &color)
{
    // The candles go in first, in the upper left 72%. The clock overlaps them from 0.5 on, and its
    // filled face hides what lies beneath, so the order matters.
    iconCandles(painter, part(r, 0.0, 0.0, 0.72, 0.72), color);
    IconPainter icon(painter, color, 1.2);
    const QRectF clock = part(r, 0.5, 0.5, 0.46, 0.42);
    painter.setBrush(theme::inset);
    painter.drawEllipse(clock);
    painter.drawLine(clock.center(), clock.center() - QPointF(0, clock.height() * 0.3));
    painter.drawLine(clock.center(), clock.center() + QPointF(clock.width() * 0.25, 0));
}

void iconStopwatch(QPainter &painter, const QRectF &r, const QColor &color)
{
    IconPainter icon(painter, color, 1.4);
    const QRectF face = part(r, 0.16, 0.22, 0.68, 0.62);
    painter.drawEllipse(face);
    painter.drawLine(at(r, 0.42, 0.1), at(r, 0.58, 0.1));
    // The stem ends at 0.22, exactly where the face begins; move the two together.
    painter.drawLine(at(r, 0.5, 0.1), at(r, 0.5, 0.22));
    painter.drawLine(face.center(), face.center() + QPointF(face.width() * 0.22, -face.height() * 0.2));
}

void iconPage(QPainter &painter, const QRectF &r, const QColor &color)
{
    IconPainter icon(painter, color, 1.3);
    // Five corners instead of four: the step from (0.62, 0.12) to (0.8, 0.3) cuts off the upper
    // right corner of the sheet.
    QPolygonF sheet(
        {at(r, 0.22, 0.12), at(r, 0.62, 0.12), at(r, 0.8, 0.3), at(r, 0.8, 0.88), at(r, 0.22, 0.88)});
    painter.drawPolygon(sheet);
    for (const qreal y : {0.44, 0.58, 0.72})
        painter.drawLine(at(r, 0.34, y), at(r, 0.68, y));
}

void iconCube(QPainter &painter, const QRectF &r, const QColor &color)
{
    IconPainter icon(painter, color, strokeFor(r) * 0.9);
    const QPointF top = at(r, 0.5, 0.1);
    const QPointF left = at(r, 0.12, 0.3);
    const QPointF right = at(r, 0.88, 0.3);
    const QPointF centre = at(r, 0.5, 0.5);
    const QPointF bottom = at(r, 0.5, 0.92);
    const QPointF leftBottom = at(r, 0.12, 0.72);
    const QPointF rightBottom = at(r, 0.88, 0.72);
    // The three visible faces use one colour at falling opacity, 150, 90 and 50, which gives
    // shading that works with any colour passed in. The edges keep the full pen colour.
    QColor faceA = color;
    faceA.setAlpha(150);
    QColor faceB = color;
    faceB.setAlpha(90);
    QColor faceC = color;
    faceC.setAlpha(50);
    painter.setBrush(faceA);
    // All three faces meet at the centre point and share their edges, so moving one named point
    // keeps the cube closed.
    painter.drawPolygon(QPolygonF({top, right, centre, left}));
    painter.setBrush(faceB);
    painter.drawPolygon(QPolygonF({left, centre, bottom, leftBottom}));
    painter.setBrush(faceC);
    painter.drawPolygon(QPolygonF({centre, right, rightBottom, bottom}));
}

void iconCoin(QPainter &painter, const QRectF &r, const QColor &face, const QColor &rim, const QString &mark)
{
    IconPainter icon(painter, rim, 1.2);
    QRadialGradient fill(r.center() - QPointF(r.width() * 0.18, r.height() * 0.18), r.width() * 0.7);
    fill.setColorAt(0, face.lighter(135));
    fill.setColorAt(1, face);
    painter.setBrush(fill);
    painter.drawEllipse(r.adjusted(1, 1, -1, -1));
    // Without a brush, the second circle is only an inner ring and does not paint the face again.
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(r.adjusted(3, 3, -3, -3));
    drawLabel(painter, r, mark, static_cast<int>(r.height() * 0.5), rim.darker(130), true);
}

void iconGrid(QPainter &painter, const QRectF &r, const QColor &color)
{
    IconPainter icon(painter, color, 1.2);
    const qreal s = qMin(r.width(), r.height());
    // The tiles are laid out in the largest centred square, so they stay square themselves. A 30
    // by 20 rectangle gives a side of 20 that begins 5 pixels in.
    const QRectF square(r.center().x() - s / 2, r.center().y() - s / 2, s, s);
    for (int i = 0; i < 2; ++i) {
        // Tiles start at 0.08 and 0.54 and are 0.38 wide, so the outer margins and the gap between
        // them are all 0.08.
        for (int j = 0; j < 2; ++j)
            painter.drawRoundedRect(part(square, 0.08 + i * 0.46, 0.08 + j * 0.46, 0.38, 0.38), 1.5, 1.5);
    }
}

void iconFolder(QPainter &painter, const QRectF &r, const QColor &color)
{
    IconPainter icon(painter, color, 1.2);
    QColor fill = color;
    fill.setAlpha(70);
    painter.setBrush(fill);
    painter.drawPolygon(QPolygonF({at(r, 0.08, 0.22), at(r, 0.4, 0.22), at(r, 0.48, 0.32), at(r, 0.92, 0.32),
                                   at(r, 0.92, 0.84), at(r, 0.08, 0.84)}));
}

void iconChartLine(QPainter &painter, const QRectF &r, const QColor &color)
{
    IconPainter icon(painter, color, 1.4);
    // One line makes both axes, down the left side and then along the bottom. The curve is a
    // separate line inside them.
    painter.drawPolyline(QPolygonF({at(r, 0.12, 0.12), at(r, 0.12, 0.88), at(r, 0.9, 0.88)}));
    painter.drawPolyline(
        QPolygonF({at(r, 0.22, 0.7), at(r, 0.42, 0.46), at(r, 0.58, 0.6), at(r, 0.86, 0.24)}));
}

void iconDownload(QPainter &painter, const QRectF &r, const QColor &color)
{
    IconPainter icon(painter, color, strokeFor(r));
    painter.drawLine(at(r, 0.5, 0.1), at(r, 0.5, 0.62));
    painter.drawPolyline(QPolygonF({at(r, 0.28, 0.42), at(r, 0.5, 0.64), at(r, 0.72, 0.42)}));
    painter.drawPolyline(
        QPolygonF({at(r, 0.14, 0.66), at(r, 0.14, 0.88), at(r, 0.86, 0.88), at(r, 0.86, 0.66)}));
}

void iconPlusCircle(QPainter &painter, const QRectF &r, const QColor &color)
{
    IconPainter icon(painter, color, strokeFor(r));
    painter.drawEllipse(r.adjusted(1.5, 1.5, -1.5, -1.5));
    painter.drawLine(at(r, 0.5, 0.28), at(r, 0.5, 0.72));
    painter.drawLine(at(r, 0.28, 0.5), at(r, 0.72, 0.5));
}

void iconMore(QPainter &painter, const QRectF &r, const QColor &color)
{
    IconPainter icon(painter, color, strokeFor(r));
    painter.drawEllipse(r.adjusted(1.5, 1.5, -1.5, -1.5));
    // The dots are drawn without a pen, because a stroke around such small circles would enlarge
    // them and could close the gaps.
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    for (const qreal x : {0.3, 0.5, 0.7})
        painter.drawEllipse(at(r, x, 0.5), r.width() * 0.065, r.width() * 0.065);
}

void iconExpandBox(QPainter &painter, const QRectF &r, bool plus)
{
    IconPainter icon(painter, theme::lineBright, 1);
    // From a rectangle on whole pixels, the 2.5 inset puts the 1 pixel border on pixel centres,
    // where it is sharp.
    const QRectF box = r.adjusted(2.5, 2.5, -2.5, -2.5);
    painter.setBrush(theme::inset);
    painter.drawRoundedRect(box, 2, 2);
    painter.setPen(QPen(theme::glyphBright, 1.4, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(at(box, 0.25, 0.5), at(box, 0.75, 0.5));
    // The horizontal bar is common to both states; the upright turns the minus into a plus.
    if (plus)
        painter.drawLine(at(box, 0.5, 0.25), at(box, 0.5, 0.75));
}

void iconCornerFold(QPainter &painter, const QRectF &r, bool folded)
{
    IconPainter icon(painter, theme::lineBright, 1);
    // The triangle fills the lower right half of the rectangle. The chevron at (0.7, 0.7) sits
    // close to its centre of gravity at two thirds, which keeps it inside the shape.
    QPolygonF corner({r.bottomLeft(), r.bottomRight(), r.topRight()});
    painter.setBrush(folded ? theme::accent : QColor(0x30, 0x3c, 0x51));
    painter.drawPolygon(corner);
    drawChevron(painter, at(r, 0.7, 0.7), r.width() * 0.32, folded ? Direction::Down : Direction::Up,
                theme::glyphBright, 1.3);
}

void iconPageCurl(QPainter &painter, const QRectF &r)
{
    IconPainter icon(painter, theme::lineBright, 1);
    // The gradient runs from the corner to the middle, so it is lightest at the outer corner. The
    // pale flap is painted after it and lies on top.
    QLinearGradient fill(r.topRight(), r.center());
    fill.setColorAt(0, theme::accentLight);
    fill.setColorAt(1, theme::accentDark);
    painter.setBrush(fill);
    painter.drawPolygon(QPolygonF({r.topLeft(), r.topRight(), r.bottomRight()}));
    painter.setBrush(QColor(0xa9, 0xb8, 0xcf));
    painter.drawPolygon(QPolygonF({at(r, 0.35, 0.0), at(r, 1.0, 0.65), at(r, 0.5, 0.5)}));
}

void iconLogoMark(QPainter &painter, const QRectF &r)
{
    IconPainter icon(painter, theme::accentLight, 1);
    QLinearGradient fill(r.topLeft(), r.bottomRight());
    fill.setColorAt(0, theme::accentLight);
    fill.setColorAt(1, theme::accentDark);
    painter.setBrush(fill);
    painter.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), r.width() * 0.2, r.height() * 0.2);
    // The stroke is a tenth of the width but at least 1.5: a 24 pixel mark gets 2.4, and below 15
    // pixels the minimum applies.
    painter.setPen(QPen(theme::glyphBright, qMax<qreal>(1.5, r.width() / 10), Qt::SolidLine, Qt::RoundCap,
                        Qt::RoundJoin));
    painter.drawLine(at(r, 0.32, 0.22), at(r, 0.32, 0.78));
    painter.drawPolyline(QPolygonF({at(r, 0.7, 0.22), at(r, 0.36, 0.52), at(r, 0.72, 0.78)}));
}

void iconSetOperation(QPainter &painter, const QRectF &r, SetOperation operation, const QColor &color)
{
    IconPainter icon(painter, color, 1.5);
    // The left edges are offset by 0.78 and 0.22 of the diameter, so the circles overlap by 0.44
    // of it and together span 1.56. With a shorter side of 100, the diameter is 56 and the pair
    // about 87 wide, centred in the rectangle.
    const qreal d = qMin(r.width(), r.height()) * 0.56;
    const QRectF a(r.center().x() - d * 0.78, r.center().y() - d / 2, d, d);
    const QRectF b(r.center().x() - d * 0.22, r.center().y() - d / 2, d, d);
    QPainterPath circleA;
    circleA.addEllipse(a);
    QPainterPath circleB;
    circleB.addEllipse(b);
    QPainterPath filled;
    switch (operation) {
    case SetOperation::Intersection:
        filled = circleA.intersected(circleB);
        break;
    case SetOperation::Union:
        filled = circleA.united(circleB);
        break;
    case SetOperation::Difference:
        // The order of the operands counts here: the left circle keeps its crescent and loses the
        // overlap.
        filled = circleA.subtracted(circleB);
        break;
    }
    QColor fill = color;
    fill.setAlpha(150);
    // This fill uses neither the painter's pen nor its brush. The outlines follow it so that both
    // circles stay fully visible whichever area is tinted.
    painter.fillPath(filled, fill);
    painter.drawEllipse(a);
    painter.drawEllipse(b);
}

void iconReturn(QPainter &painter, const QRectF &r, const QColor &color)
{
    IconPainter icon(painter, color, strokeFor(r) * 1.2);
    QPainterPath path;
    path.moveTo(at(r, 0.8, 0.2));
    path.lineTo(at(r, 0.8, 0.5));
    path.cubicTo(at(r, 0.8, 0.7), at(r, 0.7, 0.72), at(r, 0.56, 0.72));
    path.lineTo(at(r, 0.22, 0.72));
    painter.drawPath(path);
    // The arrow's tip at 0.2 lies just past the end of the line at 0.22, so the two strokes join
    // without a gap.
    painter.drawPolyline(QPolygonF({at(r, 0.36, 0.56), at(r, 0.2, 0.72), at(r, 0.36, 0.88)}));
}

void iconHeart(QPainter &painter, const QRectF &r, const QColor &fill)
{
    IconPainter icon(painter, fill.darker(140), 1);
    QPainterPath heart;
    heart.moveTo(at(r, 0.5, 0.9));
    heart.cubicTo(at(r, 0.08, 0.62), at(r, 0.0, 0.3), at(r, 0.22, 0.16));
    heart.cubicTo(at(r, 0.36, 0.06), at(r, 0.48, 0.16), at(r, 0.5, 0.28));
    heart.cubicTo(at(r, 0.52, 0.16), at(r, 0.64, 0.06), at(r, 0.78, 0.16));
    heart.cubicTo(at(r, 1.0, 0.3), at(r, 0.92, 0.62), at(r, 0.5, 0.9));
    painter.setBrush(fill);
    painter.drawPath(heart);
}

void iconSpeech(QPainter &painter, const QRectF &r, const QColor &fill)
{
    IconPainter icon(painter, fill.darker(140), 1);
    QPainterPath speech;
    speech.addRoundedRect(part(r, 0.06, 0.1, 0.88, 0.62), r.width() * 0.18, r.height() * 0.18);
    QPainterPath tail;
    tail.moveTo(at(r, 0.26, 0.66));
    tail.lineTo(at(r, 0.2, 0.92));
    tail.lineTo(at(r, 0.48, 0.7));
    tail.closeSubpath();
    painter.setBrush(fill);
    // The tail begins inside the balloon, at 0.66 and 0.7 against a lower edge of 0.72. The union
    // therefore has one outline, with no border line where they meet.
    painter.drawPath(speech.united(tail));
}

void iconGrip(QPainter &painter, const QRectF &r, const QColor &color, bool vertical)
{
    IconPainter icon(painter, color, 1);
    for (int i = 0; i < 3; ++i) {
        // The three lines sit at 0.2, 0.5 and 0.8 across the rectangle. The flag gives the
        // direction of the lines themselves, which stop 1 pixel short of each end.
        const qreal f = 0.2 + i * 0.3;
        if (vertical)
            painter.drawLine(QPointF(r.left() + r.width() * f, r.top() + 1),
                             QPointF(r.left() + r.width() * f, r.bottom() - 1));
        else
            painter.drawLine(QPointF(r.left() + 1, r.top() + r.height() * f),
                             QPointF(r.right() - 1, r.top() + r.height() * f));
    }
}

void iconEditList(QPainter &painter, const QRectF &r, const QColor &color)
{
    IconPainter icon(painter, color, 1.4);
    for (const qreal y : {0.24, 0.46, 0.68})
        painter.drawLine(at(r, 0.12, y), at(r, 0.52, y));
    // The long slanted stroke and the short one share the point (0.52, 0.88), which forms the tip
    // of the pen.
    painter.drawLine(at(r, 0.52, 0.88), at(r, 0.88, 0.44));
    painter.drawLine(at(r, 0.52, 0.88), at(r, 0.58, 0.72));
}

void iconPie(QPainter &painter, const QRectF &r)
{
    IconPainter icon(painter, theme::line, 1);
    const QColor colors[] = {theme::up, theme::accent, theme::gold, theme::down, theme::flat};
    // The spans are in degrees and must add up to 360 (110 + 80 + 70 + 60 + 40), or the disc gets
    // a gap or an overlap. Both arrays need as many entries as the loop below has steps.
    const int spans[] = {110, 80, 70, 60, 40};
    int start = 90 * 16;
    const QRectF disc = r.adjusted(4, 4, -4, -4);
    for (int i = 0; i < 5; ++i) {
        painter.setBrush(colors[i]);
        // Angles are in sixteenths of a degree. The first slice starts at 90 degrees, twelve
        // o'clock, and negative spans go clockwise, so after 110 degrees the second slice starts
        // at -20.
        painter.drawPie(disc, start, -spans[i] * 16);
        start -= spans[i] * 16;
    }
}

void iconTrendArrow(QPainter &painter, const QRectF &r, bool up)
{
    IconPainter icon(painter, up ? theme::up : theme::down, 1);
    const QColor color = up ? theme::up : theme::down;
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    QPolygonF arrow;
    if (up) {
        // The corners run clockwise from the tip. The head takes half the height and the shaft the
        // middle 0.36 of the width. The other branch is the same shape with y replaced by 1 - y,
        // so the two need the same edits.
        arrow << at(r, 0.5, 0.0) << at(r, 1.0, 0.5) << at(r, 0.68, 0.5) << at(r, 0.68, 1.0)
              << at(r, 0.32, 1.0) << at(r, 0.32, 0.5) << at(r, 0.0, 0.5);
    } else {
        arrow << at(r, 0.5, 1.0) << at(r, 1.0, 0.5) << at(r, 0.68, 0.5) << at(r, 0.68, 0.0)
              << at(r, 0.32, 0.0) << at(r, 0.32, 0.5) << at(r, 0.0, 0.5);
    }
    painter.drawPolygon(arrow);
}

void iconWindowGlyph(QPainter &painter, const QRectF &r, int kind)
{
    IconPainter icon(painter, theme::glyph, 1);
    // A faint plate keeps the button visible on any title colour.
    QColor plate = kind == 3 ? theme::close : QColor(255, 255, 255);
    // The close button gets a strong plate, 200 of 255 or about 78%, while the other kinds get
    // white at 26, about 10%.
    plate.setAlpha(kind == 3 ? 200 : 26);
    painter.setPen(Qt::NoPen);
    painter.setBrush(plate);
    painter.drawRoundedRect(r.adjusted(1, 1, -1, -1), 3, 3);
    // The symbol takes the middle 40% of the button: a 20 pixel button leaves a box 8 pixels wide.
    const QRectF g = r.adjusted(r.width() * 0.3, r.height() * 0.3, -r.width() * 0.3, -r.height() * 0.3);
    painter.setPen(QPen(theme::glyphBright, 1.4, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.setBrush(Qt::NoBrush);
    switch (kind) {
    case 0:
        painter.drawLine(QPointF(g.left(), g.bottom()), QPointF(g.right(), g.bottom()));
        break;
    case 1:
        painter.drawRect(g);
        painter.drawLine(QPointF(g.left(), g.top() + 1), QPointF(g.right(), g.top() + 1));
        break;
    case 2: {
        const qreal o = g.width() * 0.3;
        painter.drawRect(g.adjusted(0, o, -o, 0));
        // Nothing is filled, so a complete rear frame would show through the front one. This line
        // therefore follows only the part that sticks out, from the front frame's top edge round
        // to its right edge.
        painter.drawPolyline(QPolygonF({QPointF(g.left() + o, g.top() + o), QPointF(g.left() + o, g.top()),
                                        QPointF(g.right(), g.top()), QPointF(g.right(), g.bottom() - o),
                                        QPointF(g.right() - o, g.bottom() - o)}));
        break;
    }
    // Kinds other than 0, 1 and 2 end here and get the cross, though only kind 3 gets the close
    // colour behind it.
    default:
        painter.setPen(QPen(theme::glyphBright, 1.6, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(g.topLeft(), g.bottomRight());
        painter.drawLine(g.bottomLeft(), g.topRight());
        break;
    }
}

} // namespace skingen
