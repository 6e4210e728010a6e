#include "ui/manager/KxConfigBase.h"

namespace ui {
namespace manager {

KxConfigBase::~KxConfigBase() = default;

} // namespace manager
} // namespace ui
