#pragma once

#include <QSharedPointer>

#include "kxlib/KxExport.h"

namespace client2 {
namespace data {
class KxData;
}
namespace kxlib {
class KxThreadPool;
}

namespace control {

// The one data store of the process, created on first use; it lives until
// the process ends. With an application object it is saved and closed as
// that object goes (after the pool's threads end), before main returns.
KXCONTROL_EXPORT QSharedPointer<data::KxData> dataInstance();
// Saves the data store and closes its file, if it was made; the object stays,
// and its next init opens a store again.
KXCONTROL_EXPORT void releaseDataInstance();
// kxcontrol's own thread pool, created on first use without threads; the
// control module sizes and starts it. With an application object its threads
// end as that object goes.
KXCONTROL_EXPORT QSharedPointer<kxlib::KxThreadPool> threadPoolInstance();

} // namespace control
} // namespace client2
