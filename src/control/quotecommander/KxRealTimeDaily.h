#pragma once

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "control/quotecommander/KxRealTimeDataBase.h"
#include "kxlib/KxExport.h"

// The six day-bar kinds: one field for a list of stocks, as (code, value)
// pairs in the order the producer appends them.
namespace client2 {
namespace control {
namespace quote {

// Kind 7: one field of value category 1 for a list of stocks.
class KXCONTROL_EXPORT KxRealTimeDaily1 : public KxRealTimeDataBase
{
public:
    static constexpr int kKind = 7;
    explicit KxRealTimeDaily1(const std::set<int> &seqs);
    ~KxRealTimeDaily1() override;

    std::vector<std::pair<std::string, int>> values;
};

// Kind 8: one field of value category 2 for a list of stocks.
class KXCONTROL_EXPORT KxRealTimeDaily2 : public KxRealTimeDataBase
{
public:
    static constexpr int kKind = 8;
    explicit KxRealTimeDaily2(const std::set<int> &seqs);
    ~KxRealTimeDaily2() override;

    std::vector<std::pair<std::string, double>> values;
};

// Kind 9: one field of value category 3 for a list of stocks.
class KXCONTROL_EXPORT KxRealTimeDaily3 : public KxRealTimeDataBase
{
public:
    static constexpr int kKind = 9;
    explicit KxRealTimeDaily3(const std::set<int> &seqs);
    ~KxRealTimeDaily3() override;

    std::vector<std::pair<std::string, std::string>> values;
};

// Kind 10: one field of value category 17 for a list of stocks.
class KXCONTROL_EXPORT KxRealTimeDaily4 : public KxRealTimeDataBase
{
public:
    static constexpr int kKind = 10;
    explicit KxRealTimeDaily4(const std::set<int> &seqs);
    ~KxRealTimeDaily4() override;

    std::vector<std::pair<std::string, std::vector<int>>> values;
};

// Kind 11: one field of value category 18 for a list of stocks.
class KXCONTROL_EXPORT KxRealTimeDaily5 : public KxRealTimeDataBase
{
public:
    static constexpr int kKind = 11;
    explicit KxRealTimeDaily5(const std::set<int> &seqs);
    ~KxRealTimeDaily5() override;

    std::vector<std::pair<std::string, std::vector<double>>> values;
};

// Kind 12: one field of value category 19 for a list of stocks.
class KXCONTROL_EXPORT KxRealTimeDaily6 : public KxRealTimeDataBase
{
public:
    static constexpr int kKind = 12;
    explicit KxRealTimeDaily6(const std::set<int> &seqs);
    ~KxRealTimeDaily6() override;

    std::vector<std::pair<std::string, std::vector<std::string>>> values;
};

} // namespace quote
} // namespace control
} // namespace client2
