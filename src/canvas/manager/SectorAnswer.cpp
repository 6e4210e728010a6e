/*
 * Turns each row of a sector answer, a code paired with a list of variants, into one SectorRow,
 * reading the values by position: name, child codes, stock codes, level.
 */
#include "canvas/manager/SectorAnswer.h"

#include <string>

#include <QVariant>

#include "ui/manager/quote/QuoteValues.h"

namespace canvas {
namespace manager {

namespace {

std::string textOf(const QVariant &value)
{
    // Bytes held as std::string are handed on undecoded, since loadSectors decodes the names from
    // GBK itself.
    return value.canConvert<std::string>() ? value.value<std::string>() : value.toString().toStdString();
}

std::vector<std::string> textsOf(const QVariant &value)
{
    if (value.canConvert<std::vector<std::string>>())
        return value.value<std::vector<std::string>>();
    return {};
}

} // namespace

std::vector<SectorRow> sectorRowsOf(const ui::manager::DailyRows &rows)
{
    std::vector<SectorRow> sectors;
    sectors.reserve(rows.size());
    for (const auto &row : rows) {
        SectorRow sector;
        sector.code = row.first;
        const auto &values = row.second;
        // The size is tested per field, so a short row still yields a sector: with two values,
        // stocks and level keep SectorRow's defaults.
        if (values.size() > 0)
            sector.name = textOf(values[0]);
        if (values.size() > 1)
            sector.children = textsOf(values[1]);
        if (values.size() > 2)
            sector.stocks = textsOf(values[2]);
        if (values.size() > 3)
            sector.level = values[3].toInt();
        sectors.push_back(std::move(sector));
    }
    return sectors;
}

} // namespace manager
} // namespace canvas
