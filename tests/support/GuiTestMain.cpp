// Main of the test programs that paint or use widgets: a QApplication under
// the offscreen platform (kx_add_test sets QT_QPA_PLATFORM), so fonts, pixmaps
// and widgets work without a display.
#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char **argv)
{
    testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
