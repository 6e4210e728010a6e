#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <QtGlobal>

#include "peers/PricePath.h"

namespace kxpeer {

// One security of the synthetic market. Texts are GBK bytes as the server
// sends them; prices have two decimals, share counts none.
struct SyntheticStock
{
    std::string code;
    bool index = false; // valued from members: the market indexes, BK's sectors
    std::string shortName; // stock list field 1
    std::string name; // stock list field 2
    // Of the current day, from the security's price path.
    double previousClose = 0; // previous close field 1
    double limitUp = 0; // field 2
    double limitDown = 0; // field 3
    double totalShares = 0; // field 6
    double floatShares = 0; // field 7
};

struct SyntheticSector
{
    std::string code;
    std::string name;
    std::vector<std::string> children;
    std::vector<std::string> stocks;
};

// A deterministic market for the loopback quote peer: the markets SH, SZ, IF
// and BK, a few hundred stocks with names, a sector tree below the root
// sector in BK (whose stock list holds the sectors), trade days, and one
// price path per security (PricePath) over the trade days, today and a few
// weeks after it. SH and SZ each hold an index over their stocks (SH
// 000001, SZ 399001) and the other indexes of the list "S_HS_S" (SH 000300,
// 000016, 000010, SZ 399005, 399006) over parts of them; BK values every
// sector from the stocks below it, the money-flow classes "B00101",
// "B00100" and "B00103" among them; a few stocks have an ex-rights day in
// their history. The same options give the
// same market, so a test can compare what the client loaded with what this
// object holds.
class SyntheticMarket
{
public:
    struct Options
    {
        unsigned seed = 7;
        int stocksPerMarket = 150; // in SH and in SZ
        int futuresCount = 4; // in IF
        int tradeDayCount = 60; // trade days before the current one
        // YYYYMMDD, a weekday; the index futures are named after it.
        int currentDate = 20140616;
    };

    static const char *const kRootSector;
    static const char *const kShIndex; // in SH
    static const char *const kSzIndex; // in SZ
    // Weekdays the paths run on after the current day, for a clock that
    // starts the next trade days.
    static constexpr int kDaysAhead = 30;

    SyntheticMarket();
    explicit SyntheticMarket(const Options &options);

    // "SH", "SZ", "IF", "BK".
    static std::vector<std::string> marketCodes();
    // 00:00 at UTC+8 of a YYYYMMDD date, in Unix seconds.
    static qint32 dayStart(int yyyymmdd);

    qint32 currentDay() const { return m_currentDay; }
    // The trade days (weekdays) before day, oldest first; none for BK.
    std::vector<qint32> tradeDaysBefore(const std::string &market, qint32 day) const;
    // Empty for a market it does not know.
    const std::vector<SyntheticStock> &stocks(const std::string &market) const;
    // BK's sector tree, the root sector first; SH and SZ each list their
    // shares as one stock list ("S00764" in SH, "S00930" in SZ).
    const std::vector<SyntheticSector> &sectors(const std::string &market) const;
    std::size_t stockCount() const;

    // The path of a security; with no market the code is looked for in SH,
    // SZ, IF and BK in this order, a stock before an index. Null for a code
    // the market lacks.
    const PricePath *path(const std::string &market, const std::string &code) const;
    // The days of the paths of SH, SZ and BK.
    const std::shared_ptr<const std::vector<qint32>> &pathDays() const { return m_days; }
    // Sums every index's and sector's whole day i of the path days, each
    // stock's minutes made once for all of them, so their day bars cost
    // nothing later. Safe beside readers of the market.
    void summariseBaskets(int day) const;

private:
    void build(const Options &options);
    void buildShareLists();
    const PricePath *addPath(const std::string &market, std::shared_ptr<PricePath> path);

    qint32 m_currentDay = 0;
    int m_tradeDayCount = 0;
    std::vector<SyntheticStock> m_sh;
    std::vector<SyntheticStock> m_sz;
    std::vector<SyntheticStock> m_if;
    std::vector<SyntheticStock> m_bk;
    std::vector<SyntheticSector> m_sectors;
    std::vector<SyntheticStock> m_none;
    std::vector<SyntheticSector> m_noSectors;
    // The A-share lists of SH and SZ.
    std::vector<SyntheticSector> m_shLists;
    std::vector<SyntheticSector> m_szLists;
    std::shared_ptr<const std::vector<qint32>> m_days;
    std::vector<std::shared_ptr<PricePath>> m_paths;
    std::map<std::pair<std::string, std::string>, const PricePath *> m_pathsByCode;
};

} // namespace kxpeer
