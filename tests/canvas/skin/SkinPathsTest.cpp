/*
 * Checks that skin paths are built under a root that is the program's folder until set otherwise.
 */
#include "canvas/skin/SkinPaths.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

using canvas::manager::SkinPaths;

namespace {

TEST(SkinPathsTest, SkinFilesLieUnderTheRootsSchemasFolder)
{
    // Unset, the root is the installation's: the program's folder.
    const QString program = QCoreApplication::applicationDirPath();
    EXPECT_EQ(SkinPaths::imagePath(), program + QStringLiteral("/schemas/img/"));

    // The root is static state and stays set, so the default had to be checked before this call.
    SkinPaths::setRootPath(QStringLiteral("/opt/kovex"));
    EXPECT_EQ(SkinPaths::imagePath(), QStringLiteral("/opt/kovex/schemas/img/"));
    EXPECT_EQ(SkinPaths::colorSchemePath(), QStringLiteral("/opt/kovex/schemas/color.xml"));
    EXPECT_EQ(SkinPaths::fontSchemePath(), QStringLiteral("/opt/kovex/schemas/font.xml"));
}

} // namespace
