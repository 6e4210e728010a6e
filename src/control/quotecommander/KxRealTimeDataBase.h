#pragma once

#include <set>
#include <vector>

#include <QMetaType>
#include <QSharedPointer>

#include "kxlib/KxExport.h"

namespace client2 {
namespace control {
namespace quote {

// One real-time update handed to the GUI: which requests subscribed the
// updated series and, in the derived kinds 1 to 12, the new values. The
// receiver switches on kind and downcasts with a run-time check, so every
// kind is exported with its type information.
class KXCONTROL_EXPORT KxRealTimeDataBase
{
public:
    KxRealTimeDataBase(int kind, const std::set<int> &seqs);
    virtual ~KxRealTimeDataBase();

    int kind;
    // Ascending, as the set gave them.
    std::vector<int> seqs;
};

} // namespace quote
} // namespace control
} // namespace client2

Q_DECLARE_METATYPE(QSharedPointer<client2::control::quote::KxRealTimeDataBase>)
