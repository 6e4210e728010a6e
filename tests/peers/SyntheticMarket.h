#pragma once

#include <string>
#include <vector>

#include <QtGlobal>

namespace kxpeer {

// One security of the synthetic market. Texts are GBK bytes as the server
// sends them; prices have two decimals, share counts none.
struct SyntheticStock
{
    std::string code;
    std::string shortName; // stock list field 1
    std::string name; // stock list field 2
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
// and BK, a few hundred stocks with names and previous closes, a sector tree
// below the root sector in BK (whose stock list holds the sectors), and trade
// days. The same options give the same market, so a test can compare what
// the client loaded with what this object holds.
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
    // Only BK has sectors; the root sector comes first.
    const std::vector<SyntheticSector> &sectors(const std::string &market) const;
    std::size_t stockCount() const;

private:
    void build(const Options &options);

    qint32 m_currentDay = 0;
    int m_tradeDayCount = 0;
    std::vector<SyntheticStock> m_sh;
    std::vector<SyntheticStock> m_sz;
    std::vector<SyntheticStock> m_if;
    std::vector<SyntheticStock> m_bk;
    std::vector<SyntheticSector> m_sectors;
    std::vector<SyntheticStock> m_none;
    std::vector<SyntheticSector> m_noSectors;
};

} // namespace kxpeer
