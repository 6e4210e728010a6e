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
// the process ends.
KXCONTROL_EXPORT QSharedPointer<data::KxData> dataInstance();
// kxcontrol's own thread pool, created on first use without threads; the
// control module sizes and starts it.
KXCONTROL_EXPORT QSharedPointer<kxlib::KxThreadPool> threadPoolInstance();

} // namespace control
} // namespace client2
