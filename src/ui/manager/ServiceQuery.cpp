/*
 * Builds the parameters and signatures of service requests.
 */
#include "ui/manager/ServiceQuery.h"

#include <QCryptographicHash>
#include <QUrl>

namespace utils {

QString appendQueryParam(const QString &url, const QString &key, const QString &value)
{
    // The "&" is written unconditionally, so url must already hold its "?"; a value "a&b" becomes
    // "a%26b".
    return url + QLatin1Char('&') + key + QLatin1Char('=')
        + QString::fromLatin1(QUrl::toPercentEncoding(value));
}

QString serviceDigest(const QString &text, const QString &salt)
{
    return QString::fromLatin1(
        QCryptographicHash::hash((text + salt).toUtf8(), QCryptographicHash::Sha1).toHex().toUpper());
}

} // namespace utils
