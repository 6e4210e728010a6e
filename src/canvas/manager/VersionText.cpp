#include "canvas/manager/VersionText.h"

#include <QDate>
#include <QStringList>

#include "ui/manager/VersionInfo.h"

namespace canvas {
namespace manager {

QString versionTextFor(const QString &buildDate, const QString &version)
{
    // The compiler's date has no weekday, which the text date form expects
    // first: a placeholder stands in.
    QDate date = QDate::fromString(buildDate, Qt::TextDate);
    if (!date.isValid())
        date = QDate::fromString(QStringLiteral("xx ") + buildDate, Qt::TextDate);
    const QString shortVersion = version.left(version.lastIndexOf(QLatin1Char('.')));
    return QString::fromUtf8("Veloce版V%1 %2/%3/%4")
        .arg(shortVersion, QString::number(date.year()), QString::number(date.month()),
             QString::number(date.day()));
}

int versionNumberOf(const QString &version)
{
    return utils::packVersionNumber(version);
}

QString versionText()
{
    return versionTextFor(QString::fromLatin1(__DATE__), utils::getClientVersion());
}

int versionNumber()
{
    return versionNumberOf(utils::getClientVersion());
}

} // namespace manager
} // namespace canvas
