/*
 * Memberwise construction, copying and destruction of a sector; with no move declared, std::move
 * copies the lists too.
 */
#include "control/quotecommander/SectorInfo.h"

namespace client2 {
namespace control {
namespace quote {

SectorInfo::SectorInfo() = default;
SectorInfo::SectorInfo(const SectorInfo &other) = default;
SectorInfo &SectorInfo::operator=(const SectorInfo &other) = default;
SectorInfo::~SectorInfo() = default;

} // namespace quote
} // namespace control
} // namespace client2
