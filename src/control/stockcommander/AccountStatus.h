#pragma once

#include <vector>

#include <boost/shared_ptr.hpp>

#include "control/stockcommander/Fund.h"

namespace client2 {
namespace control {
namespace stockcommander {

// The money balances of the account, in the order they were added.
class AccountStatus
{
public:
    std::vector<boost::shared_ptr<Fund>> funds;
};

} // namespace stockcommander
} // namespace control
} // namespace client2
