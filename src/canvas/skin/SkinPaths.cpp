/*
 * Builds the three skin paths by adding fixed tails to one shared root, looked up again at each
 * call, so a new root affects only paths requested afterwards.
 */
#include "canvas/skin/SkinPaths.h"

#include <QCoreApplication>

namespace canvas {
namespace manager {

namespace {

QString &rootSetting()
{
    static QString root;
    return root;
}

QString root()
{
    // Setting an empty root therefore brings back the application directory.
    if (!rootSetting().isEmpty())
        return rootSetting();
    return QCoreApplication::applicationDirPath();
}

} // namespace

void SkinPaths::setRootPath(const QString &root)
{
    rootSetting() = root;
}

QString SkinPaths::imagePath()
{
    return root() + QStringLiteral("/schemas/img/");
}

QString SkinPaths::colorSchemePath()
{
    return root() + QStringLiteral("/schemas/color.xml");
}

QString SkinPaths::fontSchemePath()
{
    return root() + QStringLiteral("/schemas/font.xml");
}

} // namespace manager
} // namespace canvas
