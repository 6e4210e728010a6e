/*
 * Builds the six day-bar updates, each handing its own kind constant and the subscriber numbers to
 * the base class. The value list starts empty and is public, so the producer appends the pairs
 * after construction.
 */
#include "control/quotecommander/KxRealTimeDaily.h"

namespace client2 {
namespace control {
namespace quote {

KxRealTimeDaily1::KxRealTimeDaily1(const std::set<int> &seqs)
    : KxRealTimeDataBase(kKind, seqs)
{
}

// Defined out of line, so that with the common Itanium C++ ABI the virtual table and type
// information are emitted here.
KxRealTimeDaily1::~KxRealTimeDaily1() = default;

KxRealTimeDaily2::KxRealTimeDaily2(const std::set<int> &seqs)
    : KxRealTimeDataBase(kKind, seqs)
{
}

KxRealTimeDaily2::~KxRealTimeDaily2() = default;

KxRealTimeDaily3::KxRealTimeDaily3(const std::set<int> &seqs)
    : KxRealTimeDataBase(kKind, seqs)
{
}

KxRealTimeDaily3::~KxRealTimeDaily3() = default;

KxRealTimeDaily4::KxRealTimeDaily4(const std::set<int> &seqs)
    : KxRealTimeDataBase(kKind, seqs)
{
}

KxRealTimeDaily4::~KxRealTimeDaily4() = default;

KxRealTimeDaily5::KxRealTimeDaily5(const std::set<int> &seqs)
    : KxRealTimeDataBase(kKind, seqs)
{
}

KxRealTimeDaily5::~KxRealTimeDaily5() = default;

KxRealTimeDaily6::KxRealTimeDaily6(const std::set<int> &seqs)
    : KxRealTimeDataBase(kKind, seqs)
{
}

KxRealTimeDaily6::~KxRealTimeDaily6() = default;

} // namespace quote
} // namespace control
} // namespace client2
