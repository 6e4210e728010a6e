#pragma once

#include <QPainter>
#include <QSize>
#include <QString>

#include "SkinPainter.h"

// The playing cards of the money-flow panel and the floating bubbles of the
// micro-blog.
namespace skingen {

enum class Suit { Diamonds, Clubs, Hearts, Spades };
enum class BubbleMark { Share, Up, Down, Flat };

void drawSuit(QPainter &painter, const QRectF &rect, Suit suit);
void drawCard(QPainter &painter, const QSize &size, const QString &rank, Suit suit);
void drawJoker(QPainter &painter, const QSize &size, bool big);

// A speech balloon with a tail at the lower left, a round mark and a label;
// transparent around it, so a window shaped by its alpha takes its outline.
void drawBubbleWindow(QPainter &painter, const QSize &size, Tone tone, BubbleMark mark, const QString &label);
// The small round and square bubble icons of the post kinds.
void drawBubbleIcon(QPainter &painter, const QSize &size, Tone tone, BubbleMark mark, bool square);

} // namespace skingen
