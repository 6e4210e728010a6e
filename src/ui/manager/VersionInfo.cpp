/*
 * Gives the program's version and names as Qt strings, and packs a dotted version into one
 * integer.
 */
#include "ui/manager/VersionInfo.h"

#include <QStringList>

namespace utils {

namespace {

const char kClientVersion[] = "0.7.0";
const char kProductTitle[] = "Kovex证券分析系统 2024";
const char kEditionName[] = "Veloce";

} // namespace

QString getClientVersion()
{
    return QString::fromLatin1(kClientVersion);
}

int32_t getClientVersionNumber()
{
    return packVersionNumber(getClientVersion());
}

int32_t packVersionNumber(const QString &version)
{
    // Unsigned, so that a version of more than four parts wraps instead of
    // overflowing.
    uint32_t value = 0;
    for (const QString &part : version.split(QLatin1Char('.'))) {
        bool ok = false;
        const int number = part.toInt(&ok);
        // "0.7.0" goes 0, 7, 1792. A part above 255 carries into the one before it, so "1.300"
        // packs like "2.44"; empty text gives 0.
        value = value * 256u + static_cast<uint32_t>(ok ? number : 0);
    }
    return static_cast<int32_t>(value);
}

QString getProductTitle()
{
    return QString::fromUtf8(kProductTitle);
}

QString getEditionName()
{
    return QString::fromLatin1(kEditionName);
}

} // namespace utils
