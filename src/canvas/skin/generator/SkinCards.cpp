/*
 * Paints playing cards and speech bubbles with vector shapes, at whatever size the caller gives.
 * The card functions lay down a rounded face and then place rank, suits or a star as fractions of
 * that size; the bubble functions paint a toned shape and hand the sign inside it to one shared
 * helper. Whole cards and bubbles start at the painter's origin, whereas suits and marks go into a
 * given rectangle. Each drawing function that changes pen or brush saves the painter and restores
 * it, so they can be nested freely.
 */
#include "SkinCards.h"

#include <cmath>

#include <QLinearGradient>
#include <QPainterPath>
#include <QPolygonF>

#include "SkinIcons.h"
#include "SkinPainter.h"
#include "SkinTheme.h"

namespace skingen {

namespace {

bool isRed(Suit suit)
{
    return suit == Suit::Diamonds || suit == Suit::Hearts;
}

// The outline runs from the bottom tip up the left side to the notch and back down the right. The
// right half mirrors the left, x becoming 1 - x (0.24 and 0.76, for example), so change both
// together.
QPainterPath heartPath(const QRectF &r)
{
    QPainterPath heart;
    heart.moveTo(at(r, 0.5, 0.95));
    heart.cubicTo(at(r, 0.05, 0.62), at(r, -0.02, 0.28), at(r, 0.24, 0.1));
    heart.cubicTo(at(r, 0.38, 0.02), at(r, 0.48, 0.12), at(r, 0.5, 0.24));
    heart.cubicTo(at(r, 0.52, 0.12), at(r, 0.62, 0.02), at(r, 0.76, 0.1));
    heart.cubicTo(at(r, 1.02, 0.28), at(r, 0.95, 0.62), at(r, 0.5, 0.95));
    return heart;
}

void drawMark(QPainter &painter, const QRectF &r, BubbleMark mark, const QColor &color)
{
    switch (mark) {
    case BubbleMark::Share:
        iconSpeech(painter,
                   r.adjusted(r.width() * 0.12, r.height() * 0.14, -r.width() * 0.12, -r.height() * 0.1),
                   color);
        break;
    case BubbleMark::Up:
        drawTriangle(painter, r.center(), r.width() * 0.62, Direction::Up, color);
        break;
    case BubbleMark::Down:
        drawTriangle(painter, r.center(), r.width() * 0.62, Direction::Down, color);
        break;
    case BubbleMark::Flat:
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        // The bar is 12% of the height but at least 2 pixels thick: a 30 pixel mark gets 3.6, a 10
        // pixel one gets 2 instead of 1.2.
        painter.setPen(QPen(color, qMax<qreal>(2, r.height() * 0.12), Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(at(r, 0.28, 0.5), at(r, 0.72, 0.5));
        painter.restore();
        break;
    }
}

} // namespace

void drawSuit(QPainter &painter, const QRectF &r, Suit suit)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(isRed(suit) ? theme::cardRed : theme::cardBlack);
    switch (suit) {
    case Suit::Hearts:
        painter.drawPath(heartPath(r));
        break;
    case Suit::Diamonds:
        painter.drawPolygon(
            QPolygonF({at(r, 0.5, 0.02), at(r, 0.9, 0.5), at(r, 0.5, 0.98), at(r, 0.1, 0.5)}));
        break;
    case Suit::Spades: {
        // A spade is a heart upside down on a stem. The transform maps y to 2 * top + 0.82 *
        // height - y, which turns the heart over within its own box: with top 10 and height 100, y
        // 10 becomes 92 and 92 becomes 10.
        QTransform flip;
        flip.translate(0, r.top() * 2 + r.height() * 0.82);
        flip.scale(1, -1);
        painter.drawPath(flip.map(heartPath(QRectF(r.left(), r.top(), r.width(), r.height() * 0.82))));
        painter.drawPolygon(QPolygonF({at(r, 0.5, 0.6), at(r, 0.66, 0.98), at(r, 0.34, 0.98)}));
        break;
    }
    case Suit::Clubs: {
        // One radius, taken from the width, serves both directions, so the leaves stay round in a
        // rectangle that is not square.
        const qreal d = r.width() * 0.25;
        painter.drawEllipse(at(r, 0.5, 0.27), d, d);
        painter.drawEllipse(at(r, 0.26, 0.56), d, d);
        painter.drawEllipse(at(r, 0.74, 0.56), d, d);
        painter.drawPolygon(QPolygonF({at(r, 0.5, 0.45), at(r, 0.64, 0.98), at(r, 0.36, 0.98)}));
        break;
    }
    }
    painter.restore();
}

void drawCard(QPainter &painter, const QSize &size, const QString &rank, Suit suit)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the 1 pixel edge on pixel centres, so it is sharp and is not cut
    // off at the image border.
    const QRectF card = QRectF(QPointF(0, 0), size).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(theme::cardEdge, 1));
    painter.setBrush(theme::cardFace);
    painter.drawRoundedRect(card, 4, 4);
    const QColor ink = isRed(suit) ? theme::cardRed : theme::cardBlack;
    const qreal w = size.width();
    const qreal h = size.height();
    drawLabel(painter, QRectF(2, 1, w * 0.5, h * 0.26), rank, static_cast<int>(h * 0.2), ink, true);
    // Both suit boxes take their height from the width to stay square. On a 50 by 70 card they are
    // 13 and 25 pixels wide.
    drawSuit(painter, QRectF(w * 0.08, h * 0.27, w * 0.26, w * 0.26), suit);
    drawSuit(painter, QRectF(w * 0.34, h * 0.42, w * 0.5, w * 0.5), suit);
    painter.restore();
}

void drawJoker(QPainter &painter, const QSize &size, bool big)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(QPointF(0, 0), size).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(theme::cardEdge, 1));
    painter.setBrush(theme::cardFace);
    painter.drawRoundedRect(card, 4, 4);
    const QColor ink = big ? theme::cardRed : theme::cardBlack;
    const qreal w = size.width();
    const qreal h = size.height();
    // A star and the card's name, upright.
    QPolygonF star;
    const QPointF c(w * 0.58, h * 0.56);
    // Ten corners lie 36 degrees apart, starting straight up because y grows downwards. Even ones
    // use the outer radius and odd ones the inner, which makes five points.
    for (int i = 0; i < 10; ++i) {
        const qreal radius = (i % 2 == 0) ? w * 0.3 : w * 0.13;
        const qreal angle = -M_PI / 2 + i * M_PI / 5;
        star << QPointF(c.x() + radius * std::cos(angle), c.y() + radius * std::sin(angle));
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(big ? theme::gold : theme::flat);
    painter.drawPolygon(star);
    drawLabel(painter, QRectF(1, 2, w * 0.3, h * 0.3), big ? QStringLiteral("大") : QStringLiteral("小"),
              static_cast<int>(h * 0.17), ink, true);
    drawLabel(painter, QRectF(1, h * 0.28, w * 0.3, h * 0.3), QStringLiteral("王"),
              static_cast<int>(h * 0.17), ink, true);
    painter.restore();
}

void drawBubbleWindow(QPainter &painter, const QSize &size, Tone tone, BubbleMark mark, const QString &label)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal w = size.width();
    const qreal h = size.height();
    // The 13 pixels below the body are room for the tail. At height 53 the body is 40 high and the
    // tail tip reaches 52.5.
    const qreal bodyHeight = h - 13;
    const QRectF body(0.5, 0.5, w - 1, bodyHeight);
    QPainterPath balloon;
    balloon.addRoundedRect(body, bodyHeight * 0.3, bodyHeight * 0.3);
    QPainterPath tail;
    tail.moveTo(20, bodyHeight - 2);
    tail.lineTo(14, h - 0.5);
    tail.lineTo(38, bodyHeight - 2);
    tail.closeSubpath();
    // The tail starts 2 pixels above the body's height, so the shapes overlap and merge into one
    // outline without a line between them.
    balloon = balloon.united(tail);

    QColor base = tone == Tone::Flat ? QColor(0x3a, 0x48, 0x60) : toneColor(tone);
    QLinearGradient fill(0, 0, 0, bodyHeight);
    fill.setColorAt(0, base.lighter(125));
    fill.setColorAt(1, base.darker(115));
    painter.setPen(QPen(base.lighter(150), 1));
    painter.setBrush(fill);
    painter.drawPath(balloon);

    // Leaves 7 pixels above and below the mark: a body of 40 gives a mark of 26. The height must
    // stay well above 27 or no mark is left.
    const qreal markSize = bodyHeight - 14;
    const QRectF markRect(9, 7, markSize, markSize);
    painter.setPen(QPen(QColor(255, 255, 255, 120), 1));
    painter.setBrush(QColor(0, 0, 0, 60));
    painter.drawEllipse(markRect);
    drawMark(painter, markRect, mark, theme::glyphBright);
    // The label begins 6 pixels after the mark and ends 6 before the right edge, hence the 12.
    drawLabel(painter, QRectF(markRect.right() + 6, 0, w - markRect.right() - 12, bodyHeight), label,
              static_cast<int>(bodyHeight * 0.34), theme::glyphBright, true,
              Qt::AlignLeft | Qt::AlignVCenter);
    painter.restore();
}

void drawBubbleIcon(QPainter &painter, const QSize &size, Tone tone, BubbleMark mark, bool square)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(QPointF(0, 0), size).adjusted(1, 1, -1, -1);
    const QColor base = toneColor(tone);
    painter.setPen(QPen(base.lighter(140), 1));
    painter.setBrush(base);
    if (square)
        painter.drawRoundedRect(r, 3, 3);
    else
        painter.drawEllipse(r);
    // The mark's box is 6 pixels smaller than the image each way, so a 24 pixel icon leaves 18 for
    // it.
    drawMark(painter, r.adjusted(2, 2, -2, -2), mark, theme::glyphBright);
    painter.restore();
}

} // namespace skingen
