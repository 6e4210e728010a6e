/*
 * Checks how KxCursorMgr turns a directory of pictures into a catalogue of cursors, using images
 * painted into a temporary directory. Each test sets the directory first, then loads, and only
 * then asks for the count or for a cursor by name.
 */
#include "ui/manager/KxCursorMgr.h"

#include <gtest/gtest.h>

#include <QCursor>
#include <QDir>
#include <QImage>
#include <QPixmap>

#include "support/TempDir.h"

namespace {

using ui::manager::KxCursorMgr;

class KxCursorMgrTest : public kxtest::TempDirTest
{
protected:
    void writeImage(const QString &name, int size, const char *format)
    {
        QImage image(size, size, QImage::Format_ARGB32);
        image.fill(Qt::red);
        ASSERT_TRUE(image.save(filePath(name), format));
    }
};

TEST_F(KxCursorMgrTest, PicturesBecomeCursorsNamedByBaseNameWithTheHotSpotInTheMiddle)
{
    writeImage("hand.png", 16, "PNG");
    // The base name ends at the first dot, so hand.cur.bmp is also "hand" and collides with
    // hand.png. The sizes 16 and 32 tell afterwards which one was kept.
    writeImage("hand.cur.bmp", 32, "BMP");
    writeImage("cross.png", 20, "PNG");
    ASSERT_TRUE(kxtest::writeFile(filePath("readme.txt"), "not a picture"));
    // A directory is passed over even when its name looks like a picture.
    ASSERT_TRUE(QDir(dirPath()).mkpath("folder.png"));

    KxCursorMgr cursors;
    cursors.setCursorDir(dirPath());
    cursors.loadCursors();

    EXPECT_EQ(cursors.count(), 2);
    ASSERT_NE(cursors.getCursor("cross"), nullptr);
    // The hot spot is half the picture's size: 20 / 2 = 10 both ways.
    EXPECT_EQ(cursors.getCursor("cross")->hotSpot(), QPoint(10, 10));
    // Both "hand" files share a base name: whichever came later stays.
    ASSERT_NE(cursors.getCursor("hand"), nullptr);
    const int width = cursors.getCursor("hand")->pixmap().width();
    EXPECT_TRUE(width == 16 || width == 32) << width;
    EXPECT_EQ(cursors.getCursor("readme"), nullptr);
    EXPECT_EQ(cursors.getCursor("folder"), nullptr);
}

TEST_F(KxCursorMgrTest, MissingDirectoryGivesAnEmptyCatalogue)
{
    KxCursorMgr cursors;
    cursors.setCursorDir(filePath("missing"));
    cursors.loadCursors();
    EXPECT_EQ(cursors.count(), 0);
    EXPECT_EQ(cursors.getCursor("hand"), nullptr);
}

} // namespace
