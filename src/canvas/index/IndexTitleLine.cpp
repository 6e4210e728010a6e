/*
 * Treats the labels of a pane's indexes and references as one row of text. labels() fixes the
 * order, paint() draws in that same order, and hiddenText() relies on it to tell what follows an
 * elided label. The loops in labels() and paint() must therefore pick the same indexes.
 */
#include "canvas/index/IndexTitleLine.h"

#include <QPainter>
#include <QStringList>

#include "canvas/index/IndexCanvas.h"
#include "canvas/index/Label.h"
#include "canvas/index/RefIndex.h"

namespace canvas {
namespace index {
namespace titleLine {

std::vector<std::shared_ptr<Label>> labels(const IndexCanvas &pane)
{
    std::vector<std::shared_ptr<Label>> labels;
    for (const IndexPtr &index : pane.indexes()) {
        if (index->label())
            labels.push_back(index->label());
        if (pane.hasReferences())
            break;
    }
    for (const auto &reference : pane.references()) {
        if (reference->label())
            labels.push_back(reference->label());
    }
    return labels;
}

void paint(const IndexCanvas &pane, QPainter *painter, QRect area, QPoint at)
{
    const std::vector<std::shared_ptr<Label>> shown = labels(pane);
    // Set on all labels before the first is drawn, since a label has to know while painting
    // whether another follows; only the last gets false.
    for (std::size_t i = 0; i < shown.size(); ++i)
        shown[i]->setLineContinues(i + 1 < shown.size());
    for (const IndexPtr &index : pane.indexes()) {
        // The area and the position are local copies passed by pointer, so one label can leave the
        // next its starting place.
        index->paintLabel(painter, &area, &at);
        if (pane.hasReferences())
            break;
    }
    for (const auto &reference : pane.references())
        reference->paintLabel(painter, &area, &at);
}

QString hiddenText(const IndexCanvas &pane, const QRect &titleRect, const QPoint &pos)
{
    QStringList hidden;
    for (const auto &label : labels(pane)) {
        // Once one label is hit, the later ones are added without a test.
        if (!hidden.isEmpty() || (titleRect.contains(pos) && label->elidedBox().contains(pos)))
            hidden.append(label->wholeText());
    }
    hidden.removeAll(QString());
    return hidden.join(QLatin1Char(' '));
}

} // namespace titleLine
} // namespace index
} // namespace canvas
