#pragma once

#include "kxlib/KxExport.h"

namespace client2 {
namespace control {

// A placeholder of the library's interface: no fields, no behaviour, and
// nothing creates it.
class KXCONTROL_EXPORT FutureCommander
{
public:
    FutureCommander();
    ~FutureCommander();
    FutureCommander(const FutureCommander &other);
    FutureCommander &operator=(const FutureCommander &other);
};

} // namespace control
} // namespace client2
