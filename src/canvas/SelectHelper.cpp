/*
 * Chains sigSelect to sigNotifySelect, so an emitted key passes on unchanged.
 */
#include "canvas/SelectHelper.h"

namespace canvas {

SelectHelper::SelectHelper()
{
    connect(this, &SelectHelper::sigSelect, this, &SelectHelper::sigNotifySelect);
}

SelectHelper::~SelectHelper() = default;

} // namespace canvas
