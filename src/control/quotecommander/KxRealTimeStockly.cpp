/*
 * Builds the six intraday updates: each passes its own kind constant and the subscriber numbers to
 * the base class and keeps the field id. The six differ in their kind and in the value type of
 * their tick.
 */
#include "control/quotecommander/KxRealTimeStockly.h"

namespace client2 {
namespace control {
namespace quote {

// In fieldId(fieldId) the outer name is the member and the inner one the parameter. The empty
// item() asks for value-initialisation, which zeroes plain members if the item type has no
// constructor of its own.
KxRealTimeStockly1::KxRealTimeStockly1(const std::set<int> &seqs, int fieldId)
    : KxRealTimeDataBase(kKind, seqs)
    , fieldId(fieldId)
    , item()
{
}

KxRealTimeStockly1::~KxRealTimeStockly1() = default;

KxRealTimeStockly2::KxRealTimeStockly2(const std::set<int> &seqs, int fieldId)
    : KxRealTimeDataBase(kKind, seqs)
    , fieldId(fieldId)
    , item()
{
}

KxRealTimeStockly2::~KxRealTimeStockly2() = default;

KxRealTimeStockly3::KxRealTimeStockly3(const std::set<int> &seqs, int fieldId)
    : KxRealTimeDataBase(kKind, seqs)
    , fieldId(fieldId)
    , item()
{
}

KxRealTimeStockly3::~KxRealTimeStockly3() = default;

KxRealTimeStockly4::KxRealTimeStockly4(const std::set<int> &seqs, int fieldId)
    : KxRealTimeDataBase(kKind, seqs)
    , fieldId(fieldId)
    , item()
{
}

KxRealTimeStockly4::~KxRealTimeStockly4() = default;

KxRealTimeStockly5::KxRealTimeStockly5(const std::set<int> &seqs, int fieldId)
    : KxRealTimeDataBase(kKind, seqs)
    , fieldId(fieldId)
    , item()
{
}

KxRealTimeStockly5::~KxRealTimeStockly5() = default;

KxRealTimeStockly6::KxRealTimeStockly6(const std::set<int> &seqs, int fieldId)
    : KxRealTimeDataBase(kKind, seqs)
    , fieldId(fieldId)
    , item()
{
}

KxRealTimeStockly6::~KxRealTimeStockly6() = default;

} // namespace quote
} // namespace control
} // namespace client2
