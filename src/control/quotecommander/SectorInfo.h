#pragma once

#include <string>
#include <vector>

#include "kxlib/KxExport.h"

namespace client2 {
namespace control {
namespace quote {

// One sector of the reference data, as the sector-list answers describe it.
struct KXCONTROL_EXPORT SectorInfo
{
    SectorInfo();
    SectorInfo(const SectorInfo &other);
    SectorInfo &operator=(const SectorInfo &other);
    ~SectorInfo();

    std::string code;
    std::string name; // sector list field 1
    std::vector<std::string> children; // field 2: sectors directly below this one
    std::vector<std::string> stocks; // field 3: stocks directly in this sector
};

} // namespace quote
} // namespace control
} // namespace client2
