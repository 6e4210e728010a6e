#pragma once

#include <QColor>
#include <QString>

#include "canvas/manager/IndexTitle.h"
#include "ui/manager/Formatting.h"

namespace canvas {
namespace manager {

// A title as the chart's label paints it: with its number formatter and its
// display text.
struct IndexTitleItem : IndexTitle
{
    // The decimals of the current stock's prices.
    using PrecisionSource = int (*)();

    // Chosen by the title's format code; none in a new item.
    utils::ValueFormatter formatter = nullptr;
    QString displayText;

    // Where price-like values take their decimals from: the stock
    // selection's current stock, unless another source is set (tests).
    static void setPrecisionSource(PrecisionSource source);
    static int currentPrecision();

    // Copies the title; the display text becomes txt and the formatter the
    // one of its format code.
    void assign(const IndexTitle &title);
    const QString &text() const { return displayText; }
    // With the current precision when flag has bit value 2 or price is
    // set, else with the formatter and dgital decimals; tag appended.
    QString formatValue(double value) const;
    // The colour id of clr for the sign of the value, or of value minus
    // reference when flag has bit value 2: falling, unchanged (within 1e-6),
    // rising.
    int valueColorId(double value, double reference) const;
    QColor valueColor(double value, double reference) const;
};

} // namespace manager
} // namespace canvas
