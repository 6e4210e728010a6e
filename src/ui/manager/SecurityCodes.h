#pragma once

#include <set>
#include <utility>

#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

// Markets by prefix and id, and the classification of stock codes by market
// and code prefix.
namespace utils {

using SecurityPair = QPair<QString, QString>; // (market, code)

// 0 "OF", 1 "SH", 2 "SZ", 3 "IF", 4 "BK"; an empty text for other ids.
const QString &marketName(int id);
// 0 for an unknown prefix, as for "OF".
int marketId(const QString &prefix);

bool isIndexCode(const QString &market, const QString &code);
bool isNonIndexCode(const QString &market, const QString &code);
bool isAShareCode(const QString &market, const QString &code);
bool isBShareCode(const QString &market, const QString &code);
bool isFundCode(const QString &market, const QString &code);
bool isEtfCode(const QString &market, const QString &code);
bool isWarrantCode(const QString &market, const QString &code);
bool isKnownSecurityCode(const QString &market, const QString &code);

// The codes of the market's pairs that are (are not) indices, in order.
QStringList indexCodesOf(const QVector<SecurityPair> &pairs, const QString &market);
QStringList stockCodesOf(const QVector<SecurityPair> &pairs, const QString &market);
QStringList indexCodesOfMap(const std::set<SecurityPair> &pairs, const QString &market);
QStringList stockCodesOfMap(const std::set<SecurityPair> &pairs, const QString &market);

// Decimals of a price: 3 for funds, Shanghai B shares and ETFs, else 2.
int getPricePrecision(const QString &market, const QString &code);
int getStockPricePrecision(const SecurityPair &pair);

} // namespace utils
