#pragma once

#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QRectF>
#include <QSize>
#include <QString>

// Drawing primitives of the skin generator: panels, button faces, tabs and
// simple glyphs, all in the colours of SkinTheme.h.
namespace skingen {

enum class State { Normal, Hover, Pressed };
enum class Tone { Neutral, Primary, Up, Down, Flat };
enum class Direction { Up, Down, Left, Right };
enum class Edge { Top, Bottom, Left, Right };

struct PanelStyle
{
    QColor top;
    QColor bottom;
    QColor border;
    qreal radius = 5;
    // A title band across the top rows, with a line under it.
    int band = 0;
    QColor bandTop;
    QColor bandBottom;
    // Only the top corners rounded (header strips).
    bool squareBottom = false;
};

PanelStyle windowPanel(qreal radius);
PanelStyle listPanel(qreal radius);

// The point at the fractions fx and fy of a rectangle's width and height.
QPointF at(const QRectF &r, qreal fx, qreal fy);

QPainterPath roundedPath(const QRectF &rect, qreal radius, bool squareBottom = false);

// A rounded panel with a vertical gradient, an optional title band and a
// one-pixel border; outside the rounded corners the picture stays fully
// transparent, so a window mask made from it has round corners.
void drawPanel(QPainter &painter, const QRectF &rect, const PanelStyle &style);

// A button face in a tone and state.
void drawFace(QPainter &painter, const QRectF &rect, Tone tone, State state, qreal radius);

// A folder tab (narrower at the top) over a field of theme::kTabMaskAlpha.
void drawFolderTab(QPainter &painter, const QSize &size, bool selected, qreal slope);

// A tab fixed to one edge of the window with a chevron pointing the given way.
void drawEdgeTab(QPainter &painter, const QSize &size, Edge edge, Direction arrow, State state);

void drawChevron(QPainter &painter, const QPointF &centre, qreal size, Direction direction,
                 const QColor &color, qreal width);
void drawTriangle(QPainter &painter, const QPointF &centre, qreal size, Direction direction,
                  const QColor &color);
void drawCross(QPainter &painter, const QRectF &rect, const QColor &color, qreal width);
void drawTick(QPainter &painter, const QRectF &rect, const QColor &color, qreal width);
void drawCheckBox(QPainter &painter, const QRectF &rect, bool checked, bool highlighted);
void drawRadio(QPainter &painter, const QRectF &rect, bool selected);

// Text in the installed CJK font, in pixels.
void drawLabel(QPainter &painter, const QRectF &rect, const QString &text, int pixelSize, const QColor &color,
               bool bold, Qt::Alignment alignment = Qt::AlignCenter);

// A round button like the catalogue's vector drawer makes: a ring with a
// cross (close) or an arrow.
void drawRoundCloseButton(QPainter &painter, const QRectF &rect, bool hover);
void drawRoundArrowButton(QPainter &painter, const QRectF &rect, Direction direction, bool hover);

QColor toneColor(Tone tone);

} // namespace skingen
