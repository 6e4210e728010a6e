#pragma once

#include <QString>

namespace ui {
namespace manager {

// One stock as the per-user configuration files keep it. Two entries are the
// same stock when market and code agree; the name is only for display.
struct StockEntry
{
    QString market;
    QString name;
    QString code;

    StockEntry() = default;
    StockEntry(const QString &market, const QString &code, const QString &name = QString())
        : market(market)
        , name(name)
        , code(code)
    {
    }

    bool operator==(const StockEntry &other) const { return market == other.market && code == other.code; }
    bool operator!=(const StockEntry &other) const { return !(*this == other); }
};

} // namespace manager
} // namespace ui
