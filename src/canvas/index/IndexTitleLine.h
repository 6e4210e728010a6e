#pragma once

#include <memory>
#include <vector>

#include <QPoint>
#include <QRect>
#include <QString>

class QPainter;

namespace canvas {
namespace index {

class IndexCanvas;
class Label;

// The title line of a chart pane: the labels of its indexes (of the main one
// alone when references share the line) and of its references, in the order
// they are drawn.
namespace titleLine {

std::vector<std::shared_ptr<Label>> labels(const IndexCanvas &pane);
// Draws the labels into area from at; a label that drops a piece says so
// when more of the line follows it.
void paint(const IndexCanvas &pane, QPainter *painter, QRect area, QPoint at);
// What the line does not show whole under the pointer: the label elided
// there and every label after it, which the line leaves out. Empty where
// everything shows.
QString hiddenText(const IndexCanvas &pane, const QRect &titleRect, const QPoint &pos);

} // namespace titleLine
} // namespace index
} // namespace canvas
