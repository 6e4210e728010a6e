/*
 * Declares free functions that each draw one pictogram into a given rectangle, leaving size and
 * placement to the caller. Those that take just a painter, a rectangle and a colour share one
 * signature, so SkinRecipes.cpp can pass them as they are to its helpers plated, glyphOnly and
 * withIcon. The others differ in their arguments and are called there from small lambdas.
 */
#pragma once

#include <QColor>
#include <QPainter>
#include <QRectF>

// Small line icons of the skin generator, each drawn into a rectangle in one
// colour (the picture's normal or highlighted glyph colour).
namespace skingen {

// The order matters: the miniature of the sector editor casts 0, 1 and 2 to this type to get its
// three icons from top to bottom.
enum class SetOperation { Intersection, Union, Difference };

void iconPerson(QPainter &painter, const QRectF &r, const QColor &color);
void iconShop(QPainter &painter, const QRectF &r, const QColor &color);
void iconPersonalPage(QPainter &painter, const QRectF &r, const QColor &color);
void iconShare(QPainter &painter, const QRectF &r, const QColor &color);
void iconBell(QPainter &painter, const QRectF &r, const QColor &color);
void iconGear(QPainter &painter, const QRectF &r, const QColor &color);
// Takes a second colour for the ground behind the mark; the recipes pass the solid accent or a
// white of alpha 22.
void iconQuestion(QPainter &painter, const QRectF &r, const QColor &color, const QColor &fill);
void iconInfo(QPainter &painter, const QRectF &r);
void iconCamera(QPainter &painter, const QRectF &r, const QColor &color);
void iconCandles(QPainter &painter, const QRectF &r, const QColor &color);
void iconIntradayLine(QPainter &painter, const QRectF &r, const QColor &color);
void iconMinuteBars(QPainter &painter, const QRectF &r, const QColor &color);
void iconStopwatch(QPainter &painter, const QRectF &r, const QColor &color);
void iconPage(QPainter &painter, const QRectF &r, const QColor &color);
void iconCube(QPainter &painter, const QRectF &r, const QColor &color);
void iconCoin(QPainter &painter, const QRectF &r, const QColor &face, const QColor &rim, const QString &mark);
void iconGrid(QPainter &painter, const QRectF &r, const QColor &color);
void iconFolder(QPainter &painter, const QRectF &r, const QColor &color);
void iconChartLine(QPainter &painter, const QRectF &r, const QColor &color);
void iconDownload(QPainter &painter, const QRectF &r, const QColor &color);
void iconPlusCircle(QPainter &painter, const QRectF &r, const QColor &color);
void iconMore(QPainter &painter, const QRectF &r, const QColor &color);
void iconExpandBox(QPainter &painter, const QRectF &r, bool plus);
void iconCornerFold(QPainter &painter, const QRectF &r, bool folded);
void iconPageCurl(QPainter &painter, const QRectF &r);
void iconLogoMark(QPainter &painter, const QRectF &r);
void iconSetOperation(QPainter &painter, const QRectF &r, SetOperation operation, const QColor &color);
void iconReturn(QPainter &painter, const QRectF &r, const QColor &color);
void iconHeart(QPainter &painter, const QRectF &r, const QColor &fill);
void iconSpeech(QPainter &painter, const QRectF &r, const QColor &fill);
void iconGrip(QPainter &painter, const QRectF &r, const QColor &color, bool vertical);
void iconEditList(QPainter &painter, const QRectF &r, const QColor &color);
void iconPie(QPainter &painter, const QRectF &r);
void iconTrendArrow(QPainter &painter, const QRectF &r, bool up);
// The kind is a plain number; the recipes use 0 to 3, and not in the order of their picture ids.
void iconWindowGlyph(QPainter &painter, const QRectF &r, int kind);

} // namespace skingen
