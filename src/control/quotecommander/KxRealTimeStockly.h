#pragma once

#include <set>
#include <string>
#include <vector>

#include "control/quotecommander/KxRealTimeDataBase.h"
#include "data/TStocklyDataItem.h"
#include "kxlib/KxExport.h"

// The six intraday kinds: one tick of one stock for one field. The producer
// assigns the item after construction.
namespace client2 {
namespace control {
namespace quote {

// Kind 1: a tick of a field of value category 1.
class KXCONTROL_EXPORT KxRealTimeStockly1 : public KxRealTimeDataBase
{
public:
    static constexpr int kKind = 1;
    KxRealTimeStockly1(const std::set<int> &seqs, int fieldId);
    ~KxRealTimeStockly1() override;

    int fieldId;
    data::TStocklyDataItem<int> item;
};

// Kind 2: a tick of a field of value category 2.
class KXCONTROL_EXPORT KxRealTimeStockly2 : public KxRealTimeDataBase
{
public:
    static constexpr int kKind = 2;
    KxRealTimeStockly2(const std::set<int> &seqs, int fieldId);
    ~KxRealTimeStockly2() override;

    int fieldId;
    data::TStocklyDataItem<double> item;
};

// Kind 3: a tick of a field of value category 3.
class KXCONTROL_EXPORT KxRealTimeStockly3 : public KxRealTimeDataBase
{
public:
    static constexpr int kKind = 3;
    KxRealTimeStockly3(const std::set<int> &seqs, int fieldId);
    ~KxRealTimeStockly3() override;

    int fieldId;
    data::TStocklyDataItem<std::string> item;
};

// Kind 4: a tick of a field of value category 17.
class KXCONTROL_EXPORT KxRealTimeStockly4 : public KxRealTimeDataBase
{
public:
    static constexpr int kKind = 4;
    KxRealTimeStockly4(const std::set<int> &seqs, int fieldId);
    ~KxRealTimeStockly4() override;

    int fieldId;
    data::TStocklyDataItem<std::vector<int>> item;
};

// Kind 5: a tick of a field of value category 18.
class KXCONTROL_EXPORT KxRealTimeStockly5 : public KxRealTimeDataBase
{
public:
    static constexpr int kKind = 5;
    KxRealTimeStockly5(const std::set<int> &seqs, int fieldId);
    ~KxRealTimeStockly5() override;

    int fieldId;
    data::TStocklyDataItem<std::vector<double>> item;
};

// Kind 6: a tick of a field of value category 19.
class KXCONTROL_EXPORT KxRealTimeStockly6 : public KxRealTimeDataBase
{
public:
    static constexpr int kKind = 6;
    KxRealTimeStockly6(const std::set<int> &seqs, int fieldId);
    ~KxRealTimeStockly6() override;

    int fieldId;
    data::TStocklyDataItem<std::vector<std::string>> item;
};

} // namespace quote
} // namespace control
} // namespace client2
