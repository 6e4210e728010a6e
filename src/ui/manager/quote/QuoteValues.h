#pragma once

#include <string>
#include <vector>

#include <QMetaType>
#include <QVariant>

// Quote values travel in QVariant by value type: int and double as
// themselves, texts as std::string, the vector types as std::vector of
// those. The vector types are known to Qt through their element types.
Q_DECLARE_METATYPE(std::string)

namespace ui {
namespace manager {

// Registers the value types under the names "string", "vector<int>",
// "vector<double>" and "vector<string>", and the commander's signal argument
// types, so queued connections can carry them. Idempotent.
void registerQuoteValueTypes();

inline QVariant toQuoteValue(int value)
{
    return QVariant(value);
}
inline QVariant toQuoteValue(double value)
{
    return QVariant(value);
}
inline QVariant toQuoteValue(const std::string &value)
{
    return QVariant::fromValue(value);
}
inline QVariant toQuoteValue(const std::vector<int> &value)
{
    return QVariant::fromValue(value);
}
inline QVariant toQuoteValue(const std::vector<double> &value)
{
    return QVariant::fromValue(value);
}
inline QVariant toQuoteValue(const std::vector<std::string> &value)
{
    return QVariant::fromValue(value);
}

} // namespace manager
} // namespace ui
