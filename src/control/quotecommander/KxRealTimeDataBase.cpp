/*
 * Stores an update's kind and copies the subscriber numbers out of the set, so they hold no
 * duplicates.
 */
#include "control/quotecommander/KxRealTimeDataBase.h"

namespace client2 {
namespace control {
namespace quote {

KxRealTimeDataBase::KxRealTimeDataBase(int kind, const std::set<int> &seqs)
    : kind(kind)
    , seqs(seqs.begin(), seqs.end())
{
}

KxRealTimeDataBase::~KxRealTimeDataBase() = default;

} // namespace quote
} // namespace control
} // namespace client2
