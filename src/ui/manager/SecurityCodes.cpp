/*
 * Classifies stock codes by market and leading digits, and maps market ids to names and back. The
 * predicates share one prefix test that compares the market text exactly, case included, so codes
 * of markets other than SH and SZ match no class. The list and precision functions build on these
 * predicates, so changing a prefix can also change which codes are listed and how many decimals a
 * price gets.
 */
#include "ui/manager/SecurityCodes.h"

#include <initializer_list>

#include <QMap>

namespace utils {

namespace {

const QString kShanghai = QStringLiteral("SH");
const QString kShenzhen = QStringLiteral("SZ");

bool startsWithAny(const QString &code, std::initializer_list<const char *> prefixes)
{
    for (const char *prefix : prefixes) {
        if (code.startsWith(QLatin1String(prefix)))
            return true;
    }
    return false;
}

// True for a code of SH starting with one of shPrefixes or of SZ with one of
// szPrefixes; false for every other market.
bool classify(const QString &market, const QString &code, std::initializer_list<const char *> shPrefixes,
              std::initializer_list<const char *> szPrefixes)
{
    if (market == kShanghai)
        return startsWithAny(code, shPrefixes);
    if (market == kShenzhen)
        return startsWithAny(code, szPrefixes);
    return false;
}

template<typename Pairs> QStringList codesOf(const Pairs &pairs, const QString &market, bool indices)
{
    QStringList codes;
    for (const SecurityPair &pair : pairs) {
        // With indices false this takes whatever is not an index, so funds, warrants and
        // unrecognised codes are listed as well.
        if (pair.first == market && isIndexCode(pair.first, pair.second) == indices)
            codes.append(pair.second);
    }
    return codes;
}

const QMap<int, QString> &marketTable()
{
    static const QMap<int, QString> table {{0, QStringLiteral("OF")},
                                           {1, kShanghai},
                                           {2, kShenzhen},
                                           {3, QStringLiteral("IF")},
                                           {4, QStringLiteral("BK")}};
    return table;
}

} // namespace

const QString &marketName(int id)
{
    // Static, because the function returns a reference that must outlive the call.
    static const QString empty;
    const auto found = marketTable().constFind(id);
    return found == marketTable().constEnd() ? empty : found.value();
}

int marketId(const QString &prefix)
{
    return marketTable().key(prefix, 0);
}

bool isIndexCode(const QString &market, const QString &code)
{
    // The market decides what the digits mean: 000001 is an index in SH but an A share in SZ.
    return classify(market, code, {"000"}, {"39"});
}

bool isNonIndexCode(const QString &market, const QString &code)
{
    // A plain negation, so it is true for every code outside SH and SZ.
    return !isIndexCode(market, code);
}

bool isAShareCode(const QString &market, const QString &code)
{
    return classify(market, code, {"60"}, {"00", "30"});
}

bool isBShareCode(const QString &market, const QString &code)
{
    return classify(market, code, {"90"}, {"20"});
}

bool isFundCode(const QString &market, const QString &code)
{
    return classify(market, code, {"50"}, {"18", "15", "16"});
}

bool isEtfCode(const QString &market, const QString &code)
{
    return classify(market, code, {"510"}, {"1599"});
}

bool isWarrantCode(const QString &market, const QString &code)
{
    return classify(market, code, {"58"}, {"03"});
}

bool isKnownSecurityCode(const QString &market, const QString &code)
{
    // The fund test covers SZ 1599 but not SH 510, which only the ETF test accepts.
    return isIndexCode(market, code) || isAShareCode(market, code) || isBShareCode(market, code)
        || isEtfCode(market, code) || isWarrantCode(market, code) || isFundCode(market, code);
}

QStringList indexCodesOf(const QVector<SecurityPair> &pairs, const QString &market)
{
    return codesOf(pairs, market, true);
}

QStringList stockCodesOf(const QVector<SecurityPair> &pairs, const QString &market)
{
    return codesOf(pairs, market, false);
}

QStringList indexCodesOfMap(const std::set<SecurityPair> &pairs, const QString &market)
{
    // The set is sorted by market and then code, so the codes come out ascending and without
    // duplicates.
    return codesOf(pairs, market, true);
}

QStringList stockCodesOfMap(const std::set<SecurityPair> &pairs, const QString &market)
{
    return codesOf(pairs, market, false);
}

int getPricePrecision(const QString &market, const QString &code)
{
    if (isFundCode(market, code))
        return 3;
    // SH 510050 starts with 51, not 50, so the fund test misses it and it gets its 3 here; SZ
    // 159901 has already got 3 as a fund.
    if (market == kShanghai && startsWithAny(code, {"90", "510"}))
        return 3;
    return 2;
}

int getStockPricePrecision(const SecurityPair &pair)
{
    return getPricePrecision(pair.first, pair.second);
}

} // namespace utils
