/*
 * Turns a title's value into the text and the colour of its label. assign prepares the display
 * text and the formatter, which formatValue then uses unless the value is price-like; in that case
 * the decimals come from a precision source shared by all items. Colours are chosen separately, by
 * the sign of the value or of its difference from a reference.
 */
#include "canvas/manager/IndexTitleItem.h"

#include <cmath>

#include "canvas/manager/StockSelection.h"
#include "canvas/skin/ColorManager.h"

namespace canvas {
namespace manager {

namespace {

IndexTitleItem::PrecisionSource precisionSource = nullptr;

} // namespace

void IndexTitleItem::setPrecisionSource(PrecisionSource source)
{
    precisionSource = source;
}

int IndexTitleItem::currentPrecision()
{
    // Asked at each call and not kept, so the decimals follow a change of the current stock.
    return precisionSource ? precisionSource() : StockSelection::getInstance().currentPrecision();
}

void IndexTitleItem::assign(const IndexTitle &title)
{
    // Must come first: the two lines below read txt and format from this object, not from the
    // argument.
    IndexTitle::assign(title);
    displayText = QString::fromStdString(txt);
    formatter = utils::getValueFormatter(format);
}

QString IndexTitleItem::formatValue(double value) const
{
    QString out;
    if ((flag & 2) != 0 || price != 0) {
        utils::formatFixed(value, out, currentPrecision());
    } else {
        // An item that was never assigned has no formatter, so one is looked up for this call;
        // being const, the method does not keep it.
        const utils::ValueFormatter write = formatter ? formatter : utils::getValueFormatter(format);
        write(value, out, dgital);
    }
    if (!tag.empty())
        out += QString::fromStdString(tag);
    return out;
}

int IndexTitleItem::valueColorId(double value, double reference) const
{
    // With flag 2, value 10.5 and reference 11 give -0.5 and so sign 0, falling. A NaN fails both
    // comparisons and ends as 2.
    const double x = (flag & 2) != 0 ? value - reference : value;
    const int sign = x < -1e-6 ? 0 : std::fabs(x) <= 1e-6 ? 1 : 2;
    // A title built in code may carry fewer than the three ids a read one
    // always has.
    return clr.size() >= 3 ? clr[static_cast<std::size_t>(sign)] : kDefaultSignColorIds[sign];
}

QColor IndexTitleItem::valueColor(double value, double reference) const
{
    return ColorManager::instance().color(valueColorId(value, reference));
}

} // namespace manager
} // namespace canvas
