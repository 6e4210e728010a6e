/*
 * Makes the quote value types and the commander's signal arguments known to Qt's meta-type system,
 * once per process.
 */
#include "ui/manager/quote/QuoteValues.h"

#include <set>

#include <QSharedPointer>

#include "control/quotecommander/KxRealTimeDataBase.h"

namespace ui {
namespace manager {

void registerQuoteValueTypes()
{
    // The initializer of a local static runs on the first call only, so later calls register
    // nothing; the first must precede any queued delivery of these types.
    static const bool registered = [] {
        qRegisterMetaType<std::set<qint32>>("std::set<qint32>");
        qRegisterMetaType<QSharedPointer<client2::control::quote::KxRealTimeDataBase>>(
            "QSharedPointer<KxRealTimeDataBase>");
        qRegisterMetaType<std::string>("string");
        qRegisterMetaType<std::vector<int>>("vector<int>");
        qRegisterMetaType<std::vector<double>>("vector<double>");
        qRegisterMetaType<std::vector<std::string>>("vector<string>");
        return true;
    }();
    (void)registered;
}

} // namespace manager
} // namespace ui
