/*
 * Paints the building blocks from which the skin pictures are composed: panels, button faces,
 * tabs, marks and labels. Colours come from the theme constants, with faceColors turning a tone
 * and state into the gradient and border that drawFace and drawEdgeTab share. Larger pieces call
 * smaller ones, such as a check box its tick and a round button its cross or triangle. Each
 * drawing function saves the painter first and restores it at the end, so calls can follow one
 * another in any order without leaking pens, brushes, clips or modes.
 */
#include "SkinPainter.h"

#include <QFont>
#include <QLinearGradient>
#include <QPolygonF>
#include <QStringList>

#include "SkinTheme.h"

namespace skingen {

namespace {

// The two ends of a face's gradient and its outline; drawFace runs the gradient downwards, while
// drawEdgeTab runs it across for tabs at the left and right.
struct FaceColors
{
    QColor top;
    QColor bottom;
    QColor border;
};

// Picks the colours by tone first and state second. In a pressed face of Primary, Up, Down or
// Neutral the darker colour moves to the top, which makes the face look pushed in.
FaceColors faceColors(Tone tone, State state)
{
    switch (tone) {
    case Tone::Primary:
        if (state == State::Pressed)
            return {theme::accentDark, theme::accent, theme::accentDark.darker(130)};
        if (state == State::Hover)
            return {theme::accentLight.lighter(106), theme::accent.lighter(112), theme::accentLight};
        return {theme::accentLight, theme::accent, theme::accentDark};
    case Tone::Up:
        if (state == State::Pressed)
            return {theme::upDark, theme::up, theme::upDark.darker(120)};
        // Hover changes just the upper colour here, from 106 to 118 percent lightness; the lower
        // colour and the border stay as in the normal state.
        return {theme::up.lighter(state == State::Hover ? 118 : 106), theme::up.darker(110), theme::upDark};
    case Tone::Down:
        if (state == State::Pressed)
            return {theme::downDark, theme::down, theme::downDark.darker(120)};
        return {theme::down.lighter(state == State::Hover ? 118 : 106), theme::down.darker(110),
                theme::downDark};
    case Tone::Flat:
        // Flat looks the same in each state, so the state is not read here.
        return {theme::flat.lighter(112), theme::flat.darker(115), theme::flat.darker(140)};
    case Tone::Neutral:
        // Neutral leaves the switch and is handled below it, which also gives the function a
        // return value on every path.
        break;
    }
    if (state == State::Pressed)
        return {QColor(0x22, 0x2d, 0x40), QColor(0x2b, 0x39, 0x51), theme::accent};
    if (state == State::Hover)
        return {QColor(0x3a, 0x4a, 0x64), QColor(0x2e, 0x3b, 0x51), theme::lineBright};
    return {QColor(0x30, 0x3c, 0x51), QColor(0x25, 0x2f, 0x40), theme::line};
}

// Returns the three corners of a triangle centred by its bounding box, not by its centre of mass.
// A size of 10 gives w = 5 and h = 3.2, so the base is 10 long and the tip lies 6.4 away from it.
QPolygonF triangleTowards(const QPointF &c, qreal size, Direction direction)
{
    // Base as wide as the size, height a little over half of it.
    const qreal w = size * 0.5;
    const qreal h = size * 0.32;
    switch (direction) {
    case Direction::Up:
        return QPolygonF(
            {QPointF(c.x() - w, c.y() + h), QPointF(c.x() + w, c.y() + h), QPointF(c.x(), c.y() - h)});
    case Direction::Down:
        return QPolygonF(
            {QPointF(c.x() - w, c.y() - h), QPointF(c.x() + w, c.y() - h), QPointF(c.x(), c.y() + h)});
    case Direction::Left:
        return QPolygonF(
            {QPointF(c.x() + h, c.y() - w), QPointF(c.x() + h, c.y() + w), QPointF(c.x() - h, c.y())});
    case Direction::Right:
        break;
    }
    return QPolygonF(
        {QPointF(c.x() - h, c.y() - w), QPointF(c.x() - h, c.y() + w), QPointF(c.x() + h, c.y())});
}

} // namespace

// The band stays 0 and the lower corners round, as PanelStyle sets them, so callers get a plain
// panel and add a title band or square bottom on their copy.
PanelStyle windowPanel(qreal radius)
{
    PanelStyle style;
    style.top = theme::panelTop;
    style.bottom = theme::panelBottom;
    style.border = theme::lineBright;
    style.radius = radius;
    return style;
}

// Darker and with a quieter border than windowPanel, so lists look set into the window around
// them.
PanelStyle listPanel(qreal radius)
{
    PanelStyle style;
    style.top = QColor(0x1a, 0x21, 0x2d);
    style.bottom = QColor(0x16, 0x1c, 0x26);
    style.border = theme::line;
    style.radius = radius;
    return style;
}

// Gives one plain colour per tone where no gradient is wanted; Neutral falls out of the switch and
// gets the bright line colour.
QColor toneColor(Tone tone)
{
    switch (tone) {
    case Tone::Primary:
        return theme::accent;
    case Tone::Up:
        return theme::up;
    case Tone::Down:
        return theme::down;
    case Tone::Flat:
        return theme::flat;
    case Tone::Neutral:
        break;
    }
    return theme::lineBright;
}

// The fractions are not limited to 0 to 1, so larger or negative values give points outside. For a
// rectangle at (10, 20) of 40 x 10, the fractions 0.25 and 0.5 give (20, 25).
QPointF at(const QRectF &r, qreal fx, qreal fy)
{
    return QPointF(r.left() + r.width() * fx, r.top() + r.height() * fy);
}

// Builds the outline that is used for filling, clipping and stroking alike, so the three match.
// The form with square lower corners is put together by hand from lines and two arcs.
QPainterPath roundedPath(const QRectF &r, qreal radius, bool squareBottom)
{
    QPainterPath path;
    if (!squareBottom) {
        path.addRoundedRect(r, radius, radius);
        return path;
    }
    // The arcs are quarters of circles in squares of this side: a radius of 4 gives squares of 8 x
    // 8. The radius is not reduced to fit, so the rectangle should be at least this wide.
    const qreal d = radius * 2;
    path.moveTo(r.left(), r.bottom());
    path.lineTo(r.left(), r.top() + radius);
    // Qt counts angles anticlockwise from three o'clock. Starting at 180 (left) and sweeping by
    // -90 therefore runs clockwise to the top, and the next arc goes on from 90 to 0 at the right
    // side.
    path.arcTo(QRectF(r.left(), r.top(), d, d), 180, -90);
    path.lineTo(r.right() - radius, r.top());
    path.arcTo(QRectF(r.right() - d, r.top(), d, d), 90, -90);
    path.lineTo(r.right(), r.bottom());
    path.closeSubpath();
    return path;
}

// Works in layers from back to front: gradient, title band, highlight, border. The border has to
// come last, because the fills reach up to the middle of its line and would cover its inner half.
void drawPanel(QPainter &painter, const QRectF &rect, const PanelStyle &style)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Moves the outline to pixel centres so a one-pixel pen fills exactly the outermost row and
    // column. For a width of 64 the path runs from 0.5 to 63.5 and the line covers 0 to 1 and 63
    // to 64.
    const QRectF r = rect.adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath path = roundedPath(r, style.radius, style.squareBottom);
    QLinearGradient fill(r.topLeft(), r.bottomLeft());
    fill.setColorAt(0, style.top);
    fill.setColorAt(1, style.bottom);
    painter.fillPath(path, fill);
    // A band of 0 means no title, and then the band colours are never read.
    if (style.band > 0) {
        painter.save();
        // Without the clip the square band would paint into the rounded upper corners, which must
        // stay transparent. The inner save and restore take the clip away again, or it would cut
        // off the outer half of the border.
        painter.setClipPath(path);
        const QRectF band(r.left(), r.top(), r.width(), style.band);
        QLinearGradient bandFill(band.topLeft(), band.bottomLeft());
        bandFill.setColorAt(0, style.bandTop);
        bandFill.setColorAt(1, style.bandBottom);
        painter.fillRect(band, bandFill);
        painter.setPen(QPen(theme::line, 1));
        // Half a pixel up keeps the line inside the band: with the rectangle at 0 and a band of
        // 24, the band ends at 24.5 and the line covers 23.5 to 24.5.
        painter.drawLine(QPointF(r.left(), band.bottom() - 0.5), QPointF(r.right(), band.bottom() - 0.5));
        painter.restore();
    }
    // A faint highlight under the top edge gives the panels a little depth.
    painter.save();
    painter.setClipPath(path);
    painter.setPen(QPen(QColor(255, 255, 255, 18), 1));
    // One pixel below the outline's top is the centre of the second pixel row, right under the
    // border. The line starts and ends a radius in, where the top edge is straight.
    painter.drawLine(QPointF(r.left() + style.radius, r.top() + 1),
                     QPointF(r.right() - style.radius, r.top() + 1));
    painter.restore();
    painter.setPen(QPen(style.border, 1));
    // With a brush still set, drawPath would fill the shape again and hide the gradient.
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
    painter.restore();
}

// Layers its parts in the same order as drawPanel, but takes the colours from faceColors and has
// no title band.
void drawFace(QPainter &painter, const QRectF &rect, Tone tone, State state, qreal radius)
{
    const FaceColors colors = faceColors(tone, state);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect.adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath path = roundedPath(r, radius);
    QLinearGradient fill(r.topLeft(), r.bottomLeft());
    fill.setColorAt(0, colors.top);
    fill.setColorAt(1, colors.bottom);
    painter.fillPath(path, fill);
    // A pressed face gets no light line under its top edge, since that line makes a button look
    // raised.
    if (state != State::Pressed) {
        painter.save();
        painter.setClipPath(path);
        painter.setPen(QPen(QColor(255, 255, 255, 34), 1));
        painter.drawLine(QPointF(r.left() + radius * 0.5, r.top() + 1),
                         QPointF(r.right() - radius * 0.5, r.top() + 1));
        painter.restore();
    }
    painter.setPen(QPen(colors.border, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
    painter.restore();
}

// Fills the whole picture with a translucent field first and then puts the tab on top. At a width
// of 80, a height of 22 and a slope of 9 the left side climbs from (0, 22) to (7.5, 3.5), rounds
// off to (12, 0.5), and the flat top ends at 68.
void drawFolderTab(QPainter &painter, const QSize &size, bool selected, qreal slope)
{
    painter.save();
    QColor field = theme::panel;
    field.setAlpha(theme::kTabMaskAlpha);
    // Source mode writes the colour with its alpha in place of the old pixels. Normal blending
    // would add the field to what is there, and the picture's alpha would depend on its earlier
    // content.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(QRect(QPoint(0, 0), size), field);
    painter.setRenderHint(QPainter::Antialiasing);

    const qreal w = size.width();
    const qreal h = size.height();
    const qreal r = 3;
    QPainterPath path;
    path.moveTo(0, h);
    path.lineTo(slope - r * 0.5, r + 0.5);
    path.quadTo(slope, 0.5, slope + r, 0.5);
    path.lineTo(w - slope - r, 0.5);
    path.quadTo(w - slope, 0.5, w - slope + r * 0.5, r + 0.5);
    path.lineTo(w, h);
    path.closeSubpath();

    QLinearGradient fill(0, 0, 0, h);
    if (selected) {
        fill.setColorAt(0, QColor(0x3a, 0x4c, 0x69));
        fill.setColorAt(1, QColor(0x2a, 0x37, 0x4d));
    } else {
        fill.setColorAt(0, QColor(0x28, 0x32, 0x43));
        fill.setColorAt(1, QColor(0x1f, 0x27, 0x35));
    }
    // Still in Source mode, so the opaque gradient replaces the field within the tab instead of
    // mixing with it; the translucent field remains only beside the slanted sides.
    painter.fillPath(path, fill);
    // The outline and the accent line go back to normal blending, so that their soft edges mix
    // with the tab and the field.
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setPen(QPen(selected ? theme::lineBright : theme::line, 1));
    painter.drawPath(path);
    if (selected) {
        // The accent line along the top marks the current tab.
        painter.setPen(QPen(theme::accentLight, 2));
        // A pen of 2 at 1.5 covers 0.5 to 2.5, and the line spans just the straight part of the
        // top between the two curves.
        painter.drawLine(QPointF(slope + r, 1.5), QPointF(w - slope - r, 1.5));
    }
    painter.restore();
}

// Draws a trapezium whose long side lies on the window edge and whose short side faces inwards.
// The arrow is independent of the edge, so one shape serves for opening and closing.
void drawEdgeTab(QPainter &painter, const QSize &size, Edge edge, Direction arrow, State state)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const bool horizontal = edge == Edge::Top || edge == Edge::Bottom;
    const qreal w = size.width();
    const qreal h = size.height();
    // The slant is an eighth of the long side but at most the tab's depth. A tab of 122 x 12 would
    // get 15.25 and is held to 12; one of 19 x 74 gets 9.25.
    const qreal slope = horizontal ? qMin<qreal>(h, w / 8) : qMin<qreal>(w, h / 8);
    QPolygonF shape;
    switch (edge) {
    case Edge::Top:
        // The side on the window edge runs along the picture's border at 0, while the inner side
        // sits half a pixel in so that its outline is not cut off.
        shape << QPointF(0, 0) << QPointF(w, 0) << QPointF(w - slope, h - 0.5) << QPointF(slope, h - 0.5);
        break;
    case Edge::Bottom:
        shape << QPointF(slope, 0.5) << QPointF(w - slope, 0.5) << QPointF(w, h) << QPointF(0, h);
        break;
    case Edge::Left:
        shape << QPointF(0, 0) << QPointF(w - 0.5, slope) << QPointF(w - 0.5, h - slope) << QPointF(0, h);
        break;
    case Edge::Right:
        shape << QPointF(0.5, slope) << QPointF(w, 0) << QPointF(w, h) << QPointF(0.5, h - slope);
        break;
    }
    QPainterPath path;
    path.addPolygon(shape);
    // A polygon added to a path stays open; without closing it the outline would lack the side
    // from the last point to the first.
    path.closeSubpath();
    const FaceColors colors = faceColors(Tone::Neutral, state);
    // The gradient follows the tab's depth: downwards for tabs at the top and bottom, from left to
    // right for the upright ones.
    QLinearGradient fill(0, 0, horizontal ? 0 : w, horizontal ? h : 0);
    fill.setColorAt(0, colors.top);
    fill.setColorAt(1, colors.bottom);
    painter.fillPath(path, fill);
    painter.setPen(QPen(colors.border, 1));
    painter.drawPath(path);
    // The chevron is sized by the depth, not the length, so it fits a narrow tab: a depth of 12
    // gives 6.6.
    const qreal chevron = horizontal ? h * 0.55 : w * 0.55;
    drawChevron(painter, QPointF(w / 2, h / 2), chevron, arrow,
                state == State::Normal ? theme::glyph : theme::glyphBright, 1.5);
    painter.restore();
}

// Strokes an open angle centred on c. A size of 10 gives 10 across the arms and 5.6 from their
// ends to the tip, and the round caps add half the pen width outside that.
void drawChevron(QPainter &painter, const QPointF &c, qreal size, Direction direction, const QColor &color,
                 qreal width)
{
    const qreal a = size * 0.5;
    const qreal b = size * 0.28;
    QPolygonF points;
    switch (direction) {
    case Direction::Up:
        points << QPointF(c.x() - a, c.y() + b) << QPointF(c.x(), c.y() - b) << QPointF(c.x() + a, c.y() + b);
        break;
    case Direction::Down:
        points << QPointF(c.x() - a, c.y() - b) << QPointF(c.x(), c.y() + b) << QPointF(c.x() + a, c.y() - b);
        break;
    case Direction::Left:
        points << QPointF(c.x() + b, c.y() - a) << QPointF(c.x() - b, c.y()) << QPointF(c.x() + b, c.y() + a);
        break;
    case Direction::Right:
        points << QPointF(c.x() - b, c.y() - a) << QPointF(c.x() + b, c.y()) << QPointF(c.x() - b, c.y() + a);
        break;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPolyline(points);
    painter.restore();
}

// Filled without a pen, so the shape keeps exactly the size that triangleTowards computes.
void drawTriangle(QPainter &painter, const QPointF &centre, qreal size, Direction direction,
                  const QColor &color)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawPolygon(triangleTowards(centre, size, direction));
    painter.restore();
}

// The strokes run from corner to corner and their round caps reach past the rectangle by up to
// half the width, so callers pass an inset rectangle.
void drawCross(QPainter &painter, const QRectF &r, const QColor &color, qreal width)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, width, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(r.topLeft(), r.bottomRight());
    painter.drawLine(r.bottomLeft(), r.topRight());
    painter.restore();
}

void drawTick(QPainter &painter, const QRectF &r, const QColor &color, qreal width)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    // The corners are fractions of the rectangle: in one of 10 x 10 at the origin the tick goes
    // from (1.2, 5.2) down to (4, 8) and up to (8.8, 2).
    painter.drawPolyline(QPolygonF({QPointF(r.left() + r.width() * 0.12, r.top() + r.height() * 0.52),
                                    QPointF(r.left() + r.width() * 0.40, r.top() + r.height() * 0.80),
                                    QPointF(r.left() + r.width() * 0.88, r.top() + r.height() * 0.20)}));
    painter.restore();
}

// The highlight changes just the fill of a checked box; an empty box looks the same with or
// without it. In a picture of 16 the box is 13 wide and the tick gets the inner 10.
void drawCheckBox(QPainter &painter, const QRectF &rect, bool checked, bool highlighted)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect.adjusted(1.5, 1.5, -1.5, -1.5);
    painter.setPen(QPen(checked ? theme::accentLight : theme::textDim, 1));
    painter.setBrush(checked ? (highlighted ? theme::accentLight : theme::accent) : theme::inset);
    painter.drawRoundedRect(r, 2, 2);
    if (checked)
        drawTick(painter, r.adjusted(1.5, 1.5, -1.5, -1.5), theme::glyphBright, 1.6);
    painter.restore();
}

void drawRadio(QPainter &painter, const QRectF &rect, bool selected)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect.adjusted(1.5, 1.5, -1.5, -1.5);
    painter.setPen(QPen(selected ? theme::accentLight : theme::textDim, 1));
    painter.setBrush(theme::inset);
    painter.drawEllipse(r);
    if (selected) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(theme::accentLight);
        // These are radii, not widths: a picture of 16 gives a ring of 13 and a dot radius of
        // 3.38, so the dot is about half as wide as the ring.
        painter.drawEllipse(r.center(), r.width() * 0.26, r.height() * 0.26);
    }
    painter.restore();
}

// The families are tried in order, so the look depends on the fonts installed. The size is in
// pixels, which keeps a label in proportion to its picture whatever the screen's resolution.
void drawLabel(QPainter &painter, const QRectF &rect, const QString &text, int pixelSize, const QColor &color,
               bool bold, Qt::Alignment alignment)
{
    painter.save();
    QFont font;
    font.setFamilies(QStringList {QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC"),
                                  QStringLiteral("Microsoft YaHei"), QStringLiteral("DejaVu Sans")});
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    painter.setFont(font);
    painter.setPen(color);
    // The single-line flag treats line breaks as spaces, so a label never grows into a second row.
    painter.drawText(rect, static_cast<int>(alignment) | Qt::TextSingleLine, text);
    painter.restore();
}

// The disc is filled first and the ring stroked over it in a second pass. The inset of 1 leaves
// room for the outer 0.6 of the ring's pen.
void drawRoundCloseButton(QPainter &painter, const QRectF &rect, bool hover)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect.adjusted(1, 1, -1, -1);
    painter.setPen(Qt::NoPen);
    painter.setBrush(hover ? theme::close.lighter(125) : theme::close);
    painter.drawEllipse(r);
    painter.setPen(QPen(theme::glyphBright, 1.2));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(r);
    // Three tenths are taken off each side for the cross: a picture of 13 has a disc of 11, so d
    // is 3.3 and the cross gets 4.4 x 4.4.
    const qreal d = r.height() * 0.3;
    drawCross(painter, r.adjusted(d, d, -d, -d), theme::glyphBright, 1.4);
    painter.restore();
}

void drawRoundArrowButton(QPainter &painter, const QRectF &rect, Direction direction, bool hover)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect.adjusted(1, 1, -1, -1);
    painter.setPen(QPen(hover ? theme::accentLight : theme::lineBright, 1.5));
    // These two fills repeat the lower colours of the neutral hover and normal faces in
    // faceColors, so change them together to keep the buttons alike.
    painter.setBrush(hover ? QColor(0x2e, 0x3b, 0x51) : QColor(0x25, 0x2f, 0x40));
    painter.drawEllipse(r);
    drawTriangle(painter, r.center(), r.width() * 0.55, direction, hover ? theme::glyphBright : theme::glyph);
    painter.restore();
}

} // namespace skingen
